// Assisted hosting end to end: two players' windows against a real lobbyd, with the real dice
// game zvgame on both ends. The joiner's game reaches the host's game only through the
// joiner's relay, both lobbies and the server: a match played out through it, a game that
// goes closing the other side, and the game bytes arriving whole under a key that makes one
// of the games' symbols unsendable.
#include "Hosting.h"
#include "HostingGames.h"
#include "LobbyConfig.h"
#include "LobbyWidgets.h"
#include "LobbydHarness.h"
#include "LoginFlow.h"
#include "NamedLock.h"
#include "PrivateProfile.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "Relay.h"
#include "Shell.h"
#include "TestEnvironment.h"
#include "Tlobby.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <memory>

#include <signal.h>
#include <sys/types.h>

namespace {

const QString room = QStringLiteral("Dice Poker");
const QString annsGame = QStringLiteral("ann - Dice Poker");
const QByteArray catalogue = "game:Dice:Dice Poker:1.0.0:/dicepoker/setup.exe\n";

// Under this key the scrambler turns ';', the games' message terminator, into a line feed:
// the games must spell every message without it, and the relay must carry them all the same.
constexpr quint16 relayKey = quint16((('\n' ^ ';') << 8) | 0x5A);

// The slots of one relayed match: the joining lobby keeps its own game in slot 0, the hosting
// lobby its first relayed player's connection to its game in slot 1.
constexpr int joinerSlot = 0;
constexpr int hostSlot = 1;
constexpr int manyRounds = 99;

// A DATASEND line as a lobby got it, with its relay slot as it stood once the relay had
// handled the line.
struct Arrival
{
    QString text;
    bool open = false;
    QString peer;
};

bool slotHeld(const Player &p, int index, const QString &peer)
{
    const Relay::Slot &slot = p.lobby.relay().slot(index);
    return slot.open && slot.peer == peer && slot.socket &&
           slot.socket->state() == QAbstractSocket::ConnectedState;
}

// Whether every slot but the given one is free.
bool othersFree(const Player &p, int held)
{
    for (int index = 0; index < Relay::slotCount; ++index) {
        const Relay::Slot &slot = p.lobby.relay().slot(index);
        if (index != held && (slot.open || !slot.peer.isEmpty() || slot.socket))
            return false;
    }
    return true;
}

bool allFree(const Player &p)
{
    return othersFree(p, -1);
}

// The messages a game's wire record lists as sent, or as received, in their order.
QStringList wireMessages(const Game &game, const QString &direction)
{
    const QString prefix = direction + QLatin1Char(' ');
    QStringList messages;
    for (const QString &line : fileLines(game.transcript + QStringLiteral(".wire")))
        if (line.startsWith(prefix))
            messages << line.mid(prefix.size());
    return messages;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRelayEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void relayedMatchPlaysOut_data();
    void relayedMatchPlaysOut();
    void closingOneGameClosesTheOther_data();
    void closingOneGameClosesTheOther();

private:
    bool startLobbyd();
    Game *gameOf(const QString &player) const { return m_starter->gameOf(player); }
    int linesSentBy(const QString &name, const QString &line);
    void hostAssistedAsAnn();
    void benJoins();
    void checkRelayed(const QList<Arrival> &arrivals, const QString &sender, const Game &game);

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<LobbydProcess> m_lobbyd;
    std::unique_ptr<RecordingPrompts> m_prompts;
    std::unique_ptr<Player> m_ann;
    std::unique_ptr<Player> m_ben;
    QString m_address;
    quint16 m_gamePort = 0;
    quint16 m_relayPort = 0;
    quint16 m_benLinkPort = 0;
    std::unique_ptr<GameStarter> m_starter;
    QList<Arrival> m_annArrivals;
    QList<Arrival> m_benArrivals;
};

// As startLobbydForWindows, under the relay's key, with the game and relay ports added.
bool TestRelayEndToEnd::startLobbyd()
{
    m_env->writeConfig(
        QStringLiteral("ScrambleKey=%1\nModeratorCode=%2\n").arg(relayKey).arg(testModeratorCode));
    const QString path = m_env->path(QStringLiteral("catalogue.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(catalogue) != catalogue.size())
        return false;
    file.close();
    if (!m_lobbyd->start({QStringLiteral("--catalogue"), path}))
        return false;
    m_env->writeClientConfig(relayKey, m_lobbyd->port(),
                             QStringLiteral("ModeratorCode=%1\nGamePort=%2\nRelayPort=%3\n")
                                 .arg(testModeratorCode)
                                 .arg(m_gamePort)
                                 .arg(m_relayPort));
    return true;
}

int TestRelayEndToEnd::linesSentBy(const QString &name, const QString &line)
{
    // The server logs each command with its sender and the line's length.
    const QString logged = QStringLiteral(" %1: %2 (%3 characters)")
                               .arg(name, line.section(QLatin1Char('|'), 0, 0))
                               .arg(line.size());
    return int(m_lobbyd->log().count(logged));
}

void TestRelayEndToEnd::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_lobbyd = std::make_unique<LobbydProcess>();
    // The ports. One configuration serves both windows of this process; only a joining lobby
    // listens for its game, so the two windows sharing the relay port is no clash:
    // - GamePort: ann's game listens on it, and ann's relay slots connect to it.
    // - RelayPort: ben's relay listens on it for ben's game. A joining game connects to
    //   127.0.0.1 on its GamePort, so ben's games are given the relay port as GamePort.
    // - Game-link ports: ann's window has the shared one, ben's window one of its own.
    m_gamePort = freeLoopbackPort();
    m_relayPort = freeLoopbackPort();
    m_benLinkPort = freeLoopbackPort();
    QVERIFY(m_gamePort && m_relayPort && m_benLinkPort);
    QVERIFY(m_gamePort != m_relayPort && m_benLinkPort != m_gamePort &&
            m_benLinkPort != m_relayPort);
    QVERIFY(startLobbyd());
    QVERIFY(QDir().mkpath(m_env->path("data/Zorvik")));
    PrivateProfile registry(m_env->path("data/Zorvik/registry.ini"));
    registry.writeString("Software\\Zorvik\\Dice Poker", "InstallPath", ZVGAME_PATH);
    registry.writeString("Software\\Zorvik\\Dice Poker", "Version", "1.0.0");

    m_address = LoginFlow::getipnumber().left(20);
    m_prompts = std::make_unique<RecordingPrompts>();
    m_ann = std::make_unique<Player>("ann");
    m_ben = std::make_unique<Player>("ben");
    // ben's window finds the shared game-link port taken: it gets one of its own, where the
    // link listens again after every game.
    QVERIFY(m_ben->link().listen(m_benLinkPort));
    const LobbyConfig &shared = LobbyConfig::instance();
    QCOMPARE(shared.scrambleKey, relayKey);
    QCOMPARE(shared.gamePort, m_gamePort);
    QCOMPARE(shared.relayPort, m_relayPort);
    QVERIFY(shared.gameLinkPort != m_benLinkPort);
    QCOMPARE(m_ann->link().port(), shared.gameLinkPort);
    QVERIFY(m_ann->link().isListening());
    m_starter = std::make_unique<GameStarter>(*m_env);
    QVERIFY(m_starter->configure("ann", m_gamePort, shared.gameLinkPort));
    QVERIFY(m_starter->configure("ben", m_relayPort, m_benLinkPort));
    Shell::setStarterForTesting([this](const QString &program, const QStringList &arguments) {
        return m_starter->start(program, arguments);
    });
    // Connected after the relays' own handlers: each arrival records what the relay made of it.
    connect(&m_ann->lobby.connection(), &TQuarnConnection::OnDatasendReceived, this,
            [this](const QString &text, const QString &) {
                const Relay::Slot &slot = m_ann->lobby.relay().slot(hostSlot);
                m_annArrivals.append({text, slot.open, slot.peer});
            });
    connect(&m_ben->lobby.connection(), &TQuarnConnection::OnDatasendReceived, this,
            [this](const QString &text, const QString &) {
                const Relay::Slot &slot = m_ben->lobby.relay().slot(joinerSlot);
                m_benArrivals.append({text, slot.open, slot.peer});
            });

    for (Player *p : {m_ann.get(), m_ben.get()}) {
        p->lobby.loginFlow().showloginbox();
        QTRY_VERIFY_WITH_TIMEOUT(p->lobby.connection().LoggedIn(), patience);
    }
    for (Player *p : {m_ann.get(), m_ben.get()}) {
        p->lobby.connection().JoinSubject(room);
        QTRY_COMPARE_WITH_TIMEOUT(p->lobby.state().currentRoom, room, patience);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_ann->ui().listbox_gameroom->count(), 2, patience);
    QTRY_COMPARE_WITH_TIMEOUT(m_ben->ui().listbox_gameroom->count(), 2, patience);
    // ann hosts assisted (the default; turned on should it not be).
    QAction *assisted = m_ann->ui().menu_assisted;
    if (!assisted->isChecked())
        assisted->trigger();
    QVERIFY(assisted->isChecked());
    QVERIFY(!m_ann->ui().image_connection->isHidden());
    m_prompts->messages.removeAll("Check to make sure there is only one Lobby open");
    QCOMPARE(m_prompts->messages, QStringList());
    QCOMPARE(m_prompts->questions, QStringList());
}

void TestRelayEndToEnd::init()
{
    m_prompts->messages.clear();
    m_prompts->questions.clear();
    m_starter->clear();
    m_starter->rounds = 3;
    m_annArrivals.clear();
    m_benArrivals.clear();
    QVERIFY(!alreadyrunning("kivroz"));
}

void TestRelayEndToEnd::cleanup()
{
    m_starter->killAll();
    // Gone games close their links and relay slots: both windows are back to no game. Waited
    // for even after a failure (which cuts QTRY waits short), so the next case starts clean.
    QVERIFY(QTest::qWaitFor(
        [this] {
            return m_ann->link().isListening() && m_ben->link().isListening() &&
                   hostedGames(*m_ann).isEmpty() && hostedGames(*m_ben).isEmpty() &&
                   allFree(*m_ann) && allFree(*m_ben) && !m_ann->lobby.relay().isListening() &&
                   !m_ben->lobby.relay().isListening();
        },
        patience));
}

void TestRelayEndToEnd::cleanupTestCase()
{
    Shell::setStarterForTesting({});
    m_starter->clear();
    m_ann.reset();
    m_ben.reset();
    m_prompts.reset();
}

void TestRelayEndToEnd::hostAssistedAsAnn()
{
    const QString assistedLine = "ADDASSISTED|" + annsGame;
    const int assistedBefore = linesSentBy("ann", assistedLine);
    const int directBefore = linesSentBy("ann", "ADDGAME|" + annsGame);
    m_ann->ui().button_host->click();
    QTRY_VERIFY_WITH_TIMEOUT(gameOf("ann"), patience);
    QCOMPARE(gameOf("ann")->arguments, QStringList({"ann", m_address, "true", "e"}));
    QTRY_VERIFY_WITH_TIMEOUT(gameOf("ann")->output.contains(
                                 "Waiting for a player on port " + QByteArray::number(m_gamePort)),
                             patience);
    QTRY_VERIFY_WITH_TIMEOUT(m_ann->link().isConnected(), patience);
    QTRY_COMPARE_WITH_TIMEOUT(linesSentBy("ann", assistedLine), assistedBefore + 1, patience);
    QCOMPARE(linesSentBy("ann", "ADDGAME|" + annsGame), directBefore);
    QVERIFY(m_lobbyd->log().contains(QStringLiteral("ann hosts \"%1\" (assisted)").arg(annsGame)));
    // The host's switch stays in sight; the host's lobby never listens for a game.
    QVERIFY(!m_ann->ui().image_connection->isHidden());
    QVERIFY(!m_ann->lobby.relay().isListening());
    QTRY_VERIFY_WITH_TIMEOUT(hostedGames(*m_ben).contains(annsGame), patience);
}

void TestRelayEndToEnd::benJoins()
{
    QSignalSpy answers(&m_ben->lobby.connection(), &TQuarnConnection::OnIPTJReceived);
    m_ben->hosting().joinit(annsGame);
    QTRY_VERIFY_WITH_TIMEOUT(gameOf("ben"), patience);
    // ann's lobby answered with its address; the server told ben to go through the relay.
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.at(0).at(0).toString(), QString("ASSISTED"));
    QCOMPARE(answers.at(0).at(1).toString(), QString("ann"));
    QCOMPARE(gameOf("ben")->arguments, QStringList({"ben", "127.0.0.1", "false", "e"}));
    QVERIFY(m_ben->ui().image_connection->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(gameOf("ben")->output.contains(
                                 "Connecting to 127.0.0.1 on port " +
                                 QByteArray::number(m_relayPort)),
                             patience);
}

// What one side's lobby got from the other's: OPEN once, first (on the hosting side), then
// exactly the bytes the other game sent, each line while the slot stood open for its sender.
void TestRelayEndToEnd::checkRelayed(const QList<Arrival> &arrivals, const QString &sender,
                                     const Game &game)
{
    const QString prefix = sender + QLatin1Char('|');
    QString relayed;
    int opens = 0;
    for (const Arrival &arrival : arrivals) {
        QVERIFY2(arrival.text.startsWith(prefix), qPrintable(arrival.text));
        const QString payload = arrival.text.mid(prefix.size());
        if (payload == QLatin1String("CLOSE"))
            continue;
        QVERIFY2(arrival.open && arrival.peer == sender, qPrintable(arrival.text));
        if (payload == QLatin1String("OPEN")) {
            QCOMPARE(relayed, QString());
            ++opens;
            continue;
        }
        relayed += payload;
    }
    QCOMPARE(opens, sender == QLatin1String("ben") ? 1 : 0);
    QCOMPARE(relayed, wireMessages(game, "sent").join(QString()));
}

void TestRelayEndToEnd::relayedMatchPlaysOut_data()
{
    QTest::addColumn<bool>("held");
    // ann's game is held still until both slots stand, so they can be looked at undisturbed.
    QTest::newRow("held until both slots stand") << true;
    QTest::newRow("left to run") << false;
}

void TestRelayEndToEnd::relayedMatchPlaysOut()
{
    QFETCH(bool, held);
    hostAssistedAsAnn();
    if (QTest::currentTestFailed())
        return;
    Game *host = gameOf("ann");
    if (held)
        QCOMPARE(::kill(pid_t(host->process.processId()), SIGSTOP), 0);
    benJoins();
    if (QTest::currentTestFailed())
        return;
    Game *joiner = gameOf("ben");

    if (held) {
        // ben's game went to ben's relay, which told ann's lobby; ann's lobby connected a slot
        // of its own to ann's game.
        const auto *listener = m_ben->lobby.relay().findChild<QTcpServer *>("gamesock");
        QVERIFY(listener);
        QVERIFY(m_ben->lobby.relay().isListening());
        QCOMPARE(listener->serverPort(), m_relayPort);
        QTRY_VERIFY_WITH_TIMEOUT(slotHeld(*m_ben, joinerSlot, "ann"), patience);
        QTRY_VERIFY_WITH_TIMEOUT(slotHeld(*m_ann, hostSlot, "ben"), patience);
        QVERIFY(othersFree(*m_ben, joinerSlot));
        QVERIFY(othersFree(*m_ann, hostSlot));
        QVERIFY(!m_ann->lobby.relay().isListening());
        QVERIFY(!joiner->finished());
        QCOMPARE(::kill(pid_t(host->process.processId()), SIGCONT), 0);
    }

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

    // Every message went out spelled without the byte the relay could not carry, and came in
    // on the other side as it was sent, in order.
    const char forbidden = char('\n' ^ (LobbyConfig::instance().scrambleKey >> 8));
    QCOMPARE(forbidden, ';');
    const QStringList hostSent = wireMessages(*host, "sent");
    const QStringList joinerSent = wireMessages(*joiner, "sent");
    QCOMPARE(hostSent.size(), 5);
    QCOMPARE(hostSent.first(), QString("HOST ann 3."));
    QCOMPARE(hostSent.last(), QString("BYE."));
    QCOMPARE(joinerSent.size(), 5);
    QCOMPARE(joinerSent.first(), QString("JOIN ben."));
    for (const Game *game : {host, joiner}) {
        const QByteArray wire = fileBytes(game->transcript + ".wire");
        QVERIFY(!wire.isEmpty());
        QVERIFY2(!wire.contains(forbidden), wire.constData());
    }
    QCOMPARE(wireMessages(*joiner, "received"), hostSent);
    QCOMPARE(wireMessages(*host, "received"), joinerSent);
    // And they went through both lobbies and the server.
    checkRelayed(m_annArrivals, "ben", *joiner);
    checkRelayed(m_benArrivals, "ann", *host);
    // The server let it all through, on neither the line limit nor the relay's budget.
    QVERIFY2(!m_lobbyd->log().contains("too fast"), qPrintable(m_lobbyd->log()));
    QVERIFY2(!m_lobbyd->log().contains("flooding"), qPrintable(m_lobbyd->log()));

    // The match over, the slots are free, ben's relay stops listening and both lobbies are
    // back to no game.
    QTRY_VERIFY_WITH_TIMEOUT(allFree(*m_ann) && allFree(*m_ben), patience);
    QTRY_VERIFY_WITH_TIMEOUT(!m_ben->lobby.relay().isListening(), patience);
    QTRY_VERIFY_WITH_TIMEOUT(m_ann->link().isListening() && m_ben->link().isListening(),
                             patience);
    QTRY_VERIFY_WITH_TIMEOUT(!hostedGames(*m_ben).contains(annsGame), patience);
    QVERIFY(!m_ben->ui().image_connection->isHidden());
    QCOMPARE(m_starter->count(), size_t(2));
    QCOMPARE(m_prompts->messages, QStringList());
    QCOMPARE(m_prompts->questions, QStringList());
}

void TestRelayEndToEnd::closingOneGameClosesTheOther_data()
{
    QTest::addColumn<QString>("gone");
    QTest::newRow("the host's game goes") << QString("ann");
    QTest::newRow("the joiner's game goes") << QString("ben");
}

void TestRelayEndToEnd::closingOneGameClosesTheOther()
{
    QFETCH(QString, gone);
    const bool hostGoes = gone == QLatin1String("ann");
    Player &goneSide = hostGoes ? *m_ann : *m_ben;
    Player &otherSide = hostGoes ? *m_ben : *m_ann;
    const int goneSlot = hostGoes ? hostSlot : joinerSlot;
    const int otherSlot = hostGoes ? joinerSlot : hostSlot;
    const QList<Arrival> &otherArrivals = hostGoes ? m_benArrivals : m_annArrivals;
    // A long match, so that it is still being played when one game goes.
    m_starter->rounds = manyRounds;
    hostAssistedAsAnn();
    if (QTest::currentTestFailed())
        return;
    benJoins();
    if (QTest::currentTestFailed())
        return;
    Game *goneGame = gameOf(gone);
    Game *otherGame = gameOf(otherSide.name);

    // Both games have played a round; then the one to go is held still, mid-match. The relay
    // runs on this process's event loop, so the match cannot outrun the test in between.
    QTRY_VERIFY_WITH_TIMEOUT(fileLines(goneGame->transcript).size() >= 2 &&
                                 fileLines(otherGame->transcript).size() >= 2,
                             patience);
    QCOMPARE(::kill(pid_t(goneGame->process.processId()), SIGSTOP), 0);
    QVERIFY2(!otherGame->finished() &&
                 !fileLines(otherGame->transcript).join('\n').contains("winner:"),
             "the match was over before a game could be stopped in it");
    QVERIFY(slotHeld(*m_ann, hostSlot, "ben"));
    QVERIFY(slotHeld(*m_ben, joinerSlot, "ann"));

    goneGame->process.kill();
    QTRY_VERIFY_WITH_TIMEOUT(goneGame->finished(), patience);
    // The slot of the game that went closes, and the other lobby closes its own on the CLOSE
    // it is sent; the game there sees its connection end and gives up the match.
    QTRY_VERIFY_WITH_TIMEOUT(!goneSide.lobby.relay().slot(goneSlot).open, patience);
    QTRY_VERIFY_WITH_TIMEOUT(!otherSide.lobby.relay().slot(otherSlot).open, patience);
    QVERIFY(std::any_of(otherArrivals.begin(), otherArrivals.end(),
                        [&](const Arrival &a) { return a.text == gone + "|CLOSE"; }));
    QTRY_VERIFY2_WITH_TIMEOUT(otherGame->finished(), otherGame->output.constData(), patience);
    QCOMPARE(otherGame->process.exitStatus(), QProcess::NormalExit);
    QVERIFY(otherGame->process.exitCode() != 0);
    const QStringList otherMatch = fileLines(otherGame->transcript);
    QCOMPARE(otherMatch.last(), QString("ended unfinished: the other player left the match"));
    QVERIFY(otherMatch.at(1).startsWith("round 1: ann "));
    QVERIFY2(otherGame->output.contains("the other player left the match"),
             otherGame->output.constData());

    QTRY_VERIFY_WITH_TIMEOUT(allFree(*m_ann) && allFree(*m_ben), patience);
    QTRY_VERIFY_WITH_TIMEOUT(!m_ben->lobby.relay().isListening(), patience);
    QCOMPARE(m_prompts->messages, QStringList());
}

QTEST_MAIN(TestRelayEndToEnd)
#include "tst_relay_e2e.moc"
