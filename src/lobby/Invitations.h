#pragma once

#include "LobbySubsystem.h"

class FriendsAndIgnore;
class Hosting;
class PlayerLists;
class TInvited;

// Invitations: inviting players to the game the user hosts, from the player and friends
// menus, and the window that shows an invitation received.
class Invitations : public LobbySubsystem
{
    Q_OBJECT
public:
    Invitations(const LobbyContext &context, PlayerLists &players, FriendsAndIgnore &friends,
                Hosting &hosting);

    // The window the program made in its order; made when first needed otherwise.
    void attachWindow(TInvited *invited);
    TInvited *invitationWindow();

    void InviteToJoin1Click();
    void invitetojoin2Click();
    void quarnInviteReceived(const QString &Text, const QString &Id);
    // The hosted game's base name (empty: the game ended) goes into both items' captions.
    void setInviteTexts(const QString &baseName);

private:
    void invite();

    PlayerLists &players;
    FriendsAndIgnore &friends;
    Hosting &hosting;
    TInvited *m_invited = nullptr;
};
