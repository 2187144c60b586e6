// The friends and ignored lists with their menus and settings rewrites, "Join Same Game
// Lobby", and the moderator commands of the player menu.
#include "EntryListView.h"
#include "PlayerRecords.h"
#include "PlayerRowDelegates.h"
#include "Prompts.h"
#include "SettingsStore.h"
#include "Tlobby.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

void Tlobby::setupFriendsAndIgnore()
{
    listbox_ignored->setItemDelegate(
        new PlainRowDelegate(listbox_ignored->rowHeight(), listbox_ignored));
    popup_friends = new QMenu(this);
    popup_friends->setObjectName(QStringLiteral("popup_friends"));
    SendPrivateMessage2 = popup_friends->addAction(QStringLiteral("Send Private Message"));
    JoinSameGameLobby1 = popup_friends->addAction(QStringLiteral("Join Same Game Lobby"), this,
                                                  &Tlobby::JoinSameGameLobby1Click);
    ViewProfile2 =
        popup_friends->addAction(QStringLiteral("View Profile"), this, &Tlobby::ViewProfile1Click);
    invitetojoin2 = popup_friends->addAction(QStringLiteral("Invite to"));
    invitetojoin2->setVisible(false);
    popup_friends->addSeparator();
    RemoveFriend2 = popup_friends->addAction(QStringLiteral("Remove Friend"), this,
                                             &Tlobby::RemoveFriend2Click);
    // Invitations come with a later part of the client.
    invitetojoin2->setProperty("laterPart", true);

    popup_ignorelist = new QMenu(this);
    popup_ignorelist->setObjectName(QStringLiteral("popup_ignorelist"));
    DeleteFromIgnoreList1 = popup_ignorelist->addAction(QStringLiteral("Delete From Ignore List"),
                                                        this, &Tlobby::DeleteFromIgnoreList1Click);

    connect(listbox_friends, &EntryListView::pressedRow, this,
            [this](int row, Qt::MouseButton) { listbox_friendsMouseDown(row); });
    connect(listbox_friends, &EntryListView::doubleClickedRow, this, [this] { lbnamesDblClick(); });
    connect(listbox_friends, &EntryListView::contextMenuRow, this,
            [this](int row, const QPoint &where) {
                if (listbox_friendsContextPopup(row))
                    popup_friends->popup(where);
            });
    connect(listbox_ignored, &EntryListView::pressedRow, this,
            [this](int row, Qt::MouseButton) { ignoredlisttag = row; });
    connect(listbox_ignored, &EntryListView::contextMenuRow, this,
            [this](int, const QPoint &where) { popup_ignorelist->popup(where); });
}

// ---- online state ----

void Tlobby::markasonline(const QString &name)
{
    // The newest arrival stands on top: the row goes in first, outside the sorted order.
    if (listbox_friends->entries()->remove(friendEntry(name, false)))
        listbox_friends->entries()->insertFirst(friendEntry(name, true));
}

void Tlobby::markasoffline(const QString &name)
{
    if (listbox_friends->entries()->remove(friendEntry(name, true)))
        listbox_friends->addItem(friendEntry(name, false));
}

QString Tlobby::findplayergame(const QString &name, EntryListView *list)
{
    return findlbnamegame(name, list);
}

// ---- settings ----

void Tlobby::rewritefriends()
{
    try {
        rewriteList(inifilepath, SettingsList::Friends, listbox_friends->entries()->entries());
    } catch (const std::exception &error) {
        Prompts::showMessage(this, QString::fromUtf8(error.what()));
    }
}

void Tlobby::rewriteignored()
{
    try {
        rewriteList(inifilepath, SettingsList::Ignored, listbox_ignored->entries()->entries());
    } catch (const std::exception &error) {
        Prompts::showMessage(this, QString::fromUtf8(error.what()));
    }
}

// ---- the player menu's list commands ----

void Tlobby::AddFriend1Click()
{
    if (selectedplayer.isEmpty() || friendshownoffline(selectedplayer) ||
        friendshownonline(selectedplayer))
        return;
    // Picked in a player list, so online.
    listbox_friends->addItem(friendEntry(selectedplayer, true));
    rewritefriends();
    Prompts::showMessage(this, selectedplayer + QStringLiteral(" added as a Friend."));
}

void Tlobby::RemoveFriend1Click()
{
    EntryListModel *friends = listbox_friends->entries();
    if (friends->remove(friendEntry(selectedplayer, false)) ||
        friends->remove(friendEntry(selectedplayer, true)))
        Prompts::showMessage(this, selectedplayer + QStringLiteral(" removed as a Friend."));
    friendslisttag = -1;
    rewritefriends();
}

void Tlobby::Ignore1Click()
{
    if (selectedplayer.isEmpty())
        return;
    const QString entry = selectedplayer.toLower();
    if (!listbox_ignored->entries()->contains(entry))
        listbox_ignored->addItem(entry);
    rewriteignored();
}

// ---- the friends list ----

void Tlobby::listbox_friendsMouseDown(int row)
{
    friendslisttag = row;
    const QString entry = row < 0 ? QString() : listbox_friends->entries()->shownEntryAt(row);
    selectedplayer = friendEntryOnline(entry) ? friendEntryName(entry) : QString();
}

bool Tlobby::listbox_friendsContextPopup(int row)
{
    if (row < 0 || row >= listbox_friends->count())
        return false;
    const bool online = friendEntryOnline(listbox_friends->entries()->shownEntryAt(row));
    for (QAction *item : {SendPrivateMessage2, JoinSameGameLobby1, ViewProfile2, invitetojoin2})
        item->setEnabled(online && !item->property("laterPart").toBool());
    // The hint holds the hosted game's name while the user hosts one.
    invitetojoin2->setVisible(!invitetojoin2->statusTip().isEmpty());
    return true;
}

void Tlobby::RemoveFriend2Click()
{
    if (friendslisttag >= 0 && friendslisttag < listbox_friends->count()) {
        listbox_friends->entries()->removeRow(friendslisttag);
        Prompts::showMessage(this, QStringLiteral("Friend Removed"));
    }
    friendslisttag = -1;
    rewritefriends();
}

void Tlobby::JoinSameGameLobby1Click()
{
    if (selectedplayer.isEmpty() || selectedplayer == quarn->CurrentUser().Name)
        return;
    const QString room = findplayergame(selectedplayer, lbnames);
    image_roomimage->clear();
    selectedroom = room;
    quarn->JoinSubject(room);
}

// ---- the ignored list ----

void Tlobby::DeleteFromIgnoreList1Click()
{
    if (ignoredlisttag >= 0 && ignoredlisttag < listbox_ignored->count())
        listbox_ignored->entries()->removeRow(ignoredlisttag);
    ignoredlisttag = -1;
    rewriteignored();
}

// ---- moderator commands ----

void Tlobby::SilenceClick(int minutes)
{
    quarn->SendAdmin(silenceCommand(quarn->CurrentUser().Name, selectedplayer, minutes));
}

void Tlobby::RemoveSilence1Click()
{
    quarn->SendAdmin(unsilenceCommand(quarn->CurrentUser().Name, selectedplayer));
}

void Tlobby::Kick1Click()
{
    const QString target = selectedplayer;
    quarn->SendAdmin(bootCommand(quarn->CurrentUser().Name, target));
    Prompts::showMessage(this, QStringLiteral("You have booted ") + target +
                                   QStringLiteral(" off the server"));
}
