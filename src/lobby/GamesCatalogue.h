#pragma once

#include "LobbySubsystem.h"

#include <QStringList>

class DownloadMenu;
class RoomsTree;

// The games catalogue the server sends after login: it builds the rooms tree's categories and
// rooms, the download menu's entries with their install states, the Versions page and the
// alerts window's list of rooms, and passes the newest lobby version on.
class GamesCatalogue : public LobbySubsystem
{
    Q_OBJECT
public:
    GamesCatalogue(const LobbyContext &context, RoomsTree &rooms);

    void quarnGames(const QString &Text);
    void addgame(const QString &text);
    void addtomenu(const QString &category, const QString &name, int icon, const QString &version,
                   const QString &path);
    bool checkregistry(const QString &baseName);
    int checkregistry2(const QString &baseName, const QString &version) const;
    // A new connection starts a new catalogue.
    void clearCatalogue();

    // The catalogue lines gathered from this connection's GAMES messages.
    const QStringList &catalogueLines() const { return m_lines; }
    // The Versions page the help window shows.
    const QString &versionsPage() const { return m_versions; }
    // Set by checkregistry: the program hosting and joining start.
    const QString &gameprogram() const { return m_gameprogram; }
    // First field of the last "vers:" line.
    const QString &newestlobbyversion() const { return m_newestlobbyversion; }
    DownloadMenu *downloadMenu() const { return popup_download; }

signals:
    // The catalogue's "vers:" line, for the lobby's own version check.
    void lobbyVersionAnnounced(const QString &newest);
    // A room name handed to the alerts window's list of games.
    void alertsGameAdded(const QString &name);

private:
    RoomsTree &rooms;
    DownloadMenu *popup_download = nullptr;
    QStringList m_lines;
    QString m_versions;
    QString m_gameprogram;
    QString m_newestlobbyversion;
};
