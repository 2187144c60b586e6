// The two player lists: everyone online (lbnames) and the players of the user's room
// (listbox_gameroom), kept from the server's player messages; their notices, enter alerts,
// captions, drawing, selection and the player menu.
#include "ChatView.h"
#include "EntryListView.h"
#include "GameIconTable.h"
#include "Optionsform.h"
#include "PlayerRecords.h"
#include "PlayerRowDelegates.h"
#include "TextTree.h"
#include "Tlobby.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTimer>

namespace {
const QString lobbyRoom = QStringLiteral("Lobby Chat");
// More updates than this in one pass of the event loop count as a burst: the lists stop
// showing changes until the pass ends and then sort and repaint once.
constexpr int burstThreshold = 32;
} // namespace

void Tlobby::setupPlayerLists()
{
    RowLookups lookups;
    lookups.messageWaiting = [this](const QString &name) {
        return !listbox_messagefrom->findItems(name, Qt::MatchFixedString).isEmpty();
    };
    lookups.friendOnline = [this](const QString &name) { return friendshownonline(name); };
    lookups.roomOf = [this](const QString &name) { return findplayergame(name, lbnames); };
    lookups.currentRoom = [this] { return label_gamename->text(); };
    lookups.gameImage = [](const QString &title) { return getgameimage(title); };
    lbnames->setItemDelegate(new PlayerRowDelegate(lookups, lbnames->rowHeight(), lbnames));
    listbox_gameroom->setItemDelegate(
        new PlayerRowDelegate(lookups, listbox_gameroom->rowHeight(), listbox_gameroom));
    listbox_friends->setItemDelegate(
        new FriendRowDelegate(lookups, listbox_friends->rowHeight(), listbox_friends));

    popup_player = new QMenu(this);
    popup_player->setObjectName(QStringLiteral("popup_player"));
    SendPrivateMessage1 = popup_player->addAction(QStringLiteral("Send Private Message"));
    ViewProfile1 =
        popup_player->addAction(QStringLiteral("View Profile"), this, &Tlobby::ViewProfile1Click);
    InviteToJoin1 = popup_player->addAction(QStringLiteral("Invite To Join"));
    InviteToJoin1->setVisible(false);
    popup_player->addSeparator();
    AddFriend1 =
        popup_player->addAction(QStringLiteral("Add Friend"), this, &Tlobby::AddFriend1Click);
    RemoveFriend1 =
        popup_player->addAction(QStringLiteral("Remove Friend"), this, &Tlobby::RemoveFriend1Click);
    Ignore1 = popup_player->addAction(QStringLiteral("Ignore"), this, &Tlobby::Ignore1Click);
    Silence1 = popup_player->addMenu(QStringLiteral("Silence"));
    for (int minutes : {5, 30, 60}) {
        QAction *item = Silence1->addAction(QStringLiteral("%1 Minutes").arg(minutes), this,
                                            [this, minutes] { SilenceClick(minutes); });
        item->setData(minutes);
    }
    RemoveSilence1 = popup_player->addAction(QStringLiteral("Remove Silence"), this,
                                             &Tlobby::RemoveSilence1Click);
    Kick1 = popup_player->addAction(QStringLiteral("Kick"), this, &Tlobby::Kick1Click);
    // Invitations come with a later part of the client.
    InviteToJoin1->setEnabled(false);

    for (EntryListView *list : {lbnames, listbox_gameroom}) {
        connect(list, &EntryListView::pressedRow, this,
                [this, list](int row, Qt::MouseButton) { lbnamesMouseDown(list, row); });
        connect(list, &EntryListView::doubleClickedRow, this, [this] { lbnamesDblClick(); });
        connect(list, &EntryListView::contextMenuRow, this, [this](int, const QPoint &where) {
            if (lbnamesContextPopup())
                popup_player->popup(where);
        });
    }
    connect(quarn, &TQuarnConnection::OnAddUser, this, &Tlobby::quarnAddUser);
    connect(quarn, &TQuarnConnection::OnRemoveUser, this, &Tlobby::quarnRemoveUser);
    connect(quarn, &TQuarnConnection::OnGRemoveUser, this, &Tlobby::quarnGRemoveUser);
    // The players of a joined room come in one message: freeze both lists for it.
    connect(quarn, &TQuarnConnection::OnJoinSubject, this, [this] { beginplayerburst(); });
    connect(quarn, &TQuarnConnection::joinSubjectPlayerCount, this, [this](int players) {
        lbnames->entries()->reserve(lbnames->count() + players);
        listbox_gameroom->entries()->reserve(players);
        lbsubjects->reserveTexts(players);
    });

    setupFriendsAndIgnore();
}

// ---- bursts ----

void Tlobby::beginplayerburst()
{
    if (m_playerBurst)
        return;
    m_playerBurst = true;
    lbnames->beginBurst();
    listbox_gameroom->beginBurst();
    QTimer::singleShot(0, this, &Tlobby::endplayerburst);
}

void Tlobby::endplayerburst()
{
    if (!m_playerBurst)
        return;
    m_playerBurst = false;
    m_updatesThisPass = 0;
    lbnames->endBurst();
    listbox_gameroom->endBurst();
    if (m_captionsPending)
        setplayercaptions();
}

void Tlobby::countplayerupdate()
{
    if (m_playerBurst)
        return;
    if (m_updatesThisPass++ == 0)
        QTimer::singleShot(0, this, [this] { m_updatesThisPass = 0; });
    else if (m_updatesThisPass > burstThreshold)
        beginplayerburst();
}

// ---- look-ups ----

int Tlobby::findlbname(const QString &name, EntryListView *list)
{
    return list->entries()->rowOf(name);
}

QString Tlobby::findlbnamegame(const QString &name, EntryListView *list)
{
    const QString entry = list->entries()->find(name);
    return entry.isNull() ? QString() : playerEntryRoom(entry);
}

bool Tlobby::friendshownonline(const QString &name) const
{
    // Asked several times for each record of a whole server; most players are nobody's friend.
    if (listbox_friends->count() == 0)
        return false;
    return listbox_friends->entries()->contains(friendEntry(name, true));
}

bool Tlobby::friendshownoffline(const QString &name) const
{
    if (listbox_friends->count() == 0)
        return false;
    return listbox_friends->entries()->contains(friendEntry(name, false));
}

int Tlobby::showchoice() const
{
    return Options ? Options->showChoice() : -1;
}

void Tlobby::writeplayernotice(const QString &name, const QString &line, bool toRoom)
{
    const auto colour =
        noticeColour(friendshownonline(name), friendshownoffline(name), showchoice());
    if (!colour)
        return;
    if (toRoom)
        addlinetochat(line, *colour);
    else
        addlinetoalerts(line, *colour);
}

void Tlobby::playfriendsound(const QString &name)
{
    if ((friendshownonline(name) || friendshownoffline(name)) && Options &&
        Options->flashfriends1())
        playsounds(QStringLiteral("friends"));
}

void Tlobby::setplayercaptions()
{
    // Inside a burst the lists show nothing new yet; the captions follow at its end.
    if (m_playerBurst) {
        m_captionsPending = true;
        return;
    }
    m_captionsPending = false;
    label_gamelist->setText(QStringLiteral("Players in Lobby(%1)").arg(listbox_gameroom->count()));
    label_playerslist->setText(QStringLiteral("Players Online(%1)").arg(lbnames->count()));
}

// ---- the server's player messages ----

void Tlobby::quarnAddUser(const QString &Text)
{
    const PlayerRecord record = parsePlayerRecord(Text);
    if (record.name.isEmpty())
        return;
    countplayerupdate();
    updatethelist(lbnamesEntry(record), record.name, record.room);
    if (!record.room.isEmpty() && record.room != lobbyRoom && record.room == label_gamename->text())
        updatethegamesplayerslist(gameroomEntry(record), record.name);
    updatethegameslist(record.name, record.room);
    sethostedgame(record.name, record.game);
    if (friendshownoffline(record.name))
        markasonline(record.name);
    else if (friendshownonline(record.name))
        listbox_friends->viewport()->update();
    setplayercaptions();
}

void Tlobby::updatethelist(const QString &entry)
{
    updatethelist(entry, playerEntryName(entry), playerEntryRoom(entry));
}

void Tlobby::updatethelist(const QString &entry, const QString &name, const QString &room)
{
    const bool burst = lbnames->inBurst();
    const EntryListView::Position position =
        burst ? EntryListView::Position() : lbnames->position();
    const QString old = lbnames->entries()->addIfAbsent(entry, name);
    if (!old.isNull()) {
        lbnames->entries()->remove(name);
        if (playerEntryRoom(old) != room && room != label_gamename->text() &&
            watchedrooms.contains(room, Qt::CaseInsensitive) && name != quarn->CurrentUser().Name) {
            const QString alert = enterAlertRecord(room, name);
            if (listbox_alertfrom->findItems(alert, Qt::MatchFixedString).isEmpty()) {
                listbox_alertfrom->addItem(alert);
                playsounds(QStringLiteral("enteralert"));
            }
        }
        lbnames->entries()->add(entry, name);
    } else {
        // Added already; a newcomer is announced.
        if (!joiningsubject)
            writeplayernotice(name, name + QStringLiteral(" has connected."), false);
        playfriendsound(name);
    }
    if (!burst)
        lbnames->restorePosition(position);
}

void Tlobby::updatethegamesplayerslist(const QString &entry)
{
    updatethegamesplayerslist(entry, playerEntryName(entry));
}

void Tlobby::updatethegamesplayerslist(const QString &entry, const QString &name)
{
    const bool burst = listbox_gameroom->inBurst();
    const EntryListView::Position position =
        burst ? EntryListView::Position() : listbox_gameroom->position();
    if (!listbox_gameroom->entries()->remove(name)) {
        if (!joiningsubject)
            writeplayernotice(name, name + QStringLiteral(" has joined the lobby."), true);
        playfriendsound(name);
    }
    listbox_gameroom->entries()->add(entry, name);
    if (!burst)
        listbox_gameroom->restorePosition(position);
}

void Tlobby::quarnRemoveUser(const QString &Text)
{
    removeuser(Text);
}

void Tlobby::removeuser(const QString &name)
{
    const EntryListView::Position position = listbox_gameroom->position();
    if (listbox_gameroom->entries()->remove(name)) {
        if (!listbox_gameroom->inBurst())
            listbox_gameroom->restorePosition(position);
        writeplayernotice(name, name + QStringLiteral(" has left the room."), true);
    }
    removeplayerfromroomstree(name);
    setplayercaptions();
}

void Tlobby::quarnGRemoveUser(const QString &Text)
{
    const QString &name = Text;
    const EntryListView::Position position = lbnames->position();
    if (lbnames->entries()->remove(name)) {
        if (!lbnames->inBurst())
            lbnames->restorePosition(position);
        writeplayernotice(name, name + QStringLiteral(" has disconnected."), false);
        if (friendshownonline(name))
            markasoffline(name);
    }
    removeplayerfromroomstree(name);
    removefromgamestreeview(name + QStringLiteral(" - ") + label_gamename->text());
    removefromgamestreeview(name);
    if (!name.isEmpty() && closeRelaySlotsOf)
        closeRelaySlotsOf(name);
    setplayercaptions();
}

// ---- pressing, double-clicking and the player menu ----

void Tlobby::lbnamesMouseDown(EntryListView *list, int row)
{
    selectedplayer = row < 0 ? QString() : playerEntryName(list->entries()->shownEntryAt(row));
}

void Tlobby::lbnamesDblClick()
{
    const auto waiting = listbox_messagefrom->findItems(selectedplayer, Qt::MatchFixedString);
    if (!selectedplayer.isEmpty() && !waiting.isEmpty()) {
        if (showWaitingMessage)
            showWaitingMessage(listbox_messagefrom->row(waiting.first()));
        return;
    }
    if (!selectedplayer.isEmpty() && selectedplayer != quarn->CurrentUser().Name &&
        openPrivateMessage)
        openPrivateMessage(selectedplayer);
}

bool Tlobby::lbnamesContextPopup()
{
    if (selectedplayer.isEmpty())
        return false;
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
    // The hint holds the hosted game's name while the user hosts one.
    InviteToJoin1->setVisible(!InviteToJoin1->statusTip().isEmpty());
    return true;
}

void Tlobby::ViewProfile1Click()
{
    if (!selectedplayer.isEmpty())
        quarn->RequestUserInfo(selectedplayer);
}
