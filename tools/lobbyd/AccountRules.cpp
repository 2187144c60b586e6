/*
 * Checks names, passwords and picture numbers against fixed rules, without any state of its own.
 * The checks of a new account run as a chain in which the first failure supplies the message and
 * the later checks are skipped, so their order decides what the player reads. A password change
 * goes through the same password checks without those of the name.
 */
#include "AccountRules.h"

#include "WordFilter.h"

namespace AccountRules {

namespace {
constexpr int LastPicture = 242;

bool nameCharacter(QChar c)
{
    // Plain ranges keep out letters such as "é", which QChar::isLetter() would accept. The space
    // passes here so that checkName can answer it with its own message.
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '~' || u == ' ';
}
} // namespace

QString checkName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Please provide a User ID.");
    // Runs before the length check, so "a!" is reported for its character, not for being short.
    for (QChar c : name)
        if (!nameCharacter(c))
            return QStringLiteral("Special Characters are not allowed in Usernames.");
    if (name.size() < MinNameLength)
        return QStringLiteral("Username must be at least three letters.");
    if (name.contains(QLatin1Char(' ')))
        return QStringLiteral("No Spaces allowed in Usernames.");
    if (name.size() > MaxNameLength)
        return QStringLiteral("Username must be at most %1 characters.").arg(MaxNameLength);
    return {};
}

namespace {

QString checkPasswordForm(const QString &password, const QString &name)
{
    if (password.isEmpty())
        return QStringLiteral("Please make sure the Password fields match.");
    // Both separators would cut the record or the line the password travels in.
    if (password.contains(QLatin1Char('|')) || password.contains(QLatin1Char('^')))
        return QStringLiteral("Passwords may not contain | or ^.");
    if (password.size() < MinPasswordLength)
        return QStringLiteral("Password is too short");
    if (password == name)
        return QStringLiteral("Your password cannot be the same as your username");
    if (password.size() > MaxPasswordLength)
        return QStringLiteral("Password is too long");
    return {};
}

QString checkForbiddenPassword(const QString &password)
{
    // Compared in lower case, so "PassWord" is refused as well.
    if (password.toLower() == QLatin1String("password"))
        return QStringLiteral("That is not a valid password");
    return {};
}

} // namespace

QString checkNewAccount(const QString &name, const QString &password)
{
    QString problem = checkName(name);
    if (problem.isEmpty())
        problem = checkPasswordForm(password, name);
    // The word filter is asked only once the forms of both name and password have passed.
    if (problem.isEmpty() && ContainsFilteredWord(name))
        problem = QStringLiteral("That is not a valid username");
    if (problem.isEmpty())
        problem = checkForbiddenPassword(password);
    return problem;
}

QString checkPassword(const QString &password, const QString &name)
{
    QString problem = checkPasswordForm(password, name);
    return problem.isEmpty() ? checkForbiddenPassword(password) : problem;
}

bool hatAllowed(const QString &hat, const QString &level)
{
    bool ok = false;
    const int number = hat.toInt(&ok);
    // Comparing with the number's own text allows one spelling for each picture: "007" converts to
    // 7 but differs from "7" and is refused.
    if (!ok || number < 0 || number > LastPicture || hat != QString::number(number))
        return false;
    if (number == 3)
        return level == QLatin1String("S");
    if (number == 4)
        return isModeratorLevel(level);
    return true;
}

bool isModeratorLevel(const QString &level)
{
    // "S" is not among these levels, so hatAllowed gives it picture 3 but not 4.
    return level == QLatin1String("T") || level == QLatin1String("H");
}

} // namespace AccountRules
