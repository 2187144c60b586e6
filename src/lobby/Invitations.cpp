/*
 * Sends invitations to the game the user hosts and shows those that arrive. Both menu items end in
 * the same send, which takes the player and the game from the shared state. An invitation received
 * goes to a single window, whose join request is passed straight on to Hosting.
 */
#include "Invitations.h"

#include "FriendsAndIgnore.h"
#include "Hosting.h"
#include "InvitationWindow.h"
#include "LobbyState.h"
#include "PlayerLists.h"
#include "QuarnConnection.h"
#include "WindowPlacement.h"

#include <QAction>

Invitations::Invitations(const LobbyContext &context, PlayerLists &players,
                         FriendsAndIgnore &friends, Hosting &hosting)
    : LobbySubsystem(context), players(players), friends(friends), hosting(hosting)
{
    connect(players.inviteItem(), &QAction::triggered, this, &Invitations::InviteToJoin1Click);
    connect(friends.inviteItem(), &QAction::triggered, this, &Invitations::invitetojoin2Click);
    connect(quarn, &TQuarnConnection::OnInviteReceived, this, &Invitations::quarnInviteReceived);
    connect(&hosting, &Hosting::hostedGameChanged, this, &Invitations::setInviteTexts);
}

void Invitations::attachWindow(TInvited *invited)
{
    // The first window given stays: a null or second one is ignored, so joinRequested reaches
    // joinit() through one connection.
    if (m_invited || !invited)
        return;
    m_invited = invited;
    connect(m_invited, &TInvited::joinRequested, &hosting, &Hosting::joinit);
}

TInvited *Invitations::invitationWindow()
{
    if (!m_invited)
        attachWindow(new TInvited(window));
    return m_invited;
}

void Invitations::invite()
{
    // Nothing to invite to unless the user hosts a game.
    if (!state.hostedGame.isEmpty())
        quarn->SendInvite(state.selectedplayer + QStringLiteral("|") + state.hostedGame);
}

void Invitations::InviteToJoin1Click()
{
    invite();
}

void Invitations::invitetojoin2Click()
{
    invite();
}

void Invitations::quarnInviteReceived(const QString &Text, const QString &Id)
{
    // While a game runs, or with acceptinvites1 off, the invitation is dropped and the sender gets
    // no answer from here.
    if (hosting.gameRunning() || !state.options.acceptinvites1)
        return;
    WindowPlacement::keepOnScreenOf(invitationWindow(), window);
    invitationWindow()->showInvitation(Id, Text);
}

void Invitations::setInviteTexts(const QString &baseName)
{
    // The name "Chess" gives "Invite to Join Chess"; an empty one restores the neutral caption.
    const QString caption = baseName.isEmpty() ? QStringLiteral("Invite to Join..")
                                               : QStringLiteral("Invite to Join ") + baseName;
    players.inviteItem()->setText(caption);
    friends.inviteItem()->setText(caption);
}
