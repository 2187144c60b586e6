/*
 * Turns version texts into integers and compares them to judge whether a game or the lobby itself
 * is out of date; both verdicts test for equal text first and go through versionNumber after that.
 */
#include "GameVersions.h"

std::optional<qint64> versionNumber(const QString &version)
{
    QString digits = version;
    digits.remove(QLatin1Char('.'));
    // A decimal integer with an optional sign and nothing else, blanks included.
    if (digits.isEmpty())
        return std::nullopt;
    const qsizetype start =
        (digits.front() == QLatin1Char('-') || digits.front() == QLatin1Char('+')) ? 1 : 0;
    // A lone sign has no digits left to read.
    if (start == digits.size())
        return std::nullopt;
    // toLongLong skips blanks at the ends, so the characters are checked by hand first: "1.2b" and
    // " 12" both fail here.
    for (qsizetype i = start; i < digits.size(); ++i)
        if (digits.at(i) < QLatin1Char('0') || digits.at(i) > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt; // too long to be a number
    return value;
}

InstallState installState(const QString &installedVersion, const QString &catalogueVersion)
{
    if (installedVersion.isEmpty())
        return InstallMissing;
    // Equal texts count as current even when they are not numbers, such as "beta".
    if (installedVersion == catalogueVersion)
        return InstallCurrent;
    const std::optional<qint64> installed = versionNumber(installedVersion);
    const std::optional<qint64> offered = versionNumber(catalogueVersion);
    if (!installed || !offered)
        return InstallOutdated;
    // 1.10 is 110 and 1.9 is 19, so an installed 1.10 is current against 1.9.
    return *installed < *offered ? InstallOutdated : InstallCurrent;
}

LobbyUpdateVerdict lobbyUpdateVerdict(const QString &ownVersion, const QString &newestVersion)
{
    if (ownVersion == newestVersion)
        return LobbyUpdateVerdict::Current;
    const std::optional<qint64> own = versionNumber(ownVersion);
    const std::optional<qint64> newest = versionNumber(newestVersion);
    if (!own || !newest)
        return LobbyUpdateVerdict::NotANumber;
    return *own < *newest ? LobbyUpdateVerdict::Newer : LobbyUpdateVerdict::Current;
}
