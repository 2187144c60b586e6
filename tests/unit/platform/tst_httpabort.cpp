// Stopping and refusing HTTP downloads, the blocking fetch, and a thread that keeps running
// while a download is under way.
#include "HttpServerFixture.h"

// Runs HttpDownload against the fixture's local server, whose paced replies keep a transfer open
// long enough to interrupt it. A test sets a route, starts a download and lets a Recorder collect
// the announcements, then compares those with what the server logged. Because the server runs in
// its own thread, its side of the story is polled for rather than read at once. The same setup
// checks refused starts, deletion in mid-transfer, the blocking fetch and whether the test's own
// timer keeps ticking.
class TestHttpAbort : public HttpServerFixture
{
    Q_OBJECT
private slots:
    // Qt Test finds these set-up slots by name among the private slots of the test class, so the
    // base class's functions need forwarding.
    void initTestCase() { initFixture(); }
    void cleanupTestCase() { cleanupFixture(); }
    // Runs before every test function and every data row, so request and abandonment counts start
    // from zero. Routes stay in place.
    void init() { initEach(); }

    void abortStopsPromptly_data();
    void abortStopsPromptly();
    void secondStartIsRefused();
    void unopenableFileIsRefused();
    void destroyingStopsTheTransfer();
    void eventsKeepRunning_data();
    void eventsKeepRunning();
    void fetch_data();
    void fetch();
};

void TestHttpAbort::abortStopsPromptly_data()
{
    QTest::addColumn<bool>("whileSilent");
    QTest::newRow("while bytes arrive") << false;
    QTest::newRow("while the server is silent") << true;
}

void TestHttpAbort::abortStopsPromptly()
{
    QFETCH(bool, whileSilent);
    // Ten minutes' worth at this pace, or the head and then nothing for a minute.
    const QByteArray path = whileSilent ? "/abort/silent" : "/abort/trickle";
    // The trickle sends 100 bytes every 20 ms: 30000 chunks, or 600 seconds. In the silent case
    // the first 10 bytes would only follow after 60 seconds.
    server->route(path, makeReply("200 OK", randomBytes(3000000), true, whileSilent ? 10 : 100,
                                  whileSilent ? 60000 : 20));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("game.exe"));
    HttpDownload download;
    // Connected before start(), so that no announcement is missed.
    Recorder recorder(download);
    QElapsedTimer sinceAbort;
    const auto abortOnce = [&] {
        // Header lines and progress are announced repeatedly; only the first may start the clock,
        // or the time would be measured from a later one.
        if (!sinceAbort.isValid()) {
            sinceAbort.start();
            download.abort();
        }
    };
    // In the silent case no body bytes come to trigger progress, so the abort hangs on the first
    // header line instead.
    if (whileSilent)
        connect(&download, &HttpDownload::headerLine, this, abortOnce);
    else
        connect(&download, &HttpDownload::progress, this, abortOnce);
    QVERIFY(download.start(server->url(path), file));
    QVERIFY(recorder.waitFinished());
    // Proves that the abort was really requested; without it the elapsed time below would mean
    // nothing.
    QVERIFY(sinceAbort.isValid());
    // libcurl looks at the abort at least about once a second even when nothing arrives.
    QVERIFY2(sinceAbort.elapsed() < 2500, qPrintable(QString::number(sinceAbort.elapsed())));
    QCOMPARE(recorder.outcome, HttpDownload::Outcome::Aborted);
    QVERIFY(!recorder.error.isEmpty());
    // The reply's head had arrived before the abort, so its status is still reported.
    QCOMPARE(recorder.status, 200);
    QVERIFY(!download.isRunning());
    QCOMPARE(recorder.events.last(), QStringLiteral("finished"));
    // The server counts a connection as abandoned only if it closes before the last chunk was
    // sent, and it notices that in its own thread, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(server->abandoned(), 1, 3000);
    // The file stays as written so far.
    QVERIFY(QFile::exists(file));
    QVERIFY(readFile(file).size() < 3000000);
    QVERIFY(!recorder.wrongThread);
}

void TestHttpAbort::secondStartIsRefused()
{
    // 3000 chunks at 20 ms take about a minute, so this transfer is still running when the other
    // starts are tried.
    server->route("/slow", makeReply("200 OK", randomBytes(3000000), true, 1000, 20));
    server->route("/quick", makeReply("200 OK", "small"));
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.exe"));
    const QString other = dir.filePath(QStringLiteral("other.exe"));
    {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Gives the second target some content, so that a refused start which had already
        // truncated the file would show.
        file.write("keep me");
    }
    HttpDownload download;
    Recorder recorder(download);
    QVERIFY(download.start(server->url("/slow"), first));
    QVERIFY(!download.start(server->url("/quick"), other));
    // The five bytes of the quick reply fit the limit of 100, so only the running transfer can be
    // the reason for refusal.
    QVERIFY(!download.startToMemory(server->url("/quick"), 100));
    QVERIFY(download.isRunning());
    QCOMPARE(readFile(other), QByteArray("keep me"));
    QTRY_VERIFY(recorder.events.contains(QStringLiteral("body")));
    // The first request has certainly arrived by now; the extra wait gives a wrongly sent second
    // one time to reach the log.
    QTest::qWait(100);
    QCOMPARE(server->requests().size(), 1);

    download.abort();
    QVERIFY(recorder.waitFinished());
    QCOMPARE(recorder.outcome, HttpDownload::Outcome::Aborted);
    QCOMPARE(recorder.finishedCount, 1);

    // Once finished, the next one starts, and a stale abort does not carry over.
    QVERIFY(download.startToMemory(server->url("/quick"), 100));
    // The recorder's count is cumulative and already 1, so waitFinished() would return at once;
    // the second finish has to be awaited by number.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.finishedCount, 2, 15000);
    QCOMPARE(recorder.outcome, HttpDownload::Outcome::Success);
    QCOMPARE(download.body(), QByteArray("small"));
}

void TestHttpAbort::unopenableFileIsRefused()
{
    server->route("/quick", makeReply("200 OK", "small"));
    QTemporaryDir dir;
    HttpDownload download;
    Recorder recorder(download);
    QVERIFY(!download.start(server->url("/quick"), dir.filePath(QStringLiteral("no/such/dir/x"))));
    QVERIFY(!download.isRunning());
    // Leaves time for a late announcement or request to turn up before both logs are checked to be
    // empty.
    QTest::qWait(200);
    QVERIFY(recorder.events.isEmpty());
    QVERIFY(server->requests().isEmpty());
}

void TestHttpAbort::destroyingStopsTheTransfer()
{
    server->route("/slow", makeReply("200 OK", randomBytes(3000000), true, 1000, 20));
    QTemporaryDir dir;
    auto *download = new HttpDownload;
    bool started = false;
    connect(download, &HttpDownload::bodyStarted, this, [&] { started = true; });
    QVERIFY(download->start(server->url("/slow"), dir.filePath(QStringLiteral("game.exe"))));
    // Deleting before the body starts might only cancel a connection attempt; here the transfer is
    // known to be under way.
    QTRY_VERIFY(started);
    QElapsedTimer clock;
    clock.start();
    delete download;
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(server->abandoned(), 1, 3000);
    // Announcements still queued for the deleted object go nowhere.
    QTest::qWait(100);
}

void TestHttpAbort::eventsKeepRunning_data()
{
    QTest::addColumn<bool>("blocking");
    QTest::newRow("start") << false;
    QTest::newRow("fetch") << true;
}

void TestHttpAbort::eventsKeepRunning()
{
    QFETCH(bool, blocking);
    // Half a second or more.
    const QByteArray content = randomBytes(20000);
    // 20 chunks at 25 ms make about 500 ms; the lower bound of 400 ms further down leaves room for
    // timer jitter.
    server->route("/paced", makeReply("200 OK", content, true, 1000, 25));
    int ticks = 0;
    // This timer lives in the test's thread and ticks only while that thread handles events, so
    // fetch() must keep them running while it waits.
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
        // start must return long before the half second the transfer takes.
        QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(recorder.waitFinished());
        QCOMPARE(recorder.outcome, HttpDownload::Outcome::Success);
    }
    QVERIFY(clock.elapsed() >= 400);
    // A blocked thread would see one late tick at most.
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
}

void TestHttpAbort::fetch_data()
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
    // 5000 bytes exceed the 4096 that fetch() below is allowed, so the result is a failure with no
    // partial body.
    QTest::newRow("too large") << QByteArray("/sig-large") << makeReply("200 OK", randomBytes(5000))
                               << HttpDownload::Outcome::Failed << QByteArray()
                               << QStringLiteral("larger than expected");
}

void TestHttpAbort::fetch()
{
    QFETCH(QByteArray, path);
    QFETCH(Reply, reply);
    QFETCH(HttpDownload::Outcome, outcome);
    QFETCH(QByteArray, expected);
    QFETCH(QString, errorPart);
    server->route(path, reply);
    // No row expects Aborted or the text "stale", so both must be overwritten by fetch(), the
    // error with an empty text on success.
    HttpDownload::Outcome got = HttpDownload::Outcome::Aborted;
    QString error = QStringLiteral("stale");
    QCOMPARE(HttpDownload::fetch(server->url(path), 4096, &got, &error), expected);
    QCOMPARE(got, outcome);
    if (errorPart.isEmpty())
        QCOMPARE(error, QString());
    else
        QVERIFY2(error.contains(errorPart), qPrintable(error));
    // A request sent through a proxy would carry the full address instead of the bare path in its
    // first line.
    checkRequest(server->requests().value(0), path);
}

QTEST_GUILESS_MAIN(TestHttpAbort)
#include "tst_httpabort.moc"
