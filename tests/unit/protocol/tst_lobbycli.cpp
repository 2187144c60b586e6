// The headless client as a script sees it: arguments, output lines, input operations, exits.
#include "CliEscaping.h"
#include "QuarnUser.h"
#include "ScriptedServer.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {
constexpr quint16 key = 0x2B00;
}

class TestLobbyCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void escaping_data();
    void escaping();
    void badArguments_data();
    void badArguments();
    void refusedConnectionExitsWithOne();
    void session();
    void newAccount();
    void passwordAskedOnTerminal();

private:
    QStringList outputLines(QProcess &p, int count);
    std::unique_ptr<TestEnvironment> m_env;
    QByteArray m_out;
};

void TestLobbyCli::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->writeConfig(QString("ScrambleKey=%1\nModeratorCode=AB12\n").arg(key));
}

void TestLobbyCli::escaping_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "hello"
                           << "hello";
    QTest::newRow("tab") << "a\tb"
                         << "a\\tb";
    QTest::newRow("line ends") << "a\r\nb"
                               << "a\\r\\nb";
    QTest::newRow("backslash") << "c:\\x\\n"
                               << "c:\\\\x\\\\n";
    // What a terminal acts on: a title change, a screen clear, the bell, the C1 introducer.
    QTest::newRow("escape sequences") << "\x1b]0;pwned\x07\x1b[2J"
                                      << "\\x1b]0;pwned\\x07\\x1b[2J";
    QTest::newRow("C1 and DEL") << QStringLiteral("\u009b2J\u007f") << "\\x9b2J\\x7f";
    QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c") << "a\\u2028b\\u2029c";
    QTest::newRow("other letters stay")
        << QStringLiteral("caf\u00e9\u00a0x") << QStringLiteral("caf\u00e9\u00a0x");
}

void TestLobbyCli::escaping()
{
    QFETCH(QString, plain);
    QFETCH(QString, escaped);
    QCOMPARE(escapeField(plain), escaped);
    QCOMPARE(unescapeField(escaped), plain);
    // A backslash that starts no escape, or an escape cut short, stays as it is.
    QCOMPARE(unescapeField("\\q \\x4 \\u12g4 \\"), QString("\\q \\x4 \\u12g4 \\"));
}

void TestLobbyCli::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no user") << QStringList({"--password", "x"});
    QTest::newRow("no password") << QStringList({"--user", "x"});
    QTest::newRow("bad port") << QStringList({"--user", "x", "--password", "y", "--port", "0"});
    QTest::newRow("unknown option") << QStringList({"--user", "x", "--password", "y", "--bogus"});
}

void TestLobbyCli::badArguments()
{
    QFETCH(QStringList, arguments);
    QProcess p;
    p.start(LOBBYCLI_PATH, arguments);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 2);
}

void TestLobbyCli::refusedConnectionExitsWithOne()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(probe.serverPort());
    probe.close();
    QProcess p;
    p.start(LOBBYCLI_PATH,
            {"--host", "127.0.0.1", "--port", port, "--user", "bob", "--password", "pw"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardError().contains("Unable to Connect, Please try again later!"));
}

QStringList TestLobbyCli::outputLines(QProcess &p, int count)
{
    (void)QTest::qWaitFor(
        [&] {
            m_out += p.readAllStandardOutput();
            return m_out.count('\n') >= count || p.state() == QProcess::NotRunning;
        },
        10000);
    m_out += p.readAllStandardOutput();
    QStringList lines = QString::fromUtf8(m_out).split('\n');
    lines.removeLast();
    return lines;
}

void TestLobbyCli::session()
{
    ScriptedServer server(key);
    QProcess p;
    m_out.clear();
    p.start(LOBBYCLI_PATH, {"--host", "127.0.0.1", "--port", QString::number(server.port()),
                            "--user", "bob", "--password", "p w", "--raw"});
    QVERIFY(server.waitForClient());
    QVERIFY(server.waitForLines(1));
    QCOMPARE(server.lines().at(0), QString("LOGIN|bob|0121|p w"));

    TQuarnUser me;
    me.Name = "bob";
    server.sendLine("LOGIN|SUCCESS|" + me.ToText());
    server.sendLine("NEWS|a\tb\\c\r");
    server.sendLine("SERVERSTATS|1`2`3`4`5`6`0.5`100");
    server.sendLine("SEND|amy|CHAT|hi|clRed");
    server.sendLine("SEND|amy|CHAT|\x1b]0;pwned\x07\x1b[2J|clRed");
    const QStringList expected = {
        "OnConnected",
        "OnStringRead\tLOGIN|SUCCESS|" + me.ToText(),
        "OnLoginSuccess\t" + me.ToText(),
        "OnStringRead\tNEWS|a\\tb\\\\c\\r",
        "OnNews\ta\\tb\\\\c\\r",
        "OnStringRead\tSERVERSTATS|1`2`3`4`5`6`0.5`100",
        "OnServerStatus\t0.5,100,3,6,5,1,4,2",
        "OnStringRead\tSEND|amy|CHAT|hi|clRed",
        "OnChatReceived\thi|clRed\tamy",
        "OnStringRead\tSEND|amy|CHAT|\\x1b]0;pwned\\x07\\x1b[2J|clRed",
        "OnChatReceived\t\\x1b]0;pwned\\x07\\x1b[2J|clRed\tamy",
    };
    QCOMPARE(outputLines(p, expected.size()), expected);
    // Nothing the server sent reaches the terminal as a control character.
    QVERIFY(!m_out.contains('\x1b') && !m_out.contains('\x07'));

    p.write("SendChat\thello|clBlue\nSendAdmin\tkick|amy\nJoinSubject\tRoom\\tA\nNoSuchThing\tx\n");
    QVERIFY(server.waitForLines(4));
    QCOMPARE(server.lines().mid(1), QStringList({"SEND|CHAT|hello|clBlue", "HADMIN|AB12|kick|amy",
                                                 "JOINSUBJECT|Room\tA"}));
    QByteArray err;
    QTRY_VERIFY((err += p.readAllStandardError()).contains("Unknown operation: NoSuchThing"));
    // The password on the command line still works, with a warning.
    QVERIFY(err.contains("warning: --password shows the password to every user"));

    server.closeClient();
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(outputLines(p, expected.size() + 1).last(), QString("OnDisconnected"));
}

void TestLobbyCli::newAccount()
{
    ScriptedServer server(key);
    QProcess p;
    m_out.clear();
    // The password from the environment, where the process list does not show it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZORVIK_PASSWORD", "secret");
    p.setProcessEnvironment(environment);
    p.start(LOBBYCLI_PATH, {"--host", "127.0.0.1", "--port", QString::number(server.port()),
                            "--user", "amy", "--new"});
    QVERIFY(server.waitForLines(1));
    TQuarnUser record;
    record.Name = "amy";
    record.Password = "secret";
    QCOMPARE(server.lines().at(0), "LOGINNEW|amy|0121|" + record.ToText());

    // Input ends after one operation: it still goes out before the client leaves.
    p.write("SendGhat\tbye|clNavy\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(server.waitForLines(2));
    QCOMPARE(server.lines().mid(1), QStringList({"SEND|GHAT|bye|clNavy"}));
    QVERIFY(!p.readAllStandardError().contains("warning"));
}

// Without the variable and with a terminal for input, the password is asked for there, and
// what is typed is not shown.
void TestLobbyCli::passwordAskedOnTerminal()
{
    int terminal = -1;
    int input = -1;
    QVERIFY(::openpty(&terminal, &input, nullptr, nullptr, nullptr) == 0);
    // The client must not hold the terminal's other end: its closing ends the input.
    ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
    ::fcntl(terminal, F_SETFL, ::fcntl(terminal, F_GETFL) | O_NONBLOCK);
    ScriptedServer server(key);
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("ZORVIK_PASSWORD");
    p.setProcessEnvironment(environment);
    p.setChildProcessModifier([input] { ::dup2(input, STDIN_FILENO); });
    p.start(LOBBYCLI_PATH,
            {"--host", "127.0.0.1", "--port", QString::number(server.port()), "--user", "bob"});
    ::close(input);
    QByteArray err;
    QTRY_VERIFY((err += p.readAllStandardError()).contains("Password for bob: "));
    QVERIFY(::write(terminal, "s3 cret\n", 8) == 8);
    QVERIFY(server.waitForLines(1));
    QCOMPARE(server.lines().at(0), QString("LOGIN|bob|0121|s3 cret"));
    // The line was read, so the terminal has shown whatever it echoes of it by now.
    QByteArray echoed(256, '\0');
    const ssize_t n = ::read(terminal, echoed.data(), size_t(echoed.size()));
    QVERIFY(!echoed.left(qMax<ssize_t>(n, 0)).contains("s3 cret"));
    // Operations still come from the terminal after the password.
    QVERIFY(::write(terminal, "SendGhat\thi|clNavy\n", 20) == 20);
    QVERIFY(server.waitForLines(2));
    QCOMPARE(server.lines().at(1), QString("SEND|GHAT|hi|clNavy"));
    // The terminal going away ends the input: the client leaves.
    ::close(terminal);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestLobbyCli)
#include "tst_lobbycli.moc"
