// Three players' windows against a real lobbyd: one joins a room, makes a friend of the
// second and ignores the third; the player lists, captions, rooms tree, friends list and
// notices of both sides follow.
#include "ChatView.h"
#include "ConnectionInfoForm.h"
#include "LobbyWidgets.h"
#include "LobbydHarness.h"
#include "LoginFlow.h"
#include "Optionsform.h"
#include "PlayerLists.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "RoomsTree.h"
#include "SettingsStore.h"
#include "TestEnvironment.h"
#include "Tlobby.h"

#include "TextTree.h"
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>

namespace {
// The lines of a view with their colours (0x00BBGGRR).
QList<QPair<QString, quint32>> shown(const ChatView *view)
{
    QList<QPair<QString, quint32>> lines;
    for (qsizetype line = 0; line < view->lineCount(); ++line) {
        const QString text = view->lineText(line);
        if (text.isEmpty())
            continue;
        const QColor c = view->lineRuns(line).first().color;
        lines.append({text, quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16});
    }
    return lines;
}
bool hasLine(const ChatView *view, const QString &text, quint32 colour)
{
    return shown(view).contains(qMakePair(text, colour));
}
bool mentions(const ChatView *view, const QString &text)
{
    return view->toPlainText().contains(text);
}

constexpr quint32 blue = 0xFF0000;
constexpr quint32 navy = 0x800000;

struct Player
{
    explicit Player(const QString &name) : name(name)
    {
        lobby.attachOptions(&options);
        lobby.loginFlow().runLoginWindow = [this](TfrmConnectionInfo &form) {
            form.edtUserId->setText(this->name);
            form.edtPassword->setText("secret1");
            if (!created) {
                TQuarnUser record;
                record.Name = this->name;
                record.Password = "secret1";
                form.NewAccount = true;
                form.NewUser = record;
                created = true;
            }
            return int(QDialog::Accepted);
        };
    }
    const LobbyUi &ui() const { return widgetsOf(lobby); }
    bool login()
    {
        lobby.loginFlow().showloginbox();
        return QTest::qWaitFor([this] { return lobby.connection().LoggedIn(); }, 10000);
    }
    QString name;
    bool created = false;
    Tlobby lobby;
    TOptions options;
};
} // namespace

class TestListsEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void friendsIgnoreAndRooms();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<LobbydProcess> m_lobbyd;
};

void TestListsEndToEnd::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_lobbyd = std::make_unique<LobbydProcess>();
    QVERIFY(startLobbydForWindows(*m_env, *m_lobbyd,
                                  "game:Dice:Dice Poker:1.0.0:/dicepoker/setup.exe\n"));
}

void TestListsEndToEnd::friendsIgnoreAndRooms()
{
    RecordingPrompts prompts;
    Player ann("ann7"), ben("ben8"), cat("cat9");
    for (Player *p : {&ann, &ben, &cat})
        QVERIFY(p->login());
    for (Player *p : {&ann, &ben, &cat})
        QTRY_COMPARE_WITH_TIMEOUT(p->ui().lbnames->count(), 3, 10000);
    QTRY_COMPARE(ann.ui().label_playerslist->text(), QString("Players Online(3)"));
    QCOMPARE(ben.lobby.playerLists().findlbnamegame("ann7", ben.ui().lbnames),
             QString("Lobby Chat"));

    // ann goes to the dice room: ben's online list, caption and rooms tree follow.
    ann.lobby.connection().JoinSubject("Dice Poker");
    QTRY_COMPARE_WITH_TIMEOUT(ann.ui().label_gamename->text(), QString("Dice Poker"), 10000);
    QTRY_COMPARE(ben.lobby.playerLists().findlbnamegame("ann7", ben.ui().lbnames),
                 QString("Dice Poker"));
    TextTreeNode *node = ben.lobby.roomsTree().FindSubjectTreeNode("ann7");
    QVERIFY(node);
    QVERIFY(node->parent());
    QCOMPARE(node->parent()->text(0), QString("Dice Poker"));
    QCOMPARE(ben.ui().label_playerslist->text(), QString("Players Online(3)"));
    QCOMPARE(ann.ui().listbox_gameroom->entries()->entries(),
             QStringList({"ann7:1:Dice Poker:[]"}));

    // ann makes ben a friend and ignores cat; both are written to ann's settings.
    ann.lobby.playerLists().lbnamesMouseDown(
        ann.ui().lbnames, ann.lobby.playerLists().findlbname("ben8", ann.ui().lbnames));
    QCOMPARE(ann.lobby.state().selectedplayer, QString("ben8"));
    childNamed<QAction>(ann.lobby, "AddFriend1")->trigger();
    ann.lobby.state().selectedplayer = "Cat9";
    childNamed<QAction>(ann.lobby, "Ignore1")->trigger();
    QCOMPARE(ann.ui().listbox_friends->entries()->entries(), QStringList({"0ben8"}));
    QCOMPARE(ann.ui().listbox_ignored->entries()->entries(), QStringList({"cat9"}));
    const LobbySettings saved = loadinifile(ann.lobby.state().inifilepath);
    QCOMPARE(saved.friends, QStringList({"1ben8"}));
    QCOMPARE(saved.ignored, QStringList({"cat9"}));

    // With "Show Only Friends", ben joining the room is told to ann in blue, cat not at all.
    LobbyOptions values;
    values.show = 1;
    values.flashfriends1 = false;
    ann.options.applySettings(values);
    values.show = 0;
    ben.options.applySettings(values);
    ann.lobby.Timer1Timer();
    ben.lobby.connection().JoinSubject("Dice Poker");
    QTRY_VERIFY_WITH_TIMEOUT(
        hasLine(ann.ui().mainchat_gameroom, "ben8 has joined the lobby.", blue), 10000);
    // ben's own join keeps his notices quiet until his timer's next tick.
    QTRY_VERIFY(!ben.lobby.state().joiningsubject);
    cat.lobby.connection().JoinSubject("Dice Poker");
    QTRY_COMPARE_WITH_TIMEOUT(ann.ui().listbox_gameroom->count(), 3, 10000);
    QVERIFY(!mentions(ann.ui().mainchat_gameroom, "cat9 has joined"));
    QCOMPARE(ann.ui().label_gamelist->text(), QString("Players in Lobby(3)"));
    // ben, showing everything, is told of cat in navy.
    QTRY_VERIFY_WITH_TIMEOUT(
        hasLine(ben.ui().mainchat_gameroom, "cat9 has joined the lobby.", navy), 10000);
    QTRY_COMPARE(ben.ui().label_gamelist->text(), QString("Players in Lobby(3)"));

    // cat's chat does not reach ann; ben's does.
    cat.ui().mychat_gameroom->setText("from cat");
    QTest::keyClick(cat.ui().mychat_gameroom, Qt::Key_Return);
    ben.ui().mychat_gameroom->setText("from ben");
    QTest::keyClick(ben.ui().mychat_gameroom, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(mentions(ann.ui().mainchat_gameroom, "ben8: from ben"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(mentions(ben.ui().mainchat_gameroom, "cat9: from cat"), 10000);
    QVERIFY(!mentions(ann.ui().mainchat_gameroom, "from cat"));

    // ben leaves the server: ann's lists, caption, friends and notices follow.
    ben.lobby.loginFlow().button_disconnectClick();
    QTRY_VERIFY_WITH_TIMEOUT(hasLine(ann.ui().listbox_alerts, "ben8 has disconnected.", blue),
                             10000);
    QTRY_VERIFY(hasLine(ann.ui().mainchat_gameroom, "ben8 has left the room.", blue));
    QCOMPARE(ann.ui().listbox_friends->entries()->entries(), QStringList({"1ben8"}));
    QTRY_COMPARE(ann.ui().label_playerslist->text(), QString("Players Online(2)"));
    QTRY_COMPARE(ann.ui().listbox_gameroom->count(), 2);
    QTRY_VERIFY(!cat.lobby.roomsTree().FindSubjectTreeNode("ben8"));

    // And comes back: online again, on top of the friends list.
    QVERIFY(ben.login());
    QTRY_VERIFY_WITH_TIMEOUT(hasLine(ann.ui().listbox_alerts, "ben8 has connected.", blue), 10000);
    QCOMPARE(ann.ui().listbox_friends->entries()->entries(), QStringList({"0ben8"}));
    QTRY_COMPARE(ann.ui().label_playerslist->text(), QString("Players Online(3)"));
}

QTEST_MAIN(TestListsEndToEnd)
#include "tst_lists_e2e.moc"
