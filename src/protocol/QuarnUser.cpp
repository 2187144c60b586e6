/*
 * Turns a player's record into its "^"-separated text and back. Reading cuts one field after
 * another off a view of the text and converts it by kind: strings are copied, dates go through
 * parseRecordDate, integers through parseRecordInteger. Writing appends the same fields in the
 * same order, with dates in the fixed form of formatRecordDate. The two orders have to stay equal,
 * because a field is known by nothing but its position.
 */
#include "QuarnUser.h"

#include "QuarnUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

QString formatRecordDate(double dayCount)
{
    // The text of an infinity or NaN has no "E", so the search below would find nothing to cut at.
    if (!std::isfinite(dayCount))
        dayCount = 0;
    char buffer[64];
    // %.14E gives d.ddddddddddddddE+xx with a correctly rounded 15-digit mantissa.
    std::snprintf(buffer, sizeof buffer, "%.14E", std::fabs(dayCount));
    const char *e = std::strchr(buffer, 'E');
    const int exponent = std::atoi(e + 1);
    char out[32];
    // The mantissa is copied up to the "E" and the exponent padded to four digits: -0.25 gives
    // "-2.50000000000000E-0001". Negative zero gets the space, not the minus.
    std::snprintf(out, sizeof out, "%c%.*sE%c%04d",
                  std::signbit(dayCount) && dayCount != 0 ? '-' : ' ', int(e - buffer), buffer,
                  exponent < 0 ? '-' : '+', std::abs(exponent));
    return QString::fromLatin1(out);
}

double parseRecordDate(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    // Accepted characters are gathered here and converted once at the end, so text after the
    // number is ignored: "12abc" gives 12.
    std::string number;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        number += char(text[i++].unicode());
    bool digits = false;
    // isDigit also holds for digits of other scripts; the bound of 128 leaves just "0" to "9".
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        number += char(text[i++].unicode());
        digits = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        number += '.';
        ++i;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            number += char(text[i++].unicode());
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        std::string exponent = "e";
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            exponent += char(text[j++].unicode());
        bool expDigits = false;
        while (j < n && text[j].unicode() >= '0' && text[j].unicode() <= '9') {
            exponent += char(text[j++].unicode());
            expDigits = true;
        }
        // An "E" without digits after it is dropped, so "1E+" still reads as 1.
        if (expDigits)
            number += exponent;
    }
    const double value = std::strtod(number.c_str(), nullptr);
    // A number too large for a double comes back as infinity and is turned into 0.
    return std::isfinite(value) ? value : 0;
}

bool parseRecordInteger(QStringView text, qint32 *value)
{
    if (text.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i == text.size())
        return false;
    qint64 result = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
        // Checking after every digit keeps the 64-bit sum from overflowing however long the text
        // is. The limit is one above the largest qint32 so that "-2147483648" passes; the same
        // digits without the minus fail below. *value is written on success alone.
        if (result > qint64(2147483648LL))
            return false;
    }
    if (negative)
        result = -result;
    if (result > 2147483647LL)
        return false;
    *value = qint32(result);
    return true;
}

QString conversionError(QStringView text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

bool TQuarnUser::ParseText(const QString &text, QString *error)
{
    QStringView rest(text);
    auto next = [&rest] { return SplitFirst(rest, QLatin1Char('^')); };
    // Strict reading: a bad number ends ParseText. An exhausted text yields empty pieces, so a
    // record cut short before LoginCount fails here.
    auto integer = [&](qint32 &field) {
        const QStringView value = next();
        if (parseRecordInteger(value, &field))
            return true;
        if (error)
            *error = conversionError(value);
        return false;
    };
    // Lenient reading: an empty or bad number becomes 0 and reading goes on.
    auto lenient = [&](qint32 &field) {
        if (!parseRecordInteger(next(), &field))
            field = 0;
    };

    // Each next() moves on by one field, so leaving out or swapping a line shifts what the later
    // ones receive.
    Name = next().toString();
    Password = next().toString();
    FirstName = next().toString();
    LastName = next().toString();
    City = next().toString();
    Country = next().toString();
    EMail = next().toString();
    HomePage = next().toString();
    Comments = next().toString();
    FirstLogin = parseRecordDate(next());
    ExtraDate1 = parseRecordDate(next());
    if (!integer(LoginCount))
        return false;
    ICQ = next().toString();
    if (!integer(ExtraNumber))
        return false;
    MemberSince = parseRecordDate(next());
    Level = next().toString();
    lenient(MinutesPlayed);
    lenient(SilenceLeft);
    Hat = next().toString();
    ExtraText = next().toString();
    ExtraDate2 = parseRecordDate(next());
    Gender = next().toString();
    return true;
}

// Gender gets a closing "^" too; ParseText takes the piece before it and ignores the empty rest.
QString TQuarnUser::ToText() const
{
    QString text;
    text.reserve(256);
    auto add = [&text](const QString &field) {
        text += field;
        text += QLatin1Char('^');
    };
    add(Name);
    add(Password);
    add(FirstName);
    add(LastName);
    add(City);
    add(Country);
    add(EMail);
    add(HomePage);
    add(Comments);
    add(formatRecordDate(FirstLogin));
    add(formatRecordDate(ExtraDate1));
    add(QString::number(LoginCount));
    add(ICQ);
    add(QString::number(ExtraNumber));
    add(formatRecordDate(MemberSince));
    add(Level);
    add(QString::number(MinutesPlayed));
    add(QString::number(SilenceLeft));
    add(Hat);
    add(ExtraText);
    add(formatRecordDate(ExtraDate2));
    add(Gender);
    return text;
}
