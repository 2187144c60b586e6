// The connection's life: opening, closing by either side, the paced send queue, errors.
#include "EncryptIt.h"
#include "QuarnConnection.h"
#include "QueuedFence.h"
#include "ScriptedServer.h"

#include "TestEnvironment.h"
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>

#include <QTest>

namespace {
constexpr quint16 key = 0x1B5A;

void attachScrambler(TQuarnConnection &c)
{
    c.setOnEncryptString([](QByteArray &s) { s = Encrypt(std::move(s), key); });
    c.setOnDecryptString([](QByteArray &s) { s = Decrypt(std::move(s), key); });
}

bool connectTo(TQuarnConnection &c, ScriptedServer &server, int clients = 1)
{
    c.setHost("127.0.0.1");
    c.setPort(server.port());
    if (!c.setActive(true))
        return false;
    return server.waitForClient(clients) && QTest::qWaitFor([&] { return c.Active(); }, 5000);
}

// The lines the server got on a connection, up to a fence line the client is made to send
// now: the send queue is first in, first out, so every line queued before has arrived by then.
QStringList linesBeforeFence(TQuarnConnection &c, ScriptedServer &server, int client)
{
    const QString fence = "SEND|CHAT|--fence--";
    c.SendChat("--fence--");
    if (!QTest::qWaitFor([&] { return server.lines(client).contains(fence); }, 5000))
        return {"fence not received"};
    const QStringList lines = server.lines(client);
    return lines.mid(0, lines.indexOf(fence));
}
} // namespace

class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void isIPAddress_data();
    void isIPAddress();
    void socketErrorTexts_data();
    void socketErrorTexts();
    void pendingConnectThenInactive();
    void serverCloseVersusOwnerClose();
    void tenLinesInOneFlush();
    void quietConnectionSendsAtOnce();
    void flushesStayPaced();
    void answerLeavesWithItsRead();
    void wouldBlockKeepsTheRest();
    void queuedLinesDroppedAtDisconnect();
    void sendingWhileInactiveIsDropped();
    void hostAndPortFixedWhileConnected();
    void scrambledOnTheWire();
    void byteThatScramblesToLineFeed();
    void refusedConnection();
    void unresolvableHost();
    void overlongLineIsAProtocolError();
    void outgoingLines();
};

void TestConnection::isIPAddress_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("address");
    QTest::newRow("dotted") << "127.0.0.1" << true;
    QTest::newRow("no range check") << "999.1.1.300" << true;
    QTest::newRow("three parts") << "1.2.3" << false;
    QTest::newRow("five parts") << "1.2.3.4.5" << false;
    QTest::newRow("name") << "lobby.example.org" << false;
    QTest::newRow("empty part") << "1..2.3" << false;
    QTest::newRow("trailing dot") << "1.2.3." << false;
    QTest::newRow("localhost") << "localhost" << false;
}

void TestConnection::isIPAddress()
{
    QFETCH(QString, host);
    QFETCH(bool, address);
    QCOMPARE(TQuarnConnection::IsIPAddress(host), address);
}

void TestConnection::socketErrorTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused") << int(QAbstractSocket::ConnectionRefusedError)
                             << "Unable to Connect, Please try again later!";
    QTest::newRow("timed out") << int(QAbstractSocket::SocketTimeoutError)
                               << "Unable to Connect, Please try again later!";
    QTest::newRow("network lost") << int(QAbstractSocket::NetworkError)
                                  << "Connection to Server has been lost.";
    QTest::newRow("other") << int(QAbstractSocket::HostNotFoundError)
                           << QString("Error Code %1").arg(EHOSTUNREACH);
}

void TestConnection::socketErrorTexts()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    const int code = TQuarnConnection::socketErrorCode(QAbstractSocket::SocketError(error));
    QCOMPARE(TQuarnConnection::socketErrorMessage(code), text);
    QCOMPARE(TQuarnConnection::socketErrorMessage(ECONNABORTED),
             QString("Connection to Server has been lost."));
}

void TestConnection::pendingConnectThenInactive()
{
    ScriptedServer server(key);
    TQuarnConnection c;
    QSignalSpy connected(&c, &TQuarnConnection::OnConnected);
    c.setHost("127.0.0.1");
    c.setPort(server.port());
    QVERIFY(c.setActive(true));
    QVERIFY(!c.Active());
    c.setActive(false); // still connecting: nothing happens
    QTRY_COMPARE(connected.size(), 1);
    QVERIFY(c.Active());
}

void TestConnection::serverCloseVersusOwnerClose()
{
    ScriptedServer server(key);
    TQuarnConnection c;
    attachScrambler(c);
    QSignalSpy disconnected(&c, &TQuarnConnection::OnDisconnected);
    QVERIFY(connectTo(c, server));
    server.sendLine("LOGIN|SUCCESS|bob^^^^^^^^^^^1^^0^");
    QTRY_VERIFY(c.LoggedIn());
    server.closeClient();
    QTRY_VERIFY(!c.Active());
    // Nothing more comes from a closed socket; what its close left queued runs first.
    QVERIFY(queuedWorkDone());
    QCOMPARE(disconnected.size(), 1);
    QVERIFY(c.LoggedIn()); // a close by the server leaves it as it was

    QVERIFY(connectTo(c, server, 2));
    QVERIFY(!c.LoggedIn());
    c.setActive(false);
    // The server sees the close after the client's socket has closed, and the socket tells of
    // its end in the same step; what it left queued runs before a call queued now.
    QTRY_VERIFY(server.waitForClientClosed(1));
    QVERIFY(queuedWorkDone());
    QVERIFY(!c.Active());
    QCOMPARE(disconnected.size(), 1);
}

void TestConnection::tenLinesInOneFlush()
{
    ScriptedServer server(key);
    TQuarnConnection c;
    attachScrambler(c);
    QVERIFY(connectTo(c, server));
    QStringList expected;
    for (int i = 0; i < 10; ++i) {
        c.SendChat(QString("line %1").arg(i));
        expected << QString("SEND|CHAT|line %1").arg(i);
    }
    QCOMPARE(c.queuedLineCount(), 10);
    c.Flush();
    QCOMPARE(c.queuedLineCount(), 0);
    QVERIFY(server.waitForLines(10));
    QCOMPARE(server.lines(), expected);
}

void TestConnection::quietConnectionSendsAtOnce()
{
    // Nothing sent for a while: what one step queues leaves together when the event loop next
    // runs, not a whole pacing interval later.
    ScriptedServer server(key);
    TQuarnConnection c;
    attachScrambler(c);
    QVERIFY(connectTo(c, server));
    QSignalSpy flushed(&c, &TQuarnConnection::sendQueueFlushed);
    for (int i = 0; i < 10; ++i)
        c.SendChat(QString("line %1").arg(i));
    QCOMPARE(c.queuedLineCount(), 10);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(c.queuedLineCount(), 0);
    QCOMPARE(flushed.size(), 1);
    QVERIFY(server.waitForLines(10));
}

void TestConnection::flushesStayPaced()
{
    // Lines queued one after another, faster than the pacing: they leave in order, in
    // flushes at least the interval apart.
    ScriptedServer server(key);
    TQuarnConnection c;
    attachScrambler(c);
    QVERIFY(connectTo(c, server));
    QElapsedTimer clock;
    clock.start();
    QList<qint64> flushes;
    connect(&c, &TQuarnConnection::sendQueueFlushed, this,
            [&] { flushes.append(clock.nsecsElapsed()); });
    QStringList expected;
    for (int i = 0; i < 60; ++i) {
        c.SendChat(QString("line %1").arg(i));
        expected << QString("SEND|CHAT|line %1").arg(i);
        QTest::qWait(2);
    }
    QTRY_COMPARE(c.queuedLineCount(), 0);
    QVERIFY(server.waitForLines(60));
    QCOMPARE(server.lines(), expected);
    QVERIFY2(flushes.size() >= 3, qPrintable(QString::number(flushes.size())));
    for (qsizetype i = 1; i < flushes.size(); ++i) {
        const qint64 gap = flushes.at(i) - flushes.at(i - 1);
        // The clock here reads after each flush's writes; allow for one being a little slower.
        QVERIFY2(gap >= (TQuarnConnection::FlushIntervalMs - 1) * 1000000LL,
                 qPrintable(QString("flush %1 came %2 us after the one before")
                                .arg(i)
                                .arg(gap / 1000)));
    }
}

void TestConnection::answerLeavesWithItsRead()
{
    // The answer to a PING leaves as the read that brought the PING ends: after the read's
    // own work (what readFinished brings up to date), before anything else the event loop
    // has waiting, such as a repaint.
    ScriptedServer server(key);
    TQuarnConnection c;
    attachScrambler(c);
    QVERIFY(connectTo(c, server));
    qsizetype queuedAtReadEnd = -1;
    connect(&c, &TQuarnConnection::readFinished, this,
            [&] { queuedAtReadEnd = c.queuedLineCount(); });
    c.receiveBytes(Encrypt(QByteArray("PING|"), key) + '\n');
    QCOMPARE(queuedAtReadEnd, 1);
    QCOMPARE(c.queuedLineCount(), 0);
    QVERIFY(server.waitForLines(1));
    QCOMPARE(server.lines(), QStringList({"PING|"}));
}

void TestConnection::wouldBlockKeepsTheRest()
{
    ScriptedServer server(key);
    TQuarnConnection c;
    attachScrambler(c);
    QVERIFY(connectTo(c, server));
    QStringList expected;
    for (int i = 0; i < 10; ++i) {
        c.SendChat(QString("line %1").arg(i));
        expected << QString("SEND|CHAT|line %1").arg(i);
    }
    // Each line is 17 bytes; after three the unsent bytes pass the limit and the socket
    // counts as "would block".
    c.setWriteBufferLimit(3 * 17 - 1);
    c.Flush();
    QCOMPARE(c.queuedLineCount(), 7);
    QVERIFY(server.waitForLines(10));
    QCOMPARE(server.lines(), expected);
}

void TestConnection::queuedLinesDroppedAtDisconnect()
{
    ScriptedServer server(key);
    TQuarnConnection c;
    attachScrambler(c);
    QVERIFY(connectTo(c, server));
    c.SendChat("never sent");
    c.SendChat("nor this");
    c.setActive(false);
    QTRY_VERIFY(!c.Active());
    QCOMPARE(c.queuedLineCount(), 0);

    QVERIFY(connectTo(c, server, 2));
    c.SendChat("fresh");
    QVERIFY(server.waitForLines(1, 1));
    QCOMPARE(linesBeforeFence(c, server, 1), QStringList({"SEND|CHAT|fresh"}));
    // What the first connection carried arrived before its close.
    QVERIFY(server.waitForClientClosed(0));
    QVERIFY(server.lines(0).isEmpty());
}

void TestConnection::sendingWhileInactiveIsDropped()
{
    TQuarnConnection c;
    c.SendChat("x");
    c.Login("a", "b");
    QCOMPARE(c.queuedLineCount(), 0);
}

void TestConnection::hostAndPortFixedWhileConnected()
{
    ScriptedServer server(key);
    TQuarnConnection c;
    QVERIFY(connectTo(c, server));
    c.setHost("10.9.8.7");
    c.setPort(1);
    QCOMPARE(c.Host(), QString("127.0.0.1"));
    QCOMPARE(c.Port(), int(server.port()));
    c.setActive(false);
    QTRY_VERIFY(!c.Active());
    c.setHost("localhost");
    c.setPort(server.port());
    QCOMPARE(c.Host(), QString("localhost"));
    QVERIFY(c.setActive(true)); // a name, looked up
    QTRY_VERIFY(c.Active());
}

void TestConnection::scrambledOnTheWire()
{
    ScriptedServer server(key);
    TQuarnConnection c;
    attachScrambler(c);
    QSignalSpy read(&c, &TQuarnConnection::OnStringRead);
    QVERIFY(connectTo(c, server));
    c.SendGhat(QString::fromLatin1("h\xE9llo|clBlue"));
    QVERIFY(server.waitForLines(1));
    QByteArray expected = "SEND|GHAT|h\xE9llo|clBlue";
    for (char &b : expected)
        b = char(b ^ 0x1B);
    QCOMPARE(server.rawReceived(), expected + '\n');

    server.sendLine("NEWS|plain");
    QTRY_COMPARE(read.size(), 1);
    QCOMPARE(read.at(0).at(0).toString(), QString("NEWS|plain"));
}

void TestConnection::byteThatScramblesToLineFeed()
{
    // With the high byte 0x1B only DC1 (0x11) becomes a line feed; it must not cut the line.
    ScriptedServer server(key);
    TQuarnConnection c;
    attachScrambler(c);
    QVERIFY(connectTo(c, server));
    c.SendChat(QString("a") + QChar(0x11) + "b");
    c.SendChat("next");
    QVERIFY(server.waitForLines(2));
    QCOMPARE(server.lines(), QStringList({"SEND|CHAT|a?b", "SEND|CHAT|next"}));
}

void TestConnection::refusedConnection()
{
    const quint16 port = freeLoopbackPort();

    TQuarnConnection c;
    QSignalSpy errors(&c, &TQuarnConnection::errorReported);
    QSignalSpy connected(&c, &TQuarnConnection::OnConnected);
    QSignalSpy disconnected(&c, &TQuarnConnection::OnDisconnected);
    c.setHost("127.0.0.1");
    c.setPort(port);
    QVERIFY(c.setActive(true));
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QString("Unable to Connect, Please try again later!"));
    QVERIFY(!c.Active());
    QCOMPARE(connected.size(), 0);
    QCOMPARE(disconnected.size(), 0);
}

void TestConnection::unresolvableHost()
{
    TQuarnConnection c;
    c.setHost("no-such-host.invalid");
    c.setPort(9020);
    QVERIFY(!c.setActive(true));
    QVERIFY(!c.lastOpenError().isEmpty());
    c.setHost("300.1.1.1");
    QVERIFY(!c.setActive(true));
    QVERIFY(c.lastOpenError().contains("300.1.1.1"));
}

void TestConnection::overlongLineIsAProtocolError()
{
    ScriptedServer server(key);
    TQuarnConnection c;
    attachScrambler(c);
    QSignalSpy disconnected(&c, &TQuarnConnection::OnDisconnected);
    QSignalSpy errors(&c, &TQuarnConnection::errorReported);
    QVERIFY(connectTo(c, server));
    // One chunk past the bound, without a line feed.
    const QByteArray chunk(64 * 1024, 'x');
    for (qsizetype sent = 0; sent <= TQuarnConnection::MaxLineLength; sent += chunk.size())
        server.sendRaw(chunk);
    QTRY_COMPARE(disconnected.size(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QString("Connection to Server has been lost."));
    QVERIFY(!c.Active());
}

void TestConnection::outgoingLines()
{
    ScriptedServer server(key);
    TQuarnConnection c;
    attachScrambler(c);
    c.setModeratorCode("Q9Z1");
    QVERIFY(connectTo(c, server));
    c.CurrentUser().Name = "bob";
    c.Login("bob", "pw");
    c.LoginNew("amy", "amy^x^");
    c.RequestUserInfo("carl");
    c.SendUserUpdate();
    c.SendChat("c");
    c.SendGhat("g");
    c.SendPmes("p");
    c.SendDatasend("d");
    c.SendIPTJ("i");
    c.SendIGNO("n");
    c.SendJOIN("j");
    c.SendInvite("v");
    c.SendAdmin("silence|bob");
    c.SendDeleteGame("x");
    c.SendPrivate("y");
    c.SendAddGame("z");
    c.SendAddAssisted("w");
    const QStringList expected = {
        "LOGIN|bob|0121|pw",
        "LOGINNEW|amy|0121|amy^x^",
        "USERINFO|carl|",
        "USERUPDATE|bob|" + c.CurrentUser().ToText() + "|",
        "SEND|CHAT|c",
        "SEND|GHAT|g",
        "SEND|PMES|p",
        "SEND|DATASEND|d",
        "SEND|IPTJ|i",
        "SEND|IGNO|n",
        "SEND|JOIN|j",
        "INVITE|v",
        "HADMIN|Q9Z1|silence|bob",
        "DELETEGAME|x",
        "PRIVATE|y",
        "ADDGAME|z",
        "ADDASSISTED|w",
    };
    QVERIFY(server.waitForLines(expected.size()));
    QCOMPARE(server.lines(), expected);
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
