#pragma once

#include <QString>

// One player's account and profile as it travels in "LOGIN", "USERINFO", "LOGINNEW" and
// "USERUPDATE": 22 fields, each followed by "^".
class TQuarnUser
{
public:
    QString Name;
    QString LastName;
    QString City;
    QString Country;
    QString Password;
    QString FirstName;
    QString EMail;
    QString Comments;
    QString HomePage;
    qint32 LoginCount = 0;
    double FirstLogin = 0;
    double ExtraDate1 = 0;
    QString ICQ;
    qint32 ExtraNumber = 0;
    double MemberSince = 0;
    double ExtraDate2 = 0;
    QString Level = QStringLiteral("W");
    qint32 MinutesPlayed = 0;
    qint32 SilenceLeft = 0;
    QString Hat = QStringLiteral("1");
    QString ExtraText;
    QString Gender;

    // Fills the record field by field. Returns false when the login count or the extra
    // number is not a decimal integer; the fields before it are stored, the rest keep their
    // values, and *error gets the conversion error's text.
    bool ParseText(const QString &text, QString *error = nullptr);
    QString ToText() const;

    bool operator==(const TQuarnUser &) const = default;
};

// The 23-character date-time form of the records: sign or space, one digit, ".", fourteen
// digits, "E", exponent sign and four exponent digits.
QString formatRecordDate(double dayCount);
// Leading spaces, optional sign, digits with optional "." and exponent; empty or unreadable
// text gives 0.
double parseRecordDate(QStringView text);
// A decimal 32-bit integer with an optional sign, nothing else.
bool parseRecordInteger(QStringView text, qint32 *value);
QString conversionError(QStringView text);
