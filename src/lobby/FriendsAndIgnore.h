#pragma once

#include "LobbySubsystem.h"

#include <QStringList>

class QAction;
class QMenu;
struct LobbySettings;

// The friends and ignored lists with their menus and their settings rewrites, and the
// moderator commands of the player menu.
class FriendsAndIgnore : public LobbySubsystem
{
    Q_OBJECT
public:
    explicit FriendsAndIgnore(const LobbyContext &context);

    // The lists as the settings file has them after a login; emptied before the next one.
    void loadLists(const LobbySettings &settings);
    void clearLists();

    // Online state of a friend, and the ignored list (names without regard to case).
    bool friendshownonline(const QString &name) const;
    bool friendshownoffline(const QString &name) const;
    bool isIgnored(const QString &name) const;
    void markasonline(const QString &name);
    void markasoffline(const QString &name);
    // The friends list draws what other lists know (waiting messages, rooms): redraw it.
    void repaintFriends();

    // The player menu's list and moderator commands, for selectedplayer.
    void AddFriend1Click();
    void RemoveFriend1Click();
    void Ignore1Click();
    void SilenceClick(int minutes);
    void RemoveSilence1Click();
    void Kick1Click();

    void listbox_friendsMouseDown(int row);
    // Prepares popup_friends for the row; false when no menu is to be shown.
    bool listbox_friendsContextPopup(int row);
    void RemoveFriend2Click();
    void DeleteFromIgnoreList1Click();

    int friendslisttag() const { return m_friendslisttag; }
    int ignoredlisttag() const { return m_ignoredlisttag; }
    QMenu *friendsMenu() const { return popup_friends; }
    QMenu *ignoredMenu() const { return popup_ignorelist; }
    QAction *inviteItem() const { return invitetojoin2; }

signals:
    // Commands of the friends menu that other subsystems carry out.
    void sendPrivateMessageClicked();
    void joinSameGameLobbyClicked();
    void viewProfileClicked();
    void friendDoubleClicked();

private:
    void updateCaptions();
    // False when the file could not be written (the error was shown).
    bool rewritefriends();
    void rewriteignored();

    QMenu *popup_friends = nullptr;
    QAction *SendPrivateMessage2 = nullptr;
    QAction *JoinSameGameLobby1 = nullptr;
    QAction *ViewProfile2 = nullptr;
    QAction *invitetojoin2 = nullptr;
    QAction *RemoveFriend2 = nullptr;
    QMenu *popup_ignorelist = nullptr;
    QAction *DeleteFromIgnoreList1 = nullptr;
    int m_friendslisttag = -1; // the friends row last pressed
    int m_ignoredlisttag = -1; // the ignored row last pressed
};
