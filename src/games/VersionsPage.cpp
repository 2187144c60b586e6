/*
 * Builds the text lines of a version page: versionsPageHead returns the fixed history and a
 * heading, and versionsPageLine formats one entry to go below it.
 */
#include "VersionsPage.h"

namespace {

const char *const history[] = {
    "Vid Urovu - Version History",
    "",
    "1.7.9  Lobby-assisted hosting for players behind a router.",
    "1.7.0  Favorite Games: right-click a game lobby to list it at the top.",
    "1.6.2  Enter alerts: be told when a player enters a game lobby you watch.",
    "1.5.0  Ladder game lobbies and the tournament announcements.",
    "1.4.1  Private message log.",
    "1.3.0  Automatic game updates.",
    "1.0.0  First release.",
};

} // namespace

QStringList versionsPageHead()
{
    QStringList lines;
    for (const char *line : history)
        lines << QString::fromLatin1(line);
    // The empty strings become blank lines that set the heading off from the history and the
    // entries.
    lines << QString() << QStringLiteral("Current Versions") << QString();
    return lines;
}

QString versionsPageLine(const QString &name, const QString &version)
{
    return name + QStringLiteral(" : Version ") + version;
}
