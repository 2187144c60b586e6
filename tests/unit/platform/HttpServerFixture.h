// Shared by the HTTP download tests: a small server of the test's own, a recorder of what a
// download announces, and proxies in the environment that must not be used.
#pragma once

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

inline const QByteArray userAgentLine = "User-Agent: Mozilla/3.0 (compatible)";
inline const QByteArray acceptLine =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";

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

inline Reply makeReply(const QByteArray &status, const QByteArray &body, bool withLength = true,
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

inline Reply redirectTo(const QByteArray &location)
{
    Reply reply = makeReply("302 Found", "moved");
    reply.head += "\r\nLocation: " + location;
    return reply;
}

inline QByteArray randomBytes(int size)
{
    QRandomGenerator generator{quint32(size)};
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

inline QByteArray readFile(const QString &path)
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
inline void checkRequest(const QByteArray &head, const QByteArray &path)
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

inline const char *const proxyVariables[] = {"http_proxy",  "https_proxy", "all_proxy", "ALL_PROXY",
                                             "HTTPS_PROXY", "no_proxy",    "NO_PROXY"};

Q_DECLARE_METATYPE(Reply)

// The state the HTTP tests share; each test program forwards its set-up slots here.
class HttpServerFixture : public QObject
{
protected:
    void initFixture();
    void cleanupFixture();
    void initEach();

    std::unique_ptr<TestServer> server;
    QByteArray savedProxies[std::size(proxyVariables)];
};

inline void HttpServerFixture::initFixture()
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

inline void HttpServerFixture::cleanupFixture()
{
    for (size_t i = 0; i < std::size(proxyVariables); ++i) {
        if (savedProxies[i].isNull())
            qunsetenv(proxyVariables[i]);
        else
            qputenv(proxyVariables[i], savedProxies[i]);
    }
    server.reset();
}

inline void HttpServerFixture::initEach()
{
    server->clearLog();
}
