// Assisted hosting's slots 1 to 10 towards the hosting side's game, the bytes each carries,
// CLOSE and departures, through the main window against a scripted server. The test plays the
// local game and, through the scripted server, the other lobby.
#include "GamesFixture.h"

#include "FriendsAndIgnore.h"
#include "Prompts.h"
#include "QueuedFence.h"

#include <QAction>

namespace {

// The hosting side's game program: it takes the lobby's connections on the game port.
class GameProgram : public QObject
{
public:
    // One newConnection signal can stand for several pending connections, so the loop takes them
    // until the server returns null.
    GameProgram()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *end = m_server.nextPendingConnection()) {
                // The server would own the accepted socket; here it passes to the GameProgram. No
                // entry is ever deleted or taken off the list, so the pointers stay good while the
                // game lives and the list's size counts every connection ever accepted, closed
                // ones included.
                end->setParent(this);
                connections << end;
            }
        });
    }

    // False when the port can't be taken, which the tests check before they go on.
    bool listen()
    {
        return m_server.listen(QHostAddress::LocalHost, LobbyConfig::instance().gamePort);
    }

    // The game's end of the given slot's connection, once that is up; null when it never is.
    QTcpSocket *endOf(const Relay &relay, int index)
    {
        // The two ends of one connection are paired by port: the local port of the lobby's socket
        // is the peer port of the socket accepted here. The order of the list is no help, as a
        // freed slot can be taken again by a later connection.
        QTcpSocket *found = nullptr;
        const bool up = QTest::qWaitFor(
            [&] {
                // The slot is read anew at each try, as its socket may appear, connect or go away
                // while the wait runs the event loop.
                const QTcpSocket *socket = relay.slot(index).socket;
                // Ports mean something only on a connected socket. An accepted socket that has
                // since closed reports peer port 0 and so can't match.
                if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                    return false;
                for (QTcpSocket *end : std::as_const(connections))
                    if (end->peerPort() == socket->localPort())
                        found = end;
                // The lobby's side can be connected before the accepting lambda has run, so a
                // connected socket without a match means waiting on, not failing.
                return found != nullptr;
            },
            5000);
        return up ? found : nullptr;
    }

    // In order of arrival, which is not always the order of the slots.
    QList<QTcpSocket *> connections;

private:
    QTcpServer m_server;
};

// Nothing waits at the socket, in its buffer or the system's.
bool nothingWaiting(QTcpSocket *socket)
{
    // A wait of 0 ms polls the system without blocking, and the buffer is looked at again after
    // it. This is a snapshot: bytes still on their way aren't seen, so callers should first let
    // the lines they test be handled.
    return socket->bytesAvailable() == 0 && !socket->waitForReadyRead(0) &&
           socket->bytesAvailable() == 0;
}

} // namespace

// QObject has to be the first base for moc. Each _data function fills the rows of the test of the
// same name, and init and cleanup run around every row. A test builds its own window, and mostly a
// listening game first, has the players answered, notes how many lines were sent so far and then
// compares only what was sent after that.
class TestRelaySlots : public QObject, protected RelayFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void slotAllocation_data();
    void slotAllocation();
    void bytesDuringConnect();
    void strangersOpen_data();
    void strangersOpen();
    void eleventhOpen_data();
    void eleventhOpen();
    void bytesByPeer_data();
    void bytesByPeer();
    void slotsClose_data();
    void slotsClose();
    void gameNotListening();

private:
    // Hosting side: the players ask to join and are answered with the address.
    bool answer(LoggedInWindow &w, const QStringList &players);
    // Hosting side: a slot for each owner in turn, each up before the next; the game's ends of
    // slots 1, 2, ... (fewer when one never came up).
    QList<QTcpSocket *> openSlots(LoggedInWindow &w, GameProgram &game, const QStringList &owners);
};

void TestRelaySlots::initTestCase()
{
    setUpRelayWorld();
}

void TestRelaySlots::init()
{
    // The pattern matches any text, so a single Qt warning fails the row.
    QTest::failOnWarning(QRegularExpression(".*"));
    clearRelayRun();
}

void TestRelaySlots::cleanup()
{
    // After a failure the prompts are not compared, so the log shows the first cause and not what
    // followed from it.
    if (!QTest::currentTestFailed())
        QCOMPARE(m_prompts->messages, QStringList{});
    m_prompts.reset();
}

void TestRelaySlots::cleanupTestCase()
{
    stopRecordingStarts();
}

bool TestRelaySlots::answer(LoggedInWindow &w, const QStringList &players)
{
    QStringList lines;
    // For bob this gives "SEND|bob|JOIN|+".
    for (const QString &player : players)
        lines << "SEND|" + player + "|JOIN|+";
    if (!w.send(lines))
        return false;
    // It isn't enough that the lines were handled: each player must be on the list of answered
    // joiners, as an OPEN from others gets no slot.
    for (const QString &player : players)
        if (!w.lobby.hosting().answeredJoiners().contains(player))
            return false;
    return true;
}

QList<QTcpSocket *> TestRelaySlots::openSlots(LoggedInWindow &w, GameProgram &game,
                                         const QStringList &owners)
{
    // Works only on a relay whose slots are all free, since the slot expected next is worked out
    // from the number of ends so far. At the first failure the list is returned short, so callers
    // must check its size.
    QList<QTcpSocket *> ends;
    const Relay &relay = w.lobby.relay();
    for (const QString &owner : owners) {
        if (!w.send("DATASEND|" + owner + "|OPEN"))
            break;
        const int index = int(ends.size()) + 1;
        // The slot must be marked open in its owner's name as soon as the line is handled; the
        // connection to the game may take longer and is waited for below.
        if (!relay.slot(index).open || relay.slot(index).peer != owner)
            break;
        QTcpSocket *end = game.endOf(relay, index);
        if (!end)
            break;
        ends << end;
    }
    return ends;
}
// ---- the hosting side ----

void TestRelaySlots::slotAllocation_data()
{
    QTest::addColumn<QStringList>("lines"); // each handled, and its slot up, before the next
    QTest::addColumn<QStringList>("peers"); // the peers of slots 1 to 10
    QTest::addColumn<QStringList>("wire");
    auto open = [](const QString &player) { return "DATASEND|" + player + "|OPEN"; };
    auto close = [](const QString &player) { return "DATASEND|" + player + "|CLOSE"; };
    QTest::newRow("the first player takes slot 1")
        << QStringList{open("bob")} << QStringList{"bob"} << QStringList{};
    QTest::newRow("players take the slots in turn")
        << QStringList{open("bob"), open("carol"), open("dave")}
        << QStringList{"bob", "carol", "dave"} << QStringList{};
    QTest::newRow("a player's second game has a slot of its own")
        << QStringList{open("bob"), open("bob")} << QStringList{"bob", "bob"} << QStringList{};
    // Carol's CLOSE empties slot 2 between bob's and dave's, and erin gets it rather than slot 4.
    QTest::newRow("a freed slot is taken first")
        << QStringList{open("bob"), open("carol"), open("dave"), close("carol"), open("erin")}
        << QStringList{"bob", "erin", "dave"} << QStringList{datasend("carol", "CLOSE")};
    // Slot 3 is freed first, then slot 1. Erin must get 1, so neither the order of freeing nor the
    // end of the row decides. Slot 3 stays empty.
    QTest::newRow("the lowest freed slot first")
        << QStringList{open("bob"),   open("carol"), open("dave"),
                       close("dave"), close("bob"),  open("erin")}
        << QStringList{"erin", "carol"}
        << QStringList{datasend("dave", "CLOSE"), datasend("bob", "CLOSE")};
    QStringList ten;
    QStringList tenPeers;
    for (int i = 0; i < 10; ++i) {
        // Even i gives bob and odd i carol, so bob has slots 1, 3, 5, 7, 9 and carol 2, 4, 6, 8,
        // 10.
        const QString player = i % 2 ? "carol" : "bob";
        ten << open(player);
        tenPeers << player;
    }
    QTest::newRow("all ten") << ten << tenPeers << QStringList{};
}

void TestRelaySlots::slotAllocation()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, peers);
    QFETCH(QStringList, wire);
    GameProgram game;
    QVERIFY(game.listen());
    LoggedInWindow w(m_world->server);
    const Relay &relay = w.lobby.relay();
    QVERIFY(start(w));
    QVERIFY(answer(w, {"bob", "carol", "dave", "erin"}));
    // Leaves the answers to the joins out of the comparison at the end.
    const int seen = int(w.sent().size());

    int opens = 0;
    for (const QString &line : std::as_const(lines)) {
        QVERIFY(w.send(line));
        // A CLOSE must be reported before the next line goes out. Section 1 of
        // "DATASEND|carol|CLOSE" is "carol".
        if (line.endsWith("|OPEN"))
            ++opens;
        else
            QVERIFY(arrives(w, datasend(line.section('|', 1, 1), "CLOSE")));
        // Waits for every open slot's connection after each line, so no OPEN is handled while an
        // earlier one is still connecting.
        for (int index = 1; index < Relay::slotCount; ++index)
            if (relay.slot(index).open)
                QVERIFY2(game.endOf(relay, index), qPrintable(QString::number(index)));
    }
    QCOMPARE(slotPeers(relay), tenSlots(peers));
    // The hosting side only connects to the game: slot 0 stays unused and the relay doesn't
    // listen.
    QVERIFY(!relay.slot(0).open);
    QVERIFY(relay.slot(0).peer.isEmpty());
    QVERIFY(!relay.isListening());
    // One connection to the game per OPEN, each slot on its own.
    QVERIFY(queuedWorkDone());
    // Compared with the OPENs and not with the slots still in use, as closed connections stay in
    // the list. With "the lowest freed slot first" that is 4 connections for 2 open slots.
    QCOMPARE(game.connections.size(), opens);
    // A set, so two slots sharing one connection would make it smaller than the number of peers.
    QSet<QTcpSocket *> ends;
    for (int index = 1; index <= peers.size(); ++index)
        if (!peers[index - 1].isEmpty())
            ends.insert(game.endOf(relay, index));
    QCOMPARE(ends.size(), peers.size() - peers.count(QString()));
    // Only closes are reported; an OPEN that gets its slot sends nothing.
    QCOMPARE(w.sent().mid(seen), wire);
}

void TestRelaySlots::bytesDuringConnect()
{
    GameProgram game;
    QVERIFY(game.listen());
    LoggedInWindow w(m_world->server);
    const Relay &relay = w.lobby.relay();
    QVERIFY(start(w));
    QVERIFY(answer(w, {"bob", "carol"}));
    const int seen = int(w.sent().size());

    // The joining game writes at once; its first bytes come with the OPEN, before the lobby's
    // connection to the game is up.
    QVERIFY(w.send({"DATASEND|bob|OPEN", "DATASEND|bob|first"}));
    QTcpSocket *bob = game.endOf(relay, 1);
    QVERIFY(bob);
    // The word must be held until the connection is up and then arrive whole, with nothing of the
    // OPEN before it.
    QCOMPARE(receive(bob, 5), QByteArray("first"));
    QVERIFY(w.send("DATASEND|carol|OPEN"));
    QTcpSocket *carol = game.endOf(relay, 2);
    QVERIFY(carol);

    // What the game writes on a slot goes to that slot's player.
    bob->write("to bob");
    QVERIFY(arrives(w, datasend("bob", "to bob")));
    carol->write("to carol");
    QVERIFY(arrives(w, datasend("carol", "to carol")));
    // The exact list also rules out a line sent twice or to the other player as well.
    QCOMPARE(w.sent().mid(seen),
             (QStringList{datasend("bob", "to bob"), datasend("carol", "to carol")}));
}

void TestRelaySlots::strangersOpen_data()
{
    QTest::addColumn<QString>("before"); // what happened between carol and this lobby
    QTest::addColumn<QStringList>("wire");
    QTest::newRow("never asked to join") << "" << QStringList{};
    // The ignored player is answered with IGNO instead of the address, so he never counts as
    // answered.
    QTest::newRow("ignored when asking") << "ignored" << QStringList{"SEND|IGNO|carol|"};
    // Carol did get the address, but the end of the game makes that answer void for the next one.
    QTest::newRow("answered before the last game ended")
        << "answered, game ended" << QStringList{"SEND|IPTJ|carol|" + m_address, "DELETEGAME|Me"};
}

void TestRelaySlots::strangersOpen()
{
    QFETCH(QString, before);
    QFETCH(QStringList, wire);
    GameProgram game;
    QVERIFY(game.listen());
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const Relay &relay = lobby.relay();
    QVERIFY(start(w));
    if (before == "ignored") {
        // Ignoring works on the selected player, so the selection comes first. Both happen before
        // the sent lines are counted, which keeps whatever ignoring sends out of the comparison.
        lobby.state().selectedplayer = "carol";
        lobby.friendsAndIgnore().Ignore1Click();
    }
    const int seen = int(w.sent().size());
    if (before == "answered, game ended") {
        QVERIFY(answer(w, {"carol"}));
        const std::unique_ptr<QTcpSocket> link = connectGameLink(lobby);
        QVERIFY(link);
        // Dropping the game link ends the game. The lobby listening for a link again is the sign
        // that it has dealt with that.
        link->disconnectFromHost();
        QVERIFY(QTest::qWaitFor([&] { return lobby.hosting().gameLink().isListening(); }, 5000));
    } else if (before == "ignored") {
        QVERIFY(w.send("SEND|carol|JOIN|+"));
    }
    // What the three rows have in common, whatever went before: carol is not an answered joiner
    // when her OPEN comes.
    QVERIFY(!lobby.hosting().answeredJoiners().contains("carol"));
    QCOMPARE(w.sent().mid(seen), wire);

    // The refusal is silent: no slot, no CLOSE back, and the bytes behind the OPEN are dropped.
    QVERIFY(w.send({"DATASEND|carol|OPEN", "DATASEND|carol|bytes"}));
    QCOMPARE(slotPeers(relay), tenSlots({}));
    QCOMPARE(w.sent().mid(seen), wire);

    // The next answered player gets slot 1 and the game's only connection.
    QVERIFY(answer(w, {"bob"}));
    QVERIFY(w.send({"DATASEND|bob|OPEN", "DATASEND|bob|."}));
    QTcpSocket *bob = game.endOf(relay, 1);
    QVERIFY(bob);
    // The first byte bob's game reads is his own mark, so none of carol's bytes were kept for the
    // slot.
    QCOMPARE(receive(bob, 1), QByteArray("."));
    QVERIFY(queuedWorkDone());
    // Checked after the queued work, so a late connection made for carol would be counted too.
    QCOMPARE(game.connections.size(), 1);
    QCOMPARE(slotPeers(relay), tenSlots({"bob"}));
}

void TestRelaySlots::eleventhOpen_data()
{
    QTest::addColumn<QStringList>("owners"); // of the ten slots
    QTest::addColumn<QString>("opener");
    QTest::addColumn<int>("receiver"); // the slot whose game reads the word; 0: none
    QStringList bobs;
    QStringList carols;
    for (int i = 0; i < 10; ++i) {
        bobs << "bob";
        carols << "carol";
    }
    QTest::newRow("a player with all ten slots") << bobs << "bob" << 1;
    // Nine carols and then bob, whose first and only slot is 10.
    QTest::newRow("a player whose one slot is the last") << (carols.mid(1) << "bob") << "bob" << 10;
    // Carol, bob, carol, bob and six more carols make ten; the first of bob's slots is 2.
    QTest::newRow("a player with slots among others")
        << (QStringList{"carol", "bob", "carol", "bob"} + carols.mid(4)) << "bob" << 2;
    // No slot has index 0, so no game may see the word.
    QTest::newRow("a player without a slot") << carols << "bob" << 0;
}

void TestRelaySlots::eleventhOpen()
{
    QFETCH(QStringList, owners);
    QFETCH(QString, opener);
    QFETCH(int, receiver);
    GameProgram game;
    QVERIFY(game.listen());
    LoggedInWindow w(m_world->server);
    const Relay &relay = w.lobby.relay();
    QVERIFY(start(w));
    QVERIFY(answer(w, {"bob", "carol"}));
    const QList<QTcpSocket *> ends = openSlots(w, game, owners);
    QCOMPARE(ends.size(), 10);
    const int seen = int(w.sent().size());

    // With no slot free, the OPEN takes nothing and is passed on as plain bytes to the opener's
    // first slot, if he has one.
    QVERIFY(w.send("DATASEND|" + opener + "|OPEN"));
    QCOMPARE(slotPeers(relay), owners);
    // Each player's first slot is where his bytes go: a mark behind the word shows where it
    // went.
    QVERIFY(w.send({"DATASEND|bob|.", "DATASEND|carol|."}));
    for (int index = 1; index <= 10; ++index) {
        const QString owner = owners[index - 1];
        // True only for the owner's lowest slot. With carol, bob, carol, bob it holds for slots 1
        // and 2 and not for 3 and 4.
        const bool first = owners.indexOf(owner) == index - 1;
        QTcpSocket *end = ends[index - 1];
        if (!first) {
            QVERIFY2(nothingWaiting(end), qPrintable(QString::number(index)));
            continue;
        }
        // Word and mark come over the same connection and so in order: the receiver reads "OPEN.",
        // the other player's first slot just ".". Where one player has all ten slots, the other's
        // mark reaches no game.
        const QByteArray expected = index == receiver ? QByteArray("OPEN.") : QByteArray(".");
        QCOMPARE(receive(end, expected.size()), expected);
    }
    QVERIFY(queuedWorkDone());
    QCOMPARE(game.connections.size(), 10);
    QCOMPARE(w.sent().mid(seen), QStringList{});
}

void TestRelaySlots::bytesByPeer_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("received"); // at slots 1 (bob), 2 (carol), 3 (bob)
    QTest::newRow("to the player's first slot")
        << QStringList{"DATASEND|bob|abc"} << QStringList{"abc", "", ""};
    // A connection keeps no line boundaries, so carol's two lines arrive as "c1c2".
    QTest::newRow("each player's to his own")
        << QStringList{"DATASEND|carol|c1", "DATASEND|bob|b1", "DATASEND|carol|c2"}
        << QStringList{"b1", "c1c2", ""};
    QTest::newRow("a player without a slot")
        << QStringList{"DATASEND|dave|lost"} << QStringList{"", "", ""};
    // A free slot has an empty peer as well; an empty sender must not be matched with it.
    QTest::newRow("no sender") << QStringList{"DATASEND||lost"} << QStringList{"", "", ""};
    // An empty third field and a missing one are both no bytes.
    QTest::newRow("no bytes") << QStringList{"DATASEND|bob|", "DATASEND|carol"}
                              << QStringList{"", "", ""};
    // Only the first two bars separate fields. What follows is passed on as it is, the last bar
    // included.
    QTest::newRow("bars are bytes")
        << QStringList{"DATASEND|bob|a|b|"} << QStringList{"a|b|", "", ""};
    // The match is exact: a longer word, small letters or a space behind make it bytes, and no
    // slot closes.
    QTest::newRow("only the whole words are words")
        << QStringList{"DATASEND|bob|OPENED", "DATASEND|carol|close", "DATASEND|carol|CLOSE "}
        << QStringList{"OPENED", "closeCLOSE ", ""};
}

void TestRelaySlots::bytesByPeer()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, received);
    GameProgram game;
    QVERIFY(game.listen());
    LoggedInWindow w(m_world->server);
    const Relay &relay = w.lobby.relay();
    QVERIFY(start(w));
    QVERIFY(answer(w, {"bob", "carol", "dave"}));
    const QList<QTcpSocket *> ends = openSlots(w, game, {"bob", "carol", "bob"});
    QCOMPARE(ends.size(), 3);
    const int seen = int(w.sent().size());

    // The marks go last, so whatever the tested lines put on a slot has to stand before its mark.
    QVERIFY(w.send(lines + QStringList{"DATASEND|bob|.", "DATASEND|carol|."}));
    // One byte more than expected, for the mark: "a|b|" is read as the 5 bytes "a|b|.". Where
    // nothing is expected, the mark itself must come first.
    QCOMPARE(receive(ends[0], received[0].size() + 1), (received[0] + ".").toLatin1());
    QCOMPARE(receive(ends[1], received[1].size() + 1), (received[1] + ".").toLatin1());
    // Bob's second slot gets nothing while his first is open.
    QVERIFY(nothingWaiting(ends[2]));
    QCOMPARE(slotPeers(relay), tenSlots({"bob", "carol", "bob"}));
    QCOMPARE(w.sent().mid(seen), QStringList{});
}

void TestRelaySlots::slotsClose_data()
{
    QTest::addColumn<QString>("how"); // a server line, or "game" closing a slot's connection
    QTest::addColumn<int>("slot");    // for "game"
    QTest::addColumn<QList<int>>("closed");
    QTest::addColumn<QStringList>("wire");
    const QString bobClose = datasend("bob", "CLOSE");
    const QString carolClose = datasend("carol", "CLOSE");
    // Slots 1 and 3 are bob's, 2 is carol's. A close the lobby makes is reported like any.
    QTest::newRow("CLOSE from a player with two slots")
        << "DATASEND|bob|CLOSE" << 0 << QList<int>{1, 3} << QStringList{bobClose, bobClose};
    QTest::newRow("CLOSE from a player with one slot")
        << "DATASEND|carol|CLOSE" << 0 << QList<int>{2} << QStringList{carolClose};
    QTest::newRow("CLOSE from a player without a slot")
        << "DATASEND|dave|CLOSE" << 0 << QList<int>{} << QStringList{};
    // A departure closes the same slots as a CLOSE, but nothing is sent to the player who left.
    QTest::newRow("a player with two slots leaves")
        << "GREMOVEGUEST|bob" << 0 << QList<int>{1, 3} << QStringList{};
    QTest::newRow("a player with one slot leaves")
        << "GREMOVEGUEST|carol" << 0 << QList<int>{2} << QStringList{};
    QTest::newRow("a player without a slot leaves")
        << "GREMOVEGUEST|dave" << 0 << QList<int>{} << QStringList{};
    // Unlike a CLOSE from the player, this ends one connection only: bob keeps slot 3.
    QTest::newRow("the game closes a player's first slot")
        << "game" << 1 << QList<int>{1} << QStringList{bobClose};
    QTest::newRow("the game closes a player's only slot")
        << "game" << 2 << QList<int>{2} << QStringList{carolClose};
}

void TestRelaySlots::slotsClose()
{
    QFETCH(QString, how);
    QFETCH(int, slot);
    QFETCH(QList<int>, closed);
    QFETCH(QStringList, wire);
    GameProgram game;
    QVERIFY(game.listen());
    LoggedInWindow w(m_world->server);
    const Relay &relay = w.lobby.relay();
    QVERIFY(start(w));
    QVERIFY(answer(w, {"bob", "carol", "dave"}));
    const QStringList owners{"bob", "carol", "bob"};
    const QList<QTcpSocket *> ends = openSlots(w, game, owners);
    QCOMPARE(ends.size(), 3);
    const int seen = int(w.sent().size());

    if (how == "game")
        ends[slot - 1]->disconnectFromHost();
    else
        QVERIFY(w.send(how));
    // Both sides are waited for: the game's end sees the connection close, and the relay gives the
    // slot free.
    for (int index : std::as_const(closed)) {
        QVERIFY(closedByLobby(ends[index - 1]));
        QVERIFY(QTest::qWaitFor([&] { return !relay.slot(index).open; }, 5000));
    }
    // Waits for as many copies of the last line as the row expects, two when both of bob's slots
    // close. The comparison after it then finds any line too many.
    if (!wire.isEmpty())
        QVERIFY(arrives(w, wire.last(), int(wire.count(wire.last()))));
    QCOMPARE(w.sent().mid(seen), wire);

    // The owners with the closed slots blanked: closing 1 and 3 leaves "", "carol", "".
    QStringList left = owners;
    for (int index : std::as_const(closed))
        left[index - 1].clear();
    QCOMPARE(slotPeers(relay), tenSlots(left));
    // The bytes of a player go to his first slot still open.
    QVERIFY(w.send({"DATASEND|bob|.", "DATASEND|carol|."}));
    // When only slot 1 closed, left is "", "bob" in slot 3 and "carol" in slot 2, so bob's mark
    // must now arrive at slot 3. When 1 and 3 closed, it reaches no game.
    for (int index = 1; index <= 3; ++index) {
        QTcpSocket *end = ends[index - 1];
        if (closed.contains(index))
            QCOMPARE(end->state(), QAbstractSocket::UnconnectedState);
        else if (left.indexOf(left[index - 1]) == index - 1)
            QCOMPARE(receive(end, 1), QByteArray("."));
        else
            QVERIFY2(nothingWaiting(end), qPrintable(QString::number(index)));
    }
    // A mark for a player whose slots are gone is dropped without a further CLOSE.
    QCOMPARE(w.sent().mid(seen), wire);
}

void TestRelaySlots::gameNotListening()
{
    LoggedInWindow w(m_world->server);
    const Relay &relay = w.lobby.relay();
    QVERIFY(start(w));
    QVERIFY(answer(w, {"bob"}));
    // The test rests on nothing listening at the game port, so that is made sure of first.
    QVERIFY(refused(m_gamePort));
    const int seen = int(w.sent().size());

    // No game takes the connection: the slot is given up and the player's lobby told.
    QVERIFY(w.send("DATASEND|bob|OPEN"));
    QVERIFY(arrives(w, datasend("bob", "CLOSE")));
    QCOMPARE(w.sent().mid(seen), QStringList{datasend("bob", "CLOSE")});
    QCOMPARE(slotPeers(relay), tenSlots({}));
    // The slot is already given up, so these bytes must be lost and not kept for the next
    // connection; the mark read first below shows it.
    QVERIFY(w.send("DATASEND|bob|lost"));

    // Once the game listens, the next OPEN takes slot 1 again.
    GameProgram game;
    QVERIFY(game.listen());
    QVERIFY(w.send({"DATASEND|bob|OPEN", "DATASEND|bob|."}));
    QTcpSocket *bob = game.endOf(relay, 1);
    QVERIFY(bob);
    QCOMPARE(receive(bob, 1), QByteArray("."));
    // Still the one CLOSE: neither the lost bytes nor the second OPEN sent anything.
    QCOMPARE(w.sent().mid(seen), QStringList{datasend("bob", "CLOSE")});
}

QTEST_MAIN(TestRelaySlots)
#include "tst_relayslots.moc"
