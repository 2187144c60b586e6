#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// What the profile window decides without a widget: the checks on saving, the hat a save
// gives, and the texts of the read-only fields.
namespace profile {

// The hat box lists the player pictures from number 2 on; list position i is picture i + 2.
constexpr int firstHatPicture = 2;
constexpr int awayHatPicture = 198;
constexpr int awayHatPosition = awayHatPicture - firstHatPicture;
// Pictures that only wizards (level "S") and admins (levels "T" and "H") may wear.
constexpr int wizardHatPosition = 1;
constexpr int adminHatPosition = 2;

enum class Field
{
    None,
    UserName,
    Password,
    FirstName,
    City,
    Country,
    HomePage,
    Icq,
    Comments,
};

// The typed values the checks look at, as the fields show them.
struct Entries
{
    QString name;
    QString password1;
    QString password2;
    QString firstName;
    QString city;
    QString country;
    QString homePage;
    QString icq;
    QString comments;
};

struct Failure
{
    QString message;
    // The field that gets the focus back; None leaves the focus where it is.
    Field field = Field::None;
};

// The first check the entries fail, in the order the player meets them, or nothing when the
// entries may be saved.
std::optional<Failure> firstFailedCheck(const Entries &entries);

struct HatChoice
{
    QString hat;
    // Why the chosen picture was not taken (the previous hat is kept); empty when it was.
    QString refusal;
};

// The record's hat after saving with the given list position selected (-1: none).
HatChoice chooseHat(int listPosition, const QString &level, const QString &previousHat);

// The list position that shows a record's hat, or -1 when it is no picture of the list.
// Hat text that is not a number gives nullopt: the selection stays as it was.
std::optional<int> hatListPosition(const QString &hat, int hatCount);

// Spaces travel as "/r/" in the record.
QString commentsForDisplay(const QString &stored);
QString commentsForRecord(const QString &shown);

// Whole hours, ":", two-digit minutes (125 minutes: "2:05").
QString hoursPlayedText(qint32 minutes);
// The minutes of silence in decimal, "N/A" when there is none.
QString silenceLeftText(qint32 minutes);
// A record date (days since 30 December 1899) in the short date format, "N/A" when it was
// never set (0) or is no date a calendar can show.
QString recordDateText(double dayCount, const QLocale &locale = QLocale::system());

} // namespace profile
