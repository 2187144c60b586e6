// The two player lists: everyone online (lbnames) and the players of the user's room
// (listbox_gameroom), kept from the server's player messages; their notices, enter alerts,
// captions, drawing, selection and the player menu.
#include "PlayerLists.h"

#include "EntryListView.h"
#include "FriendsAndIgnore.h"
#include "GameIconTable.h"
#include "LobbyState.h"
#include "LobbyUi.h"
#include "PlayerRecords.h"
#include "PlayerRowDelegates.h"
#include "QuarnConnection.h"
#include "RoomsTree.h"
#include "TextTree.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace {
// A record that names this room goes to the online list and the rooms tree, but quarnAddUser keeps
// it out of listbox_gameroom even when it is the current room.
const QString lobbyRoom = QStringLiteral("Lobby Chat");
// More updates than this in one pass of the event loop count as a burst: the lists stop
// showing changes until the pass ends and then sort and repaint once.
constexpr int burstThreshold = 32;
} // namespace

// Sets up both directions of traffic. Messages from quarn change the entries of the two lists,
// while the delegates ask the look-ups below for what an entry doesn't hold, such as waiting
// messages. Presses store a name in state.selectedplayer, and the double click and the menu work
// from that name, not from a row.
PlayerLists::PlayerLists(const LobbyContext &context, FriendsAndIgnore &friends, RoomsTree &rooms)
    : LobbySubsystem(context), friends(friends), rooms(rooms)
{
    RowLookups lookups;
    lookups.messageWaiting = [this](const QString &name) {
        return state.waitingMessageFrom(name) >= 0;
    };
    // Written with this-> because the constructor's parameter has the same name as the member and
    // the lambda captures only this.
    lookups.friendOnline = [this](const QString &name) {
        return this->friends.friendshownonline(name);
    };
    // The room comes from lbnames whichever list's delegate asks, so a friend's row follows the
    // online list's entry.
    lookups.roomOf = [this](const QString &name) { return findplayergame(name); };
    lookups.currentRoom = [this] { return state.currentRoom; };
    lookups.gameImage = [](const QString &title) { return getgameimage(title); };
    // setItemDelegate takes no ownership, so each delegate gets its list as parent and is
    // destroyed with it.
    ui.lbnames->setItemDelegate(
        new PlayerRowDelegate(lookups, ui.lbnames->rowHeight(), ui.lbnames));
    ui.listbox_gameroom->setItemDelegate(
        new PlayerRowDelegate(lookups, ui.listbox_gameroom->rowHeight(), ui.listbox_gameroom));
    ui.listbox_friends->setItemDelegate(
        new FriendRowDelegate(lookups, ui.listbox_friends->rowHeight(), ui.listbox_friends));

    // One menu serves both lists. lbnamesContextPopup adjusts its entries to the selected player
    // and the user's level before each opening.
    popup_player = new QMenu(window);
    popup_player->setObjectName(QStringLiteral("popup_player"));
    SendPrivateMessage1 = popup_player->addAction(QStringLiteral("Send Private Message"), this,
                                                  &PlayerLists::sendPrivateMessageClicked);
    SendPrivateMessage1->setObjectName(QStringLiteral("SendPrivateMessage1"));
    ViewProfile1 = popup_player->addAction(QStringLiteral("View Profile"), this,
                                           &PlayerLists::ViewProfile1Click);
    ViewProfile1->setObjectName(QStringLiteral("ViewProfile1"));
    InviteToJoin1 = popup_player->addAction(QStringLiteral("Invite To Join"));
    InviteToJoin1->setObjectName(QStringLiteral("InviteToJoin1"));
    InviteToJoin1->setVisible(false);
    popup_player->addSeparator();
    AddFriend1 = popup_player->addAction(QStringLiteral("Add Friend"), &friends,
                                         &FriendsAndIgnore::AddFriend1Click);
    AddFriend1->setObjectName(QStringLiteral("AddFriend1"));
    RemoveFriend1 = popup_player->addAction(QStringLiteral("Remove Friend"), &friends,
                                            &FriendsAndIgnore::RemoveFriend1Click);
    RemoveFriend1->setObjectName(QStringLiteral("RemoveFriend1"));
    Ignore1 = popup_player->addAction(QStringLiteral("Ignore"), &friends,
                                      &FriendsAndIgnore::Ignore1Click);
    Ignore1->setObjectName(QStringLiteral("Ignore1"));
    Silence1 = popup_player->addMenu(QStringLiteral("Silence"));
    Silence1->setObjectName(QStringLiteral("Silence1"));
    // The minutes are captured by value because the loop variable is gone by the time an entry is
    // clicked: "30 Minutes" calls SilenceClick(30).
    for (int minutes : {5, 30, 60}) {
        QAction *item =
            Silence1->addAction(QStringLiteral("%1 Minutes").arg(minutes), &friends,
                                [target = &friends, minutes] { target->SilenceClick(minutes); });
        item->setData(minutes);
    }
    RemoveSilence1 = popup_player->addAction(QStringLiteral("Remove Silence"), &friends,
                                             &FriendsAndIgnore::RemoveSilence1Click);
    RemoveSilence1->setObjectName(QStringLiteral("RemoveSilence1"));
    Kick1 =
        popup_player->addAction(QStringLiteral("Kick"), &friends, &FriendsAndIgnore::Kick1Click);
    Kick1->setObjectName(QStringLiteral("Kick1"));

    // The same row number means different players in the two lists, so the press handler also
    // captures the list it came from.
    for (EntryListView *list : {ui.lbnames, ui.listbox_gameroom}) {
        connect(list, &EntryListView::pressedRow, this,
                [this, list](int row, Qt::MouseButton) { lbnamesMouseDown(list, row); });
        connect(list, &EntryListView::doubleClickedRow, this, [this] { lbnamesDblClick(); });
        // The row passed in is ignored: the menu is about state.selectedplayer, which a press must
        // have set before. With no player selected the menu stays closed.
        connect(list, &EntryListView::contextMenuRow, this, [this](int, const QPoint &where) {
            if (lbnamesContextPopup())
                popup_player->popup(where);
        });
    }
    connect(quarn, &TQuarnConnection::OnAddUser, this, &PlayerLists::quarnAddUser);
    // The two removals differ in scope: quarnRemoveUser takes a player out of the room's list,
    // quarnGRemoveUser out of the online list. Neither touches the other's list.
    connect(quarn, &TQuarnConnection::OnRemoveUser, this, &PlayerLists::quarnRemoveUser);
    connect(quarn, &TQuarnConnection::OnGRemoveUser, this, &PlayerLists::quarnGRemoveUser);
    // The players of a joined room come in one message: freeze both lists for it. The lists
    // grow with the records they really take; no room is made ahead for a count the line
    // claims, which empty or nameless fields would inflate.
    connect(quarn, &TQuarnConnection::OnJoinSubject, this, [this] { beginplayerburst(); });
    // A burst ends with the read that brought it, before a repaint can show half of it.
    connect(quarn, &TQuarnConnection::readFinished, this, &PlayerLists::endplayerburst);
}

// ---- bursts ----

void PlayerLists::beginplayerburst()
{
    // A second start within a burst does nothing, so each beginBurst on a list is matched by one
    // endBurst.
    if (m_playerBurst)
        return;
    m_playerBurst = true;
    ui.lbnames->beginBurst();
    ui.listbox_gameroom->beginBurst();
    // Ends the burst on the next pass of the event loop if readFinished has not done so already;
    // whichever comes second finds the flag cleared and returns.
    QTimer::singleShot(0, this, &PlayerLists::endplayerburst);
}

void PlayerLists::endplayerburst()
{
    if (!m_playerBurst)
        return;
    // Cleared before the captions are set, since setplayercaptions would otherwise only mark them
    // as pending again.
    m_playerBurst = false;
    m_updatesThisPass = 0;
    ui.lbnames->endBurst();
    ui.listbox_gameroom->endBurst();
    if (m_captionsPending)
        setplayercaptions();
}

void PlayerLists::countplayerupdate()
{
    // Updates inside a burst are not counted; endplayerburst starts the count again from 0.
    if (m_playerBurst)
        return;
    // The first update of a pass takes the count from 0 to 1 and arms the reset. Updates 2 to 32
    // only count. The 33rd makes it 33, which is over burstThreshold, and starts the burst before
    // that record reaches the lists, because quarnAddUser counts first and files afterwards.
    if (m_updatesThisPass++ == 0)
        QTimer::singleShot(0, this, [this] { m_updatesThisPass = 0; });
    else if (m_updatesThisPass > burstThreshold)
        beginplayerburst();
}

// ---- look-ups ----

int PlayerLists::findlbname(const QString &name, EntryListView *list) const
{
    return list->entries()->rowOf(name);
}

QString PlayerLists::findlbnamegame(const QString &name, EntryListView *list) const
{
    // A name that is not in the list gives a null entry, and the caller gets an empty room.
    const QString entry = list->entries()->find(name);
    return entry.isNull() ? QString() : playerEntryRoom(entry);
}

QString PlayerLists::findplayergame(const QString &name) const
{
    return findlbnamegame(name, ui.lbnames);
}

int PlayerLists::showchoice() const
{
    return state.options.show;
}

void PlayerLists::writeplayernotice(const QString &name, const QString &line, bool toRoom)
{
    // No colour means that the user's show option, together with the player's friend status, rules
    // this notice out, so nothing is written at all.
    const auto colour = noticeColour(friends.friendshownonline(name),
                                     friends.friendshownoffline(name), showchoice());
    if (!colour)
        return;
    if (toRoom)
        ui.addlinetochat(line, *colour);
    else
        ui.addlinetoalerts(line, *colour);
}

bool PlayerLists::hasFriends() const
{
    return ui.listbox_friends->count() > 0;
}

void PlayerLists::playfriendsound(const QString &name)
{
    // The cheap tests come first: with the option off or an empty friends list, no name is looked
    // up for the players that come in.
    if (state.options.flashfriends1 && hasFriends() &&
        (friends.friendshownonline(name) || friends.friendshownoffline(name)))
        playsounds(QStringLiteral("friends"));
}

void PlayerLists::setplayercaptions()
{
    // Inside a burst the lists show nothing new yet; the captions follow at its end.
    if (m_playerBurst) {
        // endplayerburst looks at this flag, so a burst of any length sets the captions once.
        m_captionsPending = true;
        return;
    }
    m_captionsPending = false;
    ui.label_gamelist->setText(
        QStringLiteral("Players in Lobby(%1)").arg(ui.listbox_gameroom->count()));
    ui.label_playerslist->setText(QStringLiteral("Players Online(%1)").arg(ui.lbnames->count()));
}

// ---- the server's player messages ----

void PlayerLists::quarnAddUser(const QString &Text)
{
    // The record is read in place; the name is the one text kept of it, shared by both lists
    // and the rooms tree.
    const PlayerRecordView record = parsePlayerRecordView(Text);
    // A nameless record is dropped before it is counted, so it cannot help to start a burst.
    if (record.name.isEmpty())
        return;
    countplayerupdate();
    const QString name = record.name.toString();
    const SharedText kept(name);
    const HashedText key(name, kept);
    // Replaced only when the room differs, so a run of records for one room goes on sharing a
    // single string.
    if (!sameText(m_room, record.room))
        m_room = record.room.toString();
    const QString game = record.game.toString();
    lbnamesEntryTail(record, m_tail);
    // The online list must take the tail before the game is appended below; the other way round,
    // its entries would hold the game as well and a change of game alone would replace the row.
    updatethelist(key, m_tail, record.room);
    if (!record.room.isEmpty() && !sameText(record.room, lobbyRoom) &&
        sameText(record.room, state.currentRoom)) {
        // The room list's entry goes on with the game: ":picture:room:[game]".
        appendBracketed(m_tail, record.game);
        // Reached only for the user's current room. A record naming another room does not take the
        // player out of this list; removeuser does that.
        updatethegamesplayerslist(key, m_tail);
    }
    rooms.updatethegameslist(key, m_room);
    rooms.sethostedgame(key, game);
    // A record with a huge field leaves no huge buffer behind.
    if (m_tail.capacity() > 4096)
        m_tail = QString();
    // A friend listed as offline is moved to online. One already online needs only a repaint, as
    // the room looked up for the row may have changed with this record.
    if (hasFriends()) {
        if (friends.friendshownoffline(name))
            friends.markasonline(name);
        else if (friends.friendshownonline(name))
            friends.repaintFriends();
    }
    setplayercaptions();
}

void PlayerLists::updatethelist(const QString &entry)
{
    const QString name = playerEntryName(entry);
    // The tail keeps its leading separator: "Ann:4:Red Room" splits into the name "Ann" and the
    // tail ":4:Red Room".
    updatethelist(HashedText(name), QStringView(entry).sliced(name.size()), playerEntryRoom(entry));
}

void PlayerLists::updatethelist(const HashedText &key, QStringView tail, QStringView room)
{
    const QString &name = key.text;
    EntryListView *lbnames = ui.lbnames;
    EntryListModel *entries = lbnames->entries();
    const bool burst = lbnames->inBurst();
    // The position is taken before the entries change and restored at the end, so that the view
    // stays put while rows come and go above it. A burst skips both steps, as the list shows no
    // changes until it ends.
    const EntryListView::Position position =
        burst ? EntryListView::Position() : lbnames->position();
    // Looks up and adds in one step. A null head means the name was absent and is now in the list;
    // otherwise nothing was added and old describes the entry already there.
    const SplitText old = entries->addPartsIfAbsent(key, tail);
    if (!old.head.isNull()) {
        // The same record again leaves the row where it is (a row on top goes back into
        // the order, as with any other record).
        if (old.tail == tail && !entries->isFirstRow(name))
            return;
        // Compared before remove takes out the entry that old describes.
        const bool moved = playerEntryRoom(old) != room;
        entries->remove(name);
        // An enter alert needs a player who was already online and changed rooms, a watched room
        // other than the user's own, and somebody other than the user. If Ann goes from Lobby Chat
        // to a watched Red Room, one alert is recorded and sounded; while that record stays in
        // enteredAlerts, her coming back is silent. A player who has just connected raises none.
        if (moved && room != state.currentRoom &&
            state.watchedrooms.contains(room, Qt::CaseInsensitive) &&
            name != quarn->CurrentUser().Name) {
            const QString alert = enterAlertRecord(room.toString(), name);
            if (!state.enteredAlerts.contains(alert, Qt::CaseInsensitive)) {
                state.enteredAlerts.append(alert);
                playsounds(QStringLiteral("enteralert"));
            }
        }
        entries->addParts(key, tail);
    } else {
        // Added already; a newcomer is announced.
        if (!state.joiningsubject)
            writeplayernotice(name, name + QStringLiteral(" has connected."), false);
        playfriendsound(name);
    }
    if (!burst)
        lbnames->restorePosition(position);
}

void PlayerLists::updatethegamesplayerslist(const QString &entry)
{
    const QString name = playerEntryName(entry);
    updatethegamesplayerslist(HashedText(name), QStringView(entry).sliced(name.size()));
}

void PlayerLists::updatethegamesplayerslist(const HashedText &key, QStringView tail)
{
    const QString &name = key.text;
    EntryListView *listbox_gameroom = ui.listbox_gameroom;
    EntryListModel *entries = listbox_gameroom->entries();
    const bool burst = listbox_gameroom->inBurst();
    const EntryListView::Position position =
        burst ? EntryListView::Position() : listbox_gameroom->position();
    // Same steps as in updatethelist, without enter alerts. The tail here includes the game, so a
    // changed game alone also replaces the row.
    const SplitText old = entries->addPartsIfAbsent(key, tail);
    if (old.head.isNull()) {
        // Only the written notice is held back while a room is being joined; the friend sound is
        // not.
        if (!state.joiningsubject)
            writeplayernotice(name, name + QStringLiteral(" has joined the lobby."), true);
        playfriendsound(name);
    } else {
        if (old.tail == tail && !entries->isFirstRow(name))
            return;
        entries->remove(name);
        entries->addParts(key, tail);
    }
    if (!burst)
        listbox_gameroom->restorePosition(position);
}

void PlayerLists::quarnRemoveUser(const QString &Text)
{
    removeuser(Text);
}

void PlayerLists::removeuser(const QString &name)
{
    EntryListView *listbox_gameroom = ui.listbox_gameroom;
    const EntryListView::Position position = listbox_gameroom->position();
    // The notice depends on the player really having been in the list. The rooms tree and the
    // captions are brought up to date either way.
    if (listbox_gameroom->entries()->remove(name)) {
        if (!listbox_gameroom->inBurst())
            listbox_gameroom->restorePosition(position);
        writeplayernotice(name, name + QStringLiteral(" has left the room."), true);
    }
    rooms.removeplayerfromroomstree(name);
    setplayercaptions();
}

void PlayerLists::quarnGRemoveUser(const QString &Text)
{
    const QString &name = Text;
    EntryListView *lbnames = ui.lbnames;
    const EntryListView::Position position = lbnames->position();
    if (lbnames->entries()->remove(name)) {
        if (!lbnames->inBurst())
            lbnames->restorePosition(position);
        // Written before markasoffline, because the colour is chosen from the friend's status,
        // which here is still online.
        writeplayernotice(name, name + QStringLiteral(" has disconnected."), false);
        if (friends.friendshownonline(name))
            friends.markasoffline(name);
    }
    rooms.removeplayerfromroomstree(name);
    // The tree can hold the player under two texts, for example "Ann - Red Room" and plain "Ann",
    // so both are removed.
    rooms.removefromgamestreeview(name + QStringLiteral(" - ") + state.currentRoom);
    rooms.removefromgamestreeview(name);
    // Sent even when the name was not in lbnames; only an empty name is held back.
    if (!name.isEmpty())
        emit playerLeftServer(name);
    setplayercaptions();
}

// ---- what other lists ask of these ----

void PlayerLists::movetotop(const QString &name)
{
    // Puts the player above the sorted rows in each list that has the name. The place lasts until
    // the player's next record, when isFirstRow makes the update methods file the row in order
    // again, even if nothing in it changed.
    for (EntryListView *list : {ui.lbnames, ui.listbox_gameroom}) {
        const int row = findlbname(name, list);
        if (row < 0)
            continue;
        // Moved as its two parts: the entry's text would be split at the first ":", and a
        // name holding one would then be filed under a part of it.
        EntryListModel *entries = list->entries();
        // Both parts are copied into strings of their own before the row is removed, so the
        // insertion does not depend on the removed entry.
        const SplitText parts = entries->findParts(name);
        const QString head = parts.head.toString();
        const QString tail = parts.tail.toString();
        entries->removeRow(row);
        entries->insertFirstParts(head, tail);
        list->scrollToTop();
    }
}

void PlayerLists::repaintLists()
{
    // Rows are drawn partly from the look-ups, so a change such as a new waiting message alters no
    // entry and has to ask for the repaint itself.
    ui.lbnames->viewport()->update();
    ui.listbox_gameroom->viewport()->update();
    friends.repaintFriends();
}

void PlayerLists::clearLists()
{
    ui.lbnames->clear();
    ui.listbox_gameroom->clear();
    // The caption agrees with the emptied list, whatever burst the disconnection cut short.
    ui.label_playerslist->setText(QStringLiteral("Players Online(%1)").arg(ui.lbnames->count()));
}

// ---- pressing, double-clicking and the player menu ----

void PlayerLists::lbnamesMouseDown(EntryListView *list, int row)
{
    // A press below the last row gives a negative row and clears the selection, after which the
    // double click and the menu do nothing.
    state.selectedplayer =
        row < 0 ? QString() : playerEntryName(list->entries()->shownEntryAt(row));
}

void PlayerLists::lbnamesDblClick()
{
    const QString &selectedplayer = state.selectedplayer;
    // A waiting message goes before a new conversation. Index 0 is a valid message; a negative
    // result means there is none.
    const int waiting = state.waitingMessageFrom(selectedplayer);
    if (!selectedplayer.isEmpty() && waiting >= 0) {
        emit waitingMessageRequested(waiting);
        return;
    }
    if (!selectedplayer.isEmpty() && selectedplayer != quarn->CurrentUser().Name)
        emit privateMessageRequested(selectedplayer);
}

bool PlayerLists::lbnamesContextPopup()
{
    const QString &selectedplayer = state.selectedplayer;
    if (selectedplayer.isEmpty())
        return false;
    // Worked out at each opening, since the selected player, the level and the hosted game can
    // change between two openings. The moderator's entries are hidden from others, while entries
    // that make no sense for the own name are only greyed out.
    const bool moderator = isModeratorLevel(quarn->CurrentUser().Level);
    Silence1->menuAction()->setVisible(moderator);
    RemoveSilence1->setVisible(moderator);
    Kick1->setVisible(moderator);
    const bool other = selectedplayer != quarn->CurrentUser().Name;
    SendPrivateMessage1->setEnabled(other);
    AddFriend1->setEnabled(other);
    Ignore1->setEnabled(other);
    ViewProfile1->setEnabled(true);
    RemoveFriend1->setEnabled(true);
    // Shown while the user hosts a game.
    InviteToJoin1->setVisible(!state.hostedGame.isEmpty());
    return true;
}

void PlayerLists::ViewProfile1Click()
{
    if (state.selectedplayer.isEmpty())
        return;
    // The own profile opens for editing.
    if (state.selectedplayer == quarn->CurrentUser().Name)
        state.ProfileRequested = true;
    // Noted before the request goes out: LoginFlow::quarnUserInfo ignores an answer whose name is
    // not in this list, and takes one entry out for each answer it accepts.
    state.profilesRequested.append(state.selectedplayer);
    quarn->RequestUserInfo(state.selectedplayer);
}

void PlayerLists::JoinSameGameLobby1Click()
{
    const QString &selectedplayer = state.selectedplayer;
    if (selectedplayer.isEmpty() || selectedplayer == quarn->CurrentUser().Name)
        return;
    // The room is the one in the player's online entry at the moment of the click, whichever list
    // the player was pressed in. The picture is cleared and selectedroom set before the join
    // request is sent.
    const QString room = findplayergame(selectedplayer);
    ui.image_roomimage->clear();
    state.selectedroom = room;
    quarn->JoinSubject(room);
}
