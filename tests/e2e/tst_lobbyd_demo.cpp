// The demo world of lobbyd: what a newcomer sees, the moderator account, and a simulated player
// answering a private message.
#include "LobbydHarness.h"
#include "TestEnvironment.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {
// Checks a server started with "--demo" as its clients see it: the catalogue, the news, the
// simulated players and the moderator account. initTestCase writes the configuration before the
// server starts. The tests then share that one server, and each connects clients of its own. The
// moderator's password is known only from the server's console output, so that test reads it there
// before it can log in.
const QStringList demoPlayers = {"Marisol", "Tobiah", "Quillon", "Brenna", "Oskar_V", "Ysolde"};
}

class TestLobbydDemo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void newcomerSeesALivingLobby();
    void moderatorAccount();
    void simulatedPlayerAnswersPolitely();
    void simulatedPlayersCannotBeLoggedInto();

private:
    std::unique_ptr<TestEnvironment> m_env;
    // Declared after m_env, so even without cleanupTestCase the process object is destroyed before
    // the environment it was started in.
    std::unique_ptr<LobbydProcess> m_server;
};

void TestLobbydDemo::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->writeConfig(testConfig());
    m_server = std::make_unique<LobbydProcess>();
    QVERIFY(m_server->start({"--demo"}));
}

void TestLobbydDemo::cleanupTestCase()
{
    m_server.reset();
}

void TestLobbydDemo::newcomerSeesALivingLobby()
{
    TestClient visitor(m_server->port());
    QVERIFY(visitor.createAccount("Visitor", "welcome1"));
    QVERIFY(visitor.waitFor("OnServerStatus") >= 0);

    // A catalogue message holds several lines joined by "/r/". They are flattened first, because a
    // wanted line may arrive in any of the messages.
    QStringList lines;
    for (const QStringList &games : visitor.all("OnGames"))
        lines += games.value(0).split("/r/");
    QVERIFY(visitor.all("OnGames").size() >= 2);
    QVERIFY(lines.contains("game:Word:Glimmix:2.1.4:/glimmix/glimmixsetup.exe"));
    QVERIFY(lines.contains("vornll:Word:Glimmix:2.1.4:/glimmix/glimmixsetup.exe"));
    QVERIFY(lines.contains("game:Word:GlimmixSLOW:2.1.4:/glimmix/glimmixsetup.exe"));
    QVERIFY(lines.contains("vers:1.8.0"));
    QVERIFY(visitor.waitFor("OnNews", "demo-1|Welcome to the Vid Urovu demo lobby!/r/Pick a game "
                                      "room on the left, say hello, or host a game./r/Our demo "
                                      "players answer private messages - try one.") >= 0);

    // Every simulated player is in the newcomer's list, in some room of the catalogue.
    const QList<QStringList> records = visitor.all("OnAddUser");
    for (const QString &player : demoPlayers) {
        // The "+" in the prefix ends the name, so a longer name such as "Marisol2" would not pass
        // for "Marisol".
        const auto it = std::find_if(records.begin(), records.end(), [&](const QStringList &p) {
            return p.value(0).startsWith(player + "+");
        });
        QVERIFY2(it != records.end(), qPrintable(player));
        const QStringList parts = it->value(0).split('+');
        // A record reads name+number+room+game. "Marisol+1+Glimmix+" splits into four parts, the
        // last one empty, and parts[2] is the room. The size test comes first to guard the index.
        QVERIFY2(parts.size() >= 4 && !parts[2].isEmpty(), qPrintable(it->value(0)));
    }
    const TQuarnUser marisol = visitor.userInfo("Marisol");
    QCOMPARE(marisol.City, QString("Valencia"));
    QCOMPARE(marisol.Password, QString());
}

void TestLobbydDemo::moderatorAccount()
{
    // The pattern demands the line feed after the password, so a line that is only half written
    // cannot yield a shortened password.
    const QRegularExpression line("demo moderator: Warden password: (\\S+)\\n");
    const QRegularExpressionMatch match = line.match(m_server->output());
    QVERIFY2(match.hasMatch(), qPrintable(m_server->output()));
    TestClient warden(m_server->port());
    QVERIFY(warden.login("Warden", match.captured(1)));
    QCOMPARE(warden.connection().CurrentUser().Level, QString("H"));
    // The password is shown once to the operator, never logged, and stored at the full
    // interactive cost whatever the server's setting for new accounts.
    QVERIFY(!m_server->log().contains(match.captured(1)));
    {
        // The inner block destroys the query and the connection object before removeDatabase,
        // which must not run while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspect");
        db.setDatabaseName(m_server->database());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("SELECT password_hash FROM accounts WHERE name = 'Warden'"));
        QVERIFY(query.next());
        QVERIFY2(query.value(0).toString().startsWith("$argon2id$v=19$m=65536,t=2,"),
                 qPrintable(query.value(0).toString()));
    }
    QSqlDatabase::removeDatabase("inspect");
}

void TestLobbydDemo::simulatedPlayerAnswersPolitely()
{
    TestClient visitor(m_server->port());
    QVERIFY(visitor.createAccount("Curious", "welcome2"));
    visitor.connection().SendPmes("Marisol|3:00:00 PM+Hello there!");
    const int at = visitor.waitFor("OnPmesReceived", 0, 8000);
    QVERIFY(at >= 0);
    // The index is usable only because the check above has ruled out -1.
    const QStringList answer = visitor.events()[at].parameters;
    QCOMPARE(answer.value(1), QString("Marisol"));
    // time + "+" + text, as a client sends it.
    QVERIFY2(QRegularExpression("^\\d{1,2}:\\d\\d:\\d\\d [AP]M\\+.*Curious")
                 .match(answer.value(0))
                 .hasMatch(),
             qPrintable(answer.value(0)));
}

void TestLobbydDemo::simulatedPlayersCannotBeLoggedInto()
{
    TestClient intruder(m_server->port());
    // An empty password is tried as well, since a profile shows the password as empty and that
    // must not work as a login.
    QVERIFY(!intruder.login("Tobiah", ""));
    QVERIFY(!intruder.login("Tobiah", "anything"));
    QCOMPARE(intruder.all("OnLoginFailed").value(0).value(0),
             QString("Unknown user name or wrong password."));
}

QTEST_MAIN(TestLobbydDemo)
#include "tst_lobbyd_demo.moc"
