// Work on timers: keep-alive, login deadlines and the statistics sent to everyone.
#include "LobbyServer.h"

#include "ClientConnection.h"
#include "LobbyServerHelpers.h"
#include "Peer.h"
#include "ServerLog.h"

using namespace LobbyServerHelpers;

// ---- keep-alive -----------------------------------------------------------------------------

void LobbyServer::housekeeping()
{
    const qint64 now = nowMs();
    const qint64 timeoutMs = qint64(m_settings.pingTimeoutSeconds * 1000);
    const qint64 loginTimeoutMs = qint64(m_settings.loginTimeoutSeconds * 1000);
    // The per-name and per-address tables forget what is old, once a minute.
    if (now - m_lastPruneMs > 60000) {
        m_lastPruneMs = now;
        m_loginThrottle.prune(now);
        m_addressLimits.prune(now);
    }
    // The loop walks a copied list of pointers, so a connection that leaves m_connections while it
    // is being closed or aborted does not upset the iteration.
    const QList<ClientConnection *> connections = m_connections.values();
    for (ClientConnection *connection : connections) {
        if (connection->closing())
            continue;
        // A busy connection is spared, as its client may be waiting for work the server itself has
        // not finished.
        if (!connection->loggedIn && !connection->busy() &&
            now - connection->connectedAtMs > loginTimeoutMs) {
            ServerLog::info(
                QStringLiteral("%1 did not log in in time").arg(connection->describe()));
            connection->closeSession(QStringLiteral("You did not log in in time."));
            continue;
        }
        // pingSentAtMs holds the state of the keep-alive: zero means no PING is outstanding, any
        // other value is when it was sent. While one is outstanding no second PING goes out, and
        // only the timeout is checked.
        if (connection->pingSentAtMs != 0) {
            if (now - connection->pingSentAtMs > timeoutMs)
                connection->abortConnection(QStringLiteral("no answer to PING within %1 s")
                                                .arg(m_settings.pingTimeoutSeconds));
        } else if (now >= connection->nextPingAtMs) {
            connection->pingSentAtMs = now;
            connection->send(QStringLiteral("PING"));
            // Counted by hand so that the PING enters the outgoing rate worked out in
            // sendStatsToAll.
            ++m_linesOut;
        }
    }
}

// The client's PING is the answer housekeeping waits for. It clears the outstanding one and sets
// the time of the next, so the interval runs from the answer and not from the sending. A Peer that
// is not a ClientConnection has no such times and is left alone.
void LobbyServer::onPing(Peer &peer, QString &)
{
    if (auto *connection = dynamic_cast<ClientConnection *>(&peer)) {
        connection->pingSentAtMs = 0;
        connection->nextPingAtMs = nowMs() + qint64(m_settings.pingIntervalSeconds * 1000);
    }
}

// ---- statistics -----------------------------------------------------------------------------

LobbyServer::Stats LobbyServer::stats() const
{
    Stats s;
    s.online = int(m_online.size());
    s.rooms = int(m_catalogue.rooms().size());
    // Only hosts are counted, one game each; players who joined a game add nothing.
    for (const Peer *peer : m_onlineList)
        if (peer->hosting)
            ++s.games;
    s.peakOnline = m_peakOnline;
    s.loginsSinceStart = m_logins;
    s.uptimeMinutes = int(m_uptime.elapsed() / 60000);
    // The rates are those of the last sendStatsToAll, not measured at this moment.
    s.linesInPerSecond = m_lastInRate;
    s.linesOutPerSecond = m_lastOutRate;
    return s;
}

QString LobbyServer::statsText() const
{
    // Positions 1 to 6 are counts, 7 and 8 rates; the grave accent separates them.
    const Stats s = stats();
    // For example 12 online, 3 rooms, 2 games, peak 40, 57 logins, 90 minutes and rates of 1.5 and
    // 4.25 become 12`3`2`40`57`90`1.50`4.25.
    const QChar grave(0x60);
    return QString::number(s.online) + grave + QString::number(s.rooms) + grave +
           QString::number(s.games) + grave + QString::number(s.peakOnline) + grave +
           QString::number(s.loginsSinceStart) + grave + QString::number(s.uptimeMinutes) + grave +
           QString::number(s.linesInPerSecond, 'f', 2) + grave +
           QString::number(s.linesOutPerSecond, 'f', 2);
}

void LobbyServer::sendStatsToAll()
{
    const qint64 now = nowMs();
    // The lower bound keeps the division valid when two calls fall in the same millisecond or the
    // clock steps back. Normally 150 lines in 60 seconds give a rate of 2.5.
    const double seconds = qMax(0.001, double(now - m_statsSinceMs) / 1000.0);
    m_lastInRate = double(m_linesIn - m_statsLinesIn) / seconds;
    m_lastOutRate = double(m_linesOut - m_statsLinesOut) / seconds;
    // The new window starts only after both rates are taken from the old marks, and before the
    // broadcast, so lines sent by the broadcast count towards the next window. statsText reads the
    // rates just stored.
    m_statsLinesIn = m_linesIn;
    m_statsLinesOut = m_linesOut;
    m_statsSinceMs = now;
    broadcast(QStringLiteral("SERVERSTATS|") + statsText());
}
