#pragma once

#include "LobbySettings.h"

#include <QString>

#include <optional>

class TextTree;
class TextTreeNode;
struct HashedText;

// The main lobby's title, and the text of its node in the rooms tree.
inline const QString LobbyChatTitle = QStringLiteral("Lobby Chat");
inline const QString LobbyChatNode = QStringLiteral("[Lobby Chat]");

// The text of a category's root node ("Word Games", ...).
QString roomCategoryText(RoomCategory category);
// The category whose root node has this text.
std::optional<RoomCategory> roomCategoryOfText(const QString &text);
// The category named by the word a catalogue line files its game under ("Word", "Favorite").
std::optional<RoomCategory> roomCategoryOfWord(const QString &word);

// The room a rooms-tree node stands for: its text, the main lobby's node giving "Lobby Chat".
QString roomTitleOfNode(const QString &nodeText);

// Expands a node and every node below it that has nodes of its own.
void expandWithEverythingBelow(TextTreeNode *node);

// Shows a node bold or not; nothing happens for no node.
void setnodebold(TextTree *tree, TextTreeNode *node, bool bold);

#include "LobbySubsystem.h"

class QAction;
class QMenu;

// The rooms tree and room joining: the categories, rooms and the players in each room, the
// favourites, the categories' expanded states, joining and leaving rooms and what the window
// shows when the server confirms a room; and the tree of games hosted in the user's room.
class RoomsTree : public LobbySubsystem
{
    Q_OBJECT
public:
    explicit RoomsTree(const LobbyContext &context);

    // The searches hand out nodes that have joined their tree, with parents and places.
    TextTreeNode *FindSubjectTreeNode(const QString &text) const;
    TextTreeNode *FindRootNode(const QString &text) const;
    TextTreeNode *FindGameSubjectTreeNode(const QString &text) const;
    TextTreeNode *FindGameRootNode(const QString &text) const;

    void updatethegameslist(const QString &name, const QString &room);
    // The same with the name's hash at hand (a record's name goes to several indexes).
    void updatethegameslist(const HashedText &name, const QString &room);
    void updatethegamestreeview(const QString &name, const QString &picture, const QString &room,
                                const QString &bracketedGame, const QString &game);
    // Player nodes of the rooms tree, and nodes of the hosted-games tree, by text (the
    // removals of the player lists).
    void removeplayerfromroomstree(const QString &name);
    void removefromgamestreeview(const QString &text);
    // What updatethegamestreeview does with the parts it reads.
    void sethostedgame(const QString &name, const QString &game);
    void sethostedgame(const HashedText &name, const QString &game);
    // The hosted-games tree when it has games, the note that there are none otherwise.
    void showhostedgames();
    void quarnJoinSubject(const QString &Text);
    void lbsubjectsDblClick();
    // Prepares the room menu for the selected node; false when no menu is to be shown.
    bool lbsubjectsContextPopup();
    void JoinGameRoom1Click();
    void menu_favsClick();
    void button_leavegameroomClick();
    void lbsubjectsExpanded(TextTreeNode *node);
    void lbsubjectsCollapsed(TextTreeNode *node);
    // The connection ended: no rooms, no room page.
    void clearRooms();

    // The imagelist_icons index a node of either tree shows (0 category, 1 player).
    static int nodeImageIndex(const TextTreeNode *node);

    QMenu *roomsMenu() const { return popup_rooms; }

signals:
    void mainLobbyEntered();
    // A room of the tree was double-clicked (or Enter pressed on it): the news stop blinking.
    void roomsTreeDoubleClicked();
    // "View Game Description" was chosen for the selected room.
    void gameDescriptionRequested();

public:
    QAction *favouritesItem() const { return menu_favs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenu *popup_rooms = nullptr;
    QAction *JoinGameRoom1 = nullptr;
    QAction *ViewGameDescription1 = nullptr;
    QAction *menu_favs = nullptr;
    // What follows a host's name in the text of the game the host runs in the current room
    // (" - room"), and the room it was made for.
    QString m_ownGameSuffix;
    QString m_ownGameRoom;
    // The room node the last player record went to: the records of a burst name the same
    // room, and the look-up holds while the rooms tree keeps its rooms.
    QString m_lastRoom;
    TextTreeNode *m_lastRoomNode = nullptr;
    quint64 m_lastRoomChanges = 0;
};
