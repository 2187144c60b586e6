/*
 * Downloads a web address to a file or to memory on a thread of its own and reports back through
 * the owner's signals. start() and startToMemory() hand a fresh Transfer to launch(), whose thread
 * runs libcurl; the callbacks store the data and post signals to the owner's thread. The thread
 * ends by posting finish(), which joins it, takes over the results and emits finished().
 * Cancelling sets one atomic flag that the callbacks look at. The owner's thread therefore needs a
 * running event loop, which fetch() supplies for itself.
 */
#include "HttpDownload.h"

#include "CurlLibrary.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr char userAgent[] = "Mozilla/3.0 (compatible)";
constexpr char acceptHeader[] = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
// A server that takes no connection within this time counts as unreachable.
constexpr long connectTimeoutSeconds = 30;
// A transfer slower than a byte a second over a whole minute counts as dead; there is no
// overall time limit, since an installer over a slow line may take long.
constexpr long lowSpeedBytesPerSecond = 1;
constexpr long lowSpeedSeconds = 60;
// Web sites move files about; more hops than this is a loop.
constexpr long maxRedirects = 5;
// At most about twenty progress reports a second reach the owner's thread, plus the last.
constexpr auto progressInterval = std::chrono::milliseconds(50);

} // namespace

// The part of a download that both threads share. While a transfer runs, the Transfer belongs to
// the worker thread; the owner's thread keeps to the flags and to the results of the transfer
// before, until finish() has joined the thread.
struct HttpDownload::Worker
{
    // What the worker thread uses during one transfer. Made by the owner before the thread
    // starts, dropped by the owner once the thread is joined.
    struct Transfer
    {
        const CurlLibrary *api = nullptr; // null: libcurl could not be loaded (see error)
        // Kept here so that onBody() can ask the handle for the announced length during the
        // transfer.
        CURL *curl = nullptr;
        QByteArray url;
        QString host;
        std::unique_ptr<QFile> file; // null: the body goes to memory
        // Applies to downloads to memory; a download to a file has no size limit.
        qint64 maxBytes = 0;
        QByteArray body;
        qint64 received = 0;
        // -1 while the server has not told the length.
        qint64 total = -1;
        // -1 until a first report has gone out, which lets that one pass without waiting for the
        // interval.
        qint64 reported = -1;
        std::chrono::steady_clock::time_point lastReport;
        QByteArray statusText; // "404 Not Found", from the latest status line
        QString storeError;    // why the body could not be kept
        Outcome outcome = Outcome::Failed;
        int status = 0;
        QString error;
    };

    explicit Worker(HttpDownload *owner) : owner(owner) {}

    HttpDownload *const owner;
    std::thread thread;
    // Written on the owner's thread while the callbacks read it on the worker's, hence atomic.
    std::atomic<bool> abortRequested{false};
    // Set by launch() and cleared by finish(), both on the owner's thread, so it needs no atomic.
    bool running = false;
    std::unique_ptr<Transfer> transfer;
    // The last finished transfer's results.
    QByteArray body;
    int status = 0;

    bool launch(const QUrl &url, std::unique_ptr<QFile> file, qint64 maxBytes);
    void run();
    void finish();
    void reportProgress(bool last);
    QString failureText(CURLcode result, CURL *curl) const;

    // Runs f on the owner's thread; dropped if the owner is gone by then.
    template <typename F> void post(F &&f)
    {
        QMetaObject::invokeMethod(owner, std::forward<F>(f), Qt::QueuedConnection);
    }

    // Static because libcurl takes plain function pointers; self is the Worker given to it through
    // the matching data option.
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
};

// Must not be called while a transfer runs: assigning to a std::thread that is still joinable ends
// the program. The callers check isRunning(), and finish() joins the thread before it clears that
// flag.
bool HttpDownload::Worker::launch(const QUrl &url, std::unique_ptr<QFile> file, qint64 maxBytes)
{
    body.clear();
    status = 0;
    abortRequested = false;
    transfer = std::make_unique<Transfer>();
    // Loaded here, on the owner's thread, before any worker runs.
    transfer->api = curlLibrary(&transfer->error);
    transfer->url = url.toEncoded();
    transfer->host = url.host();
    transfer->file = std::move(file);
    transfer->maxBytes = maxBytes;
    running = true;
    thread = std::thread([this] { run(); });
    return true;
}

// Carries out one transfer on the worker thread, from setting up the handle to settling outcome
// and error text. Whatever goes wrong, it ends by posting finish(), so the owner gets its
// finished() signal.
void HttpDownload::Worker::run()
{
    Transfer &t = *transfer;
    // curlLibrary() has already put the reason into t.error.
    if (!t.api) {
        t.outcome = Outcome::Failed;
        post([this] { finish(); });
        return;
    }
    const CurlLibrary &api = *t.api;
    // Stays as it is when the handle or the header list could not be made, so that this case ends
    // as a failure below.
    CURLcode result = CURLE_FAILED_INIT;
    CURL *curl = api.easy_init();
    curl_slist *headers = api.slist_append(nullptr, acceptHeader);
    t.curl = curl;
    if (curl && headers) {
        api.easy_setopt(curl, CURLOPT_URL, t.url.constData());
        // easy_setopt is variadic and reads integer options as long, so the type of each number
        // passed matters.
        api.easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
        api.easy_setopt(curl, CURLOPT_USERAGENT, userAgent);
        api.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // Straight to the server: an empty proxy also overrides the proxy variables of the
        // environment.
        api.easy_setopt(curl, CURLOPT_PROXY, "");
        api.easy_setopt(curl, CURLOPT_NOPROXY, "*");
#if LIBCURL_VERSION_NUM >= 0x075500
        api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are held to the same protocols, so a server cannot send the transfer on to a
        // file: address.
        api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
        api.easy_setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
        api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
        api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        api.easy_setopt(curl, CURLOPT_MAXREDIRS, maxRedirects);
        api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
        api.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytesPerSecond);
        api.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
        // Timeouts by signal would hit whichever thread the process happens to run.
        api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        api.easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Worker::onHeader);
        api.easy_setopt(curl, CURLOPT_HEADERDATA, this);
        api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Worker::onBody);
        api.easy_setopt(curl, CURLOPT_WRITEDATA, this);
        api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Worker::onProgress);
        api.easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        result = api.easy_perform(curl);
        long code = 0;
        api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        t.status = int(code);
        // onBody() asks for the length when the first bytes arrive; this covers an answer whose
        // body never began, so that a cut-off message can still name the expected size.
        if (t.total < 0) {
            curl_off_t length = -1;
            api.easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            t.total = length >= 0 ? qint64(length) : -1;
        }
    }
    if (t.file) {
        // A failed flush turns a transfer that libcurl considers complete into a write error. An
        // earlier error is kept, since it is nearer the cause.
        if (!t.file->flush() && t.storeError.isEmpty() && result == CURLE_OK) {
            t.storeError =
                HttpDownload::tr("The download could not be saved to %1: %2.")
                    .arg(QDir::toNativeSeparators(t.file->fileName()), t.file->errorString());
            result = CURLE_WRITE_ERROR;
        }
        t.file->close();
    }
    // Skips the interval so that the final byte count gets out. Posted events keep their order, so
    // it arrives before finished().
    reportProgress(true);

    // Tested before the result, because libcurl reports a 404 with a complete page as CURLE_OK.
    // The page has by then been stored like any other body.
    if (t.status >= 400) {
        t.outcome = Outcome::HttpError;
        t.error = t.statusText.isEmpty()
                      ? HttpDownload::tr("The server answered with error %1.").arg(t.status)
                      : HttpDownload::tr("The server answered %1.")
                            .arg(QString::fromLatin1(t.statusText));
    } else if (result == CURLE_OK) {
        t.outcome = Outcome::Success;
    } else {
        t.outcome = Outcome::Failed;
        t.error = failureText(result, curl);
    }
    // The header list has to live until the transfer is over, and failureText() may still query
    // the handle, so both are released after the outcome is settled.
    api.slist_free_all(headers);
    if (curl)
        api.easy_cleanup(curl);
    t.curl = nullptr;
    post([this] { finish(); });
}

// Turns a libcurl result into a sentence for the user. It runs on the worker thread while the
// handle is still open.
QString HttpDownload::Worker::failureText(CURLcode result, CURL *curl) const
{
    const Transfer &t = *transfer;
    switch (result) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HttpDownload::tr("Only web addresses (http or https) can be downloaded.");
    case CURLE_URL_MALFORMAT:
        return HttpDownload::tr("The download address is not valid.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return HttpDownload::tr("The server %1 could not be found.").arg(t.host);
    case CURLE_COULDNT_CONNECT:
        return HttpDownload::tr("The server %1 could not be reached.").arg(t.host);
    case CURLE_OPERATION_TIMEDOUT: {
        // A connect time of zero means that no connection was ever made, which separates an
        // unreachable server from one that fell silent later.
        curl_off_t connectTime = 0;
        if (curl)
            t.api->easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
        return connectTime > 0
                   ? HttpDownload::tr("The server %1 stopped answering.").arg(t.host)
                   : HttpDownload::tr("The server %1 could not be reached.").arg(t.host);
    }
    case CURLE_PARTIAL_FILE:
        return t.total > 0 ? HttpDownload::tr("The download was cut off after %1 of %2 bytes.")
                                 .arg(t.received)
                                 .arg(t.total)
                           : HttpDownload::tr("The download was cut off.");
    case CURLE_WRITE_ERROR:
        // libcurl reports this result when a callback takes fewer bytes than it was offered, so
        // the real reason is the one the callback left in storeError.
        if (!t.storeError.isEmpty())
            return t.storeError;
        return HttpDownload::tr("The download could not be saved.");
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpDownload::tr("The download was redirected too many times.");
    case CURLE_GOT_NOTHING:
        return HttpDownload::tr("The server %1 sent no answer.").arg(t.host);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return HttpDownload::tr("The connection to %1 was lost.").arg(t.host);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return HttpDownload::tr("The secure connection to %1 could not be set up.").arg(t.host);
    default:
        return HttpDownload::tr("The download failed: %1.")
            .arg(QString::fromUtf8(t.api->easy_strerror(result)));
    }
}

// Posts the byte count to the owner unless nothing new has arrived or the last report is too
// recent. With reports possible at 0, 30 and 60 ms, those at 0 and 60 go out; the last one of a
// transfer ignores the interval.
void HttpDownload::Worker::reportProgress(bool last)
{
    Transfer &t = *transfer;
    if (t.received == t.reported || t.received == 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!last && t.reported >= 0 && now - t.lastReport < progressInterval)
        return;
    t.reported = t.received;
    t.lastReport = now;
    // The numbers are copied into the call, since the Transfer may have moved on or be gone when
    // the owner's thread runs it.
    post(
        [o = owner, received = t.received, total = t.total] { emit o->progress(received, total); });
}

// Called by libcurl with one header line at a time. Returning anything but the size offered stops
// the transfer, which is how a cancel takes effect here.
size_t HttpDownload::Worker::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *w = static_cast<Worker *>(self);
    const size_t n = size * count;
    if (w->abortRequested)
        return 0;
    QByteArray line(data, qsizetype(n));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // The blank line that ends the headers is accepted but not passed on.
    if (line.isEmpty())
        return n;
    // Each answer in a chain of redirects has its own status line, and the latest replaces the one
    // before: "HTTP/1.1 404 Not Found" leaves "404 Not Found".
    if (line.startsWith("HTTP/")) {
        const qsizetype space = line.indexOf(' ');
        w->transfer->statusText = space < 0 ? QByteArray() : line.mid(space + 1).trimmed();
    }
    w->post([o = w->owner, line] { emit o->headerLine(line); });
    return n;
}

// Stores one piece of the body, in the file or in memory. Returning 0 for a piece that has bytes
// makes libcurl stop with CURLE_WRITE_ERROR.
size_t HttpDownload::Worker::onBody(char *data, size_t size, size_t count, void *self)
{
    auto *w = static_cast<Worker *>(self);
    Transfer &t = *w->transfer;
    const qint64 n = qint64(size * count);
    if (w->abortRequested)
        return 0;
    // Here 0 equals the size offered, so an empty piece counts as taken.
    if (n == 0)
        return 0;
    // On the first piece the announced length is known, so a body too large for memory is refused
    // before any of it is stored. An unknown length passes as -1 and is left to the running check
    // below.
    if (t.received == 0) {
        curl_off_t length = -1;
        t.api->easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        t.total = length >= 0 ? qint64(length) : -1;
        if (!t.file && t.total > t.maxBytes) {
            t.storeError = HttpDownload::tr("The download is larger than expected.");
            return 0;
        }
    }
    if (t.file) {
        if (t.file->write(data, n) != n) {
            t.storeError =
                HttpDownload::tr("The download could not be saved to %1: %2.")
                    .arg(QDir::toNativeSeparators(t.file->fileName()), t.file->errorString());
            return 0;
        }
    } else {
        // A piece is taken whole or not at all: with a limit of 1000 and 900 bytes held, a piece
        // of 200 is refused.
        if (t.body.size() + n > t.maxBytes) {
            t.storeError = HttpDownload::tr("The download is larger than expected.");
            return 0;
        }
        t.body.append(data, n);
    }
    // Has to come before received grows, as zero marks the first piece; the signal thus also
    // precedes the first progress report.
    if (t.received == 0)
        w->post([o = w->owner] { emit o->bodyStarted(); });
    t.received += n;
    w->reportProgress(false);
    return size_t(n);
}

// libcurl calls this about once a second even when no data flows, so a cancel also works while the
// server is silent. A value other than 0 ends the transfer.
int HttpDownload::Worker::onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Worker *>(self)->abortRequested ? 1 : 0;
}

// Runs on the owner's thread as the last step of a transfer. The join is short, since run() has
// nothing left to do once it has posted this call.
void HttpDownload::Worker::finish()
{
    if (thread.joinable())
        thread.join();
    // The worker is idle again before finished() is emitted, so a receiver can start the next
    // download at once.
    std::unique_ptr<Transfer> t = std::move(transfer);
    running = false;
    body = std::move(t->body);
    status = t->status;
    Outcome outcome = t->outcome;
    QString error = t->error;
    t.reset();
    // A cancel wins even over a transfer that completed before the flag was noticed; body and
    // status keep what had arrived.
    if (abortRequested) {
        outcome = Outcome::Aborted;
        error = HttpDownload::tr("The download was cancelled.");
    }
    // A receiver may delete the owner (and this); nothing of either is touched after this.
    emit owner->finished(outcome, status, error);
}

HttpDownload::HttpDownload(QObject *parent)
    : QObject(parent), m_worker(std::make_unique<Worker>(this))
{
}

HttpDownload::~HttpDownload()
{
    // Also true for a thread that is done but whose finish() has not run yet; destroying a
    // joinable std::thread would end the program. Calls still queued for the owner are dropped
    // with it.
    if (m_worker->thread.joinable()) {
        m_worker->abortRequested = true;
        m_worker->thread.join();
    }
}

// False when a transfer is running or the file cannot be opened. Opening empties an existing file,
// before the server has been contacted.
bool HttpDownload::start(const QUrl &url, const QString &path)
{
    if (isRunning())
        return false;
    auto file = std::make_unique<QFile>(path);
    // Unbuffered, so a full disk shows at the write that hit it.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    return m_worker->launch(url, std::move(file), 0);
}

bool HttpDownload::startToMemory(const QUrl &url, qint64 maxBytes)
{
    if (isRunning())
        return false;
    return m_worker->launch(url, nullptr, maxBytes);
}

// Returns at once; the transfer is over when finished() arrives with Aborted.
void HttpDownload::abort()
{
    if (isRunning())
        m_worker->abortRequested = true;
}

// Stays true after the last byte until finish() has run in the owner's event loop.
bool HttpDownload::isRunning() const
{
    return m_worker->running;
}

QByteArray HttpDownload::body() const
{
    return m_worker->body;
}

int HttpDownload::httpStatus() const
{
    return m_worker->status;
}

// Waits for the download in a nested event loop, so timers and other events of the calling thread
// go on being handled and may re-enter the caller.
QByteArray HttpDownload::fetch(const QUrl &url, qint64 maxBytes, Outcome *outcome, QString *error)
{
    HttpDownload download;
    QEventLoop loop;
    bool done = false;
    Outcome result = Outcome::Failed;
    QString message;
    connect(&download, &HttpDownload::finished, &loop, [&](Outcome o, int, const QString &e) {
        done = true;
        result = o;
        message = e;
        loop.quit();
    });
    download.startToMemory(url, maxBytes);
    // A quit() before exec() would be lost and the loop would then wait for good, hence the flag.
    if (!done)
        loop.exec();
    if (outcome)
        *outcome = result;
    if (error)
        *error = message;
    return result == Outcome::Success ? download.body() : QByteArray();
}
