// Logging in through the main window against a scripted loopback server.
#include "ChatView.h"
#include "ConnectionInfoForm.h"
#include "LobbyWidgets.h"
#include "LoggedInWindow.h"
#include "LoginFlow.h"
#include "PrivateProfile.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "ScriptedServer.h"
#include "TestEnvironment.h"
#include "Tlobby.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>

namespace {
// Drives the lobby's login, logout, profile and shout handling end to end, with a real main window
// talking to a scripted server on the loopback address. One server and one config folder serve the
// whole run; the config carries the server's port and this key, so both ends scramble alike. Modal
// windows are replaced by callbacks that fill in the fields and return a result, and message boxes
// are recorded as text. A typical test notes the next client index, runs the login window, waits
// for the line the server receives, scripts a reply and then checks the widgets.
constexpr quint16 key = 0x1B5A;

// One scripted run of the login window. Tests fill it by position, so the order of the fields
// matters: {"amy", "hidden", false} leaves accept true and newAccount false.
struct LoginAnswer
{
    QString name;
    QString password;
    bool save = false;
    bool accept = true;
    bool newAccount = false;
};
} // namespace

// Qt Test runs all slots on one object, so members outlive a single test and init() has to reset
// them. It calls init() and cleanup() around each data row too, not just around each function.
class TestLoginFlow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wholeLogin();
    void unsavedPasswordIsNotKept();
    void newAccountSendsLoginNew();
    void newAccountEditedAfterSavingLogsIn();
    void refusedLoginReopensTheWindow();
    void failedLoginWriteStopsTheLogin();
    void profileAnswers_data();
    void profileAnswers();
    void emptyUserId();
    void longSavedNameIsCut();
    void shouts_data();
    void shouts();
    void socketErrorsShowTheirMessage();
    void serverCloseResetsTheWindow();

private:
    // Runs the login window with the given answers, in order; records what it was shown.
    void answerLoginWith(Tlobby &lobby, QList<LoginAnswer> answers);
    // The server numbers its clients in order of connection and is shared by all tests, so the
    // current count is the index the next connection will get. Read it before the login starts;
    // afterwards it would point one too far.
    int nextClient() const { return m_server->clientCount(); }

    // Members are destroyed in reverse order, so the server goes before the environment it was set
    // up in.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<RecordingPrompts> m_prompts;
    QStringList m_shownNames;
    int m_windowsShown = 0;
};

void TestLoginFlow::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // The server has to exist before the config is written, because its port goes into LobbyPort.
    m_server = std::make_unique<ScriptedServer>(key);
    const quint16 gameLink = freeLoopbackPort();
    m_env->writeConfig(QString("ScrambleKey=%1\nServer=127.0.0.1\nLobbyPort=%2\nGameLinkPort=%3\n")
                           .arg(key)
                           .arg(m_server->port())
                           .arg(gameLink));
}

void TestLoginFlow::init()
{
    // A new recorder for each test starts with no messages, which lets tests compare the whole
    // message list rather than search in it.
    m_prompts = std::make_unique<RecordingPrompts>();
    m_shownNames.clear();
    m_windowsShown = 0;
    // Without this, a name saved by one test would prefill the login window of the next and change
    // which start panel shows.
    QFile::remove(m_env->path("data/Zorvik/zorvlobby.ini"));
}

void TestLoginFlow::cleanup()
{
    m_prompts.reset();
}

void TestLoginFlow::answerLoginWith(Tlobby &lobby, QList<LoginAnswer> answers)
{
    // The answers are captured by value and the lambda is mutable, so each call uses up one answer
    // and the next call sees the shorter list.
    lobby.loginFlow().runLoginWindow = [this, answers](TfrmConnectionInfo &form) mutable {
        ++m_windowsShown;
        // Recorded before the fields are overwritten, so it holds what the lobby prefilled: a
        // saved name without a password reads "amy//nosave".
        m_shownNames << form.edtUserId->text() + "/" + form.edtPassword->text() + "/" +
                            (form.checkbox_savepass->isChecked() ? "save" : "nosave");
        // With no answers left the window is cancelled. That lets a test look at a reopened window
        // without starting another login.
        if (answers.isEmpty())
            return int(QDialog::Rejected);
        const LoginAnswer answer = answers.takeFirst();
        form.edtUserId->setText(answer.name);
        form.edtPassword->setText(answer.password);
        form.checkbox_savepass->setChecked(answer.save);
        // The record repeats the name and password put in the fields, as if the new account was
        // not edited afterwards.
        if (answer.newAccount) {
            form.NewAccount = true;
            TQuarnUser record;
            record.Name = answer.name;
            record.Password = answer.password;
            record.Hat = "7";
            form.NewUser = record;
        }
        return int(answer.accept ? QDialog::Accepted : QDialog::Rejected);
    };
}

void TestLoginFlow::wholeLogin()
{
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    const int client = nextClient();
    answerLoginWith(lobby, {{"bob", "s3cret", true}});
    lobby.loginFlow().showloginbox();
    QCOMPARE(ui.label_status->text(), QString("Connecting..."));
    // The line arrives through the event loop, so the test has to wait for it before reading
    // lines().
    QVERIFY(m_server->waitForLines(1, client));
    QCOMPARE(m_server->lines(client), QStringList({"LOGIN|bob|0121|s3cret"}));

    const QString file = m_env->path("data/Zorvik/zorvlobby.ini");
    PrivateProfile ini(file);
    QCOMPARE(ini.readString("Setting", "Name"), QString("bob"));
    QCOMPARE(ini.readString("Setting", "Save"), QString("true"));
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Reads the raw bytes, since the saved password must not stand in the file as plain text. The
    // check at the end of the test shows that it can still be read back.
    QVERIFY(!raw.readAll().contains("s3cret"));

    TQuarnUser me;
    me.Name = "bob";
    m_server->sendLine("LOGIN|SUCCESS|" + me.ToText(), client);
    // The status changes only once the reply has been handled; the plain checks after it rely on
    // that wait.
    QTRY_COMPARE(ui.label_status->text(), QString("Welcome to Vid Urovu!"));
    QVERIFY(lobby.halfSecondTimer()->isActive());
    QVERIFY(!ui.button_connect->isEnabled());
    QVERIFY(ui.button_disconnect->isEnabled());
    QVERIFY(!lobby.state().myipaddress.isEmpty());

    // The next login window shows the saved name and password, ticked.
    lobby.loginFlow().button_disconnectClick();
    // An empty list makes the window cancel at once, so this second run only records what was
    // prefilled.
    answerLoginWith(lobby, {});
    lobby.loginFlow().showloginbox();
    QCOMPARE(m_shownNames.last(), QString("bob/s3cret/save"));
}

void TestLoginFlow::unsavedPasswordIsNotKept()
{
    Tlobby lobby;
    const int client = nextClient();
    answerLoginWith(lobby, {{"amy", "hidden", false}});
    lobby.loginFlow().showloginbox();
    QVERIFY(m_server->waitForLines(1, client));
    PrivateProfile ini(m_env->path("data/Zorvik/zorvlobby.ini"));
    QCOMPARE(ini.readString("Setting", "Save"), QString("false"));
    // The name is still saved without the tick, but the password entry must read as empty.
    QCOMPARE(ini.readString("Setting", "Password"), QString());
    lobby.connection().setActive(false);
    answerLoginWith(lobby, {});
    lobby.loginFlow().showloginbox();
    QCOMPARE(m_shownNames.last(), QString("amy//nosave"));
}

void TestLoginFlow::newAccountSendsLoginNew()
{
    Tlobby lobby;
    const int client = nextClient();
    answerLoginWith(lobby, {{"alice", "pw9", false, true, true}});
    lobby.loginFlow().showloginbox();
    QVERIFY(m_server->waitForLines(1, client));
    TQuarnUser record;
    record.Name = "alice";
    record.Password = "pw9";
    record.Hat = "7";
    // For a new account the whole user record takes the place that the password has in a LOGIN
    // line.
    QCOMPARE(m_server->lines(client), QStringList({"LOGINNEW|alice|0121|" + record.ToText()}));
}

void TestLoginFlow::newAccountEditedAfterSavingLogsIn()
{
    Tlobby lobby;
    const int client = nextClient();
    // Saves a record for "alice" and then changes the name field to "alicia". The record no longer
    // matches the fields, so a plain LOGIN with the field values is expected instead of LOGINNEW.
    lobby.loginFlow().runLoginWindow = [](TfrmConnectionInfo &form) {
        TQuarnUser record;
        record.Name = "alice";
        record.Password = "pw9";
        form.NewAccount = true;
        form.NewUser = record;
        form.edtUserId->setText("alicia");
        form.edtPassword->setText("pw9");
        return int(QDialog::Accepted);
    };
    lobby.loginFlow().showloginbox();
    QVERIFY(m_server->waitForLines(1, client));
    QCOMPARE(m_server->lines(client), QStringList({"LOGIN|alicia|0121|pw9"}));
}

void TestLoginFlow::refusedLoginReopensTheWindow()
{
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    const int client = nextClient();
    answerLoginWith(lobby, {{"bob", "wrong", false}});
    lobby.loginFlow().showloginbox();
    QVERIFY(m_server->waitForLines(1, client));
    m_server->sendLine("LOGIN|FAILED|Wrong password", client);
    // The refusal must open the window a second time. The only answer is spent by then, so that
    // second window is cancelled, and the checks below see the lobby at rest.
    QTRY_COMPARE(m_windowsShown, 2);
    QCOMPARE(m_prompts->messages, QStringList({"Wrong password"}));
    QCOMPARE(ui.label_status->text(), QString("Log in Failed"));
    QVERIFY(ui.button_connect->isEnabled());
    QVERIFY(ui.menu_connect->isEnabled());
    QVERIFY(!ui.button_disconnect->isEnabled());
    QVERIFY(!ui.menu_disconnect->isEnabled());
    QVERIFY(!ui.button_download->isEnabled());
    QVERIFY(!lobby.connection().Active());
}

void TestLoginFlow::failedLoginWriteStopsTheLogin()
{
    // A folder that is a plain file: nothing can be written below it, also as root.
    const QString blocked = m_env->path("data/blocked");
    {
        // The inner scope closes the file before the lobby tries to use its path as a folder.
        QFile plain(blocked);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    // Has to be set before the login window runs, as the settings are written when it is accepted.
    lobby.state().inifilepath = blocked + "/zorvlobby.ini";
    const int clients = m_server->clientCount();
    answerLoginWith(lobby, {{"bob", "pw", true}});
    lobby.loginFlow().showloginbox();
    QCOMPARE(m_prompts->messages.size(), 1);
    QVERIFY(m_prompts->messages.at(0).startsWith("Unable to write to "));
    QVERIFY(ui.label_status->text() != QString("Connecting..."));
    QVERIFY(!lobby.connection().Active());
    // The count is only meaningful after this: a connection made by the lobby would have been
    // accepted by now.
    QVERIFY(m_server->acceptProbe());
    QCOMPARE(m_server->clientCount(), clients);
    QFile::remove(blocked);
}

void TestLoginFlow::profileAnswers_data()
{
    QTest::addColumn<QString>("asked");   // how the user asked: menu, options or nothing
    QTest::addColumn<QString>("name");    // whose record was asked for and answered
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("editable");
    QTest::newRow("own via View Profile") << "menu" << "carl" << true << true;
    QTest::newRow("other via View Profile") << "menu" << "amy" << true << false;
    QTest::newRow("own via the Options window") << "options" << "carl" << true << true;
    QTest::newRow("own, not asked") << "nothing" << "carl" << false << false;
    QTest::newRow("other, not asked") << "nothing" << "amy" << false << false;
}

void TestLoginFlow::profileAnswers()
{
    QFETCH(QString, asked);
    QFETCH(QString, name);
    QFETCH(bool, opened);
    QFETCH(bool, editable);
    LoggedInWindow w(*m_server);
    QVERIFY(w.logIn("carl"));
    QList<bool> shown;
    // Stands in for the profile dialog: notes whether editing was allowed and returns false, as if
    // nothing was changed.
    w.lobby.loginFlow().runProfileDialog = [&](TQuarnUser &, bool canEdit) {
        shown << canEdit;
        return false;
    };
    if (asked == "menu") {
        // The menu action takes its player from this field, so it must be set before the trigger.
        w.lobby.state().selectedplayer = name;
        childNamed<QAction>(w.lobby, "ViewProfile1")->trigger();
        QCOMPARE(w.sent(), QStringList({"USERINFO|" + name + "|"}));
    } else if (asked == "options") {
        w.lobby.loginFlow().requestOwnProfile();
        QCOMPARE(w.sent(), QStringList({"USERINFO|carl|"}));
    }
    TQuarnUser record;
    record.Name = name;
    record.City = "Town";
    QVERIFY(w.send("USERINFO|" + record.ToText()));
    // Compares both the number of dialogs and the edit flag: a record that was not asked for
    // leaves the list empty, and only the user's own record opens as editable.
    QCOMPARE(shown, opened ? QList<bool>{editable} : QList<bool>{});
    // The answer was the one asked for: a second one opens nothing.
    QVERIFY(w.send("USERINFO|" + record.ToText()));
    QCOMPARE(shown.size(), opened ? 1 : 0);
}

void TestLoginFlow::emptyUserId()
{
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    const int clients = m_server->clientCount();
    answerLoginWith(lobby, {{"", "pw", true}});
    lobby.loginFlow().showloginbox();
    QCOMPARE(m_prompts->messages, QStringList({"You must enter in a user id."}));
    // A connection the window made would be accepted before the server's own probe.
    QVERIFY(m_server->acceptProbe());
    QCOMPARE(m_server->clientCount(), clients);
    // Either no settings file or one without a name is accepted; what matters is that the empty
    // name was not stored.
    QVERIFY(!QFile::exists(m_env->path("data/Zorvik/zorvlobby.ini")) ||
            PrivateProfile(m_env->path("data/Zorvik/zorvlobby.ini"))
                .readString("Setting", "Name")
                .isEmpty());
    // The first-time panel shows when no name is saved.
    QCOMPARE(ui.rightPages->currentWidget(), ui.panel_beginning);
}

void TestLoginFlow::longSavedNameIsCut()
{
    PrivateProfile(m_env->path("data/Zorvik/zorvlobby.ini"))
        .writeString("Setting", "Name", "abcdefghijklmnopqrstuvwxyz");
    Tlobby lobby;
    const int client = nextClient();
    // Accepts without touching the fields, so the name that is sent can only come from the
    // settings file.
    lobby.loginFlow().runLoginWindow = [](TfrmConnectionInfo &) { return int(QDialog::Accepted); };
    lobby.loginFlow().showloginbox();
    QVERIFY(m_server->waitForLines(1, client));
    // Field 1 of the LOGIN line is the name. The 26 saved letters must be cut to the first 20, "a"
    // to "t".
    QCOMPARE(m_server->lines(client).first().section('|', 1, 1), QString("abcdefghijklmnopqrst"));
}

void TestLoginFlow::shouts_data()
{
    QTest::addColumn<QString>("shout");
    QTest::addColumn<QString>("shown");
    QTest::newRow("going down")
        << "ReBootNow please"
        << "The Server is going down for Maintaince. You can log back in in a few minutes!";
    // Fixes the precedence: "rebootnow" wins even when "rebootsoon" comes first in the text. The
    // rows also mix upper and lower case, since the match ignores it.
    QTest::newRow("both words")
        << "rebootsoon then REBOOTNOW"
        << "The Server is going down for Maintaince. You can log back in in a few minutes!";
    QTest::newRow("soon") << "rebootSOON"
                          << "The Server will be going DOWN for Maintaince in a few minutes.";
    QTest::newRow("ordinary") << "Tourney At 8 PM"
                              << "ZVK-Announcement: Tourney At 8 PM";
}

void TestLoginFlow::shouts()
{
    QFETCH(QString, shout);
    QFETCH(QString, shown);
    LoggedInWindow w(*m_server);
    QVERIFY(w.logIn("shouty"));
    // The extra field after the shout must not show up in the message; only the text between the
    // first two bars does.
    m_server->sendLine("SHOUT|" + shout + "|rest", w.client);
    QTRY_COMPARE(m_prompts->messages, QStringList({shown}));
}

void TestLoginFlow::socketErrorsShowTheirMessage()
{
    const quint16 closedPort = freeLoopbackPort();
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    lobby.connection().setHost("127.0.0.1");
    lobby.connection().setPort(closedPort);
    // Returns true although nothing listens on the port: it only starts the attempt, and the
    // failure arrives later through the event loop.
    QVERIFY(lobby.connection().setActive(true));
    QTRY_COMPARE(m_prompts->messages, QStringList({"Unable to Connect, Please try again later!"}));
    QVERIFY(ui.button_connect->isEnabled());
}

void TestLoginFlow::serverCloseResetsTheWindow()
{
    LoggedInWindow w(*m_server);
    const LobbyUi &ui = widgetsOf(w.lobby);
    QVERIFY(w.logIn("carl"));
    // Puts something in both chats, both lists and the input line first, so that finding them
    // empty later proves they were cleared.
    ui.addlinetochat("amy: hi", 0x800000);
    ui.addlinetotchat("Tourney tonight", 0x800000);
    ui.lbnames->addItem("amy:1:Lobby Chat:");
    ui.listbox_gameroom->addItem("amy:1:Room:[]");
    ui.mychat_gameroom->setText("half typed");
    m_server->closeClient(w.client);
    QTRY_COMPARE(ui.label_status->text(), QString("You are Disconnected."));
    QVERIFY(ui.mainchat_gameroom->toPlainText().isEmpty());
    QVERIFY(ui.tourneychat->toPlainText().isEmpty());
    QCOMPARE(ui.lbnames->count(), 0);
    QCOMPARE(ui.listbox_gameroom->count(), 0);
    QVERIFY(ui.mychat_gameroom->text().isEmpty());
    QVERIFY(ui.button_connect->isEnabled());
    QVERIFY(!ui.button_disconnect->isEnabled());
}

// The tests create real widgets, so this main, which sets up a full application object, is needed.
QTEST_MAIN(TestLoginFlow)
#include "tst_loginflow.moc"
