#include "ClientConnection.h"

#include "LobbyServer.h"
#include "ServerLog.h"

#include <QDateTime>
#include <QTimer>

ClientConnection::ClientConnection(quint64 id, QTcpSocket *socket, const QString &addressKey,
                                   LobbyServer &server)
    : Peer(id), m_server(server), m_socket(socket), m_addressKey(addressKey),
      m_sendBudget(server.settings().sendBurstBytes, server.settings().sendBytesPerSecond),
      m_relayBudget(server.settings().relayBurstBytes, server.settings().relayBytesPerSecond)
{
    connectedAtMs = QDateTime::currentMSecsSinceEpoch();
    if (!socket) {
        m_address = QStringLiteral("fed:") + QString::number(id);
        return;
    }
    socket->setParent(this);
    socket->setReadBufferSize(ReadBufferSize);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_address =
        socket->peerAddress().toString() + QLatin1Char(':') + QString::number(socket->peerPort());
    connect(socket, &QTcpSocket::readyRead, this, &ClientConnection::readInput);
    connect(socket, &QTcpSocket::disconnected, this, &ClientConnection::onDisconnected);
    // A reset arrives as an error; the disconnected signal follows it.
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
            onDisconnected();
    });
}

ClientConnection::~ClientConnection()
{
    // The socket goes with this object; it must not call back into a server being torn down.
    if (m_socket)
        m_socket->disconnect(this);
}

void ClientConnection::deliver(const OutLine &line)
{
    if (m_closing)
        return;
    const QByteArray &wire = line.wire(m_server.scrambleKey());
    if (!m_socket)
        return;
    m_socket->write(wire);
    if (m_socket->bytesToWrite() > MaxPendingOutput)
        abortConnection(QStringLiteral("stalled: more than %1 bytes unsent").arg(MaxPendingOutput));
}

void ClientConnection::closeSession(const QString &message)
{
    if (m_closing)
        return;
    if (!message.isEmpty())
        deliver(OutLine(QStringLiteral("ERROR|") + message));
    m_closing = true;
    m_server.sessionEnded(*this);
    if (!m_socket)
        return;
    m_socket->disconnectFromHost();
    // A client that does not read what is left is cut off after a while.
    QTimer::singleShot(5000, this, [this] {
        if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
    });
}

void ClientConnection::abortConnection(const QString &why)
{
    if (m_gone)
        return;
    ServerLog::warning(
        QStringLiteral("%1 %2 dropped: %3")
            .arg(m_address, name.isEmpty() ? QStringLiteral("(not logged in)") : name, why));
    m_closing = true;
    m_server.sessionEnded(*this);
    // Aborting from inside a write or a broadcast would pull the socket away under the
    // caller; the socket goes on the next turn of the event loop.
    QTimer::singleShot(0, this, [this] {
        if (m_socket)
            m_socket->abort();
        onDisconnected();
    });
}

void ClientConnection::setBusy(bool busy)
{
    m_busy = busy;
    if (!busy && !m_closing)
        QTimer::singleShot(0, this, &ClientConnection::readInput);
}

// Whole lines in the buffer go first; more is read only once none is left, so the buffer
// holds at most one unfinished line and one read.
void ClientConnection::readInput()
{
    while (!m_closing && !m_busy) {
        const qsizetype feed = m_buffer.indexOf('\n');
        if (feed >= 0) {
            const QByteArray line = m_buffer.left(feed);
            m_buffer.remove(0, feed + 1);
            if (line.size() > MaxLineLength)
                m_server.overlongLine(*this);
            else
                handleLine(line);
            continue;
        }
        if (!m_socket)
            return;
        const QByteArray bytes = m_socket->read(ReadBufferSize);
        if (bytes.isEmpty())
            return;
        take(bytes);
    }
}

void ClientConnection::feed(QByteArrayView bytes)
{
    take(bytes);
    readInput();
}

void ClientConnection::take(QByteArrayView bytes)
{
    if (m_discarding) {
        // Skipping the rest of an overlong line: keep nothing but what follows it.
        const qsizetype end = bytes.indexOf('\n');
        if (end < 0)
            return;
        m_discarding = false;
        bytes = bytes.sliced(end + 1);
    }
    m_buffer.append(bytes);
    if (m_buffer.size() > MaxLineLength && !m_buffer.contains('\n')) {
        m_buffer.clear();
        m_discarding = true;
        m_server.overlongLine(*this);
    }
}

void ClientConnection::handleLine(const QByteArray &scrambled)
{
    const QString line = decodeLine(scrambled, m_server.scrambleKey());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The keep-alive answer is never limited: dropping it would drop the client.
    const bool pingAnswer = line == QLatin1String("PING|") || line == QLatin1String("PING");
    if (!pingAnswer) {
        if (isRelayToPartner(line)) {
            if (!m_relayBudget.take(now, double(scrambled.size()))) {
                relayDataDropped(now);
                return;
            }
        } else if (!m_rate.take(now)) {
            lineDropped(now, Limit::Lines);
            return;
        } else if (!m_sendBudget.take(now, double(scrambled.size()))) {
            lineDropped(now, Limit::Bytes);
            return;
        }
    }
    m_server.handleLine(*this, line);
}

// Relayed game data ("SEND|DATASEND|name|payload") to a player this client plays with. Relay
// data to anybody else is an ordinary line, so that it cannot flood a stranger.
bool ClientConnection::isRelayToPartner(const QString &line) const
{
    const QLatin1String head("SEND|DATASEND|");
    if (!loggedIn || !line.startsWith(head))
        return false;
    // Only as far as the end of the name.
    const qsizetype end = line.indexOf(QLatin1Char('|'), head.size());
    if (end < 0)
        return false;
    return m_server.playTogether(*this, line.sliced(head.size(), end - head.size()));
}

void ClientConnection::lineDropped(qint64 now, Limit limit)
{
    // A flood ends once the client has kept within the limits for a while; until then the
    // dropped lines add up, whatever got through in between. Each limit gives its own notice.
    if (now - qMax(m_lastDropMs, m_lastBytesDropMs) > FloodQuietMs)
        m_droppedInFlood = 0;
    qint64 &noticed = limit == Limit::Lines ? m_lastDropMs : m_lastBytesDropMs;
    if (now - noticed > FloodQuietMs) {
        if (limit == Limit::Lines) {
            ServerLog::warning(
                QStringLiteral("%1 %2 is flooding; lines dropped").arg(m_address, name));
            deliver(OutLine(QStringLiteral("ERROR|You are sending too fast; some of your "
                                           "messages were not delivered.")));
        } else {
            ServerLog::warning(QStringLiteral("%1 %2 is sending too many bytes; lines dropped")
                                   .arg(m_address, name));
            deliver(OutLine(QStringLiteral("ERROR|You are sending too much text too fast; some "
                                           "of your messages were not delivered.")));
        }
    }
    noticed = now;
    if (++m_droppedInFlood > MaxDroppedInFlood) {
        closeSession(QStringLiteral("Disconnected for flooding the server."));
        ServerLog::warning(QStringLiteral("%1 %2 disconnected for flooding").arg(m_address, name));
    }
}

void ClientConnection::relayDataDropped(qint64 now)
{
    // One notice per spell of dropping, as for the line limit; never a disconnect: a game
    // that outruns the budget has harmed nobody but itself, and the receiver's unsent-output
    // bound still guards the server's memory.
    if (now - m_lastRelayDropMs > FloodQuietMs) {
        ServerLog::warning(QStringLiteral("%1 %2 is relaying game data too fast; data dropped")
                               .arg(m_address, name));
        deliver(OutLine(QStringLiteral("ERROR|You are sending game data too fast; some of it was "
                                       "not delivered.")));
    }
    m_lastRelayDropMs = now;
}

void ClientConnection::onDisconnected()
{
    if (m_gone)
        return;
    m_gone = true;
    m_closing = true;
    m_server.sessionEnded(*this);
    m_server.connectionGone(*this);
}
