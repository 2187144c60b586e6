// The dice game zvgame as the lobby relies on it: two copies play a match over one
// connection, each holds its lobby's game link and the games' lock while it runs, both tell
// the same match, and a bad command line or a hostile peer ends it with a clear message.
#include "LobbyConfig.h"
#include "NamedLock.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// The name the games take their lock under. A different name here would fail the check that a
// waiting host holds the lock, since alreadyrunning would look at another one.
const QString gamesLock = QStringLiteral("kivroz");
// The message symbols, and '.' standing in for the one the key forbids.
const QRegularExpression messageShape(QStringLiteral("^[A-Za-z0-9 .-]*[;.]$"));

// No scramble key in the configuration: the games take the compiled one.
constexpr int configuredKey = -1;

// A key under which the lobby's relay scrambles the byte into a line feed.
constexpr int keyForbidding(char byte)
{
    // The high byte is the forbidden byte XORed with the line feed, so forbiddenUnder can undo it.
    // For 'O', 0x4F ^ 0x0A is 0x45 and the key is 0x455A. The low byte plays no part in which byte
    // is forbidden.
    return (('\n' ^ byte) << 8) | 0x5A;
}

// The key the games work under. The marker must be tested before the cast, because quint16(-1)
// would pass for the ordinary key 0xFFFF.
quint16 effectiveKey(int key)
{
    return key == configuredKey ? LobbyConfig().scrambleKey : quint16(key);
}

// The inverse of keyForbidding: it finds the byte whose XOR with the key's high byte is a line
// feed. Key 0x455A gives 0x0A ^ 0x45, which is 0x4F, 'O' again.
QChar forbiddenUnder(int key)
{
    return QChar(char16_t(0x0A ^ (effectiveKey(key) >> 8)));
}

// A message as the games spell it under the key: the forbidden byte goes as '.'.
QString spelled(QString message, int key)
{
    // The match is case-sensitive and covers the terminator too. "HOST alice 1;" becomes "H.ST
    // alice 1;" under the 'O' key, and "ROLL 1 3;" becomes "ROLL 1 3." under the ';' key.
    return message.replace(forbiddenUnder(key), QLatin1Char('.'));
}

// The configuration of one copy: the shared game port, its own lobby's game-link port.
QString writeGameConfig(const TestEnvironment &environment, const QString &fileName,
                        quint16 gamePort, quint16 linkPort, int scrambleKey = configuredKey)
{
    const QString path = environment.path(fileName);
    QFile file(path);
    QString text =
        QStringLiteral("[Build]\nGamePort=%1\nGameLinkPort=%2\n").arg(gamePort).arg(linkPort);
    // The key line is left out for the marker, so that the game falls back to its compiled key.
    // Other keys are written in decimal: 0x455A goes in as 17754.
    if (scrambleKey != configuredKey)
        text += QStringLiteral("ScrambleKey=%1\n").arg(scrambleKey);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    // The file is closed, and so flushed, when this returns, which lets the caller start a game on
    // the path straight away.
    return path;
}

// Starts a copy of the game on its own configuration file. It returns without waiting, so a
// program that fails to start shows up only in the caller's next wait or connection check.
void startGame(QProcess &game, const QString &config, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZORVIK_CONF"), config);
    // The environment has to be set before start, as a running process no longer takes it up.
    // Beginning from the system environment keeps what the program needs to load.
    game.setProcessEnvironment(environment);
    game.start(QStringLiteral(ZVGAME_PATH), arguments);
}

// What the game has printed so far, for failure messages and output checks. Reading drains both
// streams, so a second call returns only what came since; a caller that needs the text twice must
// keep it.
QByteArray told(QProcess &game)
{
    return "stdout: " + game.readAllStandardOutput() + "\nstderr: " + game.readAllStandardError();
}

// One copy's account of a match. The match lines come from the transcript file itself, the
// messages from the ".wire" file beside it, in file order and without their direction prefix.
struct Transcript
{
    QStringList match;
    QStringList sent;
    QStringList received;
};

// The lines of a file, or an empty list if it cannot be opened, so a missing transcript surfaces
// as a wrong line count. Empty parts are skipped because the final newline would otherwise add one
// line to every count.
QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

Transcript readTranscript(const QString &path)
{
    Transcript transcript;
    transcript.match = fileLines(path);
    for (const QString &line : fileLines(path + QStringLiteral(".wire"))) {
        // The prefix lengths include the space: "sent ROLL 1 3;" is cut at 5 and "received ROLL 1
        // 3;" at 9, both leaving "ROLL 1 3;". Lines with neither prefix are dropped.
        if (line.startsWith(QLatin1String("sent ")))
            transcript.sent.append(line.mid(5));
        else if (line.startsWith(QLatin1String("received ")))
            transcript.received.append(line.mid(9));
    }
    return transcript;
}

// Everything that came in until the other end closed.
QByteArray readToTheEnd(QTcpSocket &socket)
{
    // The bytes gather in the socket's buffer while this waits, and are taken in one go
    // afterwards. Three seconds without new data also end the loop, so a peer that never closes
    // cannot hang the test.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(3000)) {
    }
    return socket.readAll();
}

} // namespace

// The cases share no members: each makes its own environment, ports and processes. They do share
// the games' lock by its name, so a case must not leave a game running, or the next check for a
// free lock fails.
class TestZvgame : public QObject
{
    Q_OBJECT
private slots:
    void twoCopiesPlayAMatch_data();
    void twoCopiesPlayAMatch();
    void joinerWaitsForALateHost();
    void hostTakesOnePlayerOnly();
    void hostilePeer_data();
    void hostilePeer();
    void badCommandLine_data();
    void badCommandLine();
};

void TestZvgame::twoCopiesPlayAMatch_data()
{
    QTest::addColumn<QStringList>("hostOptions");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("key");
    // No --rounds is passed here, so this row pins the host's default at 5.
    QTest::newRow("the host's default") << QStringList{} << 5 << configuredKey;
    QTest::newRow("one round") << QStringList{"--rounds", "1"} << 1 << configuredKey;
    QTest::newRow("seven rounds") << QStringList{"--rounds", "7"} << 7 << configuredKey;
    // Keys whose forbidden byte the messages hold: in the words, in a name, as terminator.
    QTest::newRow("a key forbidding 'O'")
        << QStringList{"--rounds", "3"} << 3 << keyForbidding('O');
    QTest::newRow("a key forbidding 'o'")
        << QStringList{"--rounds", "3"} << 3 << keyForbidding('o');
    QTest::newRow("a key forbidding ';'")
        << QStringList{"--rounds", "3"} << 3 << keyForbidding(';');
}

void TestZvgame::twoCopiesPlayAMatch()
{
    QFETCH(QStringList, hostOptions);
    QFETCH(int, rounds);
    QFETCH(int, key);
    TestEnvironment environment;
    const quint16 gamePort = freeLoopbackPort();
    QTcpServer hostLink;
    QTcpServer joinerLink;
    QVERIFY(hostLink.listen(QHostAddress::LocalHost, 0));
    QVERIFY(joinerLink.listen(QHostAddress::LocalHost, 0));
    const QString hostConfig = writeGameConfig(environment, QStringLiteral("host.conf"), gamePort,
                                               hostLink.serverPort(), key);
    const QString joinerConfig = writeGameConfig(environment, QStringLiteral("joiner.conf"),
                                                 gamePort, joinerLink.serverPort(), key);
    const QString hostFile = environment.path(QStringLiteral("host.txt"));
    const QString joinerFile = environment.path(QStringLiteral("joiner.txt"));
    // The lock must be free beforehand. If some other game held it, finding it taken later would
    // prove nothing about this host.
    QVERIFY(!alreadyrunning(gamesLock));

    QProcess host;
    QProcess joiner;
    // A failed check returns from the function at once, so the games are ended here. The guard is
    // declared after the processes and therefore runs while they still exist; both are killed
    // before either is waited for, and on games that have ended this does nothing.
    const auto stop = qScopeGuard([&] {
        host.kill();
        joiner.kill();
        host.waitForFinished();
        joiner.waitForFinished();
    });
    startGame(
        host, hostConfig,
        QStringList{"alice", "127.0.0.1", "true", "e", "--headless", "--transcript", hostFile} +
            hostOptions);
    // The host reports to its lobby before any player exists, which is why this wait comes ahead
    // of starting the joiner.
    QVERIFY2(hostLink.waitForNewConnection(10000), told(host).constData());
    // The socket belongs to its server, which outlives every use below, so it is not deleted here.
    QTcpSocket *hostSide = hostLink.nextPendingConnection();

    // Waiting for its player, the host runs: it holds the lock and its link stays open.
    QTest::qWait(200);
    QCOMPARE(host.state(), QProcess::Running);
    QVERIFY(alreadyrunning(gamesLock));
    QCOMPARE(hostSide->state(), QAbstractSocket::ConnectedState);

    // The joiner gets no --rounds even in rows that set it. It learns the number from the host's
    // greeting, and the comparison of the two transcripts shows that it did.
    startGame(joiner, joinerConfig,
              {"bob", "127.0.0.1", "false", "e", "--headless", "--transcript", joinerFile});
    QVERIFY2(joinerLink.waitForNewConnection(10000), told(joiner).constData());
    QTcpSocket *joinerSide = joinerLink.nextPendingConnection();

    QVERIFY(host.waitForFinished(30000));
    // Waiting for a process that is already known to have ended returns false. That does not
    // happen here, because no event loop runs between the two waits to notice the joiner's end
    // early.
    QVERIFY(joiner.waitForFinished(30000));
    // An exit code means something only after a normal exit, so the status is checked first.
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(joiner.exitStatus(), QProcess::NormalExit);
    QVERIFY2(host.exitCode() == 0, told(host).constData());
    QVERIFY2(joiner.exitCode() == 0, told(joiner).constData());
    QVERIFY(!alreadyrunning(gamesLock));

    // The links close with the games, and nothing was ever written on them.
    for (QTcpSocket *side : {hostSide, joinerSide}) {
        // The close reaches these sockets through the event loop, hence the retrying comparison.
        // Bytes received before the close would still be in the buffer for the read that follows.
        QTRY_COMPARE(side->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(side->readAll(), QByteArray());
    }

    const Transcript hostTold = readTranscript(hostFile);
    const Transcript joinerTold = readTranscript(joinerFile);
    // Both files must name the host's player first, in the same words, or this comparison fails
    // for the joiner.
    QCOMPARE(hostTold.match, joinerTold.match);
    const QStringList &lines = hostTold.match;
    // A heading, one line for each round, the score and the winner. Five rounds give 8 lines: the
    // heading at 0, rounds at 1 to 5, the score at 6, the winner at 7. The count is checked before
    // any line is indexed, since an empty transcript has no first line.
    QCOMPARE(lines.size(), rounds + 3);
    QCOMPARE(lines.first(), QStringLiteral("match alice vs bob, %1 %2")
                                .arg(rounds)
                                .arg(QString(rounds == 1 ? "round" : "rounds")));

    // Each round's line agrees with its dice, and with the rolls that went over the wire.
    QCOMPARE(hostTold.sent.size(), rounds + 2);
    QCOMPARE(joinerTold.sent.size(), rounds + 2);
    // Only the host's greeting carries the number of rounds.
    QCOMPARE(hostTold.sent.first(), spelled(QStringLiteral("HOST alice %1;").arg(rounds), key));
    QCOMPARE(joinerTold.sent.first(), spelled(QStringLiteral("JOIN bob;"), key));
    const QRegularExpression roundLine(
        QStringLiteral("^round (\\d+): alice ([1-6]), bob ([1-6]): (alice|bob|draw)$"));
    int aliceWins = 0;
    int bobWins = 0;
    for (int round = 1; round <= rounds; ++round) {
        const QRegularExpressionMatch parts = roundLine.match(lines[round]);
        QVERIFY2(parts.hasMatch(), qPrintable(lines[round]));
        QCOMPARE(parts.captured(1).toInt(), round);
        const int alice = parts.captured(2).toInt();
        const int bob = parts.captured(3).toInt();
        // The winner is worked out again from the dice rather than taken from the game: 5 against
        // 3 must say alice, 4 against 4 must say draw.
        QCOMPARE(parts.captured(4), QString(alice > bob ? "alice" : bob > alice ? "bob" : "draw"));
        // A comparison adds 1 or 0, so a draw raises neither count and the two may sum to less
        // than the number of rounds.
        aliceWins += alice > bob;
        bobWins += bob > alice;
        QCOMPARE(hostTold.sent[round],
                 spelled(QStringLiteral("ROLL %1 %2;").arg(round).arg(alice), key));
        QCOMPARE(joinerTold.sent[round],
                 spelled(QStringLiteral("ROLL %1 %2;").arg(round).arg(bob), key));
    }
    QCOMPARE(lines[rounds + 1],
             QStringLiteral("score: alice %1, bob %2").arg(aliceWins).arg(bobWins));
    QCOMPARE(lines[rounds + 2], aliceWins > bobWins   ? QStringLiteral("winner: alice")
                                : bobWins > aliceWins ? QStringLiteral("winner: bob")
                                                      : QStringLiteral("winner: none, a draw"));
    QCOMPARE(hostTold.sent.last(), spelled(QStringLiteral("BYE;"), key));
    QCOMPARE(joinerTold.sent.last(), spelled(QStringLiteral("BYE;"), key));

    // Each side took in exactly what the other sent, and every byte is of the message set
    // and none the relay would scramble into a line feed.
    QCOMPARE(hostTold.received, joinerTold.sent);
    QCOMPARE(joinerTold.received, hostTold.sent);
    for (const QString &message : hostTold.sent + joinerTold.sent) {
        QVERIFY2(messageShape.match(message).hasMatch(), qPrintable(message));
        QVERIFY2(!message.contains(forbiddenUnder(key)), qPrintable(message));
    }
}

void TestZvgame::joinerWaitsForALateHost()
{
    TestEnvironment environment;
    const quint16 gamePort = freeLoopbackPort();
    QTcpServer joinerLink;
    QVERIFY(joinerLink.listen(QHostAddress::LocalHost, 0));
    // Nobody listens on this link port, so the host starts without a lobby.
    const QString hostConfig =
        writeGameConfig(environment, QStringLiteral("host.conf"), gamePort, freeLoopbackPort());
    const QString joinerConfig = writeGameConfig(environment, QStringLiteral("joiner.conf"),
                                                 gamePort, joinerLink.serverPort());
    QProcess host;
    QProcess joiner;
    const auto stop = qScopeGuard([&] {
        host.kill();
        joiner.kill();
        host.waitForFinished();
        joiner.waitForFinished();
    });
    startGame(joiner, joinerConfig, {"bob", "127.0.0.1", "false", "s", "--headless"});
    QVERIFY2(joinerLink.waitForNewConnection(10000), told(joiner).constData());
    // Late, but well within the joiner's ten seconds of patience even when the host is slow
    // to start on a loaded machine.
    QTest::qWait(500);
    // An attempt at a port where nobody listens is refused at once, so a joiner that gave up on
    // its first refusal would have ended by now.
    QCOMPARE(joiner.state(), QProcess::Running);

    startGame(host, hostConfig, {"alice", "127.0.0.1", "true", "s", "--headless", "--rounds", "2"});
    QVERIFY(joiner.waitForFinished(30000));
    QVERIFY(host.waitForFinished(30000));
    QVERIFY2(joiner.exitCode() == 0, told(joiner).constData());
    // Kept in a variable because it is examined twice and reading empties the process's buffers.
    const QByteArray hostOutput = told(host);
    QVERIFY2(host.exitCode() == 0, hostOutput.constData());
    // The host had no lobby to tell and played on all the same.
    QVERIFY2(hostOutput.contains("game link"), hostOutput.constData());
}

void TestZvgame::hostTakesOnePlayerOnly()
{
    TestEnvironment environment;
    const quint16 gamePort = freeLoopbackPort();
    const QString config =
        writeGameConfig(environment, QStringLiteral("host.conf"), gamePort, freeLoopbackPort());
    QProcess host;
    const auto stop = qScopeGuard([&] {
        host.kill();
        host.waitForFinished();
    });
    startGame(host, config, {"alice", "0.0.0.0", "true", "a", "--headless", "--rounds", "1"});

    // The host may still be starting.
    QTcpSocket player;
    // A refused attempt costs little more than the 200 ms pause, so the loop gives a starting host
    // about ten seconds. abort returns the socket to its unconnected state, without which it could
    // not be asked to connect again.
    for (int attempt = 0; attempt < 50; ++attempt) {
        player.abort();
        player.connectToHost(QHostAddress::LocalHost, gamePort);
        if (player.waitForConnected(500))
            break;
        QTest::qWait(200);
    }
    QCOMPARE(player.state(), QAbstractSocket::ConnectedState);
    QVERIFY(player.waitForReadyRead(10000));
    // The host speaks first, before it has heard anything from the player.
    QCOMPARE(player.readAll(), QByteArray("HOST alice 1;"));

    // Greeted: the host has its player and lets nobody else in.
    QTcpSocket latecomer;
    latecomer.connectToHost(QHostAddress::LocalHost, gamePort);
    // The system completes connections on a listening port even when the program never accepts
    // them. A failed connection therefore shows that the host stopped listening, not merely that
    // it ignores the newcomer.
    QVERIFY(!latecomer.waitForConnected(3000));

    // The joiner's whole side goes out in one write, so the host has to split it at the
    // terminators and cope with a roll and a goodbye that may arrive ahead of its own turn.
    player.write("JOIN Zed;ROLL 1 2;BYE;");
    QVERIFY(player.waitForBytesWritten(3000));
    QVERIFY(host.waitForFinished(15000));
    QVERIFY2(host.exitCode() == 0, told(host).constData());
    // The greeting was read above, so only the host's roll and goodbye remain. The anchors rule
    // out anything extra.
    QVERIFY(QRegularExpression(QStringLiteral("^ROLL 1 [1-6];BYE;$"))
                .match(QString::fromLatin1(readToTheEnd(player)))
                .hasMatch());
}

void TestZvgame::hostilePeer_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<bool>("hangUp");
    // Empty: the match is played to the end.
    QTest::addColumn<QString>("complaint");
    QTest::addColumn<int>("key");

    const QByteArray match = "HOST Zed 1;ROLL 1 3;BYE;";
    // The same 24 bytes as the row before, one to a write, so that the game must put messages
    // together across reads.
    QList<QByteArray> byteByByte;
    for (const char byte : match)
        byteByByte.append(QByteArray(1, byte));
    QTest::newRow("a whole match in one read")
        << QList<QByteArray>{match} << false << "" << configuredKey;
    QTest::newRow("a match byte by byte") << byteByByte << false << "" << configuredKey;
    // 405 bytes with no terminator. The game has to give up on length alone instead of gathering
    // bytes for ever.
    QTest::newRow("a message without end") << QList<QByteArray>{"HOST ", QByteArray(400, 'A')}
                                           << false << "longer than" << configuredKey;
    QTest::newRow("a line feed") << QList<QByteArray>{"HOST Zed 1\n;"} << false << "0x0a"
                                 << configuredKey;
    // The greeting before it is valid, so the stray byte is judged on its own, after a message was
    // already accepted.
    QTest::newRow("a carriage return")
        << QList<QByteArray>{"HOST Zed 1;\r"} << false << "0x0d" << configuredKey;
    QTest::newRow("an unknown message")
        << QList<QByteArray>{"HELLO;"} << false << "unknown message" << configuredKey;
    // '-' and digits may appear in a message, so it is the rule for names that refuses this, not
    // the check on bytes.
    QTest::newRow("a bad name") << QList<QByteArray>{"HOST Z-41d 1;"} << false << "bad player name"
                                << configuredKey;
    QTest::newRow("a roll before the greeting")
        << QList<QByteArray>{"ROLL 1 3;"} << false << "before its greeting" << configuredKey;
    // The test plays the host here, so the joiner expects HOST; JOIN is a known message sent from
    // the wrong side.
    QTest::newRow("a joiner's greeting")
        << QList<QByteArray>{"JOIN Zed;"} << false << "greeting to the joiner" << configuredKey;
    QTest::newRow("a second greeting") << QList<QByteArray>{"HOST Zed 3;HOST Zed 3;"} << false
                                       << "second greeting" << configuredKey;
    QTest::newRow("a roll of seven")
        << QList<QByteArray>{"HOST Zed 2;ROLL 1 7;"} << false << "bad roll" << configuredKey;
    // The first roll must be for round 1, and this one claims round 2 of 3.
    QTest::newRow("a roll out of turn")
        << QList<QByteArray>{"HOST Zed 3;ROLL 2 3;"} << false << "out of turn" << configuredKey;
    // One of two rounds has been rolled when the goodbye comes.
    QTest::newRow("a goodbye before the end") << QList<QByteArray>{"HOST Zed 2;ROLL 1 3;BYE;"}
                                              << false << "goodbye before" << configuredKey;
    QTest::newRow("leaving in the middle")
        << QList<QByteArray>{"HOST Zed 3;ROLL 1 3;"} << true << "left the match" << configuredKey;
    // With nothing to write, the sending loop is skipped and the connection closes as soon as the
    // game has joined.
    QTest::newRow("leaving before greeting")
        << QList<QByteArray>{} << true << "left before the match began" << configuredKey;
    QTest::newRow("a match spelled under a key forbidding 'O'")
        << QList<QByteArray>{"H.ST Zed 1;R.LL 1 3;BYE;"} << false << "" << keyForbidding('O');
    // A plain spelling is valid under other keys but refused here, 0x4f being 'O'. The row before
    // spells the same greeting the accepted way.
    QTest::newRow("the letter a key forbids")
        << QList<QByteArray>{"HOST Zed 1;"} << false << "0x4f" << keyForbidding('O');
    QTest::newRow("a match spelled under a key forbidding ';'")
        << QList<QByteArray>{"HOST Zed 1.ROLL 1 3.BYE."} << false << "" << keyForbidding(';');
    QTest::newRow("the terminator a key forbids")
        << QList<QByteArray>{"HOST Zed 1;"} << false << "0x3b" << keyForbidding(';');
}

void TestZvgame::hostilePeer()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(bool, hangUp);
    QFETCH(QString, complaint);
    QFETCH(int, key);
    TestEnvironment environment;
    // The test listens on the game port itself and so takes the host's place; the real game under
    // test is the joiner.
    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
    const QString config = writeGameConfig(environment, QStringLiteral("joiner.conf"),
                                           peer.serverPort(), freeLoopbackPort(), key);
    QProcess game;
    const auto stop = qScopeGuard([&] {
        game.kill();
        game.waitForFinished();
    });
    startGame(game, config, {"bob", "127.0.0.1", "false", "t", "--headless"});
    QVERIFY2(peer.waitForNewConnection(10000), told(game).constData());
    QTcpSocket *socket = peer.nextPendingConnection();
    // Turns off the joining of small writes, which could otherwise merge the single bytes into
    // larger segments.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    for (const QByteArray &bytes : writes) {
        socket->write(bytes);
        socket->waitForBytesWritten(1000);
        // Only the byte-by-byte row has more than two writes. The pause gives the game time to
        // read each byte by itself.
        if (writes.size() > 2)
            QTest::qWait(5);
    }
    if (hangUp)
        socket->disconnectFromHost();

    // Refused as soon as the fault arrives, not when the peer goes quiet. The game may have
    // ended already while the writes above ran the event loop, when waiting would say false.
    QVERIFY(game.state() == QProcess::NotRunning || game.waitForFinished(15000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    const QByteArray output = told(game);
    if (complaint.isEmpty()) {
        QVERIFY2(game.exitCode() == 0, output.constData());
        const QString reply = QString::fromLatin1(readToTheEnd(*socket));
        // The fixed parts are escaped because a spelled message may hold '.', which would match
        // any character. Under the ';' key the reply has to be "JOIN bob.ROLL 1 4.BYE." with real
        // dots, whatever the die shows.
        const QRegularExpression expected(
            QLatin1Char('^') +
            QRegularExpression::escape(spelled(QStringLiteral("JOIN bob;ROLL 1 "), key)) +
            QStringLiteral("[1-6]") +
            QRegularExpression::escape(spelled(QStringLiteral(";BYE;"), key)) + QLatin1Char('$'));
        QVERIFY2(expected.match(reply).hasMatch(), qPrintable(reply));
    } else {
        // A refusal needs both a failing exit code and the right reason. The reason may be on
        // either stream, as told joins the two.
        QVERIFY2(game.exitCode() != 0, output.constData());
        QVERIFY2(output.contains(complaint.toUtf8()), output.constData());
    }
}

void TestZvgame::badCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("complaint");
    // A valid command line. The rows built from it change one thing only, so the complaint can
    // come from nothing else.
    const QStringList good = {"alice", "127.0.0.1", "true", "e"};
    QTest::newRow("no words") << QStringList{} << "expected 4 words";
    QTest::newRow("three words") << good.mid(0, 3) << "expected 4 words";
    QTest::newRow("five words") << good + QStringList{"more"} << "expected 4 words";
    QTest::newRow("neither true nor false")
        << QStringList{"alice", "127.0.0.1", "yes", "e"} << "\"true\"";
    QTest::newRow("unknown room kind")
        << QStringList{"alice", "127.0.0.1", "true", "x"} << "room kind";
    QTest::newRow("two kind letters")
        << QStringList{"alice", "127.0.0.1", "true", "ea"} << "room kind";
    QTest::newRow("empty name") << QStringList{"", "127.0.0.1", "true", "e"} << "name is empty";
    QTest::newRow("control character in the name")
        << QStringList{"al\nice", "127.0.0.1", "true", "e"} << "control character";
    // One character over the limit of 32 that the complaint names.
    QTest::newRow("name too long")
        << QStringList{QString(33, QLatin1Char('n')), "127.0.0.1", "true", "e"} << "longer than 32";
    // The address is a single space, not an empty string, so blank text has to be refused as well.
    QTest::newRow("empty address") << QStringList{"alice", " ", "false", "e"} << "address";
    QTest::newRow("no rounds") << good + QStringList{"--rounds", "0"} << "--rounds";
    QTest::newRow("too many rounds") << good + QStringList{"--rounds", "100"} << "--rounds";
    QTest::newRow("rounds in words") << good + QStringList{"--rounds", "five"} << "--rounds";
    QTest::newRow("rounds without a number") << good + QStringList{"--rounds"} << "rounds";
    QTest::newRow("unknown option") << good + QStringList{"--fast"} << "fast";
}

void TestZvgame::badCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);
    TestEnvironment environment;
    QProcess game;
    // The switch goes after the row's own words. In the row where --rounds has no number, the next
    // word is therefore --headless.
    game.start(QStringLiteral(ZVGAME_PATH), arguments + QStringList{"--headless"});
    QVERIFY(game.waitForFinished(10000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QVERIFY(game.exitCode() != 0);
    // Only standard error counts here, so a complaint printed on standard output would fail. Each
    // rejected command line must also bring the usage text.
    const QByteArray errors = game.readAllStandardError();
    QVERIFY2(errors.contains(complaint.toUtf8()), errors.constData());
    QVERIFY2(errors.contains("usage: zvgame"), errors.constData());
}

// The games run headless and the test shows no window, so an application without a display is
// enough; the sockets, processes and timed waits need only its event loop.
QTEST_GUILESS_MAIN(TestZvgame)
#include "tst_zvgame.moc"
