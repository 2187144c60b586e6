#pragma once

#include <QString>
#include <QStringList>

// Values of the build: compiled defaults, each overridable from the "Build" section of an
// ini file (the file named by ZORVIK_CONF, else "lobby.conf" beside the program). Every
// program of the project reads the same file, so one file points a whole test or demo at
// the same server, ports and keys.
class LobbyConfig
{
public:
    QString server = QStringLiteral("lobby.zorvik.net");
    QStringList hosts = {QStringLiteral("lobby2.zorvik.net"), QStringLiteral("lobby3.zorvik.net")};
    QString site = QStringLiteral("http://www.zorvik.net");
    QString community = QStringLiteral("http://community.zorvik.net");
    // Only the high byte scrambles. 0x1B maps no printable or common control byte to the
    // line feed: only DC1 (0x11) does, and the sender replaces that byte (see SendLine).
    quint16 scrambleKey = 0x1B5A;
    QString moderatorCode = QStringLiteral("Z7Q4");
    // The publisher's minisign public key (base64). Empty: no installer is trusted.
    QString publisherKey;
    quint16 lobbyPort = 9020;
    quint16 gameLinkPort = 9001;
    quint16 relayPort = 7772;
    // The port a hosting game accepts its player on, and the one a joining game connects to.
    quint16 gamePort = 7772;

    // The web site with the HTTP scheme when it has none, and no trailing "/".
    QString siteAddress() const;

    // The file that overrides the defaults: $ZORVIK_CONF, else lobby.conf beside the program.
    static QString configPath();

    // Defaults overridden by the "Build" section of the given file. A missing file gives the
    // defaults; an unreadable value keeps its default and is listed in *problems.
    static LobbyConfig load(const QString &path, QStringList *problems = nullptr);

    // The configuration of this process, loaded once from configPath().
    static const LobbyConfig &instance();
};
