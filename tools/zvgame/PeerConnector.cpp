/*
 * Yields a single connected socket, either accepted by a listening server or made by repeated
 * outgoing attempts. A host calls listen(), a joiner connectTo(), and both paths end in
 * connected(); only the joiner's can end in failed(). One attempt runs at a time, under its own
 * timer and within an overall time limit.
 */
#include "PeerConnector.h"

namespace {
// How long one attempt may take before it counts as failed, and the pause between attempts.
constexpr int attemptTimeoutMs = 3000;
constexpr int retryPauseMs = 250;
} // namespace

PeerConnector::PeerConnector(QObject *parent) : QObject(parent)
{
    m_attemptTimer.setSingleShot(true);
    connect(&m_attemptTimer, &QTimer::timeout, this,
            [this] { onAttemptFailed(QStringLiteral("no answer")); });
    connect(&m_server, &QTcpServer::newConnection, this, &PeerConnector::onNewConnection);
}

bool PeerConnector::listen(quint16 port, QString *error)
{
    if (m_server.listen(QHostAddress::Any, port))
        return true;
    *error = QStringLiteral("cannot wait for a player on port %1: %2")
                 .arg(port)
                 .arg(m_server.errorString());
    return false;
}

// The accepted socket is a child of m_server, so the receiver must give it a new parent if it is
// to outlive this object.
void PeerConnector::onNewConnection()
{
    QTcpSocket *socket = m_server.nextPendingConnection();
    // One match is one connection: nobody else gets in.
    m_server.close();
    if (socket)
        emit connected(socket);
}

void PeerConnector::connectTo(const QString &address, quint16 port, int patienceMs)
{
    m_address = address;
    m_port = port;
    m_patienceMs = patienceMs;
    m_since.start();
    attempt();
}

void PeerConnector::attempt()
{
    auto *socket = new QTcpSocket(this);
    m_attempt = socket;
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        m_attemptTimer.stop();
        // From here on the socket belongs to the receiver. Without this, a later error on it would
        // reach onAttemptFailed() and start a new attempt in mid-match.
        socket->disconnect(this);
        m_attempt = nullptr;
        emit connected(socket);
    });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket] { onAttemptFailed(socket->errorString()); });
    m_attemptTimer.start(attemptTimeoutMs);
    socket->connectToHost(m_address, m_port);
}

// Reached from the timer or from the socket's own error signal. Signals are cut before abort() so
// that it cannot lead back here, and deleteLater() is used because the socket may still be
// emitting.
void PeerConnector::onAttemptFailed(const QString &why)
{
    m_attemptTimer.stop();
    if (m_attempt) {
        m_attempt->disconnect(this);
        m_attempt->abort();
        m_attempt->deleteLater();
        m_attempt = nullptr;
    }
    // With a patience of 10000 ms, a failure at 9700 ms is retried (9950 < 10000) but one at 9750
    // ms is final. An attempt begun just before the limit still gets its full 3000 ms, so failed()
    // can come about 13 s after connectTo().
    if (m_since.elapsed() + retryPauseMs < m_patienceMs) {
        QTimer::singleShot(retryPauseMs, this, &PeerConnector::attempt);
        return;
    }
    emit failed(QStringLiteral("cannot reach the host at %1 port %2: %3")
                    .arg(m_address, QString::number(m_port), why));
}
