// Bad input against a real lobbyd: malformed and unknown lines, overlong lines, floods, a client
// that stops reading, one that stops answering PING. None of it may stop the server or touch
// the other players.
#include "LobbydHarness.h"
#include "TestEnvironment.h"

#include <QTest>

namespace {

// Logs a bare-socket client in under a new account; empty on failure.
bool rawLogin(RawClient &raw, quint16 port, const QString &name)
{
    if (!raw.open(port))
        return false;
    TQuarnUser record;
    record.Name = name;
    record.Password = "secret7";
    raw.send("LOGINNEW|" + name + "|0121|" + record.ToText());
    // Both lines are waited for, so the caller starts sending only after the login has succeeded
    // and the JOINSUBJECT line has come as well.
    return raw.waitForLine("LOGIN|").startsWith("LOGIN|SUCCESS|") &&
           !raw.waitForLine("JOINSUBJECT|").isEmpty();
}

} // namespace

// The cases share one server and one observer, set up once in initTestCase, so a case that broke
// either would show in the cases after it. clientThatStopsReading and pingTimeout need other
// server options and start servers of their own.
class TestLobbydRobustness : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void badLines_data();
    void badLines();
    void nothingBeforeLogin();
    void overlongLines();
    void flood();
    void clientThatStopsReading();
    void pingTimeout();

private:
    // Checks that the raw client and the observer still work after whatever happened.
    void stillWorks(RawClient &raw, const QString &name);

    // Declared first and so destroyed last, after the server and the client that run in this
    // environment.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<LobbydProcess> m_server;
    std::unique_ptr<TestClient> m_observer;
    // Raised by both badLines and stillWorks and never reset, so account names and chat lines do
    // not repeat within a run: the first row logs in as bad1 and chats "still here 2", the next
    // row logs in as bad3.
    int m_serial = 0;
};

void TestLobbydRobustness::initTestCase()
{
    // The configuration has to be written before the server starts, and the port is asked for only
    // once it runs.
    m_env = std::make_unique<TestEnvironment>();
    m_env->writeConfig(testConfig());
    m_server = std::make_unique<LobbydProcess>();
    QVERIFY(m_server->start());
    m_observer = std::make_unique<TestClient>(m_server->port());
    QVERIFY(m_observer->createAccount("observer", "secret7"));
}

void TestLobbydRobustness::cleanupTestCase()
{
    // The server outlived everything thrown at it.
    QCOMPARE(m_server->process().state(), QProcess::Running);
    // The observer goes while the server still runs; the state check above has to come before
    // either is reset.
    m_observer.reset();
    m_server.reset();
}

void TestLobbydRobustness::stillWorks(RawClient &raw, const QString &name)
{
    // Marked before sending, so the wait below cannot match an earlier event or miss a quick one.
    const int from = m_observer->mark();
    const QString text = QString("still here %1|clBlack").arg(++m_serial);
    raw.send("SEND|GHAT|" + text);
    // The server puts the sender's name between SEND and the kind, and returns the line to the
    // sender too.
    const QString echo = "SEND|" + name + "|GHAT|" + text;
    QCOMPARE(raw.waitForLine(echo), echo);
    QVERIFY(m_observer->waitForExact("OnGhatReceived", {text, name}, from) >= 0);
    QVERIFY(m_observer->sync());
}

// Each row holds a line before scrambling and without its line feed, with the full error expected
// for it. A %1 in either column becomes the name of the account that the row logs in with.
void TestLobbydRobustness::badLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown command") << QByteArray("FROB|x") << "ERROR|Unknown command: FROB";
    QTest::newRow("lower-case command")
        << QByteArray("login|a|0121|b") << "ERROR|Unknown command: login";
    QTest::newRow("empty line") << QByteArray() << "ERROR|Unknown command: ";
    // The command ends at the bar, so four of the six bytes come back in the error. Byte 0x80
    // returns as the euro sign U+20AC, as in Windows-1252, while 0xff keeps its value.
    QTest::newRow("binary bytes") << QByteArray("\x01\x02\xff\x80|\x7f", 6)
                                  << QString("ERROR|Unknown command: ") + QChar(1) + QChar(2) +
                                         QChar(0xff) + QChar(0x20ac);
    QTest::newRow("SEND without kind")
        << QByteArray("SEND") << "ERROR|Malformed SEND line: the kind is missing.";
    QTest::newRow("unknown SEND kind")
        << QByteArray("SEND|DATA|x|y") << "ERROR|Unknown message kind: DATA";
    QTest::newRow("private message without name")
        << QByteArray("SEND|PMES") << "ERROR|Malformed PMES line: the player's name is missing.";
    QTest::newRow("invitation without name")
        << QByteArray("INVITE") << "ERROR|Malformed INVITE line: the player's name is missing.";
    QTest::newRow("profile request without name")
        << QByteArray("USERINFO|")
        << "ERROR|Malformed USERINFO line: the player's name is missing.";
    QTest::newRow("unreadable profile")
        << QByteArray("USERUPDATE|%1|%1^x^^^^^^^^^^many^|")
        << "ERROR|Your profile could not be read; nothing was changed.";
    // The missing room name reads as empty, which leaves nothing between "named" and the full
    // stop.
    QTest::newRow("room join without room")
        << QByteArray("JOINSUBJECT") << "ERROR|There is no room named .";
    QTest::newRow("bare moderator command") << QByteArray("HADMIN")
                                            << "ERROR|You are not allowed to use moderator "
                                               "commands.";
    QTest::newRow("game without text") << QByteArray("ADDGAME")
                                       << "ERROR|A hosted game must be named \"%1 - \" and a "
                                          "game room.";
    QTest::newRow("private without name")
        << QByteArray("PRIVATE") << "ERROR|You can only make your own game private.";
    // With the player's own name given, the line passes the check that the row above fails and
    // gets as far as the hosting check.
    QTest::newRow("private while not hosting")
        << QByteArray("PRIVATE|%1") << "ERROR|You are not hosting a game.";
    QTest::newRow("end of game without name")
        << QByteArray("DELETEGAME") << "ERROR|You can only end your own game.";
    QTest::newRow("second login") << QByteArray("LOGIN|%1|0121|secret7")
                                  << "ERROR|You are already logged in.";
}

void TestLobbydRobustness::badLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, error);
    const QString name = QString("bad%1").arg(++m_serial);
    RawClient raw;
    QVERIFY(rawLogin(raw, m_server->port(), name));
    // Bytes as given (scrambled like every line), so that any byte value can be tried.
    QByteArray bytes = line;
    bytes.replace("%1", name.toLatin1());
    // Only the high byte of the key is used. The line feed is added after this loop, because it
    // must go out unscrambled to end the line.
    for (char &byte : bytes)
        byte = char(byte ^ char(testKey >> 8));
    raw.sendBytes(bytes + '\n');
    QCOMPARE(raw.waitForLine("ERROR|"), QString(error).replace("%1", name));
    stillWorks(raw, name);
}

void TestLobbydRobustness::nothingBeforeLogin()
{
    RawClient raw;
    QVERIFY(raw.open(m_server->port()));
    const int from = m_observer->mark();
    for (const QString line : {"SEND|GHAT|sneaky|clRed", "JOINSUBJECT|Glimmix",
                               "USERINFO|observer|", "HADMIN|Q7x2|observer|BOOT|observer|"}) {
        // Each refusal is awaited before the next line goes out, so every command is shown to get
        // its own answer.
        raw.send(line);
        QCOMPARE(raw.waitForLine("ERROR|"), QString("ERROR|Please log in first."));
    }
    QVERIFY(m_observer->sync());
    // The four refusals came before the sync, so a chat line let through would have been counted
    // here as well.
    QCOMPARE(m_observer->count("OnGhatReceived", {}, from), 1); // the sync line alone
    QVERIFY(raw.isOpen());
}

void TestLobbydRobustness::overlongLines()
{
    RawClient raw;
    QVERIFY(rawLogin(raw, m_server->port(), "longliner"));
    const QString tooLong = "ERROR|Line too long: the limit is 65536 bytes. The line was ignored.";

    // One line over the bound, complete.
    raw.send("SEND|GHAT|" + QString(70000, 'x'));
    QCOMPARE(raw.waitForLine("ERROR|"), tooLong);
    stillWorks(raw, "longliner");

    // A stream without a line feed: skipped up to the next line feed, with one notice.
    const QByteArray chunk(64 * 1024, char('y' ^ char(testKey >> 8)));
    // Five chunks make 327680 bytes without a line feed. The first only reaches the limit of
    // 65536; the second goes past it.
    for (int i = 0; i < 5; ++i) {
        raw.sendBytes(chunk);
        QTest::qWait(20);
    }
    // Ends the skipped line. Without it the chat line from stillWorks would be swallowed as part
    // of the same stream.
    raw.sendBytes("\n");
    QCOMPARE(raw.waitForLine("ERROR|"), tooLong);
    stillWorks(raw, "longliner");
    // One notice for the 70000-character message and one for the whole stream, not one for each
    // chunk.
    QCOMPARE(raw.lines().count(tooLong), 2);

    // A line of exactly the bound goes through whole.
    const QString head = "SEND|DATASEND|observer|";
    // The head has 23 characters, so the payload gets 65513 and the line comes to exactly 65536.
    const QString payload(65536 - head.size(), 'z');
    const int from = m_observer->mark();
    raw.send(head + payload);
    // The recipient's name in the line sent is replaced by the sender's in the line delivered.
    QVERIFY(m_observer->waitForExact("OnDatasendReceived", {"longliner|" + payload, ""}, from) >=
            0);
    QVERIFY(m_server->log().contains("longliner sent a line over 65536 bytes; skipped"));
}

void TestLobbydRobustness::flood()
{
    RawClient raw;
    QVERIFY(rawLogin(raw, m_server->port(), "flooder"));
    const int from = m_observer->mark();
    int serial = 0;
    // The serial number runs on from call to call, so no two spam lines are alike: the burst takes
    // 1 to 250 and the first round after it starts at 251.
    auto lines = [&](int count) {
        QByteArray bytes;
        for (int i = 0; i < count; ++i) {
            QByteArray line = "SEND|GHAT|spam " + QByteArray::number(++serial) + "|clRed";
            for (char &byte : line)
                byte = char(byte ^ char(testKey >> 8));
            bytes += line + '\n';
        }
        return bytes;
    };

    // A burst over the allowance: the rest is dropped with a notice, the client stays.
    raw.sendBytes(lines(250));
    QCOMPARE(raw.waitForLine("ERROR|"),
             QString("ERROR|You are sending too fast; some of your messages were not delivered."));
    QVERIFY(m_observer->sync());
    // Filtered by sender, because the observer's own sync line arrives as the same event.
    const int delivered = m_observer->count(
        "OnGhatReceived", [](const QStringList &p) { return p.value(1) == "flooder"; }, from);
    // Between 190 and 229 deliveries pass, so at least 21 of the 250 lines must have been dropped.
    QVERIFY2(delivered >= 190 && delivered < 230, qPrintable(QString::number(delivered)));
    QVERIFY(raw.isOpen());

    // Going on well over the limit, even with some lines getting through, ends in a disconnect.
    for (int round = 0; round < 120 && raw.isOpen(); ++round) {
        // Twenty lines every 50 ms come to about 400 a second, for some six seconds at the
        // longest. The wait also runs the event loop, which lets the socket send and notice that
        // it was closed.
        raw.sendBytes(lines(20));
        QTest::qWait(50);
    }
    QCOMPARE(raw.waitForLine("ERROR|"), QString("ERROR|Disconnected for flooding the server."));
    QVERIFY(raw.waitForClosed());
    // Searched from the mark set before the burst, since the removal may have come while the
    // rounds were still running.
    QVERIFY(m_observer->waitFor("OnGRemoveUser", "flooder", from) >= 0);
    QVERIFY(m_observer->sync());
    QVERIFY(m_server->log().contains("flooder disconnected for flooding"));
}

void TestLobbydRobustness::clientThatStopsReading()
{
    // A server whose byte budget lets three senders outrun one reader quickly.
    LobbydProcess generous;
    // Both values are 64 MiB. The three senders together push 3 * 150 * 60000 = 27000000 bytes of
    // payload, well below that, so their own budget does not hold them back.
    QVERIFY(generous.start({"--send-burst", "67108864", "--send-rate", "67108864"}));
    TestClient observer(generous.port());
    QVERIFY(observer.createAccount("onlooker", "secret7"));
    RawClient stalled;
    QVERIFY(rawLogin(stalled, generous.port(), "sleeper"));
    // Reads nothing more: once the small buffer is full, TCP pushes back to the server.
    stalled.socket().setReadBufferSize(4096);
    stalled.socket().readAll();

    std::vector<std::unique_ptr<TestClient>> senders;
    for (int i = 0; i < 3; ++i) {
        senders.push_back(std::make_unique<TestClient>(generous.port()));
        QVERIFY(senders.back()->createAccount(QString("sender%1").arg(i), "secret7"));
    }
    const int from = observer.mark();
    // Short enough that the line stays under the limit of 65536 bytes with its head added.
    const QString block(60000, 'd');
    for (int round = 0; round < 150; ++round)
        for (auto &sender : senders)
            sender->connection().SendDatasend("sleeper|" + block);
    QVERIFY(observer.waitFor("OnGRemoveUser", "sleeper", from, 30000) >= 0);
    QVERIFY(generous.log().contains("sleeper dropped: stalled"));
    QVERIFY(observer.sync());
    // Only the client that stopped reading may be dropped; those that filled its queue stay
    // connected.
    for (auto &sender : senders)
        QVERIFY(sender->connection().Active());
}

void TestLobbydRobustness::pingTimeout()
{
    LobbydProcess quick;
    QVERIFY(quick.start({"--ping-interval", "1", "--ping-timeout", "2"}));
    TestClient answering(quick.port());
    QVERIFY(answering.createAccount("answers", "secret7"));
    RawClient silent;
    QVERIFY(rawLogin(silent, quick.port(), "silent"));

    // The raw client leaves this PING unanswered, which starts the two seconds that end in the
    // drop.
    QVERIFY(!silent.waitForLine("PING", 3000).isEmpty());
    const int from = answering.mark();
    QVERIFY(silent.waitForClosed(5000));
    QVERIFY(answering.waitFor("OnGRemoveUser", "silent", from) >= 0);
    // Waited for, as the log entry may turn up later than the closed connection.
    QVERIFY(quick.waitForLog("silent dropped: no answer to PING within 2 s"));

    // The client that answers stays, several intervals on.
    QTest::qWait(3000);
    // Three seconds are longer than the two-second timeout, so a client whose answers did not
    // count would be gone by now.
    QVERIFY(answering.connection().Active());
    QVERIFY(answering.sync());
}

// Qt Test runs the private slots in the order they are declared. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLobbydRobustness)
#include "tst_lobbyd_robustness.moc"
