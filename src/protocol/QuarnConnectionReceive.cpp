// Receiving: framing, descrambling, the catalogue of message kinds and their handlers.
#include "QuarnConnection.h"

#include "QuarnUtils.h"
#include "WireText.h"

#include <QScopedValueRollback>

#include <cerrno>
#include <cstring>

namespace {

// Makes a new string per call, for texts that are stored or passed on outside the reused eventText
// slots.
QString text(QByteArrayView bytes)
{
    return fromWire(bytes);
}

// Command words and kinds are short; a plain loop beats a call to memcmp for every line.
bool sameWord(QByteArrayView word, QByteArrayView candidate)
{
    // With sizes equal, one index fits both words, and a prefix does not match: "SEND" differs
    // from "SENDX". The comparison is case-sensitive.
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

// ---- receiving ---------------------------------------------------------------------------

// Kept with the receive step so that the call into it stays within this file.
void TQuarnConnection::onSocketReadyRead()
{
    const QByteArray bytes = m_socket->readAll();
    // An empty read is dropped here, so it raises no readStarted and readFinished pair.
    if (!bytes.isEmpty())
        receiveBytes(bytes);
}

// Bytes may end in the middle of a line; the unfinished tail stays in m_receiveBuffer until a
// later call brings its line feed. A nested call appends behind what the outer run has not yet
// consumed, which keeps the lines in order.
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
    // Each nesting level needs its own line buffer, since the outer handler still holds views into
    // its line. Growing a deque at the end leaves references to its existing elements valid.
    if (qsizetype(m_lineBuffers.size()) <= depth)
        m_lineBuffers.emplace_back();
    emit readStarted();

    for (;;) {
        // Fetched again in each round, because a handler's nested read may append to the buffer
        // and move its storage.
        const char *base = m_receiveBuffer.constData();
        const qsizetype available = m_receiveBuffer.size() - m_consumed;
        if (available <= 0)
            break;
        const void *feed = std::memchr(base + m_consumed, '\n', size_t(available));
        if (!feed)
            break;
        const qsizetype start = m_consumed;
        const qsizetype length = static_cast<const char *>(feed) - (base + start);
        // Moved past the line feed before the line is handled, so that a nested run starts at the
        // following line. With "PING|\nNEWS|x\n" the first round finds length 5 and sets
        // m_consumed to 6; the second finds length 6 and sets it to 13, the buffer's size, which
        // ends the loop.
        m_consumed = start + length + 1;
        if (length > MaxLineLength) {
            protocolError();
            break;
        }
        QByteArray &line = m_lineBuffers[size_t(depth)];
        // The line is copied out because the handlers work on views that must outlive changes to
        // m_receiveBuffer, and because the descrambling hook rewrites it in place.
        line.resize(length);
        std::memcpy(line.data(), base + start, size_t(length));
        // A failed line is already consumed and is not tried again. Complete lines after it stay
        // buffered until the next receiveBytes call.
        if (!handleLine(line))
            break;
    }

    emit readFinished();
    // Lowered after readFinished, so a read started by one of its receivers still counts as nested
    // and leaves the compaction to this run.
    --m_readDepth;
    if (m_readDepth == 0) {
        if (m_consumed > 0) {
            // Removing the handled lines in one go moves the remaining bytes once per outermost
            // run instead of once per line. Afterwards an unfinished line begins at offset 0,
            // hence the reset of m_consumed.
            m_receiveBuffer.remove(0, m_consumed);
            m_consumed = 0;
        }
        // Buffers grown by one long line (a room join of a whole server) are not kept for the
        // short lines after it.
        if (m_receiveBuffer.isEmpty() && m_receiveBuffer.capacity() > 65536)
            m_receiveBuffer = QByteArray();
        if (m_lineBuffers.front().capacity() > 65536)
            m_lineBuffers.front() = QByteArray();
        // Catches an oversized line whose line feed has not arrived. The search for a line feed
        // matters because a failed handler can leave many complete lines behind, and their total
        // size may exceed the limit legitimately.
        if (m_receiveBuffer.size() > MaxLineLength && !m_receiveBuffer.contains('\n'))
            protocolError();
        // What the read's lines queued (an answer to a PING) leaves now when the pacing
        // allows, after the read's own work (readFinished) and before a repaint that may be
        // due: the flush's timer would often come only after it.
        if (m_flushTimer.isActive() &&
            (!m_sinceFlush.isValid() || m_sinceFlush.elapsed() >= FlushIntervalMs)) {
            m_flushTimer.stop();
            Flush();
        }
    }
}

// Callable only from within HandleMessage, which has raised m_messageDepth to at least 1 and made
// the slot pair for that depth. The returned reference keeps its text until the same slot is
// filled again at that depth, so one signal with two texts must use slots 0 and 1.
const QString &TQuarnConnection::eventText(int which, QByteArrayView bytes)
{
    // Depth counts from 1 and the deque from 0: the outermost message uses element 0, a message
    // handled inside it element 1.
    QString &reused = m_eventTexts[size_t(m_messageDepth - 1)][size_t(which)];
    // A buffer grown by one long line is not kept for the short ones after it.
    if (reused.capacity() > 65536 && bytes.size() < 4096)
        reused = QString();
    fromWireInto(reused, bytes);
    return reused;
}

// Descrambling comes first, since the separators are searched for in plain text. For
// "SEND|Ann|CHAT|hi" the command is "SEND" and rest becomes "Ann|CHAT|hi". Both are views into
// line, which must stay unchanged until HandleMessage returns.
bool TQuarnConnection::handleLine(QByteArray &line)
{
    if (m_onDecryptString)
        m_onDecryptString(line);
    // The conversion to a string is skipped when nobody listens, as it would cost time on each
    // line.
    if (m_stringReadListeners > 0)
        emit OnStringRead(text(line));
    QByteArrayView rest(line);
    const QByteArrayView command = SplitFirst(rest, '|');
    return HandleMessage(rest, command);
}

// The buffer is emptied before the errors are reported: a receiver may run an event loop, and a
// read arriving there must not meet the oversized data again. A run of handleBuffer further out
// then sees an empty buffer and stops.
void TQuarnConnection::protocolError()
{
    m_receiveBuffer.clear();
    m_consumed = 0;
    emit errorReported(socketErrorMessage(ECONNRESET));
    // The shift turns bytes into MiB: 16 << 20 shifted right by 20 gives 16.
    emit errorReported(QStringLiteral("The server sent a line of more than %1 MiB; the connection "
                                      "was closed.")
                           .arg(MaxLineLength >> 20));
    // Checked after the signals, because their receivers may have closed or deleted the socket
    // meanwhile; m_socket is a QPointer and becomes null on deletion.
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_disconnecting = false;
        m_socket->abort();
    }
}

bool TQuarnConnection::HandleMessage(QByteArrayView rest, QByteArrayView command)
{
    if (qsizetype(m_eventTexts.size()) <= m_messageDepth)
        m_eventTexts.emplace_back();
    // Restores the depth on whichever return is taken, so the next message at this level finds its
    // own slots again.
    const QScopedValueRollback depth(m_messageDepth, m_messageDepth + 1);
    for (const CatalogueEntry &entry : catalogue)
        if (sameWord(entry.word, command))
            return (this->*entry.handler)(rest);
    // An unknown command word is ignored and counts as handled, so the lines after it are still
    // read.
    return true;
}

// Anything but "SUCCESS" in the first field is a refusal, and the remainder is its text. After
// "SUCCESS" the whole remainder, separators included, is parsed as the player's record.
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
    // This message has no sender field, so the Id parameter is empty.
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
    // The sender comes before the kind, and the remainder is passed on uncut: "SEND|Ann|CHAT|a|b"
    // gives the text "a|b" with the Id "Ann". A kind missing from the table is dropped without an
    // error.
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
    // The answer goes through the paced queue like other lines; the end of handleBuffer flushes it
    // early if the interval has passed.
    SendLine(QStringLiteral("PING|"));
    return true;
}

bool TQuarnConnection::onSubjects(QByteArrayView rest)
{
    // The message replaces the whole list. An empty field ends it, so "A|B||C" yields A and B. A
    // receiver of OnAddSubject finds the list filled up to and including the name it is given.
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
    // Emitted before the removal, so receivers still find the name in subjects(). Adding works the
    // other way round: the name is in the list before its signal.
    emit OnRemoveSubject(name);
    m_subjects.removeOne(name);
    return true;
}

bool TQuarnConnection::onJoinSubject(QByteArrayView rest)
{
    // Set before the signals, so receivers see the new room as current. JoinSubject compares with
    // this value and sends nothing for the room already joined.
    m_currentSubject = text(SplitFirst(rest, '|'));
    emit OnJoinSubject(m_currentSubject);
    QByteArrayView entry = SplitFirst(rest, '|');
    while (!entry.isEmpty()) {
        // The entries share slot 0, so a long player list needs no new string per player unless a
        // receiver keeps a copy.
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
    // Returning false here stops the current read in handleBuffer, and the status signal is not
    // sent.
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
    // Parsed into a local record, so a text that fails to parse leaves m_currentUser as it was.
    TQuarnUser user;
    QString error;
    if (!user.ParseText(text(SplitFirst(rest, '|')), &error)) {
        emit errorReported(error);
        return false;
    }
    // The reply may concern another player; the own record is replaced only when the names are
    // equal, and before the signal, so CurrentUser() is already up to date for receivers.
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
    // An error sent by the server is an ordinary message, not a handling failure, so reading goes
    // on.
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
    // Only the type is cut off; the message text keeps its own separators.
    const QString type = text(SplitFirst(rest, '|'));
    emit OnCustomMessage(type, text(rest));
    return true;
}
