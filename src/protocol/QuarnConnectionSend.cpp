// Sending: the outgoing operations and the paced send queue.
#include "QuarnConnection.h"

#include "WireText.h"

#include <algorithm>

namespace {

constexpr QByteArrayView revisionTag = "0121";

} // namespace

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
    m_queuedBytes += bytes.size();
    m_sendQueue.push_back(std::move(bytes));
    armFlushTimer();
}

void TQuarnConnection::armFlushTimer()
{
    if (m_flushTimer.isActive() || m_sendQueue.empty())
        return;
    // One flush per FlushIntervalMs at most. A line queued when the last flush is older than
    // that (an answer to a PING, a chat line after a quiet spell) need not wait a whole
    // interval: it leaves when the event loop next runs, with whatever else the same step
    // queued.
    const qint64 since = m_sinceFlush.isValid() ? m_sinceFlush.elapsed() : FlushIntervalMs;
    m_flushTimer.start(int(std::clamp<qint64>(FlushIntervalMs - since, 0, FlushIntervalMs)));
}

void TQuarnConnection::Flush()
{
    if (m_sendQueue.empty() || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_sinceFlush.start();
    bool handedOver = false;
    while (!m_sendQueue.empty() && m_socket &&
           m_socket->state() == QAbstractSocket::ConnectedState) {
        if (m_socket->bytesToWrite() > m_writeBufferLimit)
            break; // would block: the rest waits for the next flush
        if (m_socket->write(m_sendQueue.front()) < 0)
            break;
        m_queuedBytes -= m_sendQueue.front().size();
        m_sendQueue.pop_front();
        handedOver = true;
    }
    armFlushTimer();
    if (handedOver)
        emit sendQueueFlushed();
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
