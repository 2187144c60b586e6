// Accounts on a real lobbyd: creating, logging in, every refusal, the stored password, a second
// login of the same name, profiles and their protected fields, and --set-level.
#include "LobbydHarness.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// Checks account handling by talking to one running lobbyd, whose process and accounts are shared
// by all the tests below. Most tests use TestClient, which logs in and records the events it
// receives; where the exact protocol line matters, RawClient sends it as text. Because accounts
// outlive the test that made them, each test works with names of its own, except "taken", which is
// created up front for the refusal and repeated-failure tests. Where the order of events matters,
// a test takes a mark or an event index first and waits from there, so an earlier event cannot
// satisfy a later check.
class TestLobbydAccounts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void newAccountThenLogin();
    void passwordStoredOnlyAsSlowHash();
    void refusals_data();
    void refusals();
    void repeatedFailuresClose();
    void secondLoginReplacesTheFirst();
    void profileReadAndUpdate();
    void passwordChangeThroughProfile();
    void setLevel();

private:
    // Declared before the server so that it is destroyed after it: members go in reverse order of
    // declaration.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<LobbydProcess> m_server;
};

// The configuration is written before the process starts. A failed QVERIFY here makes Qt Test skip
// the remaining tests, so none of them runs without a server.
void TestLobbydAccounts::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->writeConfig(testConfig());
    m_server = std::make_unique<LobbydProcess>();
    QVERIFY(m_server->start());
    // Accounts the refusal table relies on.
    TestClient taken(m_server->port());
    // Besides the duplicate-name rows, this account serves the successful login after each refusal
    // and the five failed logins in repeatedFailuresClose.
    QVERIFY(taken.createAccount("taken", "secret1"));
}

void TestLobbydAccounts::cleanupTestCase()
{
    // Ends the server object here, while the environment it was started in still exists, instead
    // of leaving it to the destructor of the test object.
    m_server.reset();
}

// Creating an account also logs it in, which is why the login count is already 1 in the first
// block and 2 after the next login.
void TestLobbydAccounts::newAccountThenLogin()
{
    TQuarnUser record;
    record.Name = "alice";
    record.Password = "wonder5";
    record.City = "Oslo";
    record.Gender = "Female";
    // What only the server may set is ignored in a new account's record.
    record.Level = "H";
    record.LoginCount = 77;
    record.SilenceLeft = 5;
    {
        // The block ends this client before the next one logs in. The reference to the current
        // user points into its connection and must not be used beyond the block.
        TestClient client(m_server->port());
        QVERIFY(client.createAccount("alice", record));
        QVERIFY(client.count("OnNewSuccess") == 1);
        const TQuarnUser &me = client.connection().CurrentUser();
        QCOMPARE(me.Name, QString("alice"));
        QCOMPARE(me.Password, QString("wonder5"));
        QCOMPARE(me.City, QString("Oslo"));
        QCOMPARE(me.Gender, QString("Female"));
        QCOMPARE(me.Level, QString("W"));
        QCOMPARE(me.LoginCount, 1);
        QCOMPARE(me.SilenceLeft, 0);
        QVERIFY(me.MemberSince > 40000);
        QVERIFY(me.FirstLogin >= me.MemberSince);
    }
    TestClient again(m_server->port());
    QVERIFY(again.login("alice", "wonder5"));
    const TQuarnUser &me = again.connection().CurrentUser();
    QCOMPARE(me.LoginCount, 2);
    QCOMPARE(me.Password, QString("wonder5"));
    QCOMPARE(me.City, QString("Oslo"));
    // A name is one account whatever its letter case; the record carries the stored spelling.
    TestClient otherCase(m_server->port());
    QVERIFY(otherCase.login("ALICE", "wonder5"));
    QCOMPARE(otherCase.connection().CurrentUser().Name, QString("alice"));
}

// Looks for the password in three places: the account's row, the raw database files and the
// server's log. The password is an unusual string, so finding it anywhere could not be a chance
// match.
void TestLobbydAccounts::passwordStoredOnlyAsSlowHash()
{
    TestClient client(m_server->port());
    QVERIFY(client.createAccount("hashed", "Zq8vK2mw"));
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspect");
    db.setDatabaseName(m_server->database());
    QVERIFY(db.open());
    {
        // The query gets its own block because it must be gone before the connection is closed and
        // removed.
        QSqlQuery query(db);
        QVERIFY(query.exec("SELECT password_hash FROM accounts WHERE name = 'hashed'"));
        QVERIFY(query.next());
        const QString hash = query.value(0).toString();
        QVERIFY2(hash.startsWith("$argon2id$"), qPrintable(hash));
        QVERIFY(!hash.contains("Zq8vK2mw"));
    }
    db.close();
    // Drops the last handle to the connection; Qt warns that a connection is still in use if
    // removeDatabase is called while one exists.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("inspect");
    // Nowhere in the database files, and not in the log either.
    for (const QString &suffix : {QString(), QString("-wal")}) {
        // The empty suffix gives the main file, the other SQLite's write-ahead log, where recent
        // writes can sit while the server runs. That log need not exist, so a file that does not
        // open is passed over.
        QFile file(m_server->database() + suffix);
        if (file.open(QIODevice::ReadOnly))
            QVERIFY(!file.readAll().contains("Zq8vK2mw"));
    }
    QVERIFY(!m_server->log().contains("Zq8vK2mw"));
}

// Each row is a complete protocol line and the exact reason expected in reply. Rows break one rule
// at a time where possible, so the reason shows which check refused the line.
void TestLobbydAccounts::refusals_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason");
    auto record = [](const QString &name, const QString &password) {
        TQuarnUser user;
        user.Name = name;
        user.Password = password;
        return user.ToText();
    };
    // Puts the same name in the line and in the record; the row about differing names has to build
    // its line by hand.
    auto newAccount = [&](const QString &name, const QString &password) {
        return "LOGINNEW|" + name + "|0121|" + record(name, password);
    };
    QTest::newRow("wrong password") << "LOGIN|taken|0121|secret2"
                                    << "Unknown user name or wrong password.";
    // Same reason as for a wrong password, so the reply does not tell whether the name exists.
    QTest::newRow("unknown name") << "LOGIN|nobody|0121|secret1"
                                  << "Unknown user name or wrong password.";
    QTest::newRow("empty name") << "LOGIN||0121|secret1"
                                << "Please provide a User ID.";
    QTest::newRow("old revision") << "LOGIN|taken|0120|secret1"
                                  << "This lobby version is not supported. Please download the "
                                     "current lobby.";
    QTest::newRow("name taken") << newAccount("taken", "other12")
                                << "That username is already taken.";
    QTest::newRow("name taken, other case")
        << newAccount("TAKEN", "other12") << "That username is already taken.";
    QTest::newRow("new, empty name") << newAccount("", "other12") << "Please provide a User ID.";
    QTest::newRow("special character")
        << newAccount("al!ce", "other12") << "Special Characters are not allowed in Usernames.";
    QTest::newRow("two letters") << newAccount("ab", "other12")
                                 << "Username must be at least three letters.";
    // Three characters long, so the length rule is met and the space itself must be what is
    // refused.
    QTest::newRow("space") << newAccount("a b", "other12") << "No Spaces allowed in Usernames.";
    // Sixteen letters is one over the limit of 15.
    QTest::newRow("sixteen letters")
        << newAccount("abcdefghijklmnop", "other12") << "Username must be at most 15 characters.";
    QTest::newRow("four-letter password") << newAccount("bobby", "abcd") << "Password is too short";
    QTest::newRow("ten-letter password")
        << newAccount("bobby", "abcdefghij") << "Password is too long";
    // Five letters, yet the expected reason is the match with the name and not the length.
    QTest::newRow("password is the name")
        << newAccount("bobby", "bobby") << "Your password cannot be the same as your username";
    QTest::newRow("password 'PassWord'")
        << newAccount("bobby", "PassWord") << "That is not a valid password";
    // The password is the one refused in the row above, but the reason expected here is about the
    // name: the name is judged before the password.
    QTest::newRow("filtered word in the name")
        << newAccount("BigIdiot7", "PassWord") << "That is not a valid username";
    // An empty password has a reason of its own instead of being reported as too short.
    QTest::newRow("empty password")
        << newAccount("bobby", "") << "Please make sure the Password fields match.";
    QTest::newRow("separator in password")
        << newAccount("bobby", "ab|cdef") << "Passwords may not contain | or ^.";
    QTest::newRow("name differs from record")
        << "LOGINNEW|bobby|0121|" + record("robby", "secret1")
        << "The user name does not match the account details.";
    // Starts from a valid record and spoils one field: index 11, the twelfth, must be a number.
    // The split relies on ToText joining the fields with ^.
    QStringList fields = record("bobby", "secret1").split('^');
    fields[11] = "abc"; // the login count
    QTest::newRow("unreadable record")
        << "LOGINNEW|bobby|0121|" + fields.join('^') << "The account details could not be read.";
    TQuarnUser withBar;
    withBar.Name = "bobby";
    withBar.Password = "secret1";
    withBar.FirstName = "Bo|b";
    QTest::newRow("separator in a field")
        << "LOGINNEW|bobby|0121|" + withBar.ToText() << "Account details may not contain \"|\".";
}

// Runs once per row on a fresh connection, so failures from one row do not add up with those of
// another.
void TestLobbydAccounts::refusals()
{
    QFETCH(QString, line);
    QFETCH(QString, reason);
    RawClient client;
    QVERIFY(client.open(m_server->port()));
    client.send(line);
    QCOMPARE(client.waitForLine("LOGIN|"), "LOGIN|FAILED|" + reason);
    // A refused login leaves the connection open for another try.
    client.send("LOGIN|taken|0121|secret1");
    // 14 is the length of "LOGIN|SUCCESS|" (6 + 8); what follows it in the line is not compared.
    QCOMPARE(client.waitForLine("LOGIN|").left(14), QString("LOGIN|SUCCESS|"));
}

// The fifth failure still gets its ordinary refusal; the error line and the closing of the
// connection come after it. The attempts all share one connection.
void TestLobbydAccounts::repeatedFailuresClose()
{
    RawClient client;
    QVERIFY(client.open(m_server->port()));
    for (int i = 0; i < 5; ++i) {
        client.send("LOGIN|taken|0121|wrong" + QString::number(i));
        QCOMPARE(client.waitForLine("LOGIN|"),
                 QString("LOGIN|FAILED|Unknown user name or wrong password."));
    }
    QCOMPARE(client.waitForLine("ERROR|"), QString("ERROR|Too many failed logins."));
    QVERIFY(client.waitForClosed());
}

void TestLobbydAccounts::secondLoginReplacesTheFirst()
{
    TestClient watcher(m_server->port());
    QVERIFY(watcher.createAccount("watcher", "look123"));
    TestClient first(m_server->port());
    QVERIFY(first.createAccount("twice", "again12"));
    // The parameter holds name, hat and room joined with +. Waiting for this first arrival before
    // taking the mark keeps it from being mistaken for the second one.
    QVERIFY(watcher.waitFor("OnAddUser", "twice+1+Lobby Chat+") >= 0);

    const int watcherMark = watcher.mark();
    TestClient second(m_server->port());
    QVERIFY(second.login("twice", "again12"));

    // waitFor gives the index of the event found, or a negative number on failure. The index is
    // used to read the message and then as the starting point for the disconnection, which must
    // follow it.
    const int told = first.waitFor("OnServerError");
    QVERIFY(told >= 0);
    QCOMPARE(first.events()[told].parameters.value(0),
             QString("You have logged in from another place; this connection is closed."));
    QVERIFY(first.waitFor("OnDisconnected", told) >= 0);

    // Everyone else sees the old session leave and the new one arrive, in that order.
    const int gone = watcher.waitFor("OnGRemoveUser", "twice", watcherMark);
    QVERIFY(gone >= 0);
    QVERIFY(watcher.waitFor("OnAddUser", "twice+1+Lobby Chat+", gone) >= 0);
    // The new session works: its line reaches the watcher.
    second.connection().SendGhat("still here|clBlue");
    QVERIFY(watcher.waitForExact("OnGhatReceived", {"still here|clBlue", "twice"}) >= 0);
}

void TestLobbydAccounts::profileReadAndUpdate()
{
    TestClient owner(m_server->port());
    TestClient viewer(m_server->port());
    QVERIFY(owner.createAccount("owner", "mine123"));
    QVERIFY(viewer.createAccount("viewer", "look456"));

    // Another player's record never carries the password; the own record carries the login's.
    QCOMPARE(viewer.userInfo("owner").Password, QString());
    QCOMPARE(owner.userInfo("owner").Password, QString("mine123"));
    // The baseline is read through the viewer, as the later record is, so both are the same view
    // of the account.
    const TQuarnUser before = viewer.userInfo("owner");
    QCOMPARE(before.Name, QString("owner"));

    // A reference to the connection's own record: these edits change what SendUserUpdate sends.
    // Permitted and protected fields are mixed on purpose, to show that the server stores the
    // former and keeps its own values for the latter within one update.
    TQuarnUser &mine = owner.connection().CurrentUser();
    mine.City = "Bergen";
    mine.Comments = "good/r/game";
    mine.Gender = "Male";
    mine.Hat = "4"; // a moderator's hat: not for a plain player
    mine.Level = "H";
    mine.LoginCount = 999;
    mine.MinutesPlayed = 5000;
    mine.SilenceLeft = 60;
    mine.MemberSince = 1;
    mine.FirstLogin = 2;
    mine.ExtraNumber = 42;
    mine.ExtraText = "forged";
    owner.connection().SendUserUpdate();
    // The viewer asks over another connection, so the update has to be dealt with before its
    // request goes out.
    QVERIFY(owner.sync());

    const TQuarnUser after = viewer.userInfo("owner");
    QCOMPARE(after.City, QString("Bergen"));
    QCOMPARE(after.Comments, QString("good/r/game"));
    QCOMPARE(after.Gender, QString("Male"));
    QCOMPARE(after.Password, QString());
    QCOMPARE(after.Hat, before.Hat);
    QCOMPARE(after.Level, before.Level);
    QCOMPARE(after.LoginCount, before.LoginCount);
    QCOMPARE(after.MinutesPlayed, before.MinutesPlayed);
    QCOMPARE(after.SilenceLeft, 0);
    QCOMPARE(after.MemberSince, before.MemberSince);
    QCOMPARE(after.FirstLogin, before.FirstLogin);
    QCOMPARE(after.ExtraNumber, before.ExtraNumber);
    QCOMPARE(after.ExtraText, before.ExtraText);

    // A hat the player may wear is stored, and everyone's list shows it.
    const int viewerMark = viewer.mark();
    owner.connection().CurrentUser().Hat = "12";
    owner.connection().SendUserUpdate();
    QVERIFY(viewer.waitFor("OnAddUser", "owner+12+Lobby Chat+", viewerMark) >= 0);
    QCOMPARE(viewer.userInfo("owner").Hat, QString("12"));

    // Somebody else's profile cannot be written.
    const int ownerMark = owner.mark();
    // The viewer's own record, name included, replaces the owner's whole local record, so the
    // update names an account other than the one logged in.
    TQuarnUser forged = viewer.userInfo("viewer");
    forged.City = "Nowhere";
    owner.connection().CurrentUser() = forged;
    owner.connection().SendUserUpdate();
    QVERIFY(owner.waitFor("OnServerError", "You can only change your own profile.", ownerMark) >=
            0);
    // The viewer never set a city, so an empty one means nothing was written.
    QCOMPARE(viewer.userInfo("viewer").City, QString());
    QVERIFY(m_server->log().contains("tried to change the profile of \"viewer\""));
}

// The password is changed by editing the local record and sending it. The block ends that session,
// and fresh logins then show that the old password is refused and the new one accepted.
void TestLobbydAccounts::passwordChangeThroughProfile()
{
    {
        TestClient client(m_server->port());
        QVERIFY(client.createAccount("changer", "first12"));
        // A new password that breaks the rules changes nothing.
        int from = client.mark();
        client.connection().CurrentUser().Password = "abc";
        client.connection().SendUserUpdate();
        QVERIFY(client.waitFor("OnServerError", "Password is too short", from) >= 0);

        from = client.mark();
        client.connection().CurrentUser().Password = "second2";
        client.connection().SendUserUpdate();
        QVERIFY(client.sync());
        // The session began with the old password, yet its own record must now carry the new one.
        QCOMPARE(client.userInfo("changer").Password, QString("second2"));
    }
    TestClient oldPassword(m_server->port());
    QVERIFY(!oldPassword.login("changer", "first12"));
    TestClient newPassword(m_server->port());
    QVERIFY(newPassword.login("changer", "second2"));
}

void TestLobbydAccounts::setLevel()
{
    TestClient client(m_server->port());
    QVERIFY(client.createAccount("climber", "up12345"));
    // Works on the database file while the server is running. The results are 0 for a level set, 1
    // for an unknown name and 2 for a level not accepted, here a lower-case letter and two
    // letters.
    QCOMPARE(LobbydProcess::setLevel(m_server->database(), "climber", "T"), 0);
    QCOMPARE(LobbydProcess::setLevel(m_server->database(), "nobody", "T"), 1);
    QCOMPARE(LobbydProcess::setLevel(m_server->database(), "climber", "t"), 2);
    QCOMPARE(LobbydProcess::setLevel(m_server->database(), "climber", "TH"), 2);
    client.close();
    TestClient later(m_server->port());
    QVERIFY(later.login("climber", "up12345"));
    // Also shows that the two refused calls after the successful one left the level alone.
    QCOMPARE(later.connection().CurrentUser().Level, QString("T"));
}

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestLobbydAccounts)
#include "tst_lobbyd_accounts.moc"
