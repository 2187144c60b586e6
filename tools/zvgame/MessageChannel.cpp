#include "MessageChannel.h"

#include "DiceWire.h"

namespace {
// With the socket's buffer bounded to this, a flood costs no more than it.
constexpr qint64 readChunk = 4096;
// How long what was sent may take to go out before the connection is cut.
constexpr int closeLimitMs = 3000;
} // namespace

MessageChannel::MessageChannel(QTcpSocket *socket, quint16 scrambleKey, QObject *parent)
    : QObject(parent), m_socket(socket), m_scrambleKey(scrambleKey)
{
    socket->setParent(this);
    socket->setReadBufferSize(readChunk);
    connect(socket, &QTcpSocket::readyRead, this, &MessageChannel::readPending);
    connect(socket, &QTcpSocket::disconnected, this, &MessageChannel::onDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A closed connection is told by disconnected(), after what came before it is read.
        if (error == QAbstractSocket::RemoteHostClosedError || m_stopped)
            return;
        m_stopped = true;
        emit faulted(QStringLiteral("the connection to the other player failed: %1")
                         .arg(m_socket->errorString()));
    });
    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        m_socket->disconnect(this);
        m_socket->abort();
        finishClosing();
    });
}

void MessageChannel::readPending()
{
    while (!m_stopped && m_socket->bytesAvailable() > 0) {
        m_pending += m_socket->read(readChunk);
        QList<QByteArray> bodies;
        QString error;
        const bool whole = DiceWire::takeMessages(m_pending, m_scrambleKey, &bodies, &error);
        for (const QByteArray &body : std::as_const(bodies)) {
            if (m_stopped)
                return;
            emit messageArrived(body);
        }
        if (!whole && !m_stopped) {
            m_stopped = true;
            emit faulted(QStringLiteral("the other player sent %1").arg(error));
        }
    }
}

void MessageChannel::send(const QByteArray &message)
{
    m_socket->write(message);
}

void MessageChannel::close()
{
    m_stopped = true;
    m_closing = true;
    m_closeTimer.start(closeLimitMs);
    m_socket->disconnectFromHost();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        finishClosing();
}

void MessageChannel::abort()
{
    m_stopped = true;
    m_closing = false;
    m_closeTimer.stop();
    m_socket->disconnect(this);
    m_socket->abort();
}

void MessageChannel::onDisconnected()
{
    if (m_closing) {
        finishClosing();
        return;
    }
    // What came before the close still counts: it may be the goodbye.
    readPending();
    if (m_stopped)
        return;
    m_stopped = true;
    emit peerLeft();
}

void MessageChannel::finishClosing()
{
    if (!m_closing)
        return;
    m_closing = false;
    m_closeTimer.stop();
    emit closed();
}
