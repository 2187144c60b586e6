// Two players' windows against a real lobbyd host and join games of the real dice game zvgame:
// a match played out from the hosted-games tree, a join refused while a game runs, a join
// from an invitation, and a join refused by a host who ignores the joiner.
#include "FriendsAndIgnore.h"
#include "GameLink.h"
#include "Hosting.h"
#include "HostingGames.h"
#include "InvitationWindow.h"
#include "Invitations.h"
#include "LobbyConfig.h"
#include "LobbyWidgets.h"
#include "LobbydHarness.h"
#include "LoginFlow.h"
#include "NamedLock.h"
#include "Optionsform.h"
#include "PrivateProfile.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "Shell.h"
#include "TestEnvironment.h"
#include "TextTree.h"
#include "Tlobby.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <signal.h>
#include <sys/types.h>

namespace {

const QString room = QStringLiteral("Dice Poker");
const QString annsGame = QStringLiteral("ann - Dice Poker");
const QString cannotJoin =
    QStringLiteral("You can not join a game while playing another Zorvik Software Game.");
const QString ignoring =
    QStringLiteral("ann is ignoring you, you are not allowed to join the game.");
TInvited *invitationWindow(const Player &p)
{
    return p.lobby.findChild<TInvited *>("invited");
}

} // namespace

class TestHostingEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void hostAndJoinPlayAMatch();
    void noSecondGameWhilePlaying();
    void invitationJoins();
    void ignoredPlayerIsRefused();

private:
    Game *gameOf(const QString &player) const { return m_starter->gameOf(player); }
    void hostAsAnn();
    void checkMatchPlayedOut();
    int deleteGamesSentBy(const QString &name);

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<LobbydProcess> m_lobbyd;
    std::unique_ptr<RecordingPrompts> m_prompts;
    std::unique_ptr<Player> m_ann;
    std::unique_ptr<Player> m_ben;
    // The address ann's window hands out, as the lobby picks it from this machine's.
    QString m_address;
    quint16 m_gamePort = 0;
    quint16 m_benLinkPort = 0;
    std::unique_ptr<GameStarter> m_starter;
};

int TestHostingEndToEnd::deleteGamesSentBy(const QString &name)
{
    // The server logs each command with its sender and length: "DELETEGAME|" + the name.
    const QString line = QStringLiteral(" %1: DELETEGAME (%2 characters)")
                             .arg(name)
                             .arg(QStringLiteral("DELETEGAME|").size() + name.size());
    return int(m_lobbyd->log().count(line));
}

void TestHostingEndToEnd::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_lobbyd = std::make_unique<LobbydProcess>();
    QVERIFY(startLobbydForWindows(*m_env, *m_lobbyd,
                                  "game:Dice:Dice Poker:1.0.0:/dicepoker/setup.exe\n"));
    // The games' port goes into the shared configuration before the process reads it.
    m_gamePort = freeLoopbackPort();
    {
        QFile config(m_env->configPath());
        QVERIFY(config.open(QIODevice::Append));
        config.write(QStringLiteral("GamePort=%1\n").arg(m_gamePort).toUtf8());
    }
    QVERIFY(QDir().mkpath(m_env->path("data/Zorvik")));
    PrivateProfile registry(m_env->path("data/Zorvik/registry.ini"));
    registry.writeString("Software\\Zorvik\\Dice Poker", "InstallPath", ZVGAME_PATH);
    registry.writeString("Software\\Zorvik\\Dice Poker", "Version", "1.0.0");

    m_address = LoginFlow::getipnumber().left(20);
    m_prompts = std::make_unique<RecordingPrompts>();
    m_ann = std::make_unique<Player>("ann");
    m_ben = std::make_unique<Player>("ben");
    // The second window finds the process-wide game-link port taken (its box is removed
    // below); it gets a port of its own, where the link listens again after each game.
    m_benLinkPort = freeLoopbackPort();
    QVERIFY(m_ben->link().listen(m_benLinkPort));
    const LobbyConfig &shared = LobbyConfig::instance();
    QCOMPARE(shared.gamePort, m_gamePort);
    QCOMPARE(m_ann->link().port(), shared.gameLinkPort);
    QVERIFY(m_ann->link().isListening());
    // Both games use the one game port: ann's listens on it, ben's connects to it.
    m_starter = std::make_unique<GameStarter>(*m_env);
    QVERIFY(m_starter->configure("ann", shared.gamePort, shared.gameLinkPort));
    QVERIFY(m_starter->configure("ben", shared.gamePort, m_benLinkPort));
    Shell::setStarterForTesting([this](const QString &program, const QStringList &arguments) {
        return m_starter->start(program, arguments);
    });

    for (Player *p : {m_ann.get(), m_ben.get()}) {
        p->lobby.loginFlow().showloginbox();
        QTRY_VERIFY_WITH_TIMEOUT(p->lobby.connection().LoggedIn(), patience);
    }
    // ann hosts directly, so joiners get her address: assisted hosting (the default) would
    // send them through the relay instead.
    QAction *assisted = m_ann->ui().menu_assisted;
    if (assisted->isChecked())
        assisted->trigger();
    QVERIFY(!assisted->isChecked());
    for (Player *p : {m_ann.get(), m_ben.get()}) {
        p->lobby.connection().JoinSubject(room);
        QTRY_COMPARE_WITH_TIMEOUT(p->lobby.state().currentRoom, room, patience);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_ann->ui().listbox_gameroom->count(), 2, patience);
    QTRY_COMPARE_WITH_TIMEOUT(m_ben->ui().listbox_gameroom->count(), 2, patience);
    m_prompts->messages.removeAll("Check to make sure there is only one Lobby open");
    QCOMPARE(m_prompts->messages, QStringList());
    QCOMPARE(m_prompts->questions, QStringList());
}

void TestHostingEndToEnd::init()
{
    m_prompts->messages.clear();
    m_prompts->questions.clear();
    m_starter->clear();
    QVERIFY(!alreadyrunning("kivroz"));
}

void TestHostingEndToEnd::cleanup()
{
    m_starter->killAll();
    // Gone games close their links: both windows are back to no game. Waited for even after
    // a failure (which cuts QTRY waits short), so the next case starts from no game.
    QVERIFY(QTest::qWaitFor(
        [this] {
            return m_ann->link().isListening() && m_ben->link().isListening() &&
                   hostedGames(*m_ann).isEmpty() && hostedGames(*m_ben).isEmpty();
        },
        patience));
}

void TestHostingEndToEnd::cleanupTestCase()
{
    Shell::setStarterForTesting({});
    m_starter->clear();
    m_ann.reset();
    m_ben.reset();
    m_prompts.reset();
}

void TestHostingEndToEnd::hostAsAnn()
{
    QPushButton *host = m_ann->ui().button_host;
    QVERIFY(!host->isHidden());
    host->click();
    QTRY_VERIFY_WITH_TIMEOUT(gameOf("ann"), patience);
    QCOMPARE(gameOf("ann")->arguments, QStringList({"ann", m_address, "true", "e"}));
    QVERIFY(host->isHidden());
    QCOMPARE(m_ann->lobby.state().hostedGame, room);
    // The game waits for its player, connected to ann's link.
    QTRY_VERIFY_WITH_TIMEOUT(gameOf("ann")->output.contains("Waiting for a player"), patience);
    QTRY_VERIFY_WITH_TIMEOUT(m_ann->link().isConnected(), patience);
    QVERIFY(!m_ann->link().isListening());
    QVERIFY(m_ann->hosting().gameRunning());
    QTRY_VERIFY_WITH_TIMEOUT(hostedGames(*m_ben).contains(annsGame), patience);
}

// Both games end well with the same match, and both windows are back to no game.
void TestHostingEndToEnd::checkMatchPlayedOut()
{
    Game *host = gameOf("ann");
    Game *joiner = gameOf("ben");
    QVERIFY(host);
    QVERIFY(joiner);
    QCOMPARE(joiner->arguments, QStringList({"ben", m_address, "false", "e"}));
    QTRY_VERIFY2_WITH_TIMEOUT(host->finished() && joiner->finished(),
                              (host->output + "\n" + joiner->output).constData(), patience);
    QVERIFY2(host->finishedWell(), host->output.constData());
    QVERIFY2(joiner->finishedWell(), joiner->output.constData());
    const QStringList match = fileLines(host->transcript);
    QCOMPARE(match.size(), 6);
    QCOMPARE(match.first(), QString("match ann vs ben, 3 rounds"));
    QVERIFY(match.at(3).startsWith("round 3: ann "));
    QVERIFY(match.last().startsWith("winner: "));
    QCOMPARE(fileLines(joiner->transcript), match);
    QTRY_VERIFY_WITH_TIMEOUT(m_ann->link().isListening(), patience);
    QTRY_VERIFY_WITH_TIMEOUT(m_ben->link().isListening(), patience);
    QCOMPARE(m_ann->link().port(), LobbyConfig::instance().gameLinkPort);
    QCOMPARE(m_ben->link().port(), m_benLinkPort);
    QTRY_VERIFY_WITH_TIMEOUT(!hostedGames(*m_ben).contains(annsGame), patience);
    QVERIFY(!m_ann->ui().button_host->isHidden());
    QVERIFY(!m_ben->ui().button_host->isHidden());
    QVERIFY(m_ann->lobby.state().hostedGame.isEmpty());
}

void TestHostingEndToEnd::hostAndJoinPlayAMatch()
{
    QSignalSpy annAccepted(&m_ann->link(), &GameLink::accepted);
    QSignalSpy benAccepted(&m_ben->link(), &GameLink::accepted);
    QSignalSpy annClosed(&m_ann->link(), &GameLink::closed);
    QSignalSpy benClosed(&m_ben->link(), &GameLink::closed);
    QSignalSpy answers(&m_ben->lobby.connection(), &TQuarnConnection::OnIPTJReceived);
    const int annDeletes = deleteGamesSentBy("ann");
    const int benDeletes = deleteGamesSentBy("ben");

    hostAsAnn();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(childNamed<QAction>(m_ann->lobby, "InviteToJoin1")->text(),
             QString("Invite to Join Dice Poker"));

    // ben joins from the hosted-games tree's menu.
    TextTree *tree = m_ben->ui().TreeView_gamelist;
    TextTreeNode *node = tree->first(annsGame);
    QVERIFY(node);
    QVERIFY(!node->parent());
    const QPoint at = tree->visualItemRect(node).center();
    QVERIFY(m_ben->hosting().TreeView_gamelistContextPopup(at));
    QAction *joinItem = childNamed<QAction>(m_ben->lobby, "JoinGame1");
    QCOMPARE(joinItem->text(), "Join " + annsGame);
    joinItem->trigger();
    QCOMPARE(m_ben->hosting().joinTarget(), QString("ann"));
    QVERIFY(m_ben->ui().button_host->isHidden());

    // ann's window answers with the address; ben's game starts against it, and the two play.
    QTRY_VERIFY_WITH_TIMEOUT(gameOf("ben"), patience);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.at(0).at(0).toString(), m_address);
    QCOMPARE(answers.at(0).at(1).toString(), QString("ann"));
    checkMatchPlayedOut();
    if (QTest::currentTestFailed())
        return;
    // Each game held its own window's link for its whole run.
    QCOMPARE(annAccepted.size(), 1);
    QCOMPARE(benAccepted.size(), 1);
    QCOMPARE(annClosed.size(), 1);
    QCOMPARE(benClosed.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(deleteGamesSentBy("ann"), annDeletes + 1, patience);
    QTRY_COMPARE_WITH_TIMEOUT(deleteGamesSentBy("ben"), benDeletes + 1, patience);
    QCOMPARE(childNamed<QAction>(m_ann->lobby, "InviteToJoin1")->text(),
             QString("Invite to Join.."));
    QCOMPARE(m_starter->count(), size_t(2));
    QCOMPARE(m_prompts->messages, QStringList());
    QCOMPARE(m_prompts->questions, QStringList());
}

void TestHostingEndToEnd::noSecondGameWhilePlaying()
{
    hostAsAnn();
    if (QTest::currentTestFailed())
        return;
    // ann's game is held still, so ben's game, once connected, waits for its greeting.
    Game *host = gameOf("ann");
    QCOMPARE(::kill(pid_t(host->process.processId()), SIGSTOP), 0);
    m_ben->hosting().joinit(annsGame);
    QTRY_VERIFY_WITH_TIMEOUT(gameOf("ben"), patience);
    QTRY_VERIFY_WITH_TIMEOUT(m_ben->link().isConnected(), patience);
    QVERIFY(m_ben->hosting().gameRunning());
    QVERIFY(!gameOf("ben")->finished());

    // A second join is refused before anything is sent.
    m_ben->hosting().joinit(annsGame);
    QCOMPARE(m_prompts->messages, QStringList({cannotJoin}));
    QCOMPARE(m_starter->count(), size_t(2));

    QCOMPARE(::kill(pid_t(host->process.processId()), SIGCONT), 0);
    checkMatchPlayedOut();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_starter->count(), size_t(2));
    QCOMPARE(m_prompts->messages, QStringList({cannotJoin}));
}

void TestHostingEndToEnd::invitationJoins()
{
    QSignalSpy joinsToAnn(&m_ann->lobby.connection(), &TQuarnConnection::OnJOINReceived);
    hostAsAnn();
    if (QTest::currentTestFailed())
        return;
    m_ann->lobby.state().selectedplayer = "ben";
    m_ann->lobby.invitations().InviteToJoin1Click();

    QTRY_VERIFY_WITH_TIMEOUT(invitationWindow(*m_ben) && invitationWindow(*m_ben)->isVisible(),
                             patience);
    TInvited *invited = invitationWindow(*m_ben);
    QCOMPARE(invited->label_iname->text(), QString("ann"));
    QCOMPARE(invited->label_igame->text(), room);
    QVERIFY(!gameOf("ben"));
    invited->FlatButton2->click();
    QVERIFY(!invited->isVisible());

    QTRY_COMPARE_WITH_TIMEOUT(joinsToAnn.size(), 1, patience);
    QCOMPARE(joinsToAnn.at(0).at(1).toString(), QString("ben"));
    QTRY_VERIFY_WITH_TIMEOUT(gameOf("ben"), patience);
    checkMatchPlayedOut();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_prompts->messages, QStringList());
}

void TestHostingEndToEnd::ignoredPlayerIsRefused()
{
    m_ann->lobby.state().selectedplayer = "ben";
    m_ann->lobby.friendsAndIgnore().Ignore1Click();
    QVERIFY(m_ann->lobby.friendsAndIgnore().isIgnored("ben"));
    QSignalSpy refusals(&m_ben->lobby.connection(), &TQuarnConnection::OnIGNOReceived);
    hostAsAnn();
    if (QTest::currentTestFailed())
        return;

    m_ben->hosting().joinit(annsGame);
    QTRY_COMPARE_WITH_TIMEOUT(refusals.size(), 1, patience);
    // The server names the joiner as the player and the refusing host as the text.
    QCOMPARE(refusals.at(0).at(0).toString(), QString("ann"));
    QCOMPARE(refusals.at(0).at(1).toString(), QString("ben"));
    QCOMPARE(m_prompts->messages, QStringList({ignoring}));
    // The refusal came in place of the address: ben's game never starts.
    QVERIFY(!gameOf("ben"));
    QCOMPARE(m_starter->count(), size_t(1));
    QVERIFY(m_ben->link().isListening());
    QVERIFY(!gameOf("ann")->finished());

    // ann takes ben off her ignore list again.
    QCOMPARE(m_ann->ui().listbox_ignored->entries()->entries(), QStringList({"ben"}));
    emit m_ann->ui().listbox_ignored->pressedRow(0, Qt::LeftButton);
    childNamed<QAction>(m_ann->lobby, "DeleteFromIgnoreList1")->trigger();
    QVERIFY(!m_ann->lobby.friendsAndIgnore().isIgnored("ben"));
}

QTEST_MAIN(TestHostingEndToEnd)
#include "tst_hosting_e2e.moc"
