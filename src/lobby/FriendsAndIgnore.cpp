// The friends and ignored lists with their menus and settings rewrites, and the moderator
// commands of the player menu.
#include "FriendsAndIgnore.h"

#include "EntryListModel.h"
#include "EntryListView.h"
#include "LobbySettings.h"
#include "LobbyState.h"
#include "LobbyUi.h"
#include "PlayerRecords.h"
#include "PlayerRowDelegates.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "SettingsStore.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

// Builds the two menus and ties them to their lists. A press notes its row in m_friendslisttag or
// m_ignoredlisttag, and the removing commands act on that noted row later, when the menu item is
// chosen.
FriendsAndIgnore::FriendsAndIgnore(const LobbyContext &context) : LobbySubsystem(context)
{
    ui.listbox_ignored->setItemDelegate(
        new PlainRowDelegate(ui.listbox_ignored->rowHeight(), ui.listbox_ignored));
    popup_friends = new QMenu(window);
    popup_friends->setObjectName(QStringLiteral("popup_friends"));
    // The target is a signal of this class, not a slot: the action's trigger is passed straight on
    // to whoever is connected to it.
    SendPrivateMessage2 = popup_friends->addAction(QStringLiteral("Send Private Message"), this,
                                                   &FriendsAndIgnore::sendPrivateMessageClicked);
    SendPrivateMessage2->setObjectName(QStringLiteral("SendPrivateMessage2"));
    JoinSameGameLobby1 = popup_friends->addAction(QStringLiteral("Join Same Game Lobby"), this,
                                                  &FriendsAndIgnore::joinSameGameLobbyClicked);
    JoinSameGameLobby1->setObjectName(QStringLiteral("JoinSameGameLobby1"));
    ViewProfile2 = popup_friends->addAction(QStringLiteral("View Profile"), this,
                                            &FriendsAndIgnore::viewProfileClicked);
    ViewProfile2->setObjectName(QStringLiteral("ViewProfile2"));
    // No handler is connected here; inviteItem hands the action out. It stays hidden until
    // listbox_friendsContextPopup finds a hosted game.
    invitetojoin2 = popup_friends->addAction(QStringLiteral("Invite to"));
    invitetojoin2->setObjectName(QStringLiteral("invitetojoin2"));
    invitetojoin2->setVisible(false);
    popup_friends->addSeparator();
    RemoveFriend2 = popup_friends->addAction(QStringLiteral("Remove Friend"), this,
                                             &FriendsAndIgnore::RemoveFriend2Click);
    RemoveFriend2->setObjectName(QStringLiteral("RemoveFriend2"));

    popup_ignorelist = new QMenu(window);
    popup_ignorelist->setObjectName(QStringLiteral("popup_ignorelist"));
    DeleteFromIgnoreList1 =
        popup_ignorelist->addAction(QStringLiteral("Delete From Ignore List"), this,
                                    &FriendsAndIgnore::DeleteFromIgnoreList1Click);
    DeleteFromIgnoreList1->setObjectName(QStringLiteral("DeleteFromIgnoreList1"));

    // A right press comes through here as well, before the menu request, so the row and
    // selectedplayer are set by the time the menu opens.
    connect(ui.listbox_friends, &EntryListView::pressedRow, this,
            [this](int row, Qt::MouseButton) { listbox_friendsMouseDown(row); });
    connect(ui.listbox_friends, &EntryListView::doubleClickedRow, this,
            [this] { emit friendDoubleClicked(); });
    connect(ui.listbox_friends, &EntryListView::contextMenuRow, this,
            [this](int row, const QPoint &where) {
                if (listbox_friendsContextPopup(row))
                    popup_friends->popup(where);
            });
    connect(ui.listbox_ignored, &EntryListView::pressedRow, this,
            [this](int row, Qt::MouseButton) { m_ignoredlisttag = row; });
    // A caption with a count follows its list through every change, a disconnection too.
    for (EntryListModel *list : {ui.listbox_friends->entries(), ui.listbox_ignored->entries()}) {
        // Single changes arrive as inserted or removed rows, the end of a batch as a reset, so all
        // three signals are needed. In a batch count() runs ahead, and the captions catch up at
        // the reset.
        connect(list, &QAbstractItemModel::rowsInserted, this, &FriendsAndIgnore::updateCaptions);
        connect(list, &QAbstractItemModel::rowsRemoved, this, &FriendsAndIgnore::updateCaptions);
        connect(list, &QAbstractItemModel::modelReset, this, &FriendsAndIgnore::updateCaptions);
    }
    connect(ui.listbox_ignored, &EntryListView::contextMenuRow, this,
            [this](int, const QPoint &where) { popup_ignorelist->popup(where); });
}

void FriendsAndIgnore::updateCaptions()
{
    ui.label_friendslist->setText(
        QStringLiteral("Friends List(%1)").arg(ui.listbox_friends->count()));
    ui.label_ignorelist->setText(
        QStringLiteral("Ignored List(%1)").arg(ui.listbox_ignored->count()));
}

// ---- the lists at login ----

void FriendsAndIgnore::loadLists(const LobbySettings &settings)
{
    // addItems adds to what is there, and the model can hold equal entries, so without the clear a
    // second load would list friends twice.
    ui.listbox_friends->clear();
    ui.listbox_friends->addItems(settings.friends);
    ui.listbox_ignored->clear();
    ui.listbox_ignored->addItems(settings.ignored);
}

void FriendsAndIgnore::clearLists()
{
    ui.listbox_friends->clear();
    ui.listbox_ignored->clear();
}

// ---- online state ----

bool FriendsAndIgnore::friendshownonline(const QString &name) const
{
    // Asked several times for each record of a whole server; most players are nobody's friend.
    if (ui.listbox_friends->count() == 0)
        return false;
    return ui.listbox_friends->entries()->contains(friendEntry(name, true));
}

// Whether a friend is online is held in the entry's text: friendEntry puts it in and
// friendEntryOnline reads it back. Each state thus needs its own look-up, and a name that is
// nobody's friend fails both.
bool FriendsAndIgnore::friendshownoffline(const QString &name) const
{
    if (ui.listbox_friends->count() == 0)
        return false;
    return ui.listbox_friends->entries()->contains(friendEntry(name, false));
}

bool FriendsAndIgnore::isIgnored(const QString &name) const
{
    // Folded the same way as Ignore1Click folds a name before adding it, so "Bob" is found under
    // "bob".
    return ui.listbox_ignored->entries()->contains(name.toLower());
}

void FriendsAndIgnore::markasonline(const QString &name)
{
    // The newest arrival stands on top: the row goes in first, outside the sorted order.
    if (ui.listbox_friends->entries()->remove(friendEntry(name, false)))
        ui.listbox_friends->entries()->insertFirst(friendEntry(name, true));
}

void FriendsAndIgnore::markasoffline(const QString &name)
{
    // The removal is also the test: a stranger, or a friend already shown offline, is not added.
    // Unlike in markasonline, the new entry goes into sorted place, so the friend leaves the top
    // rows.
    if (ui.listbox_friends->entries()->remove(friendEntry(name, true)))
        ui.listbox_friends->addItem(friendEntry(name, false));
}

void FriendsAndIgnore::repaintFriends()
{
    // The entries themselves have not changed, so the model sends no signal that would make the
    // view draw again.
    ui.listbox_friends->viewport()->update();
}

// ---- settings ----

bool FriendsAndIgnore::rewritefriends()
{
    // Caught here because the callers include menu slots, and an exception must not pass through
    // Qt's event handling. The list on screen keeps its change even when the file could not be
    // written.
    try {
        rewriteList(state.inifilepath, SettingsList::Friends,
                    ui.listbox_friends->entries()->entries());
    } catch (const std::exception &error) {
        Prompts::showMessage(window, QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

void FriendsAndIgnore::rewriteignored()
{
    // Gives no result, unlike rewritefriends: neither caller has a success message to hold back.
    try {
        rewriteList(state.inifilepath, SettingsList::Ignored,
                    ui.listbox_ignored->entries()->entries());
    } catch (const std::exception &error) {
        Prompts::showMessage(window, QString::fromUtf8(error.what()));
    }
}

// ---- the player menu's list commands ----

void FriendsAndIgnore::AddFriend1Click()
{
    const QString &selectedplayer = state.selectedplayer;
    // Both states are asked, because a friend stands under just one of them; testing one alone
    // could list the same player twice.
    if (selectedplayer.isEmpty() || friendshownoffline(selectedplayer) ||
        friendshownonline(selectedplayer))
        return;
    // Picked in a player list, so online.
    ui.listbox_friends->addItem(friendEntry(selectedplayer, true));
    // On a failure the error has been shown already, so the confirmation is left out; the friend
    // stays in the list until it is next loaded.
    if (!rewritefriends())
        return;
    Prompts::showMessage(window, selectedplayer + QStringLiteral(" added as a Friend."));
}

void FriendsAndIgnore::RemoveFriend1Click()
{
    const QString &selectedplayer = state.selectedplayer;
    EntryListModel *friends = ui.listbox_friends->entries();
    // The || stops at the first success, so one call takes out at most one entry, the offline one
    // if there is one. For a player who is no friend both fail and no message appears.
    if (friends->remove(friendEntry(selectedplayer, false)) ||
        friends->remove(friendEntry(selectedplayer, true)))
        Prompts::showMessage(window, selectedplayer + QStringLiteral(" removed as a Friend."));
    // A removal shifts the rows below it: after row 2 goes, the friend from row 3 answers to 2.
    // Forgetting the noted row keeps RemoveFriend2Click from taking out the wrong friend.
    m_friendslisttag = -1;
    rewritefriends();
}

void FriendsAndIgnore::Ignore1Click()
{
    if (state.selectedplayer.isEmpty())
        return;
    const QString entry = state.selectedplayer.toLower();
    if (!ui.listbox_ignored->entries()->contains(entry))
        ui.listbox_ignored->addItem(entry);
    rewriteignored();
}

// ---- the friends list ----

void FriendsAndIgnore::listbox_friendsMouseDown(int row)
{
    // Kept even when it is -1, so that a press on empty space also forgets the row pressed before.
    m_friendslisttag = row;
    const QString entry = row < 0 ? QString() : ui.listbox_friends->entries()->shownEntryAt(row);
    // An offline friend clears the selected player instead of leaving the previous one, so a later
    // command cannot reach somebody picked earlier.
    state.selectedplayer = friendEntryOnline(entry) ? friendEntryName(entry) : QString();
}

bool FriendsAndIgnore::listbox_friendsContextPopup(int row)
{
    // The row is -1 for empty space, or for a keyboard request without a current row; false then
    // keeps the menu closed.
    if (row < 0 || row >= ui.listbox_friends->count())
        return false;
    // Remove Friend is not among the items switched below, so it stays usable for a friend who is
    // offline.
    const bool online = friendEntryOnline(ui.listbox_friends->entries()->shownEntryAt(row));
    for (QAction *item : {SendPrivateMessage2, JoinSameGameLobby1, ViewProfile2, invitetojoin2})
        item->setEnabled(online);
    // Shown while the user hosts a game.
    invitetojoin2->setVisible(!state.hostedGame.isEmpty());
    return true;
}

void FriendsAndIgnore::RemoveFriend2Click()
{
    // The row was noted at the press and the list may have shrunk since: with 5 noted and 5
    // friends left, the last row is 4 and nothing is removed.
    if (m_friendslisttag >= 0 && m_friendslisttag < ui.listbox_friends->count()) {
        ui.listbox_friends->entries()->removeRow(m_friendslisttag);
        Prompts::showMessage(window, QStringLiteral("Friend Removed"));
    }
    m_friendslisttag = -1;
    rewritefriends();
}

// ---- the ignored list ----

void FriendsAndIgnore::DeleteFromIgnoreList1Click()
{
    // This menu opens wherever the list is clicked, so -1 gets here after a press on empty space;
    // nothing is removed then, and the list is written back as it stands.
    if (m_ignoredlisttag >= 0 && m_ignoredlisttag < ui.listbox_ignored->count())
        ui.listbox_ignored->entries()->removeRow(m_ignoredlisttag);
    m_ignoredlisttag = -1;
    rewriteignored();
}

// ---- moderator commands ----

void FriendsAndIgnore::SilenceClick(int minutes)
{
    // The command names the moderator as well as the target, so it needs the connection's current
    // user, not just the selected player.
    quarn->SendAdmin(silenceCommand(quarn->CurrentUser().Name, state.selectedplayer, minutes));
}

void FriendsAndIgnore::RemoveSilence1Click()
{
    quarn->SendAdmin(unsilenceCommand(quarn->CurrentUser().Name, state.selectedplayer));
}

void FriendsAndIgnore::Kick1Click()
{
    // A copy, so that the message names the player the command was made for even if selectedplayer
    // changes while it is being sent.
    const QString target = state.selectedplayer;
    quarn->SendAdmin(bootCommand(quarn->CurrentUser().Name, target));
    Prompts::showMessage(window, QStringLiteral("You have booted ") + target +
                                     QStringLiteral(" off the server"));
}
