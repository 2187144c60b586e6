// Assisted hosting's switch and its stored value, the joining side's listener and slot 0, the
// help panel and Restore Socket, through the main window against a scripted server. The test
// plays the local game and, through the scripted server, the other lobby.
#include "GamesFixture.h"

#include "LobbyPictures.h"
#include "Prompts.h"
#include "QueuedFence.h"
#include "WireText.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace {

// Compared character for character with the label in helpPanel, so a change to the lobby's wording
// has to be made here too.
const QString helpText = "Make sure that the image next to Host Game saying \"Assisted\". If it "
                         "does not say Assisted then click the image until it does.";

// Renders the expected picture at the label's own device pixel ratio, since a picture made for
// another scale would differ in size. The pixels are compared as images because QPixmap has no
// equality operator.
bool showsPicture(const LobbyUi &ui, bool assisted)
{
    const QPixmap expected = LobbyPictures::pixmap(LobbyPictures::List::Connection,
                                                   assisted ? LobbyPictures::AssistedHosting
                                                            : LobbyPictures::DirectHosting,
                                                   ui.image_connection->devicePixelRatioF());
    return ui.image_connection->pixmap().toImage() == expected.toImage();
}

// Decides which platform warnings a test has to announce. An announced message that never comes
// fails the test, so the notes may be expected only where the platform really prints them.
bool offscreen()
{
    return QGuiApplication::platformName() == "offscreen";
}

// Shown, with the note the offscreen platform makes about it left out.
bool showWindow(QWidget &window)
{
    // Has to come before show(), which triggers the message; init() turns an unannounced warning
    // into a failure.
    if (offscreen())
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

} // namespace

// Qt Test runs the private slots in the order declared here, and calls a test once for each row of
// the matching _data function, with init() and cleanup() around every run. QObject has to stay the
// first base class for moc.
class TestRelaySwitch : public QObject, protected RelayFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void storedSwitch_data();
    void storedSwitch();
    void switchClicks_data();
    void switchClicks();

    void joiningSide();
    void joiningSideCloses_data();
    void joiningSideCloses();
    void listenerStops_data();
    void listenerStops();
    void gameBytes_data();
    void gameBytes();
    void largeWrites();

    void helpPanel();
    void helpPanelDrag_data();
    void helpPanelDrag();

private:
    // Joining side: joins alice's game, and alice's lobby answers that it relays.
    bool joinAssisted(LoggedInWindow &w);
    // Joining side: the local game connects to the relay port; returns once the host was told.
    std::unique_ptr<QTcpSocket> connectLocalGame(const LoggedInWindow &w);
    QString assistSetting() const;
};

void TestRelaySwitch::initTestCase()
{
    setUpRelayWorld();
    // The switch's two pictures must differ for the picture checks to mean anything.
    QVERIFY(
        LobbyPictures::render(LobbyPictures::List::Connection, LobbyPictures::DirectHosting, 1) !=
        LobbyPictures::render(LobbyPictures::List::Connection, LobbyPictures::AssistedHosting, 1));
}

void TestRelaySwitch::init()
{
    // Any warning fails the running test unless it was announced with ignoreMessage. Qt Test drops
    // this setting after each test function, so it is made here and not in initTestCase.
    QTest::failOnWarning(QRegularExpression(".*"));
    clearRelayRun();
}

void TestRelaySwitch::cleanup()
{
    // A prompt that a test did not expect fails it here. A test that does expect one must check
    // and clear the list itself, as listenerStops does. After a failure the check is skipped, so
    // the first error stays the one that counts.
    if (!QTest::currentTestFailed())
        QCOMPARE(m_prompts->messages, QStringList{});
    m_prompts.reset();
}

void TestRelaySwitch::cleanupTestCase()
{
    stopRecordingStarts();
}

// Needs start(w) to have run, as it has in all the callers. It covers both halves of the join: the
// local request, then the scripted answer from alice.
bool TestRelaySwitch::joinAssisted(LoggedInWindow &w)
{
    // Takes the text in the form "host - game"; the part before the dash, "alice", must become the
    // join target before an answer from alice can mean anything.
    w.lobby.hosting().joinit("alice - Dicenook");
    if (w.lobby.hosting().joinTarget() != "alice")
        return false;
    return w.send("SEND|alice|IPTJ|ASSISTED");
}

// The caller has to hold on to the returned socket: destroying it closes the connection, which the
// relay takes as the game leaving. Null means that either the connection or the OPEN line failed
// to come within the wait.
std::unique_ptr<QTcpSocket> TestRelaySwitch::connectLocalGame(const LoggedInWindow &w)
{
    // Counting the OPEN lines already there keeps an old one from satisfying the wait. With none
    // so far, the wait is for the first; with one, for the second.
    const int opens = int(m_world->server.lines(w.client).count(datasend("alice", "OPEN")));
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, m_relayPort);
    if (!socket->waitForConnected(5000) || !arrives(w, datasend("alice", "OPEN"), opens + 1))
        return nullptr;
    return socket;
}

QString TestRelaySwitch::assistSetting() const
{
    // Opens the profile anew on each call, so it sees what the lobby has written to the file and
    // not a copy kept by the test.
    return PrivateProfile(m_world->settingsFile()).readString("Setting", "Assist");
}

// ---- the switch ----

void TestRelaySwitch::storedSwitch_data()
{
    QTest::addColumn<QString>("stored"); // null: the file has no value
    QTest::addColumn<bool>("on");
    // The rows pin the rule that the exact lower-case text "false" turns the switch off. A missing
    // value, an empty one, "False" and "0" all leave it on.
    QTest::newRow("no value") << QString() << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("false in other capitals") << "False" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("anything else") << "0" << true;
}

void TestRelaySwitch::storedSwitch()
{
    QFETCH(QString, stored);
    QFETCH(bool, on);
    // Tests for null, not for empty: the "empty" row must really write an empty value, while the
    // "no value" row must leave the file without one.
    if (!stored.isNull())
        PrivateProfile(m_world->settingsFile()).writeString("Setting", "Assist", stored);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(w.logIn("Me"));
    QVERIFY(w.send({"GAMES|" + catalogue, "JOINSUBJECT|Lobby Chat"}));
    QCOMPARE(ui.menu_assisted->isChecked(), on);
    QCOMPARE(lobby.relay().assisted(), on);
    QVERIFY(showsPicture(ui, on));

    // A game room leaves the switch as it is, and reading the value wrote nothing.
    QVERIFY(w.send("JOINSUBJECT|Dicenook|"));
    QCOMPARE(ui.menu_assisted->isChecked(), on);
    // QString treats null and empty as equal, so this holds for the "no value" row whether the
    // read gives a null or an empty string.
    QCOMPARE(assistSetting(), stored);
    // Remembers how many lines the lobby has sent so far, so that mid(seen) gives just those
    // caused by the next step. The other tests use the same pattern.
    const int seen = int(w.sent().size());
    lobby.hosting().button_hostClick();
    // With the switch on, hosting must send the single line "ADDASSISTED|Me - Dicenook"; with it
    // off, "ADDGAME|Me - Dicenook".
    QCOMPARE(w.sent().mid(seen),
             QStringList{QString(on ? "ADDASSISTED|" : "ADDGAME|") + "Me - Dicenook"});
}

void TestRelaySwitch::switchClicks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("clicks"); // "menu" or "picture", in turn
    QTest::newRow("menu, from on") << "true" << QStringList{"menu"};
    QTest::newRow("menu, from off") << "false" << QStringList{"menu"};
    QTest::newRow("picture, from on") << "true" << QStringList{"picture"};
    QTest::newRow("picture, from off") << "false" << QStringList{"picture"};
    QTest::newRow("menu, then picture") << "true" << QStringList{"menu", "picture"};
    // Starting from off, the three clicks give on, off, on, so the run ends opposite to where it
    // began and passes through both directions.
    QTest::newRow("picture three times") << "false" << QStringList{"picture", "picture", "picture"};
}

void TestRelaySwitch::switchClicks()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, clicks);
    PrivateProfile(m_world->settingsFile()).writeString("Setting", "Assist", stored);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(w.logIn("Me"));
    QVERIFY(w.send({"GAMES|" + catalogue, "JOINSUBJECT|Lobby Chat", "JOINSUBJECT|Dicenook|"}));
    // The picture gets real mouse events below, so the window has to be on screen first.
    QVERIFY(showWindow(lobby));
    QVERIFY(ui.image_connection->isVisible());
    QVERIFY(ui.menu_assisted->isCheckable());
    // The test keeps its own idea of the switch, started by the same rule as in storedSwitch and
    // flipped after every click, and never copies it from the lobby.
    bool on = stored != "false";
    QCOMPARE(ui.menu_assisted->isChecked(), on);

    for (const QString &click : std::as_const(clicks)) {
        // The menu action and the picture are two ways to the same switch. Whichever is used, the
        // check mark, the picture, the settings file and the lobby's state must all agree
        // afterwards.
        if (click == "menu")
            ui.menu_assisted->trigger();
        else
            QTest::mouseClick(ui.image_connection, Qt::LeftButton);
        on = !on;
        QCOMPARE(ui.menu_assisted->isChecked(), on);
        QVERIFY(showsPicture(ui, on));
        // Written at once.
        QCOMPARE(assistSetting(), QString(on ? "true" : "false"));
        // The value held in memory has to be the same text as in the file, "true" or "false", not
        // just an equivalent one.
        QCOMPARE(lobby.state().assistsetting, QString(on ? "true" : "false"));
    }

    const int seen = int(w.sent().size());
    lobby.hosting().button_hostClick();
    QCOMPARE(w.sent().mid(seen),
             QStringList{QString(on ? "ADDASSISTED|" : "ADDGAME|") + "Me - Dicenook"});

    // Back in the lobby the switch follows what the clicks stored.
    QVERIFY(w.send("JOINSUBJECT|Lobby Chat"));
    QCOMPARE(ui.menu_assisted->isChecked(), on);
    QVERIFY(showsPicture(ui, on));
}

// ---- the joining side ----

void TestRelaySwitch::joiningSide()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    const Relay &relay = lobby.relay();
    QVERIFY(start(w));
    QVERIFY(!relay.isListening());
    // Before the join nothing may listen on the relay port, so the listener found later must come
    // from alice's answer.
    QVERIFY(refused(m_relayPort));
    // isHidden() reads the widget's own hidden state, whereas isVisible() would also be false for
    // a picture in a window that is not shown.
    QVERIFY(!ui.image_connection->isHidden());

    int seen = int(w.sent().size());
    QVERIFY(joinAssisted(w));
    // One line covers the whole of joinAssisted: the request goes out, and alice's ASSISTED answer
    // adds no further traffic.
    QCOMPARE(w.sent().mid(seen), QStringList{"SEND|JOIN|alice|+"});
    // The game is started with the loopback address in place of the host's, because it has to
    // connect to this lobby's own listener, which then passes the bytes on.
    QCOMPARE(m_started, (QList<QStringList>{{m_world->env.path("games/Dicenook.sh"), "Me",
                                             "127.0.0.1", "false", "e"}}));
    QVERIFY(relay.isListening());
    const QTcpServer *listener = childNamed<QTcpServer>(lobby, "gamesock");
    QCOMPARE(listener->serverPort(), m_relayPort);
    // Bound to the loopback address, so programs on other machines cannot connect to it.
    QCOMPARE(listener->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    // Slot 0 belongs to the host from the moment of the join, but it counts as open only once the
    // local game has connected.
    QCOMPARE(relay.slot(0).peer, QString("alice"));
    QVERIFY(!relay.slot(0).open);
    QVERIFY(ui.image_connection->isHidden());

    // The host's bytes before the local game is there have nowhere to go.
    QVERIFY(w.send("DATASEND|alice|early"));
    seen = int(w.sent().size());
    const std::unique_ptr<QTcpSocket> game = connectLocalGame(w);
    QVERIFY(game);
    QCOMPARE(w.sent().mid(seen), QStringList{datasend("alice", "OPEN")});
    QVERIFY(relay.slot(0).open);
    QCOMPARE(relay.slot(0).peer, QString("alice"));

    QVERIFY(w.send("DATASEND|alice|from the host"));
    // This also shows that "early" was dropped and not kept for later: had it been queued, the
    // first 13 bytes would read "earlyfrom the".
    QCOMPARE(receive(game.get(), 13), QByteArray("from the host"));
    game->write("from the game");
    QVERIFY(arrives(w, datasend("alice", "from the game")));
    QCOMPARE(w.sent().mid(seen),
             (QStringList{datasend("alice", "OPEN"), datasend("alice", "from the game")}));

    // A second local connection while the game plays is turned away; the host hears nothing.
    QTcpSocket second;
    // The listener is still up, so the connection itself succeeds; the lobby then closes it. Slot
    // 0 must keep the first socket, and no second OPEN or stray CLOSE may reach alice.
    second.connectToHost(QHostAddress::LocalHost, m_relayPort);
    QVERIFY(second.waitForConnected(5000));
    QVERIFY(closedByLobby(&second));
    QCOMPARE(w.sent().mid(seen),
             (QStringList{datasend("alice", "OPEN"), datasend("alice", "from the game")}));
    QVERIFY(relay.slot(0).open);

    // Another player's bytes and OPEN are not the host's.
    QVERIFY(w.send({"DATASEND|carol|not yours", "DATASEND|carol|OPEN", "DATASEND|alice|."}));
    // The dot from alice is sent last. As it is the first byte the game gets, nothing from carol
    // was passed on before it.
    QCOMPARE(receive(game.get(), 1), QByteArray("."));
    QCOMPARE(slotPeers(relay), tenSlots({}));
    QCOMPARE(w.sent().mid(seen),
             (QStringList{datasend("alice", "OPEN"), datasend("alice", "from the game")}));
}

void TestRelaySwitch::joiningSideCloses_data()
{
    // Either "game" or "game writes" for something the local game does, or else a line that the
    // server sends to the lobby as it stands.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");
    // Everything the lobby sends in answer, in order; empty when it must stay silent.
    QTest::addColumn<QStringList>("wire");
    // The lobby closing its end reports the close like any other.
    QTest::newRow("the host sends CLOSE")
        << "DATASEND|alice|CLOSE" << true << QStringList{datasend("alice", "CLOSE")};
    QTest::newRow("the local game closes")
        << "game" << true << QStringList{datasend("alice", "CLOSE")};
    QTest::newRow("the local game's last bytes go first")
        << "game writes" << true
        << QStringList{datasend("alice", "bye"), datasend("alice", "CLOSE")};
    // No CLOSE goes out here: the host is gone from the server, so there is nobody to tell.
    QTest::newRow("the host leaves the server") << "GREMOVEGUEST|alice" << true << QStringList{};
    QTest::newRow("CLOSE from another player") << "DATASEND|carol|CLOSE" << false << QStringList{};
    QTest::newRow("another player leaves") << "GREMOVEGUEST|carol" << false << QStringList{};
}

void TestRelaySwitch::joiningSideCloses()
{
    QFETCH(QString, how);
    QFETCH(bool, closes);
    QFETCH(QStringList, wire);
    LoggedInWindow w(m_world->server);
    const Relay &relay = w.lobby.relay();
    QVERIFY(start(w));
    QVERIFY(joinAssisted(w));
    const std::unique_ptr<QTcpSocket> game = connectLocalGame(w);
    QVERIFY(game);
    const int seen = int(w.sent().size());

    if (how == "game") {
        game->disconnectFromHost();
    } else if (how == "game writes") {
        game->write("bye");
        // disconnectFromHost() first sends what is still waiting to be written, so "bye" leaves
        // before the close and must reach alice before CLOSE.
        game->disconnectFromHost();
    } else {
        QVERIFY(w.send(how));
    }

    if (!closes) {
        // A byte that makes it through after the other player's line shows that the line has been
        // handled and that the connection survived it.
        QVERIFY(w.send("DATASEND|alice|."));
        QCOMPARE(receive(game.get(), 1), QByteArray("."));
        QCOMPARE(w.sent().mid(seen), QStringList{});
        QVERIFY(relay.slot(0).open);
        QVERIFY(relay.isListening());
        return;
    }
    QVERIFY(closedByLobby(game.get()));
    // The game can see its socket close before the relay has finished clearing the slot, so this
    // waits instead of checking at once.
    QVERIFY(QTest::qWaitFor([&] { return !relay.slot(0).open; }, 5000));
    // Waits for the last expected line, after which the full comparison also catches lines that
    // are missing, extra or out of order.
    if (!wire.isEmpty())
        QVERIFY(arrives(w, wire.last()));
    QCOMPARE(w.sent().mid(seen), wire);
    QVERIFY(relay.slot(0).peer.isEmpty());
    QVERIFY(!relay.slot(0).socket);
    QVERIFY(!relay.isListening());
    QVERIFY(refused(m_relayPort));
    // The same comparison once more, after the slot and port checks, so that a second CLOSE
    // arriving late would show.
    QCOMPARE(w.sent().mid(seen), wire);
}

void TestRelaySwitch::listenerStops_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("stops");
    // 1 means the connection picture is back, 0 that it is still hidden.
    QTest::addColumn<int>("pictureShown"); // -1: not looked at
    // Whether the link to the started game listens again afterwards. It does after Restore Socket
    // and after the game ends, but not after a server error, which leaves the running game's link
    // connected.
    QTest::addColumn<bool>("linkListens");
    QTest::newRow("Restore Socket") << "restore" << true << -1 << true;
    // The rows show how a refused join is told from other errors: by the words "you cannot join
    // them" in any capitals. The name in front does not matter, as bob is not the player being
    // joined, and "You cannot do that." leaves the relay listening.
    QTest::newRow("a refused join")
        << "ERROR|bob is not online, so you cannot join them." << true << 1 << false;
    QTest::newRow("a refused join in capitals")
        << "ERROR|YOU CANNOT JOIN THEM" << true << 1 << false;
    QTest::newRow("another server error") << "ERROR|You cannot do that." << false << 0 << false;
    QTest::newRow("the game ends") << "game ends" << true << 1 << true;
}

void TestRelaySwitch::listenerStops()
{
    QFETCH(QString, how);
    QFETCH(bool, stops);
    QFETCH(int, pictureShown);
    QFETCH(bool, linkListens);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w));
    QVERIFY(joinAssisted(w));
    // The started game keeps its link, which stops listening for another.
    const std::unique_ptr<QTcpSocket> link = connectGameLink(lobby);
    QVERIFY(link);
    QVERIFY(!lobby.hosting().gameLink().isListening());
    QVERIFY(lobby.relay().isListening());
    QVERIFY(ui.image_connection->isHidden());

    if (how == "restore") {
        ui.menu_restoresocket->trigger();
    } else if (how == "game ends") {
        link->disconnectFromHost();
        QVERIFY(QTest::qWaitFor([&] { return !lobby.hosting().gameLink().isConnected(); }, 5000));
    } else {
        // section('|', 1) is everything after the first bar, so "ERROR|You cannot do that." must
        // be shown as "You cannot do that."
        QVERIFY(w.send(how));
        // The error itself is shown as any server error is.
        QCOMPARE(m_prompts->messages, QStringList{how.section('|', 1)});
        // Without this, cleanup() would fail the test over the prompt that was expected here.
        m_prompts->messages.clear();
    }
    QCOMPARE(lobby.relay().isListening(), !stops);
    QCOMPARE(lobby.hosting().gameLink().isListening(), linkListens);
    if (pictureShown >= 0)
        QCOMPARE(!ui.image_connection->isHidden(), pictureShown == 1);
    if (stops) {
        QVERIFY(refused(m_relayPort));
    } else {
        // Proves the listener by use: a game can still connect, and alice is still sent OPEN.
        const std::unique_ptr<QTcpSocket> game = connectLocalGame(w);
        QVERIFY(game);
    }
}

void TestRelaySwitch::gameBytes_data()
{
    // Scrambling is an exclusive-or with this part of the key, and the same operation undoes it.
    // The byte that turns into a line feed is therefore the line feed scrambled. If that part were
    // 0x12, for example, 0x0A would give 0x18, and 0x18 would scramble back to 0x0A, ending the
    // wire line too early.
    const char lineFeedByte = char('\n' ^ (LobbyConfig::instance().scrambleKey >> 8));
    QByteArray everyByte;
    for (int value = 0; value < 256; ++value)
        if (char(value) != lineFeedByte)
            everyByte += char(value);
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("wire"); // the payload as the server reads it
    QTest::addColumn<bool>("inbound"); // also sent by the host to the game
    QTest::addColumn<bool>("changed"); // the lobby warns that the bytes arrive changed
    QTest::newRow("text") << QByteArray("hello, world") << "hello, world" << true << false;
    // The bar also separates the fields of a line, so this checks that the payload is taken whole
    // and not cut at its first bar.
    QTest::newRow("bars") << QByteArray("a|b||c|") << "a|b||c|" << true << false;
    // The control words count only when they are the whole payload; inside longer data they have
    // to reach the game as ordinary text.
    QTest::newRow("words") << QByteArray("CLOSE OPEN") << "CLOSE OPEN" << true << false;
    QTest::newRow("line feeds and returns") << QByteArray("one\ntwo\r\n") << "one\ntwo\r\n"
                                            << true << false;
    QTest::newRow("every byte the scrambler leaves alone")
        << everyByte << fromWire(everyByte) << true << false;
    // This byte cannot be sent, so a question mark takes its place. The row has no way back to
    // test, since the original byte is lost.
    QTest::newRow("the byte that scrambles to a line feed")
        << (QByteArray("a") + lineFeedByte + "b") << "a?b" << false << true;
}

void TestRelaySwitch::gameBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, wire);
    QFETCH(bool, inbound);
    QFETCH(bool, changed);
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    QVERIFY(joinAssisted(w));
    const std::unique_ptr<QTcpSocket> game = connectLocalGame(w);
    QVERIFY(game);
    const int seen = int(w.sent().size());

    // Announced before the write, because the warning comes while the lobby reads the bytes. The
    // row without a replaced byte must stay free of it.
    if (changed)
        QTest::ignoreMessage(QtWarningMsg, "A game sent a byte that cannot travel inside a "
                                           "line; it reaches alice changed");
    game->write(bytes);
    QVERIFY(arrives(w, datasend("alice", wire)));
    QCOMPARE(w.sent().mid(seen), QStringList{datasend("alice", wire)});

    if (inbound) {
        QVERIFY(w.send("DATASEND|alice|" + fromWire(bytes)));
        QCOMPARE(receive(game.get(), bytes.size()), bytes);
    }
}

void TestRelaySwitch::largeWrites()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    QVERIFY(joinAssisted(w));
    const std::unique_ptr<QTcpSocket> game = connectLocalGame(w);
    QVERIFY(game);
    const int seen = int(w.sent().size());

    QByteArray bytes;
    // A running alphabet, not one repeated letter, so that lost or swapped stretches can show up
    // in the joined text.
    for (int i = 0; i < 100000; ++i)
        bytes += char('a' + i % 26);
    game->write(bytes);
    const QString head = datasend("alice", "");
    QVERIFY(QTest::qWaitFor(
        [&] {
            qsizetype total = 0;
            // Adds up the payload lengths over all lines so far. OPEN has the same head and would
            // add four characters that the game never wrote, so it is left out.
            for (const QString &line : m_world->server.lines(w.client))
                if (line.startsWith(head) && line != datasend("alice", "OPEN"))
                    total += line.size() - head.size();
            return total >= bytes.size();
        },
        10000));
    QStringList payloads = w.sent().mid(seen);
    // The number of lines is not fixed, since it depends on how the bytes arrive. What is fixed is
    // that the data is split, that no piece is longer than readChunk, and that the pieces join up
    // to the original.
    QVERIFY(payloads.size() >= 4);
    for (QString &line : payloads) {
        QVERIFY2(line.startsWith(head), qPrintable(line.left(40)));
        line.remove(0, head.size());
        QVERIFY(line.size() <= Relay::readChunk);
    }
    QCOMPARE(payloads.join(QString()), fromWire(bytes));
}

// ---- the help panel ----

void TestRelaySwitch::helpPanel()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w));
    lobby.resize(1000, 800);
    QVERIFY(showWindow(lobby));
    QWidget *panel = lobby.relay().helpPanel();
    QCOMPARE(panel, childNamed<QWidget>(lobby, "panel_hosting"));
    QCOMPARE(panel->parentWidget(), ui.panel_rightside);
    QVERIFY(!panel->isVisible());

    // The second round checks that the panel can be opened again after it was closed, and again
    // comes out on top.
    for (int round = 0; round < 2; ++round) {
        // The area's pages have come up since the panel was made.
        ui.rightPages->raise();
        childNamed<QToolButton>(lobby, "button_cannothost")->click();
        QVERIFY(panel->isVisible());
        const QLabel *text = panel->findChild<QLabel *>("label_hostinghelp");
        QVERIFY(text);
        QCOMPARE(text->text(), helpText);
        QVERIFY(text->isVisible());
        // Over whatever the area shows.
        QWidget *top = ui.panel_rightside->childAt(panel->geometry().center());
        QVERIFY(top == panel || panel->isAncestorOf(top));
        childNamed<QToolButton>(lobby, "button_Hosting")->click();
        QVERIFY(!panel->isVisible());
    }
}

void TestRelaySwitch::helpPanelDrag_data()
{
    QTest::addColumn<bool>("byTitle"); // else by the panel's own border
    QTest::addColumn<QPoint>("by");
    // Names the edge that stops the panel; "none" means that it moves by the full distance.
    QTest::addColumn<QString>("edge");
    QTest::newRow("by the title") << true << QPoint(5, 7) << "none";
    QTest::newRow("by the border") << false << QPoint(-6, 9) << "none";
    QTest::newRow("past the left edge") << true << QPoint(-2000, 0) << "left";
    QTest::newRow("past the bottom edge") << true << QPoint(0, 3000) << "bottom";
}

void TestRelaySwitch::helpPanelDrag()
{
    QFETCH(bool, byTitle);
    QFETCH(QPoint, by);
    QFETCH(QString, edge);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w));
    lobby.resize(1000, 800);
    QVERIFY(showWindow(lobby));
    childNamed<QToolButton>(lobby, "button_cannothost")->click();
    QWidget *panel = lobby.relay().helpPanel();
    QVERIFY(panel->isVisible());
    // A fixed starting place, so the expected end positions can be worked out from it.
    panel->move(40, 40);

    QWidget *handle = panel;
    // Two pixels in from the corner, on the border; the check below makes sure that no child
    // widget covers this point.
    QPoint at(2, 2);
    if (byTitle) {
        handle = nullptr;
        for (QLabel *label : panel->findChildren<QLabel *>())
            if (label->text() == "Hosting")
                handle = label;
        QVERIFY(handle);
        at = handle->rect().center();
    } else {
        QVERIFY(!panel->childAt(at));
    }
    if (offscreen()) {
        // The drag grabs the mouse on the press and lets it go on the release.
        for (int note = 0; note < 2; ++note)
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the mouse");
    }
    const QPoint start = handle->mapToGlobal(at);
    // The local position is worked out afresh for every event, because the handle moves along with
    // the panel while the global points stay where they are.
    auto send = [handle](QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                         Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(handle->mapFromGlobal(global)), QPointF(global), button,
                          buttons, {});
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Two moves show that the distance is counted from the press and not added up per event: by
    // (5, 7) the panel must end at (45, 47), whatever the halfway step did. A move names no button
    // of its own, only the one held down.
    send(QEvent::MouseMove, start + by / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + by, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + by, Qt::LeftButton, Qt::NoButton);
    const QWidget *area = ui.panel_rightside;
    // The panel stops four pixels inside the area. From x = 40, a drag by -2000 ends at 4 with y
    // still 40; at the bottom, its lower side stays four pixels above the area's.
    if (edge == "left")
        QCOMPARE(panel->pos(), QPoint(4, 40));
    else if (edge == "bottom")
        QCOMPARE(panel->pos(), QPoint(40, area->height() - panel->height() - 4));
    else
        QCOMPARE(panel->pos(), QPoint(40, 40) + by);
    QVERIFY(panel->isVisible());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRelaySwitch)
#include "tst_relayswitch.moc"
