/*
 * Accepts connections, keeps track of who is online and in which room, and routes each received
 * line to its command handler. A socket passes the address limits in addConnection() and gets an
 * id; its lines reach handleLine(), which looks the first word up in the command table. Answers
 * leave through sendTo(), broadcast() and sendToRoom(). Slow work goes to worker threads and
 * returns as a queued call that finds the connection by id, so the lobby's state is touched on one
 * thread only and a connection may vanish meanwhile.
 */
#include "LobbyServer.h"

#include "ClientConnection.h"
#include "LobbyServerHelpers.h"
#include "Peer.h"
#include "QuarnUtils.h"
#include "ServerLog.h"

#include <QThreadPool>
#include <QTimer>
#include <algorithm>

using ServerLog::forLog;
using namespace LobbyServerHelpers;

// A command is reachable only through its entry here. The word must match exactly, upper case
// included, and the flag makes handleLine() turn away a player who has not logged in.
const LobbyServer::Command LobbyServer::commands[] = {
    {QLatin1String("LOGIN"), &LobbyServer::onLogin, false},
    {QLatin1String("LOGINNEW"), &LobbyServer::onLoginNew, false},
    {QLatin1String("PING"), &LobbyServer::onPing, false},
    {QLatin1String("JOINSUBJECT"), &LobbyServer::onJoinSubject, true},
    {QLatin1String("USERINFO"), &LobbyServer::onUserInfo, true},
    {QLatin1String("USERUPDATE"), &LobbyServer::onUserUpdate, true},
    {QLatin1String("SEND"), &LobbyServer::onSend, true},
    {QLatin1String("INVITE"), &LobbyServer::onInvite, true},
    {QLatin1String("HADMIN"), &LobbyServer::onAdmin, true},
    {QLatin1String("ADDGAME"), &LobbyServer::onAddGame, true},
    {QLatin1String("ADDASSISTED"), &LobbyServer::onAddAssisted, true},
    {QLatin1String("PRIVATE"), &LobbyServer::onPrivate, true},
    {QLatin1String("DELETEGAME"), &LobbyServer::onDeleteGame, true},
};

LobbyServer::LobbyServer(const Settings &settings, AccountStore &accounts, QObject *parent)
    : QObject(parent), m_settings(settings), m_accounts(accounts),
      m_addressLimits(settings.addressLimits), m_loginThrottle(settings.loginLimits),
      m_hashQueue(settings.hashThreads, settings.hashQueue)
{
    m_uptime.start();
    m_statsSinceMs = nowMs();
    connect(&m_listener, &QTcpServer::pendingConnectionAvailable, this,
            &LobbyServer::onNewConnection);
    // The tick is a fraction of the shortest keep-alive time, so a silent client is dropped
    // close to its deadline.
    const double shortest = qMin(m_settings.pingIntervalSeconds, m_settings.pingTimeoutSeconds);
    // With the default 60 and 30 seconds a quarter of the shorter is 7500 ms, which the upper
    // bound cuts to 1000. A timeout of 0.4 seconds gives 100 ms, and nothing goes below 50.
    m_housekeeping.setInterval(int(qBound(50.0, shortest * 1000 / 4, 1000.0)));
    connect(&m_housekeeping, &QTimer::timeout, this, &LobbyServer::housekeeping);
    m_housekeeping.start();
    // At least one second, as a timer with interval zero would fire on every pass of the event
    // loop.
    m_statsTimer.setInterval(int(qMax(1.0, m_settings.statsIntervalSeconds) * 1000));
    connect(&m_statsTimer, &QTimer::timeout, this, &LobbyServer::sendStatsToAll);
    m_statsTimer.start();
}

LobbyServer::~LobbyServer()
{
    // Password checks still running post their results to this object.
    QThreadPool::globalInstance()->waitForDone();
}

bool LobbyServer::listen(QString *error)
{
    if (!m_listener.listen(m_settings.address, m_settings.port)) {
        *error = m_listener.errorString();
        return false;
    }
    return true;
}

quint16 LobbyServer::port() const
{
    return m_listener.serverPort();
}

Peer *LobbyServer::findOnline(const QString &name) const
{
    return m_online.value(lower(name), nullptr);
}

// ---- connections ----------------------------------------------------------------------------

void LobbyServer::onNewConnection()
{
    // Takes all that is pending, so a later signal may find nothing left and does no harm.
    while (m_listener.hasPendingConnections()) {
        QTcpSocket *socket = m_listener.nextPendingConnection();
        addConnection(socket, socket->peerAddress());
    }
}

ClientConnection *LobbyServer::addConnection(QTcpSocket *socket, const QHostAddress &address)
{
    // The same key is kept in the connection and handed back to the limits in connectionGone();
    // admitting and releasing must use equal keys or the counts drift.
    const QString key = AddressLimits::key(address);
    switch (m_addressLimits.admit(key)) {
    case AddressLimits::Admission::ServerFull:
        refuseConnection(socket, QStringLiteral("The server is full. Please try again later."));
        return nullptr;
    case AddressLimits::Admission::AddressFull:
        refuseConnection(socket, QStringLiteral("Too many connections from your address."));
        return nullptr;
    case AddressLimits::Admission::Admitted:
        break;
    }
    // Ids count up and are not used twice, so a late worker result cannot reach a newer connection
    // by mistake, as it could with a reused pointer.
    auto *connection = new ClientConnection(m_nextId++, socket, key, *this);
    connection->setParent(this);
    connection->nextPingAtMs =
        connection->connectedAtMs + qint64(m_settings.pingIntervalSeconds * 1000);
    m_connections.insert(connection->id(), connection);
    ServerLog::debug(QStringLiteral("connection from %1").arg(connection->describe()));
    return connection;
}

// Tells the client why, then closes. A refused socket is never read; one that does not take
// the message is cut off after a while, and past a bound of such sockets at once, at once.
void LobbyServer::refuseConnection(QTcpSocket *socket, const QString &message)
{
    const qint64 now = nowMs();
    ++m_refusedSinceLog;
    // One log line per ten seconds at most. The first refusal is logged at once; if 40 more follow
    // within ten seconds, they are only counted, and the next one after that reports 41.
    if (now - m_refusalLoggedMs > 10000) {
        ServerLog::warning(QStringLiteral("refused %1 connection(s): %2 (latest from %3)")
                               .arg(m_refusedSinceLog)
                               .arg(message, socket ? socket->peerAddress().toString()
                                                    : QStringLiteral("(no socket)")));
        m_refusalLoggedMs = now;
        m_refusedSinceLog = 0;
    }
    if (!socket)
        return;
    socket->setParent(this);
    // Keeps Qt from buffering more than a byte of what the client sends. Zero would mean no limit.
    socket->setReadBufferSize(1);
    constexpr int MaxRefusedClosing = 256;
    if (m_refusedClosing >= MaxRefusedClosing) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++m_refusedClosing;
    // Counted down on destruction, so whichever way the socket ends, by disconnecting or by the
    // timer below, it is counted once.
    connect(socket, &QObject::destroyed, this, [this] { --m_refusedClosing; });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    // With the socket as context the timer dies with it, and the lambda cannot run on a deleted
    // socket.
    QTimer::singleShot(5000, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->write(encodeLine(QStringLiteral("ERROR|") + message, m_settings.scrambleKey));
    // Closes only after the pending message has been written, which is why a client that does not
    // read needs the timer above.
    socket->disconnectFromHost();
}

void LobbyServer::connectionGone(ClientConnection &connection)
{
    // remove() tells whether the id was still listed, so a repeated call does not release the
    // address's place twice.
    if (m_connections.remove(connection.id()))
        m_addressLimits.connectionGone(connection.addressKey());
    ServerLog::debug(QStringLiteral("connection from %1 closed").arg(connection.describe()));
    // Deferred, because callers further up the stack, such as the walk in broadcast(), may still
    // hold a plain pointer to the connection.
    connection.deleteLater();
}

void LobbyServer::overlongLine(ClientConnection &connection)
{
    ServerLog::warning(QStringLiteral("%1 %2 sent a line over %3 bytes; skipped")
                           .arg(connection.describe(), connection.name)
                           .arg(ClientConnection::MaxLineLength));
    connection.send(QStringLiteral("ERROR|Line too long: the limit is %1 bytes. The line was "
                                   "ignored.")
                        .arg(ClientConnection::MaxLineLength));
}

// ---- sending --------------------------------------------------------------------------------

void LobbyServer::sendTo(Peer &peer, const QString &text)
{
    ++m_linesOut;
    peer.deliver(OutLine(text));
}

void LobbyServer::addOnline(Peer &peer)
{
    // m_online and m_onlineList must hold the same players. Inserting over another peer of the
    // same name would replace the hash entry but leave the old pointer in the list, so that peer
    // is taken out of both first.
    Peer *const current = m_online.value(lower(peer.name), nullptr);
    if (current == &peer)
        return;
    if (current)
        removeOnline(*current);
    m_online.insert(lower(peer.name), &peer);
    m_onlineList.push_back(&peer);
}

void LobbyServer::removeOnline(Peer &peer)
{
    const auto it = m_online.constFind(lower(peer.name));
    // The name alone is not enough: if a newer session has taken the name over, the older one must
    // not remove it.
    if (it == m_online.constEnd() || it.value() != &peer)
        return;
    m_online.erase(it);
    const auto at = std::find(m_onlineList.begin(), m_onlineList.end(), &peer);
    // The order of the list does not matter, so the last entry fills the gap and nothing else has
    // to move.
    if (at != m_onlineList.end()) {
        *at = m_onlineList.back();
        m_onlineList.pop_back();
    }
}

void LobbyServer::broadcast(const QString &text, const Peer *except)
{
    // One OutLine serves all recipients, so the text is wrapped once however many players are
    // online.
    const OutLine line(text);
    // Delivery can end a stalled session, which edits the lists: walk a copy.
    const std::vector<Peer *> peers = m_onlineList;
    for (Peer *peer : peers) {
        if (peer != except) {
            ++m_linesOut;
            peer->deliver(line);
        }
    }
}

void LobbyServer::sendToRoom(const QString &room, const QString &text, const Peer *except)
{
    const auto it = m_rooms.constFind(room);
    if (it == m_rooms.constEnd())
        return;
    const OutLine line(text);
    // values() makes a copy, needed here for the same reason as in broadcast(): a delivery may
    // change the room's set.
    const QList<Peer *> peers = it->values();
    for (Peer *peer : peers) {
        if (peer != except) {
            ++m_linesOut;
            peer->deliver(line);
        }
    }
}

QString LobbyServer::userRecordText(const Account &account, const Peer *viewer) const
{
    // Works on a copy, so neither the password nor the minutes filled in below reach the account
    // passed in.
    TQuarnUser record = account.profile;
    // Only the player's own record carries a password: the one of this session's login.
    const bool own = viewer && viewer->loggedIn && sameName(viewer->name, record.Name);
    record.Password = own ? viewer->sessionPassword : QString();
    // Rounded up to whole minutes: 61 seconds left show as 2, and an expired silence as 0.
    record.SilenceLeft = minutesLeft(account.silencedUntilMs);
    return record.ToText();
}

bool LobbyServer::isSilenced(const Peer &peer) const
{
    // Compared with the clock at each call, so a silence runs out without anything having to clear
    // it.
    return peer.silencedUntilMs > nowMs();
}

// ---- dispatch -------------------------------------------------------------------------------

void LobbyServer::handleLine(Peer &peer, const QString &line)
{
    ++m_linesIn;
    // SplitFirst() takes the command word off this copy, and the handler goes on consuming the
    // same string. The line itself stays whole for its size in the log.
    QString rest = line;
    const QString word = SplitFirst(rest, bar);
    for (const Command &command : commands) {
        if (command.word != word)
            continue;
        if (command.needsLogin && !peer.loggedIn) {
            sendError(peer, QStringLiteral("Please log in first."));
            return;
        }
        // Logs the word and the length but not the content, since a LOGIN line carries a password.
        ServerLog::debug(QStringLiteral("%1 %2: %3 (%4 characters)")
                             .arg(peer.describe(), peer.name, word)
                             .arg(line.size()));
        (this->*command.handler)(peer, rest);
        return;
    }
    // The client chooses this word and its length, so the log and the answer each take 20
    // characters at most.
    ServerLog::warning(QStringLiteral("%1 %2 sent an unknown command \"%3\"")
                           .arg(peer.describe(), peer.name, forLog(word, 20)));
    sendError(peer, QStringLiteral("Unknown command: %1").arg(word.left(20)));
}

// ---- worker threads -------------------------------------------------------------------------

ClientConnection *LobbyServer::liveConnection(quint64 connectionId) const
{
    ClientConnection *connection = m_connections.value(connectionId, nullptr);
    return connection && !connection->closing() ? connection : nullptr;
}

bool LobbyServer::hashBeforeLogin(ClientConnection &connection, std::function<QVariant()> work,
                                  std::function<void(Peer &, const QVariant &)> done)
{
    // The callbacks hold the id and look the connection up again, as it may close while the work
    // waits or runs. In that case done is not called, so a caller with something to release in
    // every case must use the queue directly, as checkLogin() does. The caller sets busy before
    // and clears it itself when this returns false.
    const quint64 id = connection.id();
    return m_hashQueue.submit(
        connection.addressKey(), std::move(work),
        [this, id, done = std::move(done)](const QVariant &result) {
            ClientConnection *live = liveConnection(id);
            if (!live || !result.isValid())
                return;
            live->setBusy(false);
            done(*live, result);
        },
        [this, id] { return liveConnection(id) != nullptr; });
}

void LobbyServer::runOffThread(quint64 connectionId, std::function<QVariant()> work,
                               std::function<void(Peer &, const QVariant &)> done)
{
    // Unlike hashBeforeLogin() this has no bound on the work waiting and no turns between
    // addresses. The work runs on a pool thread and must not touch the lobby's state; done runs on
    // this object's thread and may.
    QThreadPool::globalInstance()->start(
        [this, connectionId, work = std::move(work), done = std::move(done)] {
            const QVariant result = work();
            QMetaObject::invokeMethod(
                this,
                [this, connectionId, done, result] {
                    ClientConnection *connection = m_connections.value(connectionId, nullptr);
                    if (!connection || connection->closing())
                        return;
                    connection->setBusy(false);
                    done(*connection, result);
                },
                Qt::QueuedConnection);
        });
}
