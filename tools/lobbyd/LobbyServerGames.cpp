// Hosted games: hosting, joining by answer, making private and ending.
#include "LobbyServer.h"

#include "LobbyServerHelpers.h"
#include "Peer.h"
#include "QuarnUtils.h"
#include "ServerLog.h"

using namespace LobbyServerHelpers;

// ---- hosted games ---------------------------------------------------------------------------

void LobbyServer::onAddGame(Peer &peer, QString &rest)
{
    hostGame(peer, rest, false);
}

void LobbyServer::onAddAssisted(Peer &peer, QString &rest)
{
    hostGame(peer, rest, true);
}

void LobbyServer::hostGame(Peer &peer, QString &rest, bool assisted)
{
    // The hosting text is the host's own name, " - " and a game room's title: a player cannot
    // announce a game in somebody else's name.
    const QString prefix = peer.name + QStringLiteral(" - ");
    const QString room = rest.startsWith(prefix) ? rest.mid(prefix.size()) : QString();
    if (room.isEmpty() || room == Catalogue::LobbyRoom || !m_catalogue.hasRoom(room)) {
        sendError(
            peer,
            QStringLiteral("A hosted game must be named \"%1\" and a game room.").arg(prefix));
        return;
    }
    if (peer.hosting)
        endGame(peer);
    peer.assisted = assisted;
    setGame(peer, rest, true);
    ServerLog::info(
        QStringLiteral("%1 hosts \"%2\"%3")
            .arg(peer.name, rest, assisted ? QStringLiteral(" (assisted)") : QString()));
}

void LobbyServer::setGame(Peer &peer, const QString &game, bool hosting)
{
    const qint64 now = nowMs();
    if (!peer.game.isEmpty() && peer.game != game) {
        const int minutes = int((now - peer.gameSinceMs) / 60000);
        if (minutes > 0)
            m_accounts.addMinutesPlayed(peer.name, minutes);
    }
    if (peer.game != game)
        peer.gameSinceMs = now;
    peer.game = game;
    peer.hosting = hosting && !game.isEmpty();
    if (!peer.hosting)
        peer.assisted = false;
    if (peer.loggedIn)
        broadcast(QStringLiteral("ADDGUEST|") + peer.playerRecord());
}

void LobbyServer::endGame(Peer &host)
{
    const QString game = host.game;
    if (game.isEmpty())
        return;
    broadcast(QStringLiteral("DELETEGAME|") + game);
    const std::vector<Peer *> players = m_onlineList;
    for (Peer *player : players)
        if (player != &host && !player->hosting && player->game == game)
            setGame(*player, QString(), false);
    setGame(host, QString(), false);
    ServerLog::info(QStringLiteral("game \"%1\" ended").arg(game));
}

void LobbyServer::leaveGame(Peer &peer)
{
    if (!peer.game.isEmpty())
        setGame(peer, QString(), false);
}

void LobbyServer::onPrivate(Peer &peer, QString &rest)
{
    const QString name = SplitFirst(rest, bar);
    if (name != peer.name) {
        sendError(peer, QStringLiteral("You can only make your own game private."));
        return;
    }
    if (!peer.hosting) {
        sendError(peer, QStringLiteral("You are not hosting a game."));
        return;
    }
    if (peer.game.startsWith(QLatin1String("P*")))
        return;
    const QString old = peer.game;
    const QString hidden = QStringLiteral("P*") + old;
    peer.game = hidden;
    broadcast(QStringLiteral("ADDGUEST|") + peer.playerRecord());
    const std::vector<Peer *> players = m_onlineList;
    for (Peer *player : players) {
        if (player != &peer && player->game == old) {
            player->game = hidden;
            broadcast(QStringLiteral("ADDGUEST|") + player->playerRecord());
        }
    }
    ServerLog::info(QStringLiteral("%1 made the game private").arg(peer.name));
}

void LobbyServer::onDeleteGame(Peer &peer, QString &rest)
{
    const QString name = SplitFirst(rest, bar);
    if (name != peer.name) {
        sendError(peer, QStringLiteral("You can only end your own game."));
        return;
    }
    peer.joinTarget.clear();
    if (peer.hosting)
        endGame(peer);
    else
        leaveGame(peer);
}

// Two players play together when one of them hosts the game the other sits in. A player only
// sits in a game when the host answers his JOIN, and the answer that points him at the relay
// seats him in the same step, so no relayed data comes before that: a JOIN still waiting for
// its answer earns nothing, or a stranger could buy himself the relay's budget towards any host
// with one line. Two players who both joined the same host do not count either: relayed
// traffic runs between the host and each of his players.
bool LobbyServer::playTogether(const Peer &from, const QString &name) const
{
    const Peer *target = findOnline(name);
    if (!from.loggedIn || !target || target == &from)
        return false;
    const auto hostsGameOf = [](const Peer &host, const Peer &player) {
        return host.hosting && player.game == host.game;
    };
    return hostsGameOf(from, *target) || hostsGameOf(*target, from);
}
