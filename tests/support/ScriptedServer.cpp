/*
 * A TCP server on the local machine that plays the remote end for a client under test. Accepted
 * connections become Peers, numbered by their place in m_clients; arriving bytes are cut at
 * newlines, decrypted and kept as text lines that tests read back. Outgoing lines take the reverse
 * path through scrambledLine() and sendRaw(). Everything runs on the event loop, so the wait
 * functions spin it until their condition holds or the time runs out.
 */
#include "ScriptedServer.h"

#include "EncryptIt.h"
#include "WireText.h"

#include <QTest>

ScriptedServer::ScriptedServer(quint16 scrambleKey, QObject *parent)
    : QObject(parent), m_key(scrambleKey)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedServer::onNewConnection);
    // Port 0 lets the system choose a free port, so the client has to be told the result of
    // port().
    m_server.listen(QHostAddress::LocalHost, 0);
}

QTcpSocket *ScriptedServer::client(int index) const
{
    return index < m_clients.size() ? m_clients[index]->socket : nullptr;
}

void ScriptedServer::onNewConnection()
{
    // Several connections may be waiting when the signal arrives, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *peer = new Peer;
        peer->socket = socket;
        socket->setParent(this);
        m_clients.append(peer);
        connect(socket, &QTcpSocket::readyRead, this, [this, peer] { onReadyRead(peer); });
        connect(socket, &QTcpSocket::disconnected, this, [peer] { peer->closed = true; });
    }
}

void ScriptedServer::onReadyRead(Peer *peer)
{
    const QByteArray data = peer->socket->readAll();
    peer->raw += data;
    peer->pending += data;
    qsizetype at;
    // One read may hold several lines or part of one: from "ab\ncd" the line "ab" is taken and
    // "cd" stays in pending until its newline comes.
    while ((at = peer->pending.indexOf('\n')) >= 0) {
        const QByteArray line = Decrypt(peer->pending.left(at), m_key);
        peer->pending.remove(0, at + 1);
        peer->lines.append(fromWire(line));
    }
}

bool ScriptedServer::waitForClient(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_clients.size() >= count; }, timeoutMs);
}

// Counts the lines received since the client connected, not new ones. The index is checked again
// on each poll, so the wait may begin before that client has connected.
bool ScriptedServer::waitForLines(int count, int client, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] { return client < m_clients.size() && m_clients[client]->lines.size() >= count; },
        timeoutMs);
}

bool ScriptedServer::waitForClientClosed(int client, int timeoutMs)
{
    return QTest::qWaitFor([&] { return client < m_clients.size() && m_clients[client]->closed; },
                           timeoutMs);
}

bool ScriptedServer::acceptProbe(int timeoutMs)
{
    auto *probe = new QTcpSocket(this);
    // Queued, so the connection attempt starts from the event loop that the wait below runs.
    QMetaObject::invokeMethod(
        probe, [this, probe] { probe->connectToHost(QHostAddress::LocalHost, port()); },
        Qt::QueuedConnection);
    auto accepted = [this, probe]() -> Peer * {
        if (probe->state() != QAbstractSocket::ConnectedState)
            return nullptr;
        // The two ends of one connection share a port number, which tells the probe's Peer from
        // those of real clients.
        for (Peer *peer : std::as_const(m_clients))
            if (peer->socket->peerPort() == probe->localPort())
                return peer;
        return nullptr;
    };
    const bool ok = QTest::qWaitFor([&] { return accepted() != nullptr; }, timeoutMs);
    if (Peer *peer = accepted()) {
        // Taken out so the probe uses up no client number: with clients 0 and 1 present it was 2,
        // and the next real client becomes 2.
        m_clients.removeOne(peer);
        // The socket goes first: deleting it while connected can still emit disconnected, whose
        // handler writes to peer.
        delete peer->socket;
        delete peer;
    }
    probe->abort();
    probe->deleteLater();
    return ok;
}

QByteArray ScriptedServer::scrambledLine(const QString &plain, quint16 key)
{
    // The newline is added after encryption, since the receiving side splits on it before
    // decrypting.
    return Encrypt(toWire(plain), key) + '\n';
}

void ScriptedServer::sendLine(const QString &plain, int client)
{
    sendRaw(scrambledLine(plain, m_key), client);
}

// Does nothing when the client number is not in use yet.
void ScriptedServer::sendRaw(const QByteArray &bytes, int client)
{
    if (QTcpSocket *socket = this->client(client)) {
        socket->write(bytes);
        socket->flush();
    }
}

QStringList ScriptedServer::lines(int client) const
{
    return client < m_clients.size() ? m_clients[client]->lines : QStringList();
}

QByteArray ScriptedServer::rawReceived(int client) const
{
    return client < m_clients.size() ? m_clients[client]->raw : QByteArray();
}

void ScriptedServer::closeClient(int client)
{
    // Data still waiting to be written is sent before the socket closes.
    if (QTcpSocket *socket = this->client(client))
        socket->disconnectFromHost();
}
