#pragma once

#include "LobbySettings.h"
#include "LobbySubsystem.h"

#include <QSet>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class DownloadMenu;
class RoomsTree;
class TextTreeNode;

// The games catalogue the server sends after login: it builds the rooms tree's categories and
// rooms, the download menu's entries with their install states, the Versions page and the
// alerts window's list of rooms, and passes the newest lobby version on.
//
// A catalogue may come in many GAMES messages. Each line is read once, when its message comes:
// its rooms join the tree, its entries the menu; nothing built before is built again.
class GamesCatalogue : public LobbySubsystem
{
    Q_OBJECT
public:
    GamesCatalogue(const LobbyContext &context, RoomsTree &rooms);

    void quarnGames(const QString &Text);
    // Builds the whole catalogue from this text (lines cut at line feeds), in place of the one
    // held so far.
    void addgame(const QString &text);
    bool checkregistry(const QString &baseName);
    int checkregistry2(const QString &baseName, const QString &version) const;
    // A new connection starts a new catalogue.
    void clearCatalogue();

    // The catalogue lines gathered from this connection's GAMES messages.
    const QStringList &catalogueLines() const { return m_lines; }
    // The Versions page the help window shows.
    const QString &versionsPage() const;
    // Set by checkregistry: the program hosting and joining start.
    const QString &gameprogram() const { return m_gameprogram; }
    // First field of the last "vers:" line.
    const QString &newestlobbyversion() const { return m_newestlobbyversion; }
    DownloadMenu *downloadMenu() const { return popup_download; }

signals:
    // The newest lobby version (the last "vers:" line held), for the lobby's own version
    // check: once at each GAMES message, when the catalogue holds a "vers:" line.
    void lobbyVersionAnnounced(const QString &newest);
    // A room name handed to the alerts window's list of games, once per catalogue line that
    // names it.
    void alertsGameAdded(const QString &name);

private:
    // A room the tree shows: filed under the category word, or under the favourites.
    struct TreeRoom
    {
        QString category;
        QString name;
        int icon = 0;
    };
    class Registry;

    // Reads the lines (new to the catalogue) into the tree, the menu, the Versions page and
    // the alerts list, then announces every "vers:" line held.
    void takeLines(const QStringList &lines);
    // The category roots, made afresh when the tree holds none of them.
    bool rootsInPlace() const;
    void makeRoots();
    // The category the room is filed under with these favourites (case-folded names).
    static std::optional<RoomCategory> categoryOf(const TreeRoom &room, const QSet<QString> &favs);
    void addRoom(const TreeRoom &room, const QSet<QString> &favs,
                 std::array<bool, roomCategoryCount> &touched);
    void addEntry(const QString &category, const QString &name, int icon, const QString &version,
                  const QString &path, Registry &registry);

    DownloadMenu *popup_download = nullptr;
    QStringList m_lines;
    // Set by a new connection: the next message starts the catalogue afresh.
    bool m_fresh = true;
    std::array<TextTreeNode *, roomCategoryCount> m_roots{};
    std::vector<TreeRoom> m_treeRooms;
    QSet<QString> m_filedFavs; // the favourites the tree's rooms were filed by
    bool m_versHeld = false;
    QStringList m_versionLines; // the Versions page after its head
    mutable QString m_versions;
    mutable bool m_versionsStale = false;
    QString m_gameprogram;
    QString m_newestlobbyversion;
};
