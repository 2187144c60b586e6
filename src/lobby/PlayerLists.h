#pragma once

#include "LobbySubsystem.h"

class EntryListView;
class FriendsAndIgnore;
class QAction;
class QMenu;
class RoomsTree;
struct HashedText;

// The two player lists: everyone online (lbnames) and the players of the user's room
// (listbox_gameroom), kept from the server's player messages; their notices, enter alerts,
// captions, drawing, selection and the player menu.
class PlayerLists : public LobbySubsystem
{
    Q_OBJECT
public:
    PlayerLists(const LobbyContext &context, FriendsAndIgnore &friends, RoomsTree &rooms);

    void quarnAddUser(const QString &Text);
    void quarnRemoveUser(const QString &Text);
    void quarnGRemoveUser(const QString &Text);
    int findlbname(const QString &name, EntryListView *list) const;
    QString findlbnamegame(const QString &name, EntryListView *list) const;
    // The room of a player in the online list, empty when not listed.
    QString findplayergame(const QString &name) const;
    void updatethelist(const QString &entry);
    // The same with the entry given as the name and what follows it (":picture:room:"), and
    // its room taken apart. The name's text is kept as given, shared with the rooms tree.
    void updatethelist(const HashedText &name, QStringView tail, QStringView room);
    void updatethegamesplayerslist(const QString &entry);
    void updatethegamesplayerslist(const HashedText &name, QStringView tail);
    void removeuser(const QString &name);
    void setplayercaptions();
    void lbnamesMouseDown(EntryListView *list, int row);
    void lbnamesDblClick();
    // Prepares popup_player for selectedplayer; false when no menu is to be shown.
    bool lbnamesContextPopup();
    void ViewProfile1Click();
    void JoinSameGameLobby1Click();
    // A private message came from the player: the player's rows move to the top.
    void movetotop(const QString &name);
    // The rows draw what other lists know (waiting messages, friends): redraw them.
    void repaintLists();
    void clearLists();
    // Both lists hold their rows from a room join until the read that brought it ends (or the
    // event loop runs again).
    void beginplayerburst();
    void endplayerburst();

    QMenu *playerMenu() const { return popup_player; }
    QAction *inviteItem() const { return InviteToJoin1; }

signals:
    void sendPrivateMessageClicked();
    // The private-message window for writing to a player.
    void privateMessageRequested(const QString &name);
    // The oldest waiting message of the player is to be shown.
    void waitingMessageRequested(int index);
    // A player left the server (assisted hosting closes the player's relay slots).
    void playerLeftServer(const QString &name);

private:
    void countplayerupdate();
    int showchoice() const;
    void writeplayernotice(const QString &name, const QString &line, bool toRoom);
    void playfriendsound(const QString &name);
    // An empty friends list knows nobody: the look-ups are left out then.
    bool hasFriends() const;

    FriendsAndIgnore &friends;
    RoomsTree &rooms;
    QMenu *popup_player = nullptr;
    QAction *SendPrivateMessage1 = nullptr;
    QAction *ViewProfile1 = nullptr;
    QAction *InviteToJoin1 = nullptr;
    QAction *AddFriend1 = nullptr;
    QAction *RemoveFriend1 = nullptr;
    QAction *Ignore1 = nullptr;
    QMenu *Silence1 = nullptr;
    QAction *RemoveSilence1 = nullptr;
    QAction *Kick1 = nullptr;
    QString m_tail; // scratch text for the entries' rests, kept for the next record
    QString m_room; // the room of the record before, shared while records name the same room
    bool m_playerBurst = false;
    bool m_captionsPending = false;
    int m_updatesThisPass = 0;
};
