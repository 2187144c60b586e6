// The web site zvsite as the downloads rely on it: the exact bytes of each file, replies to
// bad and hostile requests sent raw, connections kept or closed as HTTP says, and the slow and
// cut-off transfers the tests of the download window are built on.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>

namespace {

// Bytes of every value in no simple order, so a lost, doubled or moved chunk shows.
QByteArray patterned(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = seed;
    for (char &byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return bytes;
}

// A zvsite process on a free loopback port, stopped when the object goes.
class Site
{
public:
    ~Site() { stop(); }

    bool start(const QString &root, const QStringList &extraArguments = {})
    {
        m_process.start(QStringLiteral(ZVSITE_PATH),
                        QStringList{"--root", root, "--port", "0"} + extraArguments);
        if (!m_process.waitForStarted(5000))
            return false;
        static const QRegularExpression listening(
            QStringLiteral("^zvsite listening on 127\\.0\\.0\\.1:(\\d+)\\n$"));
        QByteArray output;
        QRegularExpressionMatch match;
        const bool ended = QTest::qWaitFor(
            [&] {
                output += m_process.readAllStandardOutput();
                match = listening.match(QString::fromUtf8(output));
                return match.hasMatch() || m_process.state() == QProcess::NotRunning;
            },
            10000);
        if (!ended || !match.hasMatch()) {
            qWarning("zvsite did not start: %s %s", output.constData(), qPrintable(log()));
            return false;
        }
        m_port = quint16(match.captured(1).toUInt());
        return m_port != 0;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    quint16 port() const { return m_port; }
    bool running() const { return m_process.state() == QProcess::Running; }
    QString log()
    {
        m_log += m_process.readAllStandardError();
        return QString::fromUtf8(m_log);
    }

private:
    QProcess m_process;
    QByteArray m_log;
    quint16 m_port = 0;
};

struct Reply
{
    int status = 0;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    qint64 length = -1; // Content-Length
    // All of the body came (a HEAD reply has none to come).
    bool complete = false;
};

// A client on a bare socket: requests go out exactly as written.
class Client
{
public:
    bool open(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(5000);
    }

    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }

    // One reply: its head, then the body its Content-Length announces (none after a HEAD),
    // or as much of it as came before the connection closed.
    Reply read(bool headOnly = false, int timeoutMs = 10000)
    {
        Reply reply;
        QElapsedTimer clock;
        clock.start();
        qsizetype headEnd = -1;
        while ((headEnd = m_pending.indexOf("\r\n\r\n")) < 0) {
            if (!more(timeoutMs - clock.elapsed()))
                return reply;
        }
        const QList<QByteArray> lines = m_pending.left(headEnd).split('\n');
        m_pending.remove(0, headEnd + 4);
        const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
        if (statusLine.size() < 3 || statusLine.first() != "HTTP/1.1")
            return reply;
        reply.status = statusLine[1].toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            reply.headers.insert(lines[i].left(colon).toLower(), lines[i].mid(colon + 1).trimmed());
        }
        reply.length = reply.headers.value("content-length", "-1").toLongLong();
        const qint64 wanted = headOnly ? 0 : reply.length;
        while (m_pending.size() < wanted && more(timeoutMs - clock.elapsed())) {
        }
        reply.body = m_pending.left(wanted);
        m_pending.remove(0, reply.body.size());
        reply.complete = reply.body.size() == wanted;
        return reply;
    }

    // Whether the site closes the connection within the time; what came meanwhile is kept.
    bool closedWithin(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < timeoutMs)
            more(timeoutMs - clock.elapsed());
        m_pending += m_socket.readAll();
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }

    QByteArray unread() const { return m_pending; }
    QTcpSocket &socket() { return m_socket; }

private:
    bool more(qint64 timeoutMs)
    {
        if (m_socket.bytesAvailable() == 0 &&
            (timeoutMs <= 0 || !m_socket.waitForReadyRead(int(timeoutMs))))
            return false;
        m_pending += m_socket.readAll();
        return true;
    }

    QTcpSocket m_socket;
    QByteArray m_pending;
};

QByteArray get(const QByteArray &path, const QByteArray &version = "HTTP/1.1",
               const QByteArray &extraHeaders = {})
{
    return "GET " + path + ' ' + version + "\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

} // namespace

class TestZvsite : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void servesFiles_data();
    void servesFiles();
    void headHasNoBody();
    void refused_data();
    void refused();
    void keepsAliveOnHttp11();
    void closesOnHttp10();
    void answersAClientThatStoppedSending();
    void rateSlowsTheTransfer();
    void aClientLeavingMidwayHarmsNobody();
    void cutsAfterTheGivenBytes_data();
    void cutsAfterTheGivenBytes();
    void badCommandLine_data();
    void badCommandLine();

private:
    bool write(const QString &relative, const QByteArray &bytes);
    QByteArray content(const QString &relative) const { return m_files.value(relative); }

    QTemporaryDir m_base;
    QString m_root;
    QMap<QString, QByteArray> m_files;
    Site m_site;
};

bool TestZvsite::write(const QString &relative, const QByteArray &bytes)
{
    const QString path = QDir(m_root).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    m_files.insert(relative, bytes);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The site's folder; a secret file beside it that no request may reach.
void TestZvsite::initTestCase()
{
    QVERIFY(m_base.isValid());
    m_root = m_base.filePath(QStringLiteral("site"));
    QVERIFY(write(QStringLiteral("notes.txt"), "plain words\n"));
    QVERIFY(write(QStringLiteral("index.html"), "<html><body>Dicenook</body></html>\n"));
    QVERIFY(write(QStringLiteral("logo.png"), "\x89PNG\r\n\x1a\n" + patterned(3000, 1)));
    // Larger than everything the site queues at once, so it must stream.
    QVERIFY(write(QStringLiteral("setup.exe"), patterned(3 * 1024 * 1024 + 17, 2)));
    QVERIFY(write(QStringLiteral("setup.exe.minisig"), "untrusted comment: x\nRWQ...\n"));
    QVERIFY(write(QStringLiteral("medium.bin"), patterned(250000, 3)));
    QVERIFY(write(QStringLiteral("empty.txt"), QByteArray()));
    QVERIFY(write(QStringLiteral("sub/inner.txt"), "inner\n"));
    QFile secret(m_base.filePath(QStringLiteral("secret.txt")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET\n");
    secret.close();
    QVERIFY(QFile::link(QStringLiteral("../secret.txt"), QDir(m_root).filePath("link-out")));
    QVERIFY(QFile::link(QStringLiteral("sub/inner.txt"), QDir(m_root).filePath("inner.txt")));
    QVERIFY(m_site.start(m_root));
}

void TestZvsite::servesFiles_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("text") << QByteArray("/notes.txt") << "notes.txt" << QByteArray("text/plain");
    QTest::newRow("html") << QByteArray("/index.html") << "index.html" << QByteArray("text/html");
    QTest::newRow("picture") << QByteArray("/logo.png") << "logo.png" << QByteArray("image/png");
    QTest::newRow("a large program")
        << QByteArray("/setup.exe") << "setup.exe" << QByteArray("application/octet-stream");
    QTest::newRow("its signature")
        << QByteArray("/setup.exe.minisig") << "setup.exe.minisig" << QByteArray("text/plain");
    QTest::newRow("empty") << QByteArray("/empty.txt") << "empty.txt" << QByteArray("text/plain");
    QTest::newRow("in a folder, with a query")
        << QByteArray("/sub/inner.txt?v=2") << "sub/inner.txt" << QByteArray("text/plain");
    QTest::newRow("percent-encoded")
        << QByteArray("/%6eotes%2Etxt") << "notes.txt" << QByteArray("text/plain");
    QTest::newRow("a link inside the folder")
        << QByteArray("/inner.txt") << "sub/inner.txt" << QByteArray("text/plain");
}

void TestZvsite::servesFiles()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, file);
    QFETCH(QByteArray, type);

    // The lobby's own request: HTTP/1.0, without Host.
    Client client;
    QVERIFY(client.open(m_site.port()));
    client.send("GET " + path +
                " HTTP/1.0\r\nUser-Agent: Mozilla/3.0 (compatible)\r\nAccept: */*\r\n\r\n");
    const Reply reply = client.read();
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.headers.value("content-type"), type);
    QCOMPARE(reply.length, content(file).size());
    QVERIFY(reply.body == content(file));
    QCOMPARE(reply.headers.value("connection"), QByteArray("close"));
    QVERIFY(client.closedWithin(5000));
    QCOMPARE(client.unread(), QByteArray());
    const QString logged = QStringLiteral("\"GET ") + QString::fromLatin1(path) +
                           QStringLiteral(" HTTP/1.0\" 200 ") +
                           QString::number(content(file).size());
    QVERIFY(QTest::qWaitFor([&] { return m_site.log().contains(logged); }));
}

void TestZvsite::headHasNoBody()
{
    Client client;
    QVERIFY(client.open(m_site.port()));
    client.send("HEAD /setup.exe HTTP/1.1\r\nHost: x\r\n\r\n");
    const Reply head = client.read(true);
    QCOMPARE(head.status, 200);
    QCOMPARE(head.length, content("setup.exe").size());
    QCOMPARE(head.headers.value("content-type"), QByteArray("application/octet-stream"));
    // The next bytes on the connection are the next reply: no body followed the head.
    client.send(get("/notes.txt"));
    const Reply next = client.read();
    QCOMPARE(next.status, 200);
    QCOMPARE(next.body, content("notes.txt"));
    QCOMPARE(client.unread(), QByteArray());
}

void TestZvsite::refused_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");

    QTest::newRow("missing") << get("/missing.txt") << 404;
    QTest::newRow("missing in a folder") << get("/sub/missing.txt") << 404;
    QTest::newRow("POST") << QByteArray("POST /notes.txt HTTP/1.1\r\nHost: x\r\n"
                                        "Content-Length: 3\r\n\r\na=b")
                          << 405;
    QTest::newRow("PUT") << QByteArray("PUT /notes.txt HTTP/1.1\r\nHost: x\r\n\r\n") << 405;
    QTest::newRow("DELETE") << QByteArray("DELETE /notes.txt HTTP/1.1\r\nHost: x\r\n\r\n") << 405;
    QTest::newRow("OPTIONS") << QByteArray("OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n") << 405;
    QTest::newRow("a method in lower case")
        << QByteArray("get /notes.txt HTTP/1.1\r\nHost: x\r\n\r\n") << 405;

    QTest::newRow("two blanks in the request line")
        << QByteArray("GET  /notes.txt HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
    QTest::newRow("no version") << QByteArray("GET /notes.txt\r\n\r\n") << 400;
    QTest::newRow("a garbled version") << get("/notes.txt", "HTTX/1.1") << 400;
    QTest::newRow("1.1 without Host")
        << QByteArray("GET /notes.txt HTTP/1.1\r\nAccept: */*\r\n\r\n") << 400;
    QTest::newRow("a header without a colon") << get("/notes.txt", "HTTP/1.1", "Accept\r\n") << 400;
    QTest::newRow("a chunked body")
        << get("/notes.txt", "HTTP/1.1", "Transfer-Encoding: chunked\r\n") + "0\r\n\r\n"
        << 400;
    QTest::newRow("an oversized request line") << get("/" + QByteArray(20000, 'a')) << 400;
    QTest::newRow("oversized headers")
        << get("/notes.txt", "HTTP/1.1",
               QByteArray("X-Pad: " + QByteArray(200, 'p') + "\r\n").repeated(100))
        << 400;
    QTest::newRow("a broken escape") << get("/notes%2.txt") << 400;
    QTest::newRow("a full URL") << get("http://127.0.0.1/notes.txt") << 400;
    QTest::newRow("HTTP/2.0") << get("/notes.txt", "HTTP/2.0") << 505;

    QTest::newRow("the root") << get("/") << 403;
    QTest::newRow("a folder") << get("/sub") << 403;
    QTest::newRow("a folder with a slash") << get("/sub/") << 403;
    QTest::newRow("..") << get("/../secret.txt") << 403;
    QTest::newRow(".. behind a folder") << get("/sub/../../secret.txt") << 403;
    QTest::newRow("encoded ..") << get("/%2e%2e/secret.txt") << 403;
    QTest::newRow("encoded .. and slash") << get("/%2E%2E%2Fsecret.txt") << 403;
    QTest::newRow("encoded slashes") << get("/sub%2f..%2f..%2fsecret.txt") << 403;
    QTest::newRow("backslashes") << get("/..\\secret.txt") << 403;
    QTest::newRow("encoded backslash") << get("/..%5csecret.txt") << 403;
    QTest::newRow("encoded NUL") << get("/notes.txt%00") << 403;
    QTest::newRow("a double slash stays inside") << get("//secret.txt") << 404;
    QTest::newRow("a link out of the folder") << get("/link-out") << 403;
    QTest::newRow("traversal on HTTP/1.0")
        << QByteArray("GET /../secret.txt HTTP/1.0\r\n\r\n") << 403;
    QTest::newRow("traversal with HEAD")
        << QByteArray("HEAD /%2e%2e/secret.txt HTTP/1.1\r\nHost: x\r\n\r\n") << 403;
}

void TestZvsite::refused()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);

    Client client;
    QVERIFY(client.open(m_site.port()));
    client.send(request);
    const Reply reply = client.read(request.startsWith("HEAD "));
    QCOMPARE(reply.status, status);
    QVERIFY(reply.complete);
    QVERIFY(!reply.body.contains("SECRET"));
    if (status == 405)
        QCOMPARE(reply.headers.value("allow"), QByteArray("GET, HEAD"));
    // After a request it cannot frame the site closes; after the others it waits for more.
    const bool closes = status == 400 || status == 505 || request.contains("HTTP/1.0") ||
                        request.contains("Content-Length");
    QCOMPARE(reply.headers.value("connection"), closes ? QByteArray("close") : QByteArray());
    if (closes) {
        QVERIFY(client.closedWithin(5000));
        QVERIFY(!client.unread().contains("SECRET"));
    } else {
        client.send(get("/notes.txt"));
        const Reply next = client.read();
        QCOMPARE(next.status, 200);
        QCOMPARE(next.body, content("notes.txt"));
    }
    QVERIFY(m_site.running());
}

void TestZvsite::keepsAliveOnHttp11()
{
    Client client;
    QVERIFY(client.open(m_site.port()));
    client.send(get("/notes.txt"));
    Reply reply = client.read();
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, content("notes.txt"));
    QVERIFY(!client.closedWithin(300));

    client.send(get("/setup.exe"));
    reply = client.read();
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.body == content("setup.exe"));
    QVERIFY(!client.closedWithin(300));

    // Requests sent together are answered in order, the large one streamed in between.
    client.send(get("/index.html") + get("/setup.exe") + get("/missing") + get("/notes.txt"));
    const QList<QPair<int, QString>> expected = {
        {200, "index.html"}, {200, "setup.exe"}, {404, QString()}, {200, "notes.txt"}};
    for (const auto &[status, file] : expected) {
        reply = client.read();
        QCOMPARE(reply.status, status);
        QVERIFY(reply.complete);
        if (!file.isEmpty())
            QVERIFY(reply.body == content(file));
    }
    QCOMPARE(client.unread(), QByteArray());

    // Until the client asks to close.
    client.send(get("/notes.txt", "HTTP/1.1", "Connection: close\r\n"));
    reply = client.read();
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, content("notes.txt"));
    QCOMPARE(reply.headers.value("connection"), QByteArray("close"));
    QVERIFY(client.closedWithin(5000));
    QCOMPARE(client.unread(), QByteArray());
}

void TestZvsite::closesOnHttp10()
{
    // Even asked to keep alive, and with more requests already sent: one reply, then closed.
    // The unanswered requests, more than the site reads ahead, must not make the close reset
    // the connection and cut the large reply short.
    Client client;
    QVERIFY(client.open(m_site.port()));
    client.send("GET /setup.exe HTTP/1.0\r\nConnection: keep-alive\r\n\r\n" +
                QByteArray("GET /index.html HTTP/1.0\r\n\r\n").repeated(4000));
    const Reply reply = client.read();
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.body == content("setup.exe"));
    QVERIFY(client.closedWithin(5000));
    QCOMPARE(client.unread(), QByteArray());
}

void TestZvsite::answersAClientThatStoppedSending()
{
    // A client may shut down its sending side once its requests are out: every request is
    // still answered in full, then the site closes.
    Client client;
    QVERIFY(client.open(m_site.port()));
    client.send(get("/setup.exe") + get("/notes.txt"));
    QCOMPARE(::shutdown(int(client.socket().socketDescriptor()), SHUT_WR), 0);
    Reply reply = client.read();
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.body == content("setup.exe"));
    reply = client.read();
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, content("notes.txt"));
    QVERIFY(client.closedWithin(5000));
    QCOMPARE(client.unread(), QByteArray());
}

void TestZvsite::rateSlowsTheTransfer()
{
    // 250,000 bytes at 100,000 a second take about 2.4 seconds.
    Site slow;
    QVERIFY(slow.start(m_root, {"--rate", "100000"}));
    Client client;
    QVERIFY(client.open(slow.port()));
    QElapsedTimer clock;
    clock.start();
    client.send(get("/medium.bin"));
    const Reply reply = client.read(false, 30000);
    const qint64 took = clock.elapsed();
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.body == content("medium.bin"));
    QVERIFY2(took >= 1500, qPrintable(QStringLiteral("took %1 ms").arg(took)));

    // The pace holds for each reply: the next one on the connection is slow again.
    clock.restart();
    client.send(get("/medium.bin"));
    QVERIFY(client.read(false, 30000).body == content("medium.bin"));
    const qint64 tookAgain = clock.elapsed();
    QVERIFY2(tookAgain >= 1500, qPrintable(QStringLiteral("took %1 ms").arg(tookAgain)));
}

void TestZvsite::aClientLeavingMidwayHarmsNobody()
{
    Site slow;
    QVERIFY(slow.start(m_root, {"--rate", "100000"}));
    Client leaving;
    QVERIFY(leaving.open(slow.port()));
    leaving.send(get("/medium.bin"));
    QVERIFY(leaving.socket().waitForReadyRead(5000));
    QTest::qWait(300);
    leaving.socket().abort();

    Client next;
    QVERIFY(next.open(slow.port()));
    next.send(get("/notes.txt"));
    const Reply reply = next.read();
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, content("notes.txt"));
    QVERIFY(slow.running());
}

void TestZvsite::cutsAfterTheGivenBytes_data()
{
    QTest::addColumn<qint64>("cutAfter");
    QTest::newRow("after the head") << qint64(0);
    QTest::newRow("a little") << qint64(1000);
    QTest::newRow("across chunks") << qint64(200001);
    QTest::newRow("one byte short") << qint64(249999);
}

void TestZvsite::cutsAfterTheGivenBytes()
{
    QFETCH(qint64, cutAfter);
    Site site;
    QVERIFY(site.start(m_root, {"--cut-after", QString::number(cutAfter)}));

    // The head promises the whole file; exactly the first cutAfter bytes come, then the end.
    Client client;
    QVERIFY(client.open(site.port()));
    client.send(get("/medium.bin"));
    const Reply reply = client.read();
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.length, content("medium.bin").size());
    QCOMPARE(reply.body.size(), cutAfter);
    QVERIFY(reply.body == content("medium.bin").left(cutAfter));
    QVERIFY(client.closedWithin(5000));
    QCOMPARE(client.unread(), QByteArray());
    QVERIFY(QTest::qWaitFor([&] { return site.log().contains(QStringLiteral("cut off")); }));

    // A body no longer than that comes whole, and a HEAD is never cut: the connection stays.
    Client whole;
    QVERIFY(whole.open(site.port()));
    whole.send(get("/notes.txt") + "HEAD /medium.bin HTTP/1.1\r\nHost: x\r\n\r\n" +
               get("/empty.txt"));
    const Reply small = whole.read();
    QCOMPARE(small.status, 200);
    QCOMPARE(small.body, content("notes.txt").left(cutAfter));
    QCOMPARE(small.complete, cutAfter >= content("notes.txt").size());
    if (small.complete) {
        QCOMPARE(whole.read(true).length, content("medium.bin").size());
        QVERIFY(whole.read().complete);
        QVERIFY(!whole.closedWithin(300));
    }
}

void TestZvsite::badCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QString root = QDir::tempPath();
    QTest::newRow("no root") << QStringList{"--port", "0"};
    QTest::newRow("a missing root") << QStringList{"--root", root + "/zvsite-missing-folder"};
    QTest::newRow("a file for a root")
        << QStringList{"--root", QStringLiteral(ZVSITE_PATH), "--port", "0"};
    QTest::newRow("a port too high") << QStringList{"--root", root, "--port", "65536"};
    QTest::newRow("no address") << QStringList{"--root", root, "--listen", "localhost.x"};
    QTest::newRow("a rate of 0") << QStringList{"--root", root, "--port", "0", "--rate", "0"};
    QTest::newRow("a rate not a number")
        << QStringList{"--root", root, "--port", "0", "--rate", "fast"};
    QTest::newRow("a negative cut")
        << QStringList{"--root", root, "--port", "0", "--cut-after", "-1"};
    QTest::newRow("an unknown option") << QStringList{"--root", root, "--port", "0", "--gzip"};
    QTest::newRow("a stray argument") << QStringList{"--root", root, "--port", "0", "extra"};
}

void TestZvsite::badCommandLine()
{
    QFETCH(QStringList, arguments);
    QProcess site;
    site.start(QStringLiteral(ZVSITE_PATH), arguments);
    QVERIFY(site.waitForFinished(10000));
    QCOMPARE(site.exitStatus(), QProcess::NormalExit);
    QCOMPARE(site.exitCode(), 2);
    QCOMPARE(site.readAllStandardOutput(), QByteArray());
    QVERIFY(site.readAllStandardError().startsWith("zvsite: "));
}

QTEST_GUILESS_MAIN(TestZvsite)
#include "tst_zvsite.moc"
