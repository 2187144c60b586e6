#include "QuarnConnection.h"

#include "QuarnUtils.h"
#include "WireText.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QMetaMethod>
#include <QScopedValueRollback>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr QByteArrayView revisionTag = "0121";

QString text(QByteArrayView bytes)
{
    return fromWire(bytes);
}

// Command words and kinds are short; a plain loop beats a call to memcmp for every line.
bool sameWord(QByteArrayView word, QByteArrayView candidate)
{
    if (word.size() != candidate.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (word[i] != candidate[i])
            return false;
    return true;
}

} // namespace

// Dispatch order follows the catalogue; the first equal word decides.
const TQuarnConnection::CatalogueEntry TQuarnConnection::catalogue[] = {
    {"LOGIN", &TQuarnConnection::onLogin},
    {"NEWSUCCESS", &TQuarnConnection::onNewSuccess},
    {"DATASEND", &TQuarnConnection::onDatasend},
    {"SEND", &TQuarnConnection::onSend},
    {"PING", &TQuarnConnection::onPing},
    {"SUBJECTS", &TQuarnConnection::onSubjects},
    {"ADDSUBJECT", &TQuarnConnection::onAddSubject},
    {"REMOVESUBJECT", &TQuarnConnection::onRemoveSubject},
    {"JOINSUBJECT", &TQuarnConnection::onJoinSubject},
    {"ADDGUEST", &TQuarnConnection::onAddGuest},
    {"ADDGAME", &TQuarnConnection::onAddGame},
    {"DELETEGAME", &TQuarnConnection::onDeleteGame},
    {"REMOVEGUEST", &TQuarnConnection::onRemoveGuest},
    {"GREMOVEGUEST", &TQuarnConnection::onGRemoveGuest},
    {"BEGINSUBJECT", &TQuarnConnection::onBeginSubject},
    {"SERVERSTATS", &TQuarnConnection::onServerStats},
    {"RENAMED", &TQuarnConnection::onRenamed},
    {"USERINFO", &TQuarnConnection::onUserInfo},
    {"SHOUT", &TQuarnConnection::onShout},
    {"NEWS", &TQuarnConnection::onNews},
    {"GAMES", &TQuarnConnection::onGames},
    {"ERROR", &TQuarnConnection::onError},
    {"ALLUSERS", &TQuarnConnection::onAllUsers},
    {"FINISHED", &TQuarnConnection::onFinished},
    {"CROOM", &TQuarnConnection::onCroom},
    {"LCROOM", &TQuarnConnection::onLcroom},
    {"CUSTOM", &TQuarnConnection::onCustom},
};

TQuarnConnection::TQuarnConnection(QObject *parent) : QObject(parent)
{
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FlushIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &TQuarnConnection::Flush);
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(ConnectTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this, &TQuarnConnection::onConnectTimeout);
}

TQuarnConnection::~TQuarnConnection()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

// ---- properties ---------------------------------------------------------------------------

void TQuarnConnection::setHost(const QString &host)
{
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
    if (value == m_active)
        return true;
    m_lastOpenError.clear();
    ensureSocket();
    m_disconnecting = !value;
    m_loggedIn = false;

    if (!value) {
        m_socket->disconnectFromHost();
        return true;
    }

    if (m_socket->state() == QAbstractSocket::ConnectingState ||
        m_socket->state() == QAbstractSocket::HostLookupState)
        return true; // an attempt is already under way
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();

    QHostAddress address;
    if (IsIPAddress(m_host)) {
        if (!address.setAddress(m_host)) {
            m_lastOpenError = QStringLiteral("Invalid address: %1").arg(m_host);
            return false;
        }
    } else {
        const QHostInfo info = QHostInfo::fromName(m_host);
        for (const QHostAddress &candidate : info.addresses()) {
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
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_active = false;
    m_disconnecting = false;
    m_loggedIn = false;
    m_socket = socket;
    socket->setParent(this);
    wireSocket();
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
    m_receiveBuffer.clear();
    m_consumed = 0;
    m_sendQueue.clear();
    emit OnConnected();
}

void TQuarnConnection::onSocketDisconnected()
{
    m_connectTimer.stop();
    m_flushTimer.stop();
    m_sendQueue.clear();
    const bool wasActive = m_active;
    m_active = false;
    if (wasActive && !m_disconnecting)
        emit OnDisconnected();
}

void TQuarnConnection::onSocketReadyRead()
{
    const QByteArray bytes = m_socket->readAll();
    if (!bytes.isEmpty())
        receiveBytes(bytes);
}

int TQuarnConnection::socketErrorCode(QAbstractSocket::SocketError error)
{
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
    if (message.startsWith(QLatin1String("Error Code ")) && m_socket)
        emit errorReported(m_socket->errorString());
}

void TQuarnConnection::onConnectTimeout()
{
    if (!m_socket || m_socket->state() == QAbstractSocket::ConnectedState)
        return;
    m_socket->abort();
    emit errorReported(socketErrorMessage(ETIMEDOUT));
}

// Decoding every line for OnStringRead costs; do it only while someone listens.
void TQuarnConnection::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&TQuarnConnection::OnStringRead))
        ++m_stringReadListeners;
}

void TQuarnConnection::disconnectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&TQuarnConnection::OnStringRead))
        --m_stringReadListeners;
}

// ---- receiving ---------------------------------------------------------------------------

void TQuarnConnection::receiveBytes(QByteArrayView bytes)
{
    m_receiveBuffer.append(bytes.data(), bytes.size());
    handleBuffer();
}

void TQuarnConnection::handleBuffer()
{
    // Handlers may run a nested event loop (a modal box), which can bring the next read in
    // here again. Both runs share the buffer through m_consumed, so each line is cut exactly
    // once; only the outermost run compacts the buffer.
    const int depth = m_readDepth++;
    if (qsizetype(m_lineBuffers.size()) <= depth)
        m_lineBuffers.emplace_back();

    for (;;) {
        const char *base = m_receiveBuffer.constData();
        const qsizetype available = m_receiveBuffer.size() - m_consumed;
        if (available <= 0)
            break;
        const void *feed = std::memchr(base + m_consumed, '\n', size_t(available));
        if (!feed)
            break;
        const qsizetype start = m_consumed;
        const qsizetype length = static_cast<const char *>(feed) - (base + start);
        m_consumed = start + length + 1;
        if (length > MaxLineLength) {
            protocolError();
            break;
        }
        QByteArray &line = m_lineBuffers[size_t(depth)];
        line.resize(length);
        std::memcpy(line.data(), base + start, size_t(length));
        if (!handleLine(line))
            break;
    }

    --m_readDepth;
    if (m_readDepth == 0) {
        if (m_consumed > 0) {
            m_receiveBuffer.remove(0, m_consumed);
            m_consumed = 0;
        }
        if (m_receiveBuffer.size() > MaxLineLength && !m_receiveBuffer.contains('\n'))
            protocolError();
    }
}

const QString &TQuarnConnection::eventText(int which, QByteArrayView bytes)
{
    QString &reused = m_eventTexts[size_t(m_messageDepth - 1)][size_t(which)];
    // A buffer grown by one long line is not kept for the short ones after it.
    if (reused.capacity() > 65536 && bytes.size() < 4096)
        reused = QString();
    fromWireInto(reused, bytes);
    return reused;
}

bool TQuarnConnection::handleLine(QByteArray &line)
{
    if (m_onDecryptString)
        m_onDecryptString(line);
    if (m_stringReadListeners > 0)
        emit OnStringRead(text(line));
    QByteArrayView rest(line);
    const QByteArrayView command = SplitFirst(rest, '|');
    return HandleMessage(rest, command);
}

void TQuarnConnection::protocolError()
{
    m_receiveBuffer.clear();
    m_consumed = 0;
    emit errorReported(socketErrorMessage(ECONNRESET));
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_disconnecting = false;
        m_socket->abort();
    }
}

bool TQuarnConnection::HandleMessage(QByteArrayView rest, QByteArrayView command)
{
    if (qsizetype(m_eventTexts.size()) <= m_messageDepth)
        m_eventTexts.emplace_back();
    const QScopedValueRollback depth(m_messageDepth, m_messageDepth + 1);
    for (const CatalogueEntry &entry : catalogue)
        if (sameWord(entry.word, command))
            return (this->*entry.handler)(rest);
    return true;
}

bool TQuarnConnection::onLogin(QByteArrayView rest)
{
    const QByteArrayView status = SplitFirst(rest, '|');
    if (status != "SUCCESS") {
        emit OnLoginFailed(text(rest));
        return true;
    }
    m_loggedIn = true;
    TQuarnUser user;
    QString error;
    if (!user.ParseText(text(rest), &error)) {
        emit errorReported(error);
        return false;
    }
    m_currentUser = user;
    emit OnLoginSuccess(*m_currentUser);
    return true;
}

bool TQuarnConnection::onNewSuccess(QByteArrayView rest)
{
    emit OnNewSuccess(text(rest));
    return true;
}

bool TQuarnConnection::onDatasend(QByteArrayView rest)
{
    emit OnDatasendReceived(text(rest), QString());
    return true;
}

bool TQuarnConnection::onSend(QByteArrayView rest)
{
    using Signal = void (TQuarnConnection::*)(const QString &, const QString &);
    static const struct
    {
        QByteArrayView kind;
        Signal signal;
    } kinds[] = {
        {"CHAT", &TQuarnConnection::OnChatReceived},
        {"GHAT", &TQuarnConnection::OnGhatReceived},
        {"PMES", &TQuarnConnection::OnPmesReceived},
        {"INVITE", &TQuarnConnection::OnInviteReceived},
        {"IPTJ", &TQuarnConnection::OnIPTJReceived},
        {"IGNO", &TQuarnConnection::OnIGNOReceived},
        {"JOIN", &TQuarnConnection::OnJOINReceived},
        {"DATA", &TQuarnConnection::OnDataReceived},
    };
    const QByteArrayView sender = SplitFirst(rest, '|');
    const QByteArrayView kind = SplitFirst(rest, '|');
    for (const auto &entry : kinds) {
        if (sameWord(entry.kind, kind)) {
            emit(this->*entry.signal)(eventText(0, rest), eventText(1, sender));
            break;
        }
    }
    return true;
}

bool TQuarnConnection::onPing(QByteArrayView)
{
    SendLine(QStringLiteral("PING|"));
    return true;
}

bool TQuarnConnection::onSubjects(QByteArrayView rest)
{
    m_subjects.clear();
    QByteArrayView item = SplitFirst(rest, '|');
    while (!item.isEmpty()) {
        const QString name = text(item);
        m_subjects.append(name);
        emit OnAddSubject(name);
        item = SplitFirst(rest, '|');
    }
    return true;
}

bool TQuarnConnection::onAddSubject(QByteArrayView rest)
{
    const QString name = text(SplitFirst(rest, '|'));
    m_subjects.append(name);
    emit OnAddSubject(name);
    return true;
}

bool TQuarnConnection::onRemoveSubject(QByteArrayView rest)
{
    const QString name = text(SplitFirst(rest, '|'));
    emit OnRemoveSubject(name);
    m_subjects.removeOne(name);
    return true;
}

bool TQuarnConnection::onJoinSubject(QByteArrayView rest)
{
    m_currentSubject = text(SplitFirst(rest, '|'));
    emit OnJoinSubject(m_currentSubject);
    emit joinSubjectPlayerCount(
        rest.isEmpty() ? 0 : int(qMin<qsizetype>(rest.count('|') + 1, INT_MAX)));
    QByteArrayView entry = SplitFirst(rest, '|');
    while (!entry.isEmpty()) {
        emit OnAddUser(eventText(0, entry));
        entry = SplitFirst(rest, '|');
    }
    return true;
}

bool TQuarnConnection::onAddGuest(QByteArrayView rest)
{
    emit OnAddUser(eventText(0, rest));
    return true;
}

bool TQuarnConnection::onAddGame(QByteArrayView rest)
{
    emit OnAddGame(text(SplitFirst(rest, '|')));
    return true;
}

bool TQuarnConnection::onDeleteGame(QByteArrayView rest)
{
    emit OnDeletegame(text(SplitFirst(rest, '|')));
    return true;
}

bool TQuarnConnection::onRemoveGuest(QByteArrayView rest)
{
    emit OnRemoveUser(eventText(0, rest));
    return true;
}

bool TQuarnConnection::onGRemoveGuest(QByteArrayView rest)
{
    emit OnGRemoveUser(text(rest));
    return true;
}

bool TQuarnConnection::onBeginSubject(QByteArrayView)
{
    emit OnBeginSubject();
    return true;
}

bool TQuarnConnection::onServerStats(QByteArrayView rest)
{
    QString error;
    if (!m_serverStats.ParseText(text(SplitFirst(rest, '|')), &error)) {
        emit errorReported(error);
        return false;
    }
    emit OnServerStatus(m_serverStats);
    return true;
}

bool TQuarnConnection::onRenamed(QByteArrayView rest)
{
    emit OnRenamedUser(text(rest));
    return true;
}

bool TQuarnConnection::onUserInfo(QByteArrayView rest)
{
    TQuarnUser user;
    QString error;
    if (!user.ParseText(text(SplitFirst(rest, '|')), &error)) {
        emit errorReported(error);
        return false;
    }
    if (m_currentUser && user.Name == m_currentUser->Name)
        m_currentUser = user;
    emit OnUserInfo(user);
    return true;
}

bool TQuarnConnection::onShout(QByteArrayView rest)
{
    emit OnShout(text(SplitFirst(rest, '|')));
    return true;
}

bool TQuarnConnection::onNews(QByteArrayView rest)
{
    emit OnNews(text(rest));
    return true;
}

bool TQuarnConnection::onGames(QByteArrayView rest)
{
    emit OnGames(text(rest));
    return true;
}

bool TQuarnConnection::onError(QByteArrayView rest)
{
    emit OnServerError(text(rest));
    return true;
}

bool TQuarnConnection::onAllUsers(QByteArrayView rest)
{
    emit Onallusers(text(rest));
    return true;
}

bool TQuarnConnection::onFinished(QByteArrayView rest)
{
    emit Onfinished(text(rest));
    return true;
}

bool TQuarnConnection::onCroom(QByteArrayView rest)
{
    emit Oncroom(text(rest));
    return true;
}

bool TQuarnConnection::onLcroom(QByteArrayView rest)
{
    emit OnLcroom(text(rest));
    return true;
}

bool TQuarnConnection::onCustom(QByteArrayView rest)
{
    const QString type = text(SplitFirst(rest, '|'));
    emit OnCustomMessage(type, text(rest));
    return true;
}

// ---- sending -----------------------------------------------------------------------------

void TQuarnConnection::SendLine(const QString &line)
{
    if (!m_active)
        return;
    QByteArray bytes = toWire(line);
    if (m_onEncryptString)
        m_onEncryptString(bytes);
    // A line feed inside the sent bytes would cut the line in two at the server. It can only
    // come from a byte that scrambles to it; that byte goes out as "?".
    if (bytes.contains('\n')) {
        QByteArray question("?");
        if (m_onEncryptString)
            m_onEncryptString(question);
        const char replacement = question.size() == 1 && question[0] != '\n' ? question[0] : ' ';
        bytes.replace('\n', replacement);
    }
    bytes.append('\n');
    m_sendQueue.push_back(std::move(bytes));
    armFlushTimer();
}

void TQuarnConnection::armFlushTimer()
{
    if (!m_flushTimer.isActive() && !m_sendQueue.empty())
        m_flushTimer.start();
}

void TQuarnConnection::Flush()
{
    if (m_sendQueue.empty() || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    while (!m_sendQueue.empty() && m_socket &&
           m_socket->state() == QAbstractSocket::ConnectedState) {
        if (m_socket->bytesToWrite() > m_writeBufferLimit)
            break; // would block: the rest waits for the next flush
        if (m_socket->write(m_sendQueue.front()) < 0)
            break;
        m_sendQueue.pop_front();
    }
    armFlushTimer();
}

void TQuarnConnection::Login(const QString &name, const QString &password)
{
    SendLine(QStringLiteral("LOGIN|") + name + QLatin1Char('|') + QLatin1String(revisionTag) +
             QLatin1Char('|') + password);
}

void TQuarnConnection::LoginNew(const QString &name, const QString &record)
{
    SendLine(QStringLiteral("LOGINNEW|") + name + QLatin1Char('|') + QLatin1String(revisionTag) +
             QLatin1Char('|') + record);
}

void TQuarnConnection::JoinSubject(const QString &room)
{
    if (room != m_currentSubject)
        SendLine(QStringLiteral("JOINSUBJECT|") + room);
}

void TQuarnConnection::RequestUserInfo(const QString &name)
{
    SendLine(QStringLiteral("USERINFO|") + name + QLatin1Char('|'));
}

void TQuarnConnection::SendUserUpdate()
{
    const TQuarnUser &user = CurrentUser();
    SendLine(QStringLiteral("USERUPDATE|") + user.Name + QLatin1Char('|') + user.ToText() +
             QLatin1Char('|'));
}

void TQuarnConnection::SendChat(const QString &x)
{
    SendLine(QStringLiteral("SEND|CHAT|") + x);
}
void TQuarnConnection::SendGhat(const QString &x)
{
    SendLine(QStringLiteral("SEND|GHAT|") + x);
}
void TQuarnConnection::SendPmes(const QString &x)
{
    SendLine(QStringLiteral("SEND|PMES|") + x);
}
void TQuarnConnection::SendDatasend(const QString &x)
{
    SendLine(QStringLiteral("SEND|DATASEND|") + x);
}
void TQuarnConnection::SendIPTJ(const QString &x)
{
    SendLine(QStringLiteral("SEND|IPTJ|") + x);
}
void TQuarnConnection::SendIGNO(const QString &x)
{
    SendLine(QStringLiteral("SEND|IGNO|") + x);
}
void TQuarnConnection::SendJOIN(const QString &x)
{
    SendLine(QStringLiteral("SEND|JOIN|") + x);
}
void TQuarnConnection::SendInvite(const QString &x)
{
    SendLine(QStringLiteral("INVITE|") + x);
}
void TQuarnConnection::SendAdmin(const QString &x)
{
    SendLine(QStringLiteral("HADMIN|") + m_moderatorCode + QLatin1Char('|') + x);
}
void TQuarnConnection::SendDeleteGame(const QString &x)
{
    SendLine(QStringLiteral("DELETEGAME|") + x);
}
void TQuarnConnection::SendPrivate(const QString &x)
{
    SendLine(QStringLiteral("PRIVATE|") + x);
}
void TQuarnConnection::SendAddGame(const QString &x)
{
    SendLine(QStringLiteral("ADDGAME|") + x);
}
void TQuarnConnection::SendAddAssisted(const QString &x)
{
    SendLine(QStringLiteral("ADDASSISTED|") + x);
}
