/*
 * Judges typed profile values and turns record values into display text and back, working on its
 * arguments alone and keeping no state between calls. A save runs firstFailedCheck first and, once
 * that finds nothing, chooseHat and commentsForRecord; a load uses hatListPosition,
 * commentsForDisplay and the text functions. A hat's list position and its picture number differ
 * by firstHatPicture in both directions.
 */
#include "ProfileChecks.h"

#include "ShownText.h"
#include "WordFilter.h"

#include <QDate>

#include <cmath>

namespace profile {

namespace {

bool allowedInUserName(QChar c)
{
    // Only ASCII letters and digits pass, so an accented letter is refused. The blank passes here
    // so that a name such as "a b" reaches the later check with its own message.
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '~' || u == ' ';
}

// "|" ends a field of a protocol line, "^" a field of the record, and a line break the
// line itself; any of them in a typed value would make the server read another record.
bool breaksTheRecord(const QString &text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '|':
        case '^':
        case '\n':
        case '\r':
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
            return true;
        default:
            break;
        }
    }
    return false;
}

Failure failure(const char *message, Field field = Field::None)
{
    return {QString::fromLatin1(message), field};
}

} // namespace

// Stops at the first failure, so a check may rely on the earlier ones: the password's length is
// tested only once both copies are known to match. An accepted password has 5 to 9 characters.
std::optional<Failure> firstFailedCheck(const Entries &entries)
{
    const QString &name = entries.name;
    const QString &password = entries.password1;

    if (name.isEmpty())
        return failure("Please provide a User ID.", Field::UserName);
    for (const QChar c : name) {
        if (!allowedInUserName(c))
            return failure("Special Characters are not allowed in Usernames.");
    }
    if (name.size() < 3)
        return failure("Username must be at least three letters.");
    if (name.contains(QLatin1Char(' ')))
        return failure("No Spaces allowed in Usernames.", Field::UserName);
    if (password.isEmpty() || entries.password2.isEmpty() || password != entries.password2)
        return failure("Please make sure the Password fields match.", Field::Password);
    if (password.size() < 5)
        return failure("Password is too short");
    if (password == name)
        return failure("Your password cannot be the same as your username");
    if (password.size() >= 10)
        return failure("Password is too long");
    if (ContainsFilteredWord(name))
        return failure("That is not a valid username");
    if (password.toLower() == QLatin1String("password"))
        return failure("That is not a valid password");

    // The name is left out because allowedInUserName already keeps these characters from it. The
    // references point into entries, which outlives the loop.
    const struct
    {
        const QString &text;
        const char *caption;
        Field field;
    } typed[] = {
        {password, "The password", Field::Password},
        {entries.firstName, "First Name", Field::FirstName},
        {entries.city, "City/State", Field::City},
        {entries.country, "Country", Field::Country},
        {entries.homePage, "Home Page", Field::HomePage},
        {entries.icq, "ICQ #", Field::Icq},
        {entries.comments, "Comments", Field::Comments},
    };
    for (const auto &entry : typed) {
        if (breaksTheRecord(entry.text))
            return Failure{
                QStringLiteral("%1 cannot contain the characters | and ^ or line breaks.")
                    .arg(QLatin1String(entry.caption)),
                entry.field};
    }
    return std::nullopt;
}

HatChoice chooseHat(int listPosition, const QString &level, const QString &previousHat)
{
    if (listPosition == wizardHatPosition && level != QLatin1String("S"))
        return {previousHat, QStringLiteral("You must be a Wizard in order to select this hat")};
    if (listPosition == adminHatPosition && level != QLatin1String("T") &&
        level != QLatin1String("H"))
        return {previousHat, QStringLiteral("You must be an Admin in order to select this hat")};
    // Position 5 gives "7". No selection (-1) gives "1", which hatListPosition maps back to -1.
    return {QString::number(listPosition + firstHatPicture), {}};
}

std::optional<int> hatListPosition(const QString &hat, int hatCount)
{
    bool isNumber = false;
    const int picture = hat.toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;
    const int position = picture - firstHatPicture;
    return position >= 0 && position < hatCount ? position : -1;
}

QString commentsForDisplay(const QString &stored)
{
    // Another player's text: its own line breaks show as blanks too.
    return shownLine(QString(stored).replace(QLatin1String("/r/"), QLatin1String(" ")));
}

QString commentsForRecord(const QString &shown)
{
    // Line breaks are not converted here: a save gets this far only after firstFailedCheck has
    // refused them.
    return QString(shown).replace(QLatin1Char(' '), QLatin1String("/r/"));
}

// The count is widened before abs because the lowest qint32 has no positive counterpart in 32
// bits. The zero padding makes 61 minutes read "1:01" and not "1:1".
QString hoursPlayedText(qint32 minutes)
{
    // A negative count is no real play time, but it reads better as "-0:05" than as "0:0-5".
    const qint64 magnitude = std::abs(qint64(minutes));
    return QStringLiteral("%1%2:%3")
        .arg(minutes < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 60)
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

QString silenceLeftText(qint32 minutes)
{
    return minutes > 0 ? QString::number(minutes) : QStringLiteral("N/A");
}

QString recordDateText(double dayCount, const QLocale &locale)
{
    // The calendar of the record's date type runs from 1 January 1 to 31 December 9999.
    constexpr double firstDay = -693593;
    constexpr double lastDay = 2958466;
    // Zero is what a record carries when the server never set the date.
    if (dayCount == 0)
        return QStringLiteral("N/A");
    // The range test must come before the cast below, since converting a double that qint64 cannot
    // hold is undefined. The upper bound is excluded because it is already the day after the last
    // one.
    if (!std::isfinite(dayCount) || dayCount < firstDay || dayCount >= lastDay)
        return QStringLiteral("N/A");
    // Cutting off the fraction drops the time of day: 1.75 gives 31 December 1899.
    const QDate date = QDate(1899, 12, 30).addDays(qint64(std::trunc(dayCount)));
    if (!date.isValid())
        return QStringLiteral("N/A");
    return locale.toString(date, QLocale::ShortFormat);
}

} // namespace profile
