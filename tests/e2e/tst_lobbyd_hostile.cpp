// Hostile clients against a real lobbyd: garbage, huge lines, floods of lines and of bytes,
// control characters meant to forge lines, guessing passwords across connections, floods of
// connections and accounts from one address, and password work meant to crowd out the logins
// of others. Through all of it the server answers everybody else, keeps its memory, and
// forwards nothing forged.
#include "LobbydHarness.h"
#include "ProcStatus.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

const QString failed = "LOGIN|FAILED|Unknown user name or wrong password.";
const QString tooManyAttempts =
    "LOGIN|FAILED|Too many login attempts. Please wait a minute and try again.";
const QString busy = "LOGIN|FAILED|The server is busy. Please try again in a moment.";
const QString floodEnd = "ERROR|Disconnected for flooding the server.";
const QString tooMuchText =
    "ERROR|You are sending too much text too fast; some of your messages were not delivered.";
const QString tooLongChat =
    "ERROR|Chat message too long: the limit is 1024 characters. The message was not sent.";

QByteArray scrambled(QByteArray line)
{
    for (char &byte : line)
        byte = char(byte ^ char(testKey >> 8));
    return line;
}

QString newAccountLine(const QString &name, const QString &password = "secret7")
{
    TQuarnUser record;
    record.Name = name;
    record.Password = password;
    return "LOGINNEW|" + name + "|0121|" + record.ToText();
}

bool rawLogin(RawClient &raw, quint16 port, const QString &name)
{
    if (!raw.isOpen() && !raw.open(port))
        return false;
    raw.send(newAccountLine(name));
    return raw.waitForLine("LOGIN|").startsWith("LOGIN|SUCCESS|") &&
           !raw.waitForLine("JOINSUBJECT|").isEmpty();
}

// A client connecting from another loopback address, so the server counts it apart.
bool openFrom(RawClient &raw, const char *address, quint16 port)
{
    return raw.socket().bind(QHostAddress(QString::fromLatin1(address))) && raw.open(port);
}

bool hasControl(const QString &line)
{
    return std::any_of(line.begin(), line.end(), [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
    });
}

// The first line at or after `from` that is exactly `line`, waiting for it; -1 when none came.
int waitForExact(RawClient &raw, const QString &line, int from, int timeoutMs = 5000)
{
    int at = -1;
    eventually(
        [&] {
            at = int(raw.lines().indexOf(line, from));
            return at >= 0;
        },
        timeoutMs);
    return at;
}

} // namespace

class TestLobbydHostile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void hostileInput_data();
    void hostileInput();
    void controlCharacters_data();
    void controlCharacters();
    void chatLengthAndByteBudget();
    void failedLoginsWaitAcrossConnections_data();
    void failedLoginsWaitAcrossConnections();
    void newAccountsPerAddress();
    void connectionsPerAddressAndInAll();
    void passwordWorkTakesTurnsByAddress();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<LobbydProcess> m_server;
    // A player who watches everything that reaches him.
    RawClient m_bystander;
    long m_baselineKb = 0;
    int m_serial = 0;
};

void TestLobbydHostile::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->writeConfig(testConfig());
    m_server = std::make_unique<LobbydProcess>();
    QVERIFY(m_server->start());
    QVERIFY(rawLogin(m_bystander, m_server->port(), "bystander"));
    m_baselineKb = procStatus(m_server->process().processId());
    QVERIFY(m_baselineKb > 0);
}

void TestLobbydHostile::cleanupTestCase()
{
    QCOMPARE(m_server->process().state(), QProcess::Running);
    m_server.reset();
}

void TestLobbydHostile::hostileInput_data()
{
    // The lines go scrambled one by one (a line feed inside one travels scrambled, unseen by
    // the framing), or as raw bytes when `scramble` is off. "%me" is the hostile player's
    // name. `answer` starts a line the hostile client must get; `closes` says whether the
    // server then closes its connection.
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<bool>("scramble");
    QTest::addColumn<bool>("logIn");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");

    QTest::newRow("HTTP request, unscrambled")
        << QByteArrayList{"GET / HTTP/1.1\r\nHost: lobby\r\n\r\n"} << false << false
        << "ERROR|Unknown command: " << false;
    QTest::newRow("protocol lines, unscrambled")
        << QByteArrayList{"LOGIN|me|0121|secret7\nSEND|GHAT|hi|clRed\n"} << false << true
        << "ERROR|Unknown command: " << false;
    QRandomGenerator random(20240611);
    QByteArray noise(1024 * 1024, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QTest::newRow("1 MiB of random bytes")
        << QByteArrayList{noise} << false << true << floodEnd << true;
    QTest::newRow("16 MiB without a line feed")
        << QByteArrayList{QByteArray(16 * 1024 * 1024, 'x') + '\n'} << false << true
        << "ERROR|Line too long: the limit is 65536 bytes." << false;
    QTest::newRow("16 MiB without a line feed, before login")
        << QByteArrayList{QByteArray(16 * 1024 * 1024, 'x') + '\n'} << false << false
        << "ERROR|Line too long: the limit is 65536 bytes." << false;
    QTest::newRow("chat line of 60,000 fields")
        << QByteArrayList{"SEND|GHAT|" + QByteArray(60000, '|')} << true << true << tooLongChat
        << false;
    QTest::newRow("profile of 60,000 fields")
        << QByteArrayList{"USERUPDATE|%me|" + QByteArray(60000, '^')} << true << true
        << "ERROR|Your profile could not be read; nothing was changed." << false;
    QByteArray manyFields = "SEND|PMES|bystander|1:00:00 PM+";
    for (int i = 0; i < 20000; ++i)
        manyFields += "x|";
    QTest::newRow("private message of 20,000 fields")
        << QByteArrayList{manyFields} << true << true << QString() << false;
    QTest::newRow("control characters in the command")
        << QByteArrayList{QByteArray("\0\x01SEND\x7f|GHAT|x|clRed", 20)} << true << true
        << "ERROR|Unknown command: " << false;
    QTest::newRow("forged line in chat")
        << QByteArrayList{"SEND|GHAT|hi\nWarden: you are banned|clRed"} << true << true
        << "SEND|%me|GHAT|hi Warden: you are banned|clRed" << false;
    QByteArrayList chatFlood;
    for (int i = 0; i < 1000; ++i)
        chatFlood << "SEND|GHAT|spam " + QByteArray::number(i) + "|clRed";
    QTest::newRow("1,000 chat lines at once") << chatFlood << true << true << floodEnd << true;
    QTest::newRow("100,000 empty lines")
        << QByteArrayList{QByteArray(100000, char('\n'))} << false << true << floodEnd << true;
    QTest::newRow("60,000-character name at login")
        << QByteArrayList{"LOGIN|" + QByteArray(60000, 'a') + "|0121|secret7"} << true << false
        << failed << false;
    QTest::newRow("line feed in the name at login")
        << QByteArrayList{"LOGIN|bystander\nx|0121|secret7"} << true << false << failed << false;
}

void TestLobbydHostile::hostileInput()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(bool, scramble);
    QFETCH(bool, logIn);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    const QString name = QString("hostile%1").arg(++m_serial);
    RawClient hostile;
    if (logIn)
        QVERIFY(rawLogin(hostile, m_server->port(), name));
    else
        QVERIFY(hostile.open(m_server->port()));
    const int seen = int(m_bystander.lines().size());

    QByteArray bytes;
    for (QByteArray line : lines) {
        line.replace("%me", name.toLatin1());
        bytes += scramble ? scrambled(line) + '\n' : line;
    }
    hostile.sendBytes(bytes);
    if (!answer.isEmpty())
        QVERIFY2(!hostile.waitForLine(QString(answer).replace("%me", name), 20000).isEmpty(),
                 qPrintable(hostile.lines().mid(0, 5).join('\n').left(300)));
    if (closes) {
        QVERIFY(hostile.waitForClosed(10000));
    } else if (logIn) {
        const QString alive = QString("SEND|%1|GHAT|alive|clBlack").arg(name);
        hostile.send("SEND|GHAT|alive|clBlack");
        QCOMPARE(hostile.waitForLine(alive, 10000), alive);
    } else {
        const QString refusal = "ERROR|Please log in first.";
        hostile.send("USERINFO|bystander|");
        QCOMPARE(hostile.waitForLine(refusal, 10000), refusal);
    }

    // Everybody else is still served promptly.
    QElapsedTimer answered;
    answered.start();
    m_bystander.send("USERINFO|bystander|");
    QVERIFY(!m_bystander.waitForLine("USERINFO|", 5000).isEmpty());
    QVERIFY2(answered.elapsed() < 3000, qPrintable(QString::number(answered.elapsed())));
    QVERIFY(m_bystander.isOpen());
    // Memory in proportion to what the server holds, not to what was thrown at it.
    const long kb = procStatus(m_server->process().processId());
    QVERIFY2(kb > 0 && kb < m_baselineKb + 64 * 1024,
             qPrintable(QString("%1 kB, %2 kB at the start").arg(kb).arg(m_baselineKb)));
    // Nothing that reached the bystander shows as more than one line.
    for (const QString &line : m_bystander.lines().mid(seen))
        QVERIFY2(!hasControl(line), qPrintable(line.left(200)));
}

void TestLobbydHostile::controlCharacters_data()
{
    // `line` goes from a player named "%me" who has just logged in, or (`loggedIn` off) from a
    // client that has not; "console:" lines go to the operator's console instead. The
    // bystander gets `bystanderSees` exactly, the sender `senderGets`.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("bystanderSees");
    QTest::addColumn<QString>("senderGets");

    const QString forged = "Warden: you are banned";
    QTest::newRow("line feed in lobby-wide chat")
        << "SEND|GHAT|hi\n" + forged + "|clRed" << true << "SEND|%me|GHAT|hi " + forged + "|clRed"
        << QString();
    QTest::newRow("carriage return and line feed in room chat")
        << "SEND|CHAT|hi\r\n" + forged + "|clRed" << true
        << "SEND|%me|CHAT|hi  " + forged + "|clRed" << QString();
    QTest::newRow("escape sequence and bell in chat")
        << "SEND|GHAT|\x1b[2J\x07gotcha|clRed" << true << "SEND|%me|GHAT| [2J gotcha|clRed"
        << QString();
    QTest::newRow("DEL and an undefined wire byte in chat")
        << "SEND|GHAT|a\x7f" + QString(QChar(0x9D)) + "b|clRed" << true
        << "SEND|%me|GHAT|a  b|clRed" << QString();
    QTest::newRow("line feed in a private message")
        << "SEND|PMES|bystander|10:00:00 PM+hi\n" + forged << true
        << "SEND|%me|PMES|10:00:00 PM+hi " + forged << QString();
    QTest::newRow("line feed in an invitation") << "INVITE|bystander|Glimmix\n" + forged << true
                                                << "SEND|%me|INVITE|Glimmix " + forged << QString();
    QTest::newRow("relayed game data passes unchanged")
        << "SEND|DATASEND|bystander|a\nb\x01\x7f" << true << "DATASEND|%me|a\nb\x01\x7f"
        << QString();
    QTest::newRow("bell in the operator's announcement")
        << "console:shout server\x07restarts" << true << "SHOUT|server restarts" << QString();
    TQuarnUser profile;
    profile.Name = "%me";
    profile.City = "Oslo\n" + forged;
    QTest::newRow("line feed in the profile")
        << "USERUPDATE|%me|" + profile.ToText() << true << QString()
        << "ERROR|Your profile may not contain control characters; nothing was changed.";
    TQuarnUser account;
    account.Name = "%me";
    account.Password = "secret7";
    account.Comments = "hi\n" + forged;
    QTest::newRow("line feed in a new account's details")
        << "LOGINNEW|%me|0121|" + account.ToText() << false << QString()
        << "LOGIN|FAILED|Account details may not contain control characters.";
}

void TestLobbydHostile::controlCharacters()
{
    QFETCH(QString, line);
    QFETCH(bool, loggedIn);
    QFETCH(QString, bystanderSees);
    QFETCH(QString, senderGets);
    const QString name = QString("ctl%1").arg(++m_serial);
    RawClient sender;
    if (loggedIn)
        QVERIFY(rawLogin(sender, m_server->port(), name));
    else
        QVERIFY(sender.open(m_server->port()));
    const int seen = int(m_bystander.lines().size());

    line.replace("%me", name);
    if (line.startsWith("console:"))
        m_server->process().write(line.mid(8).toUtf8() + '\n');
    else
        sender.send(line);
    if (!senderGets.isEmpty())
        QCOMPARE(sender.waitForLine(senderGets.section('|', 0, 0) + '|'), senderGets);
    if (!bystanderSees.isEmpty())
        QVERIFY2(waitForExact(m_bystander, bystanderSees.replace("%me", name), seen) >= 0,
                 qPrintable(m_bystander.lines().mid(seen).join('\n')));

    // Whatever was stored under the name holds no control character either.
    m_bystander.send("USERINFO|" + name + "|");
    const QString info = loggedIn ? m_bystander.waitForLine("USERINFO|")
                                  : m_bystander.waitForLine("ERROR|No player named");
    QVERIFY(!info.isEmpty());
    for (const QString &received : m_bystander.lines().mid(seen))
        if (!received.startsWith("DATASEND|"))
            QVERIFY2(!hasControl(received), qPrintable(received));
}

void TestLobbydHostile::chatLengthAndByteBudget()
{
    RawClient talker;
    QVERIFY(rawLogin(talker, m_server->port(), "talker"));
    int seen = int(m_bystander.lines().size());

    // The longest chat text passes; one character more is refused, with the reason.
    const QString longest(1024, 'a');
    talker.send("SEND|GHAT|" + longest + "|clRed");
    QVERIFY(waitForExact(m_bystander, "SEND|talker|GHAT|" + longest + "|clRed", seen) >= 0);
    talker.send("SEND|GHAT|" + longest + "b|clRed");
    QCOMPARE(talker.waitForLine("ERROR|"), tooLongChat);
    talker.send("SEND|CHAT|" + longest + "b|clRed");
    QCOMPARE(talker.waitForLine("ERROR|"), tooLongChat);
    talker.send("SEND|GHAT|after|clRed");
    QVERIFY(waitForExact(m_bystander, "SEND|talker|GHAT|after|clRed", seen) >= 0);
    for (const QString &line : m_bystander.lines().mid(seen))
        QVERIFY(!line.contains(longest + "b"));

    // Long private messages to one player, far under the line limit: the byte budget passes
    // its burst of 256 KiB, then drops the rest with one notice; the sender stays on.
    seen = int(m_bystander.lines().size());
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes += scrambled("SEND|PMES|bystander|1:00:00 PM+" + QByteArray::number(i) + ' ' +
                           QByteArray(60000, 'm')) +
                 '\n';
    talker.sendBytes(bytes);
    QCOMPARE(talker.waitForLine("ERROR|", 10000), tooMuchText);
    talker.send("SEND|GHAT|done|clRed");
    QVERIFY(waitForExact(m_bystander, "SEND|talker|GHAT|done|clRed", seen, 10000) >= 0);
    int messages = 0;
    for (const QString &line : m_bystander.lines().mid(seen))
        messages += line.startsWith("SEND|talker|PMES|") ? 1 : 0;
    QVERIFY2(messages >= 3 && messages <= 6, qPrintable(QString::number(messages)));
    QCOMPARE(talker.lines().count(tooMuchText), 1);
    QVERIFY(talker.isOpen());
    QVERIFY(m_server->log().contains("talker is sending too many bytes; lines dropped"));
}

void TestLobbydHostile::failedLoginsWaitAcrossConnections_data()
{
    // Three guesses, each on a new connection, after which the waits begin (half a second,
    // then a second at most); the names they try, and the server's limits.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("options");
    const QStringList byName = {"--login-failures", "2", "--address-login-failures", "1000"};
    QTest::newRow("one name") << QStringList{"guarded", "guarded", "guarded", "guarded"} << byName;
    // The same waits, so they tell nobody whether an account has the name.
    QTest::newRow("a name without an account")
        << QStringList{"nobody", "nobody", "nobody", "nobody"} << byName;
    QTest::newRow("one address, many names")
        << QStringList{"guarded", "nobody1", "nobody2", "nobody3"}
        << QStringList{"--login-failures", "1000", "--address-login-failures", "2"};
}

void TestLobbydHostile::failedLoginsWaitAcrossConnections()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, options);
    LobbydProcess server;
    QVERIFY(server.start(options + QStringList{"--login-delay", "0.5", "--login-delay-max", "1"}));
    {
        TestClient owner(server.port());
        QVERIFY(owner.createAccount("guarded", "right12"));
    }
    auto guess = [&](const QString &name, const QString &password) {
        RawClient raw;
        if (!raw.open(server.port()))
            return QString("no connection");
        raw.send("LOGIN|" + name + "|0121|" + password);
        return raw.waitForLine("LOGIN|", 10000);
    };

    QCOMPARE(guess(names[0], "wrong1"), failed);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(guess(names[1], "wrong2"), failed);
    // The third guess waits half a second from the start of the second, reconnecting or not.
    QCOMPARE(guess(names[2], "wrong3"), failed);
    QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed())));

    // Several guesses at once: one waits its turn, the others would wait past the longest
    // wait and are refused at once.
    std::vector<std::unique_ptr<RawClient>> many;
    for (int i = 0; i < 3; ++i) {
        many.push_back(std::make_unique<RawClient>());
        QVERIFY(many.back()->open(server.port()));
    }
    for (int i = 0; i < 3; ++i)
        many[size_t(i)]->send("LOGIN|" + names[3] + "|0121|wrong" + QString::number(4 + i));
    QStringList answers;
    for (auto &raw : many)
        answers << raw->waitForLine("LOGIN|", 10000);
    answers.sort();
    QStringList expected = {failed, tooManyAttempts, tooManyAttempts};
    expected.sort();
    QCOMPARE(answers, expected);

    // The owner with the right password still gets in, after his wait.
    TestClient owner(server.port());
    QVERIFY(owner.login("guarded", "right12"));
}

void TestLobbydHostile::newAccountsPerAddress()
{
    LobbydProcess server;
    QVERIFY(server.start({"--max-new-accounts", "2"}));
    for (const QString name : {"first", "second"}) {
        RawClient raw;
        QVERIFY(rawLogin(raw, server.port(), name));
    }
    RawClient third;
    QVERIFY(third.open(server.port()));
    third.send(newAccountLine("third"));
    QCOMPARE(third.waitForLine("LOGIN|"),
             QString("LOGIN|FAILED|Too many new accounts from your address. Please try again "
                     "later."));
    // Another address has its own allowance; the refused name is still free.
    RawClient elsewhere;
    QVERIFY(openFrom(elsewhere, "127.0.0.2", server.port()));
    QVERIFY(rawLogin(elsewhere, server.port(), "third"));
}

void TestLobbydHostile::connectionsPerAddressAndInAll()
{
    LobbydProcess server;
    QVERIFY(server.start({"--max-connections-per-address", "3", "--max-connections", "5"}));
    // Admitted connections are served: a command before login gets its answer.
    auto admitted = [](RawClient &raw) {
        raw.send("USERINFO|x|");
        return raw.waitForLine("ERROR|") == "ERROR|Please log in first.";
    };
    std::vector<std::unique_ptr<RawClient>> clients;
    auto connectFrom = [&](const char *address) -> RawClient * {
        clients.push_back(std::make_unique<RawClient>());
        return openFrom(*clients.back(), address, server.port()) ? clients.back().get() : nullptr;
    };
    for (int i = 0; i < 3; ++i) {
        RawClient *client = connectFrom("127.0.0.1");
        QVERIFY(client && admitted(*client));
    }
    RawClient *fourth = connectFrom("127.0.0.1");
    QVERIFY(fourth);
    QCOMPARE(fourth->waitForLine("ERROR|"),
             QString("ERROR|Too many connections from your address."));
    QVERIFY(fourth->waitForClosed());

    for (int i = 0; i < 2; ++i) {
        RawClient *client = connectFrom("127.0.0.2");
        QVERIFY(client && admitted(*client));
    }
    RawClient *sixth = connectFrom("127.0.0.2");
    QVERIFY(sixth);
    QCOMPARE(sixth->waitForLine("ERROR|"),
             QString("ERROR|The server is full. Please try again later."));
    QVERIFY(sixth->waitForClosed());

    // A connection that goes makes room for another.
    clients.front()->socket().disconnectFromHost();
    QVERIFY(eventually([&] {
        RawClient next;
        return openFrom(next, "127.0.0.1", server.port()) && admitted(next);
    }));
    QVERIFY(server.log().contains("Too many connections from your address"));
}

void TestLobbydHostile::passwordWorkTakesTurnsByAddress()
{
    // Real password hashing on one thread, no login waits, and room for 50 attempts waiting
    // from one address (a quarter of the queue).
    LobbydProcess server;
    QVERIFY(
        server.start({"--hash-cost", "interactive", "--hash-threads", "1", "--hash-queue", "200",
                      "--login-failures", "1000000", "--address-login-failures", "1000000"}));
    for (const QString name : {"victim", "player"}) {
        TestClient account(server.port());
        QVERIFY(account.createAccount(name, "right12"));
    }
    // 60 guesses at once from one address: each takes tens of milliseconds of hashing.
    std::vector<std::unique_ptr<RawClient>> guessers;
    for (int i = 0; i < 60; ++i) {
        guessers.push_back(std::make_unique<RawClient>());
        QVERIFY(guessers.back()->open(server.port()));
    }
    for (int i = 0; i < 60; ++i)
        guessers[size_t(i)]->send("LOGIN|victim|0121|wrong" + QString::number(i));
    auto answers = [&](const QString &answer) {
        int n = 0;
        for (auto &guesser : guessers)
            n += guesser->lines().contains(answer) ? 1 : 0;
        return n;
    };
    // Past the address's share of the queue, attempts are refused at once.
    QVERIFY(eventually([&] { return answers(busy) >= 1; }));

    // A player from elsewhere takes his turn between the guesses, not behind them all.
    RawClient player;
    QVERIFY(openFrom(player, "127.0.0.2", server.port()));
    player.send("LOGIN|player|0121|right12");
    QVERIFY(player.waitForLine("LOGIN|", 20000).startsWith("LOGIN|SUCCESS|"));
    const int decided = answers(failed) + answers(busy);
    QVERIFY2(decided <= 40, qPrintable(QString("%1 of 60 guesses decided before the player's "
                                               "login")
                                           .arg(decided)));
    // The guesses still waiting are all decided in the end.
    QVERIFY(eventually([&] { return answers(failed) + answers(busy) == 60; }, 30000));
}

QTEST_MAIN(TestLobbydHostile)
#include "tst_lobbyd_hostile.moc"
