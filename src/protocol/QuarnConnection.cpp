// Lifecycle, properties, opening and closing, the socket and its errors.
#include "QuarnConnection.h"

#include "QuarnUtils.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QMetaMethod>

#include <cerrno>

TQuarnConnection::TQuarnConnection(QObject *parent) : QObject(parent)
{
    m_flushTimer.setSingleShot(true);
    // Never early: the pacing is a floor between flushes.
    m_flushTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_flushTimer, &QTimer::timeout, this, &TQuarnConnection::Flush);
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(ConnectTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this, &TQuarnConnection::onConnectTimeout);
}

TQuarnConnection::~TQuarnConnection()
{
    if (m_socket) {
        // Signals are cut before abort(), which could otherwise call onSocketDisconnected and emit
        // from an object that is being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

// ---- properties ---------------------------------------------------------------------------

void TQuarnConnection::setHost(const QString &host)
{
    // A change while connected is dropped silently. During an attempt it is still accepted,
    // because m_active rises only once the connection stands, but it then counts for the next
    // attempt.
    if (!m_active)
        m_host = host;
}

void TQuarnConnection::setPort(int port)
{
    if (!m_active)
        m_port = port;
}

const TQuarnUser &TQuarnConnection::CurrentUser() const
{
    // Reading without a user yields a shared empty one and leaves m_currentUser unset; only the
    // non-const form creates a user.
    static const TQuarnUser none;
    return m_currentUser ? *m_currentUser : none;
}

TQuarnUser &TQuarnConnection::CurrentUser()
{
    if (!m_currentUser)
        m_currentUser.emplace();
    return *m_currentUser;
}

bool TQuarnConnection::IsIPAddress(const QString &host)
{
    QString rest = host;
    QStringList parts;
    for (int i = 0; i < 3; ++i) {
        parts.append(SplitFirst(rest, QLatin1Char('.')));
        if (rest.isEmpty())
            return false;
    }
    parts.append(rest);
    // Tests only that the parts are whole numbers, not their range. With 300 as a part the host
    // still counts as an address here, and setActive then reports it as invalid instead of looking
    // it up as a name.
    for (const QString &part : parts) {
        bool ok = false;
        part.toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

bool TQuarnConnection::setActive(bool value)
{
    // A return of true means that the request was accepted, not that the state has changed:
    // m_active follows later, from the socket's connected and disconnected signals.
    if (value == m_active)
        return true;
    m_lastOpenError.clear();
    ensureSocket();
    // Remembers that the close was asked for, so onSocketDisconnected can tell it from a lost
    // connection and leave OnDisconnected out.
    m_disconnecting = !value;
    m_loggedIn = false;

    if (!value) {
        m_socket->disconnectFromHost();
        return true;
    }

    if (m_socket->state() == QAbstractSocket::ConnectingState ||
        m_socket->state() == QAbstractSocket::HostLookupState)
        return true; // an attempt is already under way
    // A socket still closing from an earlier connection is dropped at once, since connectToHost
    // needs an unconnected one.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();

    QHostAddress address;
    if (IsIPAddress(m_host)) {
        if (!address.setAddress(m_host)) {
            m_lastOpenError = QStringLiteral("Invalid address: %1").arg(m_host);
            return false;
        }
    } else {
        // This lookup blocks the calling thread until it has an answer; the connection itself is
        // then made in the background.
        const QHostInfo info = QHostInfo::fromName(m_host);
        for (const QHostAddress &candidate : info.addresses()) {
            // The first IPv4 address wins even when IPv6 ones come before it; another kind is used
            // only if the host has no IPv4 address.
            if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
                address = candidate;
                break;
            }
        }
        if (address.isNull() && !info.addresses().isEmpty())
            address = info.addresses().constFirst();
        if (address.isNull()) {
            m_lastOpenError = info.error() != QHostInfo::NoError
                                  ? info.errorString()
                                  : QStringLiteral("Host not found: %1").arg(m_host);
            return false;
        }
    }
    // The range check has to come before the cast to 16 bits, where 65536 would turn into port 0.
    if (m_port <= 0 || m_port > 65535) {
        m_lastOpenError = QStringLiteral("Invalid port: %1").arg(m_port);
        return false;
    }
    m_socket->connectToHost(address, quint16(m_port));
    m_connectTimer.start();
    return true;
}

// ---- socket ------------------------------------------------------------------------------

void TQuarnConnection::ensureSocket()
{
    if (m_socket)
        return;
    m_socket = new QTcpSocket(this);
    wireSocket();
}

void TQuarnConnection::attachSocket(QTcpSocket *socket)
{
    // The old socket is silenced before it is aborted, so its end is not taken for the end of the
    // new connection. deleteLater leaves it alive until control is back in the event loop, in case
    // this runs inside one of its own signals.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_active = false;
    m_disconnecting = false;
    m_loggedIn = false;
    m_socket = socket;
    // The connection owns the socket from here on and deletes it in its destructor.
    socket->setParent(this);
    wireSocket();
    // A socket that is already connected will not send its connected signal again, so the handler
    // is called directly.
    if (socket->state() == QAbstractSocket::ConnectedState)
        onSocketConnected();
}

void TQuarnConnection::wireSocket()
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::connected, this, &TQuarnConnection::onSocketConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &TQuarnConnection::onSocketDisconnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &TQuarnConnection::onSocketReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TQuarnConnection::onSocketError);
}

void TQuarnConnection::onSocketConnected()
{
    m_connectTimer.stop();
    m_active = true;
    // Leftovers of an earlier connection are cleared before OnConnected, so a listener that sends
    // at once does not have its data wiped.
    m_receiveBuffer.clear();
    m_consumed = 0;
    m_sendQueue.clear();
    m_queuedBytes = 0;
    emit OnConnected();
}

void TQuarnConnection::onSocketDisconnected()
{
    m_connectTimer.stop();
    m_flushTimer.stop();
    m_sendQueue.clear();
    m_queuedBytes = 0;
    // The old state is saved and m_active lowered before the signal, so a listener may call
    // setActive(true) to reconnect without it returning early. An attempt that never connected
    // ends without OnDisconnected.
    const bool wasActive = m_active;
    m_active = false;
    if (wasActive && !m_disconnecting)
        emit OnDisconnected();
}

int TQuarnConnection::socketErrorCode(QAbstractSocket::SocketError error)
{
    // Maps Qt's errors to errno values, which socketErrorMessage then turns into text. Kinds not
    // listed become EIO and so end up as a numbered message.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return ECONNREFUSED;
    case QAbstractSocket::SocketTimeoutError:
        return ETIMEDOUT;
    case QAbstractSocket::NetworkError:
        return ECONNRESET;
    case QAbstractSocket::HostNotFoundError:
        return EHOSTUNREACH;
    case QAbstractSocket::SocketAccessError:
        return EACCES;
    case QAbstractSocket::SocketResourceError:
        return EMFILE;
    case QAbstractSocket::AddressInUseError:
        return EADDRINUSE;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return EADDRNOTAVAIL;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return EOPNOTSUPP;
    case QAbstractSocket::DatagramTooLargeError:
        return EMSGSIZE;
    default:
        return EIO;
    }
}

QString TQuarnConnection::socketErrorMessage(int code)
{
    switch (code) {
    case ECONNREFUSED:
    case ETIMEDOUT:
        return QStringLiteral("Unable to Connect, Please try again later!");
    case ECONNRESET:
    case ECONNABORTED:
        return QStringLiteral("Connection to Server has been lost.");
    default:
        return QStringLiteral("Error Code %1").arg(code);
    }
}

void TQuarnConnection::onSocketError(QAbstractSocket::SocketError error)
{
    // A close by the other side is reported through the disconnect notification alone.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    const int code = socketErrorCode(error);
    const QString message = socketErrorMessage(code);
    emit errorReported(message);
    // A bare number tells a player little, so Qt's description follows as a second report. A host
    // that is not found, for example, becomes EHOSTUNREACH, which has no wording of its own above.
    if (message.startsWith(QLatin1String("Error Code ")) && m_socket)
        emit errorReported(m_socket->errorString());
}

void TQuarnConnection::onConnectTimeout()
{
    // The timer may fire just as the connection is made; a connected socket must then be left
    // alone.
    if (!m_socket || m_socket->state() == QAbstractSocket::ConnectedState)
        return;
    m_socket->abort();
    // abort() raises no error signal, so the timeout is reported here, in the words used for a
    // refused connection.
    emit errorReported(socketErrorMessage(ETIMEDOUT));
}

// Decoding every line for OnStringRead costs; do it only while someone listens.
void TQuarnConnection::connectNotify(const QMetaMethod &signal)
{
    // Counts listeners rather than setting a flag, so that one leaving does not stop the decoding
    // for the others.
    if (signal == QMetaMethod::fromSignal(&TQuarnConnection::OnStringRead))
        ++m_stringReadListeners;
}

void TQuarnConnection::disconnectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&TQuarnConnection::OnStringRead))
        --m_stringReadListeners;
}
