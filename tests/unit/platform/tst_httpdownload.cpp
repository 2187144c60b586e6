// Downloads over HTTP that run to their end: success, progress, and the ways they fail.
#include "CurlLibrary.h"
#include "HttpServerFixture.h"

#include <QFile>

namespace {

// Runs HttpDownload against a local test server and checks what a transfer leaves behind: outcome,
// status, error text, body or file, and the order of its events. A test that transfers routes a
// reply on the server, attaches a Recorder to a fresh download before starting it, waits for the
// finish, and compares what was recorded with the download's own state. Bodies go either to a file
// or to memory under a byte limit. The order of the tests matters, because the first one needs a
// process into which libcurl has not yet been loaded.
bool curlIsLoaded()
{
    // The kernel lists the files mapped into this process here, so a library opened at run time
    // shows up by its path. An unreadable list counts as not loaded, which the check after the
    // transfer would then report.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcurl");
}

} // namespace

class TestHttpDownload : public HttpServerFixture
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase once before the first test and cleanupTestCase once after the
    // last, but init before every data row, so each row gets its own initEach.
    void initTestCase() { initFixture(); }
    void cleanupTestCase() { cleanupFixture(); }
    void init() { initEach(); }

    // First: no transfer has run yet in this process.
    void libcurlIsOpenedByTheFirstTransfer();
    void aMissingLibcurlIsNamed();
    void succeeds_data();
    void succeeds();
    void progressIsThrottled();
    void httpErrors_data();
    void httpErrors();
    void failures_data();
    void failures();
};

void TestHttpDownload::libcurlIsOpenedByTheFirstTransfer()
{
    // Holds only while the test program does not link libcurl itself. Qt Test runs the slots in
    // the order they are declared, so no test that transfers or opens the library may move ahead
    // of this one.
    QVERIFY(!curlIsLoaded());
    server->route("/first", makeReply("200 OK", "hello", true, 0, 0));
    HttpDownload download;
    Recorder recorder(download);
    // The limit of 5 is exactly the length of "hello"; a body that just fills the limit is
    // accepted.
    QVERIFY(download.startToMemory(server->url("/first"), 5));
    QVERIFY(recorder.waitFinished());
    QCOMPARE(recorder.outcome, HttpDownload::Outcome::Success);
    QCOMPARE(download.body(), QByteArray("hello"));
    QVERIFY(curlIsLoaded());
}

void TestHttpDownload::aMissingLibcurlIsNamed()
{
    QString error;
    QVERIFY(!openCurlLibrary("libcurl-not-there.so.4", &error));
    // Only the start of the message is compared, since the reason after the colon comes from the
    // system and may differ.
    QVERIFY2(error.startsWith(QStringLiteral(
                 "The download library libcurl-not-there.so.4 could not be loaded: ")),
             qPrintable(error));
    // A failed attempt must not spoil a later one: the real library still opens in the same
    // process.
    QVERIFY(openCurlLibrary(curlLibraryFile, &error));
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
    // The row's name becomes the path, without blanks that would break the request line: "to a
    // file, size known" gives /ok/to-a-file-size-known.
    const QByteArray path =
        "/ok/" + QByteArray(QTest::currentDataTag()).replace(' ', '-').replace(',', "");
    // 100000 bytes in pieces of 10000 make ten pieces; at 30 ms each the transfer lasts about 0.3
    // s, enough for the two or more reports checked below.
    const QByteArray content = randomBytes(100000);
    // In pieces over a few tenths of a second, so progress is reported along the way.
    server->route(path, makeReply("200 OK", content, withLength, 10000, 30));
    // With a redirect the download asks for the "-old" path, which only points to the path that
    // has the content.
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
    // After a redirect this is the status of the final reply, not that of the redirect.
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
    // Following a redirect costs one request more, and the last request is the one for the
    // content.
    QCOMPARE(requests.size(), viaRedirect ? 2 : 1);
    checkRequest(requests.last(), path);
    // A failed check inside a helper returns only from the helper, so the test has to ask and stop
    // itself.
    if (QTest::currentTestFailed())
        return;
    if (viaRedirect) {
        checkRequest(requests.first(), requested);
        if (QTest::currentTestFailed())
            return;
    }

    QVERIFY(recorder.headers.contains("HTTP/1.0 200 OK"));
    // The length header must show up exactly when the server sent one.
    QCOMPARE(recorder.headers.contains("Content-Length: 100000"), withLength);
    // Header lines arrive without their line ends, and the blank line that closes the headers is
    // not passed on.
    for (const QByteArray &line : std::as_const(recorder.headers))
        QVERIFY(!line.isEmpty() && !line.endsWith('\n') && !line.endsWith('\r'));

    // Headers, then the start of the body once, then progress, then the end.
    const QStringList &events = recorder.events;
    QCOMPARE(events.count(QStringLiteral("body")), 1);
    QCOMPARE(events.count(QStringLiteral("finished")), 1);
    QCOMPARE(events.last(), QStringLiteral("finished"));
    // The last header must come before the body and the first progress report after it, so the two
    // groups cannot overlap. A missing progress event gives index -1 and fails too.
    const qsizetype bodyAt = events.indexOf(QStringLiteral("body"));
    QVERIFY(events.lastIndexOf(QStringLiteral("header")) < bodyAt);
    QVERIFY(events.indexOf(QStringLiteral("progress")) > bodyAt);

    QVERIFY(recorder.progress.size() >= 2);
    // Starting from 0 with a strict comparison rules out a report of zero bytes and two reports of
    // the same count. The total is -1 when the server gave no length.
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
    // Started before the transfer, so the measured time covers all of it and the bound on the
    // reports is not too tight.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(download.startToMemory(server->url("/big-and-fast"), content.size()));
    QVERIFY(recorder.waitFinished());
    // If the transfer takes 320 ms, 320 / 50 + 2 allows at most 8 reports.
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(recorder.outcome, HttpDownload::Outcome::Success);
    QVERIFY(download.body() == content);
    // About twenty a second, plus the first and the last.
    QVERIFY2(recorder.progress.size() <= elapsed / 50 + 2,
             qPrintable(
                 QStringLiteral("%1 reports in %2 ms").arg(recorder.progress.size()).arg(elapsed)));
    // Throttling must not swallow the final report, or a progress bar would stop short of the end.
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
    // A complete answer with an error status is an HttpError; Failed is kept for transfers that
    // bring no usable answer, as in failures().
    QCOMPARE(recorder.outcome, HttpDownload::Outcome::HttpError);
    QCOMPARE(recorder.status, code);
    QCOMPARE(download.httpStatus(), code);
    // The message must carry the server's whole status text, such as "404 Not Found", not just the
    // number.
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

    // The header promises 1000 bytes but only 400 follow before the connection closes, which gives
    // the "400 of 1000" in the expected error.
    Reply cutOff = makeReply("200 OK", randomBytes(400));
    cutOff.head.replace("Content-Length: 400", "Content-Length: 1000");
    QTest::newRow("cut off") << QByteArray("/cut") << cutOff << QString()
                             << QStringLiteral("game.exe") << qint64(0)
                             << QStringLiteral("cut off after 400 of 1000 bytes");
    // The port is filled in here already, so failures() finds no % in this address and uses it as
    // it stands.
    QTest::newRow("connection refused")
        << QByteArray("/none") << Reply()
        << QStringLiteral("http://127.0.0.1:%1/none").arg(freeLoopbackPort())
        << QStringLiteral("game.exe") << qint64(0)
        << QStringLiteral("The server 127.0.0.1 could not be reached");
    QTest::newRow("closed without an answer")
        << QByteArray("/silent") << Reply() << QString() << QString() << qint64(100)
        << QStringLiteral("sent no answer");
    // 1000 bytes against a limit of 999: one byte too many is enough to fail.
    QTest::newRow("larger than allowed, size known")
        << QByteArray("/big") << makeReply("200 OK", randomBytes(1000)) << QString() << QString()
        << qint64(999) << QStringLiteral("larger than expected");
    // Without a length the excess shows only as data arrives: after three pieces of 300 there are
    // 900 bytes, and the last 100 pass the limit of 999.
    QTest::newRow("larger than allowed, size unknown")
        << QByteArray("/big-unknown") << makeReply("200 OK", randomBytes(1000), false, 300, 10)
        << QString() << QString() << qint64(999) << QStringLiteral("larger than expected");
    QTest::newRow("not a web address")
        << QByteArray("/ftp") << Reply() << QStringLiteral("ftp://127.0.0.1:%1/ftp") << QString()
        << qint64(100) << QStringLiteral("Only web addresses");
    // A redirect's target is held to the same rule as the first address, so a server cannot lead
    // the download to a local file.
    QTest::newRow("moved to a local file")
        << QByteArray("/to-local") << redirectTo("file:///etc/hostname") << QString() << QString()
        << qint64(100) << QStringLiteral("Only web addresses");
    QTest::newRow("moved round in a loop")
        << QByteArray("/loop") << redirectTo("/loop") << QString() << QString() << qint64(100)
        << QStringLiteral("too many times");
    // On Linux /dev/full can be opened but refuses every write as if the disk were full, so the
    // error arises while saving.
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
    // An empty address means the path on the test server, one with %1 gets the server's port, and
    // any other is already complete.
    const QUrl address = url.isEmpty()        ? server->url(path)
                         : url.contains(u'%') ? QUrl(url.arg(server->port()))
                                              : QUrl(url);
    QTemporaryDir dir;
    // An absolute target such as /dev/full is used as it is; a plain name goes into the temporary
    // folder.
    const QString file = target.startsWith(u'/') ? target : dir.filePath(target);

    HttpDownload download;
    Recorder recorder(download);
    // Starting succeeds even for an address that will be refused; the error arrives through the
    // finish, which must come exactly once.
    QVERIFY(target.isEmpty() ? download.startToMemory(address, maxBytes)
                             : download.start(address, file));
    QVERIFY(recorder.waitFinished());
    QCOMPARE(recorder.outcome, HttpDownload::Outcome::Failed);
    QVERIFY2(recorder.error.contains(errorPart), qPrintable(recorder.error));
    QCOMPARE(recorder.finishedCount, 1);
    QVERIFY(!download.isRunning());
    // Even when the server sends too much, memory never holds more than the limit.
    if (target.isEmpty())
        QVERIFY(download.body().size() <= maxBytes);
    QVERIFY(!recorder.wrongThread);
}

QTEST_GUILESS_MAIN(TestHttpDownload)
#include "tst_httpdownload.moc"
