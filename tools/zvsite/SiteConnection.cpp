/*
 * Serves files to one client over a non-blocking socket, one request at a time. Input collects
 * until a head can be parsed; its answer goes into an output buffer that is sent as the kernel
 * takes it, and the connection then waits for the next request or closes. The phase, Waiting,
 * Sending or Closing, decides what socket and timer events do. Functions that queue output or
 * change the phase leave the notifiers alone, so each event handler ends with updateNotifiers(). A
 * broken or finished connection is marked dropped and deleted later from the event loop, which is
 * why handlers test that mark first.
 */
#include "SiteConnection.h"

#include "SitePath.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char *statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Internal Server Error";
    }
}

// extraHeaders must be whole lines, each with its own CRLF, since only the blank line that ends
// the head is added after them. For a HEAD request, length is still the size a GET would receive.
QByteArray replyHead(int status, QByteArrayView type, qint64 length, bool close,
                     QByteArrayView extraHeaders)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) +
                      "\r\nServer: zvsite\r\nContent-Type: " + type.toByteArray() +
                      "\r\nContent-Length: " + QByteArray::number(length) + "\r\n";
    if (close)
        head += "Connection: close\r\n";
    return head + extraHeaders.toByteArray() + "\r\n";
}

// The first line of what a client sent, printable, for the log.
QByteArray firstLine(const QByteArray &input)
{
    const qsizetype end = input.indexOf('\n');
    QByteArray line = input.left(qMin(end < 0 ? input.size() : end, qsizetype(120)));
    if (line.endsWith('\r'))
        line.chop(1);
    // Raw client bytes could break or disguise log lines, so everything but printable ASCII
    // becomes "?".
    for (char &c : line)
        if (c < ' ' || c > '~')
            c = '?';
    return line;
}

QString peerOf(int descriptor)
{
    // sockaddr_storage has room for an address of either family; which port field applies is known
    // only after the call.
    sockaddr_storage address = {};
    socklen_t size = sizeof address;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return QStringLiteral("?");
    const QHostAddress host(reinterpret_cast<const sockaddr *>(&address));
    const quint16 port = address.ss_family == AF_INET6
                             ? ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port)
                             : ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
    return host.toString() + QLatin1Char(':') + QString::number(port);
}

// Has to be asked right after the failed call, before anything else can change errno. An
// interrupted call counts too: the notifier reports the socket again.
bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

} // namespace

// Takes over the descriptor, which the destructor closes. The final updateNotifiers() matters
// because a new notifier starts enabled, and an idle socket is nearly always writable, so the
// write notifier would fire without pause.
SiteConnection::SiteConnection(int descriptor, const SiteSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_descriptor(descriptor),
      m_readNotifier(descriptor, QSocketNotifier::Read),
      m_writeNotifier(descriptor, QSocketNotifier::Write)
{
    ::fcntl(m_descriptor, F_SETFL, ::fcntl(m_descriptor, F_GETFL) | O_NONBLOCK);
    m_peer = peerOf(m_descriptor);
    m_paceTimer.setSingleShot(true);
    m_timeout.setSingleShot(true);
    connect(&m_readNotifier, &QSocketNotifier::activated, this, &SiteConnection::readable);
    connect(&m_writeNotifier, &QSocketNotifier::activated, this, &SiteConnection::writable);
    // sendBody() may leave unsent bytes behind, and only updateNotifiers() arranges for writable()
    // to be called for them.
    connect(&m_paceTimer, &QTimer::timeout, this, [this] {
        sendBody();
        updateNotifiers();
    });
    connect(&m_timeout, &QTimer::timeout, this, &SiteConnection::timedOut);
    m_timeout.start(TimeoutMs);
    updateNotifiers();
}

SiteConnection::~SiteConnection()
{
    // The notifier members outlive this body, so they are switched off before the descriptor they
    // watch is closed.
    m_readNotifier.setEnabled(false);
    m_writeNotifier.setEnabled(false);
    ::close(m_descriptor);
}

void SiteConnection::readable()
{
    if (m_dropped)
        return;
    char scratch[16 * 1024];
    // A few reads at a time, so that a client sending without end cannot hold up the others.
    for (int reads = 0; reads < 4; ++reads) {
        // While closing, input is only drained, so that closing resets nothing.
        const bool keep = m_phase != Phase::Closing;
        // Input never grows past MaxHeadBytes: with 16000 bytes collected, at most 384 more are
        // read. What does not fit stays in the kernel.
        const qsizetype room =
            qMin(keep ? HttpRequest::MaxHeadBytes - m_input.size() : qsizetype(sizeof scratch),
                 qsizetype(sizeof scratch));
        if (room <= 0)
            break;
        const ssize_t got = ::recv(m_descriptor, scratch, size_t(room), 0);
        if (got > 0) {
            if (keep)
                m_input.append(scratch, got);
            continue;
        }
        if (got < 0 && wouldBlock())
            break;
        // The end of the client's requests, or a broken connection.
        m_clientDone = true;
        // A client that ended its side while this one was waiting can still be owed replies to
        // requests already collected, so only an error or an end during closing drops the
        // connection here.
        if (got < 0 || m_phase == Phase::Closing) {
            drop();
            return;
        }
        break;
    }
    readRequests();
    updateNotifiers();
}

void SiteConnection::writable()
{
    // flush() comes first, to make room in the output before sendBody() adds to it and to let
    // closeAfterWrites() see whether everything is out.
    if (m_dropped || !flush())
        return;
    if (m_phase == Phase::Sending)
        sendBody();
    else if (m_phase == Phase::Closing)
        closeAfterWrites();
    updateNotifiers();
}

void SiteConnection::readRequests()
{
    // A short reply may be finished within answer(), which puts the phase back to Waiting, so the
    // loop goes on with the next request already in the input. A longer one leaves the phase at
    // Sending and ends the loop.
    while (m_phase == Phase::Waiting) {
        const HttpRequest::Parse parse = HttpRequest::parse(m_input);
        switch (parse.state) {
        case HttpRequest::State::Incomplete:
            // No more bytes can come, so an incomplete head will stay incomplete.
            if (m_clientDone)
                closeAfterWrites();
            return;
        case HttpRequest::State::Malformed:
        case HttpRequest::State::UnsupportedVersion:
            // Must be taken before sendStatus(), which logs it and then, as the connection closes,
            // clears the input.
            m_request = firstLine(m_input);
            // After a head that could not be parsed, nothing tells where the next request would
            // start, so the connection always closes.
            sendStatus(parse.state == HttpRequest::State::Malformed ? 400 : 505, nullptr, true);
            siteLog(QStringLiteral("%1: %2").arg(m_peer, QLatin1String(parse.problem)));
            return;
        case HttpRequest::State::Complete:
            // Removed before the answer, so that the input starts with the next request whenever
            // it is parsed again.
            m_input.remove(0, parse.headLength);
            answer(parse.head);
            break;
        }
    }
}

void SiteConnection::answer(const HttpRequest::Head &head)
{
    m_request =
        head.method + ' ' + head.target + " HTTP/1." + QByteArray::number(head.minorVersion);
    // A body is never read, so after one the next request could not be found.
    m_closeAfterReply = !head.keepAlive() || head.bodyLength > 0;
    const bool headOnly = head.method == "HEAD";
    if (head.method != "GET" && !headOnly) {
        sendStatus(405, &head, m_closeAfterReply, "Allow: GET, HEAD\r\n");
        return;
    }
    const SitePath::Resolution resolution = SitePath::resolve(m_settings.root, head.target);
    switch (resolution.verdict) {
    case SitePath::Verdict::BadTarget:
        sendStatus(400, &head, true);
        return;
    case SitePath::Verdict::Forbidden:
        sendStatus(403, &head, m_closeAfterReply);
        return;
    case SitePath::Verdict::NotFound:
        sendStatus(404, &head, m_closeAfterReply);
        return;
    case SitePath::Verdict::Found:
        break;
    }
    m_file.setFileName(resolution.filePath);
    if (!m_file.open(QIODevice::ReadOnly)) {
        sendStatus(500, &head, m_closeAfterReply);
        return;
    }
    const qint64 size = m_file.size();
    queue(replyHead(200, SitePath::contentType(resolution.name), size, m_closeAfterReply, {}));
    // With nothing left to send, sendBody() finishes a HEAD reply at once, though its head names
    // the full size.
    m_bodyLeft = headOnly ? 0 : size;
    m_bodySent = 0;
    // The cut applies only if it falls inside the body: with 1000 bytes and cutAfter 400 it is
    // 400, with cutAfter 1000 it is -1. As m_bodySent is never negative, -1 never matches it.
    m_cutAt =
        m_settings.cutAfter >= 0 && m_settings.cutAfter < m_bodyLeft ? m_settings.cutAfter : -1;
    log(200, size);
    m_phase = Phase::Sending;
    m_paceClock.start();
    sendBody();
}

void SiteConnection::sendStatus(int status, const HttpRequest::Head *head, bool close,
                                QByteArrayView extraHeaders)
{
    const QByteArray body = QByteArray::number(status) + ' ' + statusText(status) + '\n';
    queue(replyHead(status, "text/plain", body.size(), close, extraHeaders));
    // Without a parsed head the method is unknown, and the body is sent.
    if (!head || head->method != "HEAD")
        queue(body);
    log(status, body.size());
    // finishReply() reads this to choose between waiting and closing, so it is set first.
    m_closeAfterReply = close;
    finishReply();
}

void SiteConnection::sendBody()
{
    // queue() can drop the connection inside the loop, and answer() sets the phase to Sending
    // after queueing the head, so the phase alone would not tell.
    while (m_phase == Phase::Sending && !m_dropped) {
        // Ends the reply before its promised Content-Length is reached; what is already queued
        // still goes out.
        if (m_bodySent == m_cutAt) {
            log(200, m_bodySent, " cut off");
            closeAfterWrites();
            return;
        }
        if (m_bodyLeft == 0) {
            finishReply();
            return;
        }
        // Bounds the memory a slow client can tie up. The unsent bytes keep the write notifier
        // enabled.
        if (unsent() >= QueuedBytes)
            break; // writable() goes on
        qint64 chunk = qMin(m_bodyLeft, ChunkBytes);
        // The chunk has to end exactly on the cut, because the test above compares for equality.
        if (m_cutAt >= 0)
            chunk = qMin(chunk, m_cutAt - m_bodySent);
        if (m_settings.bytesPerSecond > 0) {
            const qint64 allowed = paceAllowance();
            if (allowed <= 0) {
                m_paceTimer.start(paceWaitMs());
                break;
            }
            chunk = qMin(chunk, allowed);
        }
        const QByteArray bytes = m_file.read(chunk);
        if (bytes.size() != chunk) {
            // The file shrank under the reply; the promised length cannot be kept.
            log(200, m_bodySent, " file unreadable, dropped");
            drop();
            return;
        }
        m_bodySent += chunk;
        m_bodyLeft -= chunk;
        queue(bytes);
    }
}

// Bytes the pace allows now: one step at once, then bytesPerSecond from the reply's start.
qint64 SiteConnection::paceAllowance() const
{
    // At 1000 bytes per second the step is 100, unless ChunkBytes is smaller: 100 bytes may go at
    // 0 ms, then none until time has passed, and at 100 ms due is 200, which allows 100 more.
    const qint64 rate = m_settings.bytesPerSecond;
    const qint64 step = qBound(qint64(1), rate / 10, ChunkBytes);
    const double due = double(rate) * double(m_paceClock.elapsed()) / 1000.0 + double(step);
    // The cap keeps the double within the range of qint64 for very high rates.
    return qint64(qMin(due, 1e15)) - m_bodySent;
}

// Until the pace allows one step again.
int SiteConnection::paceWaitMs() const
{
    // How far the reply is ahead of the plain rate, without the step. In the example above, 100
    // bytes sent at 0 ms give a wait of 100 ms. The rate must not be 0; sendBody() asks only when
    // a pace is set.
    const double ahead = double(m_bodySent) -
                         double(m_settings.bytesPerSecond) * double(m_paceClock.elapsed()) / 1000.0;
    const double ms = std::ceil(ahead * 1000.0 / double(m_settings.bytesPerSecond));
    // At least 1 ms, so the timer does not fire again at once; after at most a second the
    // allowance is worked out anew.
    return int(qBound(1.0, ms, 1000.0));
}

void SiteConnection::finishReply()
{
    // The same file object is given a new name for the next request, which needs it closed.
    m_file.close();
    m_paceTimer.stop();
    if (m_closeAfterReply) {
        closeAfterWrites();
        return;
    }
    m_phase = Phase::Waiting;
    m_timeout.start(TimeoutMs);
    // Requests that came in meanwhile are waiting in the input already.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_dropped)
                return;
            readRequests();
            updateNotifiers();
        },
        Qt::QueuedConnection);
}

// The reply goes out whole, then this side stops sending and waits for the client to close
// its end: closing with unread requests still queued would reset the connection, and the
// client could lose the reply.
void SiteConnection::closeAfterWrites()
{
    // Done on the first call only. writable() calls again until the output is empty, and those
    // calls must not restart the timeout or clear anything anew.
    if (m_phase != Phase::Closing) {
        m_phase = Phase::Closing;
        m_paceTimer.stop();
        m_file.close();
        m_input.clear();
        m_timeout.start(TimeoutMs);
    }
    if (m_dropped || m_halfClosed || unsent() > 0)
        return;
    // The client has already ended its side, so there is nothing to wait for.
    if (m_clientDone) {
        drop();
        return;
    }
    m_halfClosed = true;
    ::shutdown(m_descriptor, SHUT_WR);
    // From here on readable() drains input until the client closes; the shorter wait bounds how
    // long it may take.
    m_timeout.start(LingerMs);
    updateNotifiers();
}

void SiteConnection::queue(const QByteArray &bytes)
{
    m_output.append(bytes);
    flush();
}

// Sends what the kernel takes now; false once the connection is broken.
bool SiteConnection::flush()
{
    while (unsent() > 0) {
        // MSG_NOSIGNAL turns writing to a closed connection into an error; otherwise SIGPIPE would
        // by default end the whole process.
        const ssize_t sent = ::send(m_descriptor, m_output.constData() + m_outputSent,
                                    size_t(unsent()), MSG_NOSIGNAL);
        if (sent < 0) {
            if (wouldBlock())
                break;
            drop();
            return false;
        }
        m_outputSent += sent;
        // Any progress restarts the timeout, so a slow client is kept as long as it goes on taking
        // bytes.
        m_timeout.start(m_halfClosed ? LingerMs : TimeoutMs);
    }
    if (unsent() == 0) {
        m_output.clear();
        m_outputSent = 0;
    } else if (m_outputSent >= ChunkBytes) {
        // The sent part is cut off only once it reaches ChunkBytes, so that small partial sends do
        // not move the rest of the buffer each time.
        m_output.remove(0, m_outputSent);
        m_outputSent = 0;
    }
    return true;
}

void SiteConnection::updateNotifiers()
{
    if (m_dropped)
        return;
    // Input is not watched while a reply is being sent, so further requests wait in the kernel.
    // After the client's end the socket stays readable, and watching it would fire again and
    // again.
    const bool wantsInput =
        !m_clientDone &&
        ((m_phase == Phase::Waiting && m_input.size() < HttpRequest::MaxHeadBytes) ||
         m_phase == Phase::Closing);
    m_readNotifier.setEnabled(wantsInput);
    m_writeNotifier.setEnabled(unsent() > 0);
}

void SiteConnection::timedOut()
{
    // While closing, running out of time is an ordinary end and is not logged.
    if (m_phase != Phase::Closing)
        siteLog(QStringLiteral("%1: timed out").arg(m_peer));
    drop();
}

void SiteConnection::drop()
{
    if (m_dropped)
        return;
    m_dropped = true;
    m_phase = Phase::Closing;
    m_paceTimer.stop();
    m_timeout.stop();
    m_readNotifier.setEnabled(false);
    m_writeNotifier.setEnabled(false);
    // Deletion waits for the event loop because callers up the stack still use members after
    // drop() returns; the destructor then closes the descriptor.
    deleteLater();
}

// A note needs its own leading blank, as it directly follows the length: " cut off" after 400
// gives "400 cut off".
void SiteConnection::log(int status, qint64 length, const char *note)
{
    // One arg() call: a target holds '%' escapes that a later arg() would take for its own.
    siteLog(QStringLiteral("%1 \"%2\" %3 %4%5")
                .arg(m_peer, QString::fromLatin1(m_request), QString::number(status),
                     QString::number(length), QLatin1String(note)));
}
