// Downloads over HTTP, against a small server of the test's own.
#include "HttpDownload.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

const QByteArray userAgentLine = "User-Agent: Mozilla/3.0 (compatible)";
const QByteArray acceptLine = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";

// One reply of the test server. The head goes out at once, then the body in chunks of
// chunkSize bytes every intervalMs (all at once when chunkSize is 0), then the server closes
// the connection. An empty head and body: the server closes without a word.
struct Reply
{
    QByteArray head; // status line and header lines, without the blank line
    QByteArray body;
    int chunkSize = 0;
    int intervalMs = 0;
};

Reply makeReply(const QByteArray &status, const QByteArray &body, bool withLength = true,
                int chunkSize = 0, int intervalMs = 0)
{
    Reply reply;
    reply.head = "HTTP/1.0 " + status + "\r\nContent-Type: application/octet-stream";
    if (withLength)
        reply.head += "\r\nContent-Length: " + QByteArray::number(body.size());
    reply.body = body;
    reply.chunkSize = chunkSize;
    reply.intervalMs = intervalMs;
    return reply;
}

Reply redirectTo(const QByteArray &location)
{
    Reply reply = makeReply("302 Found", "moved");
    reply.head += "\r\nLocation: " + location;
    return reply;
}

QByteArray randomBytes(int size)
{
    QRandomGenerator generator{quint32(size)};
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// An HTTP server on the loopback, in a thread of its own: a download that blocked the test's
// thread shows as a stalled timer there, not as a server that cannot answer.
class TestServer : public QThread
{
public:
    TestServer()
    {
        start();
        m_ready.acquire();
    }
    ~TestServer() override
    {
        quit();
        wait();
    }

    quint16 port() const { return m_port; }
    QUrl url(const QByteArray &path) const
    {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QString::fromLatin1(path)));
    }
    void route(const QByteArray &path, const Reply &reply)
    {
        const QMutexLocker lock(&m_mutex);
        m_routes.insert(path, reply);
    }
    // The heads of the requests received, in order.
    QList<QByteArray> requests() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    // Connections the client closed before the whole reply was sent.
    int abandoned() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_abandoned;
    }
    void clearLog()
    {
        const QMutexLocker lock(&m_mutex);
        m_requests.clear();
        m_abandoned = 0;
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                serve(socket);
        });
        m_ready.release();
        exec();
    }

private:
    struct Connection
    {
        QByteArray request;
        bool answered = false;
        bool complete = false;
        Reply reply;
        qsizetype sent = 0;
    };

    void serve(QTcpSocket *socket)
    {
        auto c = std::make_shared<Connection>();
        const auto close = [c, socket] {
            c->complete = true;
            socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::readyRead, socket, [this, c, socket, close] {
            c->request += socket->readAll();
            const qsizetype end = c->request.indexOf("\r\n\r\n");
            if (c->answered || end < 0)
                return;
            c->answered = true;
            const QByteArray head = c->request.left(end);
            const QByteArray target = head.left(head.indexOf("\r\n")).split(' ').value(1);
            {
                const QMutexLocker lock(&m_mutex);
                m_requests.append(head);
                c->reply = m_routes.value(target, makeReply("404 Not Found", {}));
            }
            if (c->reply.head.isEmpty() && c->reply.body.isEmpty())
                return close();
            socket->write(c->reply.head + "\r\n\r\n");
            if (c->reply.chunkSize <= 0) {
                socket->write(c->reply.body);
                return close();
            }
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [c, socket, timer, close] {
                socket->write(c->reply.body.mid(c->sent, c->reply.chunkSize));
                c->sent += c->reply.chunkSize;
                if (c->sent >= c->reply.body.size()) {
                    timer->stop();
                    close();
                }
            });
            timer->start(c->reply.intervalMs);
        });
        connect(socket, &QTcpSocket::disconnected, socket, [this, c, socket] {
            if (!c->complete) {
                const QMutexLocker lock(&m_mutex);
                ++m_abandoned;
            }
            socket->deleteLater();
        });
    }

    QSemaphore m_ready;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QHash<QByteArray, Reply> m_routes;
    QList<QByteArray> m_requests;
    int m_abandoned = 0;
};

// Everything a download announces, in order. Connected directly, so an announcement made on
// any thread but the owner's is noticed.
struct Recorder
{
    explicit Recorder(HttpDownload &download)
    {
        const auto onThread = [this] {
            if (QThread::currentThread() != context.thread())
                wrongThread = true;
        };
        QObject::connect(
            &download, &HttpDownload::headerLine, &context,
            [this, onThread](const QByteArray &line) {
                onThread();
                headers << line;
                events << QStringLiteral("header");
            },
            Qt::DirectConnection);
        QObject::connect(
            &download, &HttpDownload::bodyStarted, &context,
            [this, onThread] {
                onThread();
                events << QStringLiteral("body");
            },
            Qt::DirectConnection);
        QObject::connect(
            &download, &HttpDownload::progress, &context,
            [this, onThread](qint64 received, qint64 total) {
                onThread();
                progress.append({received, total});
                events << QStringLiteral("progress");
            },
            Qt::DirectConnection);
        QObject::connect(
            &download, &HttpDownload::finished, &context,
            [this, onThread](HttpDownload::Outcome o, int s, const QString &e) {
                onThread();
                ++finishedCount;
                outcome = o;
                status = s;
                error = e;
                events << QStringLiteral("finished");
            },
            Qt::DirectConnection);
    }

    bool waitFinished(int ms = 15000)
    {
        return QTest::qWaitFor([this] { return finishedCount > 0; }, ms);
    }

    QObject context;
    QStringList events;
    QList<QByteArray> headers;
    QList<QPair<qint64, qint64>> progress;
    int finishedCount = 0;
    HttpDownload::Outcome outcome = HttpDownload::Outcome::Success;
    int status = -1;
    QString error;
    bool wrongThread = false;
};

// The request line and the fixed headers, and no sign of a proxy.
void checkRequest(const QByteArray &head, const QByteArray &path)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    QCOMPARE(lines.value(0), "GET " + path + " HTTP/1.0");
    QCOMPARE(lines.count(userAgentLine), 1);
    QCOMPARE(lines.count(acceptLine), 1);
    for (const QByteArray &line : lines) {
        QVERIFY2(!line.startsWith("User-Agent:") || line == userAgentLine, line.constData());
        QVERIFY2(!line.startsWith("Accept:") || line == acceptLine, line.constData());
        QVERIFY2(!line.toLower().startsWith("proxy-"), line.constData());
    }
}

const char *const proxyVariables[] = {"http_proxy",  "https_proxy", "all_proxy", "ALL_PROXY",
                                      "HTTPS_PROXY", "no_proxy",    "NO_PROXY"};

} // namespace

Q_DECLARE_METATYPE(Reply)

class TestHttpDownload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void succeeds_data();
    void succeeds();
    void progressIsThrottled();
    void httpErrors_data();
    void httpErrors();
    void failures_data();
    void failures();
    void abortStopsPromptly_data();
    void abortStopsPromptly();
    void secondStartIsRefused();
    void unopenableFileIsRefused();
    void destroyingStopsTheTransfer();
    void eventsKeepRunning_data();
    void eventsKeepRunning();
    void fetch_data();
    void fetch();

private:
    std::unique_ptr<TestServer> server;
    QByteArray savedProxies[std::size(proxyVariables)];
};

void TestHttpDownload::initTestCase()
{
    server = std::make_unique<TestServer>();
    QVERIFY(server->port() != 0);
    // Proxies in the environment point at the server itself: a request that went through one
    // arrives there with a full address in its request line.
    const QByteArray proxy = "http://127.0.0.1:" + QByteArray::number(server->port());
    for (size_t i = 0; i < std::size(proxyVariables); ++i) {
        savedProxies[i] = qgetenv(proxyVariables[i]);
        if (QByteArray(proxyVariables[i]).toLower() == "no_proxy")
            qunsetenv(proxyVariables[i]);
        else
            qputenv(proxyVariables[i], proxy);
    }
}

void TestHttpDownload::cleanupTestCase()
{
    for (size_t i = 0; i < std::size(proxyVariables); ++i) {
        if (savedProxies[i].isNull())
            qunsetenv(proxyVariables[i]);
        else
            qputenv(proxyVariables[i], savedProxies[i]);
    }
    server.reset();
}

void TestHttpDownload::init()
{
    server->clearLog();
}

void TestHttpDownload::succeeds_data()
{
    QTest::addColumn<bool>("toMemory");
    QTest::addColumn<bool>("withLength");
    QTest::addColumn<bool>("viaRedirect");
    QTest::newRow("to a file, size known") << false << true << false;
    QTest::newRow("to a file, size unknown") << false << false << false;
    QTest::newRow("to memory, size known") << true << true << false;
    QTest::newRow("to memory, size unknown") << true << false << false;
    QTest::newRow("to a file, moved") << false << true << true;
}

void TestHttpDownload::succeeds()
{
    QFETCH(bool, toMemory);
    QFETCH(bool, withLength);
    QFETCH(bool, viaRedirect);
    const QByteArray path =
        "/ok/" + QByteArray(QTest::currentDataTag()).replace(' ', '-').replace(',', "");
    const QByteArray content = randomBytes(100000);
    // In pieces over a few tenths of a second, so progress is reported along the way.
    server->route(path, makeReply("200 OK", content, withLength, 10000, 30));
    const QByteArray requested = viaRedirect ? path + "-old" : path;
    if (viaRedirect)
        server->route(requested, redirectTo(path));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("game.exe"));
    HttpDownload download;
    Recorder recorder(download);
    QVERIFY(toMemory ? download.startToMemory(server->url(requested), content.size())
                     : download.start(server->url(requested), file));
    QVERIFY(download.isRunning());
    QVERIFY(recorder.waitFinished());

    QCOMPARE(recorder.outcome, HttpDownload::Outcome::Success);
    QCOMPARE(recorder.status, 200);
    QCOMPARE(recorder.error, QString());
    QCOMPARE(download.httpStatus(), 200);
    QVERIFY(!download.isRunning());
    if (toMemory) {
        QVERIFY(download.body() == content);
    } else {
        QVERIFY(readFile(file) == content);
        QVERIFY(download.body().isEmpty());
    }

    const QList<QByteArray> requests = server->requests();
    QCOMPARE(requests.size(), viaRedirect ? 2 : 1);
    checkRequest(requests.last(), path);
    if (QTest::currentTestFailed())
        return;
    if (viaRedirect) {
        checkRequest(requests.first(), requested);
        if (QTest::currentTestFailed())
            return;
    }

    QVERIFY(recorder.headers.contains("HTTP/1.0 200 OK"));
    QCOMPARE(recorder.headers.contains("Content-Length: 100000"), withLength);
    for (const QByteArray &line : std::as_const(recorder.headers))
        QVERIFY(!line.isEmpty() && !line.endsWith('\n') && !line.endsWith('\r'));

    // Headers, then the start of the body once, then progress, then the end.
    const QStringList &events = recorder.events;
    QCOMPARE(events.count(QStringLiteral("body")), 1);
    QCOMPARE(events.count(QStringLiteral("finished")), 1);
    QCOMPARE(events.last(), QStringLiteral("finished"));
    const qsizetype bodyAt = events.indexOf(QStringLiteral("body"));
    QVERIFY(events.lastIndexOf(QStringLiteral("header")) < bodyAt);
    QVERIFY(events.indexOf(QStringLiteral("progress")) > bodyAt);

    QVERIFY(recorder.progress.size() >= 2);
    qint64 previous = 0;
    for (const auto &[received, total] : std::as_const(recorder.progress)) {
        QVERIFY2(received > previous, qPrintable(QString::number(received)));
        QCOMPARE(total, withLength ? qint64(content.size()) : qint64(-1));
        previous = received;
    }
    QCOMPARE(recorder.progress.last().first, qint64(content.size()));
    QVERIFY(!recorder.wrongThread);
}

void TestHttpDownload::progressIsThrottled()
{
    // 4 MB in large pieces: libcurl hands it over in hundreds of small blocks.
    const QByteArray content = randomBytes(4 << 20);
    server->route("/big-and-fast", makeReply("200 OK", content, true, 1 << 16, 5));
    HttpDownload download;
    Recorder recorder(download);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(download.startToMemory(server->url("/big-and-fast"), content.size()));
    QVERIFY(recorder.waitFinished());
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(recorder.outcome, HttpDownload::Outcome::Success);
    QVERIFY(download.body() == content);
    // About twenty a second, plus the first and the last.
    QVERIFY2(recorder.progress.size() <= elapsed / 50 + 2,
             qPrintable(
                 QStringLiteral("%1 reports in %2 ms").arg(recorder.progress.size()).arg(elapsed)));
    QCOMPARE(recorder.progress.last(), qMakePair(qint64(content.size()), qint64(content.size())));
}

void TestHttpDownload::httpErrors_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("toMemory");
    QTest::newRow("not found, to a file")
        << QByteArray("404 Not Found") << 404 << QByteArray("no such game") << false;
    QTest::newRow("server error, to memory")
        << QByteArray("500 Internal Server Error") << 500 << QByteArray("oops") << true;
    QTest::newRow("forbidden, no body")
        << QByteArray("403 Forbidden") << 403 << QByteArray() << false;
}

void TestHttpDownload::httpErrors()
{
    QFETCH(QByteArray, status);
    QFETCH(int, code);
    QFETCH(QByteArray, body);
    QFETCH(bool, toMemory);
    const QByteArray path = "/error/" + QByteArray::number(code);
    server->route(path, makeReply(status, body));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("game.exe"));
    HttpDownload download;
    Recorder recorder(download);
    QVERIFY(toMemory ? download.startToMemory(server->url(path), 1000)
                     : download.start(server->url(path), file));
    QVERIFY(recorder.waitFinished());
    QCOMPARE(recorder.outcome, HttpDownload::Outcome::HttpError);
    QCOMPARE(recorder.status, code);
    QCOMPARE(download.httpStatus(), code);
    QVERIFY2(recorder.error.contains(QString::fromLatin1(status)), qPrintable(recorder.error));
    // What arrived stays as written; the caller throws it away.
    if (toMemory)
        QCOMPARE(download.body(), body);
    else
        QCOMPARE(readFile(file), body);
    QVERIFY(!recorder.wrongThread);
}

void TestHttpDownload::failures_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("url");    // %1 is the server's port; empty: the path on the server
    QTest::addColumn<QString>("target"); // a file name, or empty for memory
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QString>("errorPart");

    Reply cutOff = makeReply("200 OK", randomBytes(400));
    cutOff.head.replace("Content-Length: 400", "Content-Length: 1000");
    QTest::newRow("cut off") << QByteArray("/cut") << cutOff << QString()
                             << QStringLiteral("game.exe") << qint64(0)
                             << QStringLiteral("cut off after 400 of 1000 bytes");
    QTest::newRow("connection refused")
        << QByteArray("/none") << Reply()
        << QStringLiteral("http://127.0.0.1:%1/none").arg(freeLoopbackPort())
        << QStringLiteral("game.exe") << qint64(0)
        << QStringLiteral("The server 127.0.0.1 could not be reached");
    QTest::newRow("closed without an answer")
        << QByteArray("/silent") << Reply() << QString() << QString() << qint64(100)
        << QStringLiteral("sent no answer");
    QTest::newRow("larger than allowed, size known")
        << QByteArray("/big") << makeReply("200 OK", randomBytes(1000)) << QString() << QString()
        << qint64(999) << QStringLiteral("larger than expected");
    QTest::newRow("larger than allowed, size unknown")
        << QByteArray("/big-unknown") << makeReply("200 OK", randomBytes(1000), false, 300, 10)
        << QString() << QString() << qint64(999) << QStringLiteral("larger than expected");
    QTest::newRow("not a web address")
        << QByteArray("/ftp") << Reply() << QStringLiteral("ftp://127.0.0.1:%1/ftp") << QString()
        << qint64(100) << QStringLiteral("Only web addresses");
    QTest::newRow("moved to a local file")
        << QByteArray("/to-local") << redirectTo("file:///etc/hostname") << QString() << QString()
        << qint64(100) << QStringLiteral("Only web addresses");
    QTest::newRow("moved round in a loop")
        << QByteArray("/loop") << redirectTo("/loop") << QString() << QString() << qint64(100)
        << QStringLiteral("too many times");
    QTest::newRow("disk full") << QByteArray("/full") << makeReply("200 OK", randomBytes(1000))
                               << QString() << QStringLiteral("/dev/full") << qint64(0)
                               << QStringLiteral("could not be saved to /dev/full");
}

void TestHttpDownload::failures()
{
    QFETCH(QByteArray, path);
    QFETCH(Reply, reply);
    QFETCH(QString, url);
    QFETCH(QString, target);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, errorPart);
    if (target.startsWith(QLatin1String("/dev/")) && !QFile::exists(target))
        QSKIP("no such device here");
    server->route(path, reply);
    const QUrl address = url.isEmpty()        ? server->url(path)
                         : url.contains(u'%') ? QUrl(url.arg(server->port()))
                                              : QUrl(url);
    QTemporaryDir dir;
    const QString file = target.startsWith(u'/') ? target : dir.filePath(target);

    HttpDownload download;
    Recorder recorder(download);
    QVERIFY(target.isEmpty() ? download.startToMemory(address, maxBytes)
                             : download.start(address, file));
    QVERIFY(recorder.waitFinished());
    QCOMPARE(recorder.outcome, HttpDownload::Outcome::Failed);
    QVERIFY2(recorder.error.contains(errorPart), qPrintable(recorder.error));
    QCOMPARE(recorder.finishedCount, 1);
    QVERIFY(!download.isRunning());
    if (target.isEmpty())
        QVERIFY(download.body().size() <= maxBytes);
    QVERIFY(!recorder.wrongThread);
}

void TestHttpDownload::abortStopsPromptly_data()
{
    QTest::addColumn<bool>("whileSilent");
    QTest::newRow("while bytes arrive") << false;
    QTest::newRow("while the server is silent") << true;
}

void TestHttpDownload::abortStopsPromptly()
{
    QFETCH(bool, whileSilent);
    // Ten minutes' worth at this pace, or the head and then nothing for a minute.
    const QByteArray path = whileSilent ? "/abort/silent" : "/abort/trickle";
    server->route(path, makeReply("200 OK", randomBytes(3000000), true, whileSilent ? 10 : 100,
                                  whileSilent ? 60000 : 20));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("game.exe"));
    HttpDownload download;
    Recorder recorder(download);
    QElapsedTimer sinceAbort;
    const auto abortOnce = [&] {
        if (!sinceAbort.isValid()) {
            sinceAbort.start();
            download.abort();
        }
    };
    if (whileSilent)
        connect(&download, &HttpDownload::headerLine, this, abortOnce);
    else
        connect(&download, &HttpDownload::progress, this, abortOnce);
    QVERIFY(download.start(server->url(path), file));
    QVERIFY(recorder.waitFinished());
    QVERIFY(sinceAbort.isValid());
    // libcurl looks at the abort at least about once a second even when nothing arrives.
    QVERIFY2(sinceAbort.elapsed() < 2500, qPrintable(QString::number(sinceAbort.elapsed())));
    QCOMPARE(recorder.outcome, HttpDownload::Outcome::Aborted);
    QVERIFY(!recorder.error.isEmpty());
    QCOMPARE(recorder.status, 200);
    QVERIFY(!download.isRunning());
    QCOMPARE(recorder.events.last(), QStringLiteral("finished"));
    QTRY_COMPARE_WITH_TIMEOUT(server->abandoned(), 1, 3000);
    // The file stays as written so far.
    QVERIFY(QFile::exists(file));
    QVERIFY(readFile(file).size() < 3000000);
    QVERIFY(!recorder.wrongThread);
}

void TestHttpDownload::secondStartIsRefused()
{
    server->route("/slow", makeReply("200 OK", randomBytes(3000000), true, 1000, 20));
    server->route("/quick", makeReply("200 OK", "small"));
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.exe"));
    const QString other = dir.filePath(QStringLiteral("other.exe"));
    {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    HttpDownload download;
    Recorder recorder(download);
    QVERIFY(download.start(server->url("/slow"), first));
    QVERIFY(!download.start(server->url("/quick"), other));
    QVERIFY(!download.startToMemory(server->url("/quick"), 100));
    QVERIFY(download.isRunning());
    QCOMPARE(readFile(other), QByteArray("keep me"));
    QTRY_VERIFY(recorder.events.contains(QStringLiteral("body")));
    QTest::qWait(100);
    QCOMPARE(server->requests().size(), 1);

    download.abort();
    QVERIFY(recorder.waitFinished());
    QCOMPARE(recorder.outcome, HttpDownload::Outcome::Aborted);
    QCOMPARE(recorder.finishedCount, 1);

    // Once finished, the next one starts, and a stale abort does not carry over.
    QVERIFY(download.startToMemory(server->url("/quick"), 100));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.finishedCount, 2, 15000);
    QCOMPARE(recorder.outcome, HttpDownload::Outcome::Success);
    QCOMPARE(download.body(), QByteArray("small"));
}

void TestHttpDownload::unopenableFileIsRefused()
{
    server->route("/quick", makeReply("200 OK", "small"));
    QTemporaryDir dir;
    HttpDownload download;
    Recorder recorder(download);
    QVERIFY(!download.start(server->url("/quick"), dir.filePath(QStringLiteral("no/such/dir/x"))));
    QVERIFY(!download.isRunning());
    QTest::qWait(200);
    QVERIFY(recorder.events.isEmpty());
    QVERIFY(server->requests().isEmpty());
}

void TestHttpDownload::destroyingStopsTheTransfer()
{
    server->route("/slow", makeReply("200 OK", randomBytes(3000000), true, 1000, 20));
    QTemporaryDir dir;
    auto *download = new HttpDownload;
    bool started = false;
    connect(download, &HttpDownload::bodyStarted, this, [&] { started = true; });
    QVERIFY(download->start(server->url("/slow"), dir.filePath(QStringLiteral("game.exe"))));
    QTRY_VERIFY(started);
    QElapsedTimer clock;
    clock.start();
    delete download;
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(server->abandoned(), 1, 3000);
    // Announcements still queued for the deleted object go nowhere.
    QTest::qWait(100);
}

void TestHttpDownload::eventsKeepRunning_data()
{
    QTest::addColumn<bool>("blocking");
    QTest::newRow("start") << false;
    QTest::newRow("fetch") << true;
}

void TestHttpDownload::eventsKeepRunning()
{
    QFETCH(bool, blocking);
    // Half a second or more.
    const QByteArray content = randomBytes(20000);
    server->route("/paced", makeReply("200 OK", content, true, 1000, 25));
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start(10);
    QElapsedTimer clock;
    clock.start();
    if (blocking) {
        HttpDownload::Outcome outcome = HttpDownload::Outcome::Failed;
        QVERIFY(HttpDownload::fetch(server->url("/paced"), content.size(), &outcome) == content);
        QCOMPARE(outcome, HttpDownload::Outcome::Success);
    } else {
        HttpDownload download;
        Recorder recorder(download);
        QVERIFY(download.startToMemory(server->url("/paced"), content.size()));
        QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(recorder.waitFinished());
        QCOMPARE(recorder.outcome, HttpDownload::Outcome::Success);
    }
    QVERIFY(clock.elapsed() >= 400);
    // A blocked thread would see one late tick at most.
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
}

void TestHttpDownload::fetch_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<HttpDownload::Outcome>("outcome");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("found") << QByteArray("/sig") << makeReply("200 OK", "untrusted comment: x")
                           << HttpDownload::Outcome::Success << QByteArray("untrusted comment: x")
                           << QString();
    QTest::newRow("not found") << QByteArray("/sig-missing")
                               << makeReply("404 Not Found", "not here")
                               << HttpDownload::Outcome::HttpError << QByteArray()
                               << QStringLiteral("404 Not Found");
    QTest::newRow("too large") << QByteArray("/sig-large") << makeReply("200 OK", randomBytes(5000))
                               << HttpDownload::Outcome::Failed << QByteArray()
                               << QStringLiteral("larger than expected");
}

void TestHttpDownload::fetch()
{
    QFETCH(QByteArray, path);
    QFETCH(Reply, reply);
    QFETCH(HttpDownload::Outcome, outcome);
    QFETCH(QByteArray, expected);
    QFETCH(QString, errorPart);
    server->route(path, reply);
    HttpDownload::Outcome got = HttpDownload::Outcome::Aborted;
    QString error = QStringLiteral("stale");
    QCOMPARE(HttpDownload::fetch(server->url(path), 4096, &got, &error), expected);
    QCOMPARE(got, outcome);
    if (errorPart.isEmpty())
        QCOMPARE(error, QString());
    else
        QVERIFY2(error.contains(errorPart), qPrintable(error));
    checkRequest(server->requests().value(0), path);
}

QTEST_GUILESS_MAIN(TestHttpDownload)
#include "tst_httpdownload.moc"
