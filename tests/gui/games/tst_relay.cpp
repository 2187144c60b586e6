// Assisted hosting through the main window against a scripted server: the switch and its
// stored value, the joining side's listener and slot 0, the hosting side's slots 1 to 10
// towards its game, CLOSE and departures, the help panel and Restore Socket. The test plays
// the local games and, through the scripted server, the other lobby.
#include "LoggedInWindow.h"

#include "FriendsAndIgnore.h"
#include "GameLink.h"
#include "GamesCatalogue.h"
#include "Hosting.h"
#include "LobbyConfig.h"
#include "LobbyPictures.h"
#include "PrivateProfile.h"
#include "Prompts.h"
#include "QueuedFence.h"
#include "Relay.h"
#include "Shell.h"
#include "WireText.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>

namespace {

// The one game the scripted server offers, sent by start() in a GAMES line. Its version 1.2 is the
// one init() stores in the registry, so the installed game and the offered one agree.
const QString catalogue = "game:Dice:Dicenook:1.2:/d.exe";
// Compared letter for letter with the panel's label, so a change to the panel's wording has to be
// made here as well.
const QString helpText = "Make sure that the image next to Host Game saying \"Assisted\". If it "
                         "does not say Assisted then click the image until it does.";

// Builds a line as the lobby sends it, with the receiver in the third field:
// "SEND|DATASEND|alice|OPEN". Lines coming from the server have no SEND in front, and the name in
// them is the sender: "DATASEND|alice|OPEN".
QString datasend(const QString &peer, const QString &payload)
{
    return "SEND|DATASEND|" + peer + "|" + payload;
}

// The hosting side's game program: it takes the lobby's connections on the game port.
class GameProgram : public QObject
{
public:
    // Takes all connections pending at the time, since one run of the handler may find several.
    // Each socket becomes a child of this object instead of the server. The list keeps the order
    // of arrival, which need not be the order of the slots; endOf() finds the right one.
    GameProgram()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *end = m_server.nextPendingConnection()) {
                end->setParent(this);
                connections << end;
            }
        });
    }

    bool listen()
    {
        // The port is fixed by the configuration, so listening fails while something else, such as
        // another GameProgram, still holds it.
        return m_server.listen(QHostAddress::LocalHost, LobbyConfig::instance().gamePort);
    }

    // The game's end of the given slot's connection, once that is up; null when it never is.
    QTcpSocket *endOf(const Relay &relay, int index)
    {
        QTcpSocket *found = nullptr;
        // Waiting runs the event loop, which both sides need: the lobby to finish its connection
        // and this object to accept it.
        const bool up = QTest::qWaitFor(
            [&] {
                // Asked for anew in every round, because the lobby may give up the slot and its
                // socket while this waits.
                const QTcpSocket *socket = relay.slot(index).socket;
                if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                    return false;
                // The two ends of one connection are matched by port: if the lobby connects from
                // port 50123, the game's end has 50123 as its peer port. This ties an end to a
                // slot without relying on the order of arrival.
                for (QTcpSocket *end : std::as_const(connections))
                    if (end->peerPort() == socket->localPort())
                        found = end;
                return found != nullptr;
            },
            5000);
        return up ? found : nullptr;
    }

    QList<QTcpSocket *> connections;

private:
    QTcpServer m_server;
};

// Waits for count bytes at a socket and takes everything there: fewer is a timeout, more
// shows in the comparison.
QByteArray receive(QTcpSocket *socket, qsizetype count)
{
    // A timeout shows as the bytes that did come.
    static_cast<void>(QTest::qWaitFor([&] { return socket->bytesAvailable() >= count; }, 5000));
    return socket->readAll();
}

// Nothing waits at the socket, in its buffer or the system's.
bool nothingWaiting(QTcpSocket *socket)
{
    // waitForReadyRead(0) fetches what the system already holds without waiting for more. The
    // answer is true for this moment only and cannot rule out bytes still on their way.
    return socket->bytesAvailable() == 0 && !socket->waitForReadyRead(0) &&
           socket->bytesAvailable() == 0;
}

bool closedByLobby(QTcpSocket *socket)
{
    // Looks at the state of the test's own end, so it is also true once the test itself has
    // disconnected, as in the rows where the game closes.
    return QTest::qWaitFor(
        [socket] { return socket->state() == QAbstractSocket::UnconnectedState; }, 5000);
}

bool refused(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    // Asks for the refusal itself: a timeout or another error also fails to connect but would not
    // show that nobody listens on the port.
    return !probe.waitForConnected(5000) &&
           probe.error() == QAbstractSocket::ConnectionRefusedError;
}

// The peers of slots 1 to 10: a free slot shows empty, a closed slot that kept a peer or a
// socket shows what it kept.
QStringList slotPeers(const Relay &relay)
{
    QStringList peers;
    // Starts at 1 because slot 0 belongs to the joining side. The list always has ten entries, so
    // a position in it is the slot number less one.
    for (int index = 1; index < Relay::slotCount; ++index) {
        const Relay::Slot &slot = relay.slot(index);
        if (slot.open)
            peers << slot.peer;
        else if (slot.peer.isEmpty() && !slot.socket)
            peers << QString();
        else
            peers << "left over: " + slot.peer;
    }
    return peers;
}

QStringList tenSlots(QStringList peers)
{
    // Fills up to the length slotPeers() returns: {"bob"} becomes "bob" and nine empty strings,
    // which says that slots 2 to 10 are free.
    while (peers.size() < Relay::slotCount - 1)
        peers << QString();
    return peers;
}

bool showsPicture(const LobbyUi &ui, bool assisted)
{
    // Rendered at the label's own pixel ratio, as otherwise the sizes would differ on a scaled
    // display. The pixmaps are turned into images because those can be compared pixel by pixel.
    const QPixmap expected = LobbyPictures::pixmap(LobbyPictures::List::Connection,
                                                   assisted ? LobbyPictures::AssistedHosting
                                                            : LobbyPictures::DirectHosting,
                                                   ui.image_connection->devicePixelRatioF());
    return ui.image_connection->pixmap().toImage() == expected.toImage();
}

bool offscreen()
{
    return QGuiApplication::platformName() == "offscreen";
}

// Shown, with the note the offscreen platform makes about it left out.
bool showWindow(QWidget &window)
{
    // init() makes every warning a failure, so this one has to be announced. An announced message
    // that does not come is a failure as well, hence only on the offscreen platform.
    if (offscreen())
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// A game program's end of the game link, as a started game keeps it.
std::unique_ptr<QTcpSocket> connectGameLink(const Tlobby &lobby)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, LobbyConfig::instance().gameLinkPort);
    // The system completes the connection before the lobby has accepted it, so success here says
    // nothing about the lobby. The wait after it runs the event loop until the lobby knows of its
    // game.
    if (!socket->waitForConnected(5000))
        return nullptr;
    if (!QTest::qWaitFor([&] { return lobby.hosting().gameLink().isConnected(); }, 5000))
        return nullptr;
    return socket;
}

} // namespace

// Each test builds a lobby window, logs in with start() and then takes one side. On the joining
// side joinAssisted() comes before connectLocalGame(), because the lobby listens only after the
// host's answer. On the hosting side a GameProgram listens, answer() admits the players, and only
// then can openSlots() give them slots. Most comparisons take the lines sent since a remembered
// count, so that an extra line fails as surely as a missing one. Since absence cannot be waited
// for, the tests send a mark "." behind bytes that should be dropped and check that the mark comes
// alone.
class TestRelay : public QObject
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

    void helpPanel();
    void helpPanelDrag_data();
    void helpPanelDrag();

private:
    // Logs in as "Me", sends the catalogue and joins the room.
    bool start(LoggedInWindow &w, const QString &room = "Dicenook");
    // The line has reached the server count times (it may wait for the lobby's event loop).
    bool arrives(const LoggedInWindow &w, const QString &line, int count = 1);
    // Joining side: joins alice's game, and alice's lobby answers that it relays.
    bool joinAssisted(LoggedInWindow &w);
    // Joining side: the local game connects to the relay port; returns once the host was told.
    std::unique_ptr<QTcpSocket> connectLocalGame(const LoggedInWindow &w);
    // Hosting side: the players ask to join and are answered with the address.
    bool answer(LoggedInWindow &w, const QStringList &players);
    // Hosting side: a slot for each owner in turn, each up before the next; the game's ends of
    // slots 1, 2, ... (fewer when one never came up).
    QList<QTcpSocket *> openSlots(LoggedInWindow &w, GameProgram &game, const QStringList &owners);
    QString assistSetting() const;

    // Made once in initTestCase() and shared by all tests, since the configuration it writes is
    // read only once per process.
    std::unique_ptr<ScriptedWorld> m_world;
    // New for each data row. cleanup() demands that it is empty, so a test that expects a message
    // has to check it and clear it.
    std::unique_ptr<RecordingPrompts> m_prompts;
    QList<QStringList> m_started; // program, then its arguments
    // This machine's address, cut to 20 characters, as the lobby is expected to give it in its
    // answer to a join request.
    QString m_address;
    quint16 m_relayPort = 0;
    quint16 m_gamePort = 0;
};

void TestRelay::initTestCase()
{
    // Both ports held while the configuration is written, so that its game-link port is
    // another one. The configuration is read once per process: every test shares these.
    {
        QTcpServer relayProbe;
        QTcpServer gameProbe;
        // Port 0 lets the system pick a free port. Both probes end with this block, which frees
        // the two ports for the lobby's listener and the GameProgram.
        QVERIFY(relayProbe.listen(QHostAddress::LocalHost, 0));
        QVERIFY(gameProbe.listen(QHostAddress::LocalHost, 0));
        m_relayPort = relayProbe.serverPort();
        m_gamePort = gameProbe.serverPort();
        m_world = std::make_unique<ScriptedWorld>(
            0x2C41, QString("RelayPort=%1\nGamePort=%2\n").arg(m_relayPort).arg(m_gamePort));
    }
    // Fails if the configuration was read before the file with these ports was written; every
    // later test would then talk to the wrong ports.
    QCOMPARE(LobbyConfig::instance().relayPort, m_relayPort);
    QCOMPARE(LobbyConfig::instance().gamePort, m_gamePort);
    QVERIFY(LobbyConfig::instance().gameLinkPort != m_relayPort);
    QVERIFY(LobbyConfig::instance().gameLinkPort != m_gamePort);

    QDir().mkpath(m_world->env.path("data/Zorvik"));
    QDir().mkpath(m_world->env.path("games"));
    QFile program(m_world->env.path("games/Dicenook.sh"));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\nexit 0\n");
    program.close();
    m_address = LoginFlow::getipnumber().left(20);
    // Takes the place of starting programs: it notes path and arguments and reports success, so
    // the script written above is never run. It refers to this object and therefore has to be
    // taken out again in cleanupTestCase().
    Shell::setStarterForTesting([this](const QString &program, const QStringList &arguments) {
        m_started << (QStringList{program} + arguments);
        return true;
    });
    // The switch's two pictures must differ for the picture checks to mean anything.
    QVERIFY(
        LobbyPictures::render(LobbyPictures::List::Connection, LobbyPictures::DirectHosting, 1) !=
        LobbyPictures::render(LobbyPictures::List::Connection, LobbyPictures::AssistedHosting, 1));
}

void TestRelay::init()
{
    // Turns every warning into a failure. A test that provokes one on purpose must announce it
    // with ignoreMessage() before it happens.
    QTest::failOnWarning(QRegularExpression(".*"));
    m_prompts = std::make_unique<RecordingPrompts>();
    m_started.clear();
    // Removing both files gives each row the same beginning: no stored switch value, and a
    // registry holding only the game entered below.
    QFile::remove(m_world->settingsFile());
    QFile::remove(m_world->env.path("data/Zorvik/registry.ini"));
    PrivateProfile registry(m_world->env.path("data/Zorvik/registry.ini"));
    registry.writeString("Software\\Zorvik\\Dicenook", "Version", "1.2");
    registry.writeString("Software\\Zorvik\\Dicenook", "InstallPath",
                         m_world->env.path("games/Dicenook.sh"));
}

void TestRelay::cleanup()
{
    // Looks for unexpected messages only after a test that passed, so that a failed one reports
    // its first cause and not a consequence.
    if (!QTest::currentTestFailed())
        QCOMPARE(m_prompts->messages, QStringList{});
    m_prompts.reset();
}

void TestRelay::cleanupTestCase()
{
    Shell::setStarterForTesting({});
}

// Sends the catalogue ahead of the room change, so that the game is known when its room is
// entered. The label with the room's name confirms that both lines were handled.
bool TestRelay::start(LoggedInWindow &w, const QString &room)
{
    if (!w.logIn("Me"))
        return false;
    if (!w.send({"GAMES|" + catalogue, "JOINSUBJECT|" + room + "|"}))
        return false;
    return widgetsOf(w.lobby).label_gamename->text() == room;
}

// Satisfied by count lines or more, looking at all lines since login. Callers therefore compare
// the complete list afterwards, which is where a surplus line would show. A count of 2 is needed
// where one event makes the same line twice.
bool TestRelay::arrives(const LoggedInWindow &w, const QString &line, int count)
{
    return QTest::qWaitFor([&] { return m_world->server.lines(w.client).count(line) >= count; },
                           5000);
}

// The answer carries the word ASSISTED where a host that is reached directly gives its address.
// The target is checked before it is sent, because the answer has to come from the player being
// joined.
bool TestRelay::joinAssisted(LoggedInWindow &w)
{
    w.lobby.hosting().joinit("alice - Dicenook");
    if (w.lobby.hosting().joinTarget() != "alice")
        return false;
    return w.send("SEND|alice|IPTJ|ASSISTED");
}

// Remembers how many OPEN lines there were and waits for one more, so that an earlier OPEN cannot
// pass for this one. Connecting alone proves little, as the system completes it before the lobby
// accepts; the OPEN shows that the lobby did.
std::unique_ptr<QTcpSocket> TestRelay::connectLocalGame(const LoggedInWindow &w)
{
    const int opens = int(m_world->server.lines(w.client).count(datasend("alice", "OPEN")));
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, m_relayPort);
    if (!socket->waitForConnected(5000) || !arrives(w, datasend("alice", "OPEN"), opens + 1))
        return nullptr;
    return socket;
}

// Sends all requests together and then demands that each player is among the answered ones. The
// relay gives slots only to those, so hosting tests begin with this call.
bool TestRelay::answer(LoggedInWindow &w, const QStringList &players)
{
    QStringList lines;
    for (const QString &player : players)
        lines << "SEND|" + player + "|JOIN|+";
    if (!w.send(lines))
        return false;
    for (const QString &player : players)
        if (!w.lobby.hosting().answeredJoiners().contains(player))
            return false;
    return true;
}

// Expects the next owner in the slot after the last one opened, which holds only if all ten slots
// are free at the start. It stops at the first slot that goes wrong, so callers have to check the
// number of ends returned.
QList<QTcpSocket *> TestRelay::openSlots(LoggedInWindow &w, GameProgram &game,
                                         const QStringList &owners)
{
    QList<QTcpSocket *> ends;
    const Relay &relay = w.lobby.relay();
    for (const QString &owner : owners) {
        if (!w.send("DATASEND|" + owner + "|OPEN"))
            break;
        const int index = int(ends.size()) + 1;
        if (!relay.slot(index).open || relay.slot(index).peer != owner)
            break;
        QTcpSocket *end = game.endOf(relay, index);
        if (!end)
            break;
        ends << end;
    }
    return ends;
}

// Opens the file anew on each call and so sees what is stored, not what the lobby remembers.
QString TestRelay::assistSetting() const
{
    return PrivateProfile(m_world->settingsFile()).readString("Setting", "Assist");
}

// ---- the switch ----

void TestRelay::storedSwitch_data()
{
    QTest::addColumn<QString>("stored"); // null: the file has no value
    QTest::addColumn<bool>("on");
    QTest::newRow("no value") << QString() << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("false") << "false" << false;
    // Only the exact word "false" turns the switch off. Other capitals, an empty value, "0" and a
    // missing value all leave it on.
    QTest::newRow("false in other capitals") << "False" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("anything else") << "0" << true;
}

void TestRelay::storedSwitch()
{
    QFETCH(QString, stored);
    QFETCH(bool, on);
    // A null string writes nothing, while an empty one stores an empty value; they are two
    // different rows.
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
    QCOMPARE(assistSetting(), stored);
    // Marks the present end of the sent lines; mid(seen) later gives just those that followed. The
    // same pattern is used throughout these tests.
    const int seen = int(w.sent().size());
    lobby.hosting().button_hostClick();
    // The switch decides the command for the same game: "ADDASSISTED|Me - Dicenook" when on and
    // "ADDGAME|Me - Dicenook" when off.
    QCOMPARE(w.sent().mid(seen),
             QStringList{QString(on ? "ADDASSISTED|" : "ADDGAME|") + "Me - Dicenook"});
}

void TestRelay::switchClicks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("clicks"); // "menu" or "picture", in turn
    QTest::newRow("menu, from on") << "true" << QStringList{"menu"};
    QTest::newRow("menu, from off") << "false" << QStringList{"menu"};
    QTest::newRow("picture, from on") << "true" << QStringList{"picture"};
    QTest::newRow("picture, from off") << "false" << QStringList{"picture"};
    QTest::newRow("menu, then picture") << "true" << QStringList{"menu", "picture"};
    QTest::newRow("picture three times") << "false" << QStringList{"picture", "picture", "picture"};
}

void TestRelay::switchClicks()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, clicks);
    PrivateProfile(m_world->settingsFile()).writeString("Setting", "Assist", stored);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(w.logIn("Me"));
    QVERIFY(w.send({"GAMES|" + catalogue, "JOINSUBJECT|Lobby Chat", "JOINSUBJECT|Dicenook|"}));
    // The picture is clicked with a simulated mouse, so the window has to be on the screen first.
    QVERIFY(showWindow(lobby));
    QVERIFY(ui.image_connection->isVisible());
    QVERIFY(ui.menu_assisted->isCheckable());
    bool on = stored != "false";
    QCOMPARE(ui.menu_assisted->isChecked(), on);

    for (const QString &click : std::as_const(clicks)) {
        if (click == "menu")
            ui.menu_assisted->trigger();
        else
            QTest::mouseClick(ui.image_connection, Qt::LeftButton);
        // Menu and picture act on one switch, so each click of either kind turns it over: three
        // picture clicks from off give on, off, on.
        on = !on;
        QCOMPARE(ui.menu_assisted->isChecked(), on);
        QVERIFY(showsPicture(ui, on));
        // Written at once.
        QCOMPARE(assistSetting(), QString(on ? "true" : "false"));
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

void TestRelay::joiningSide()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    const Relay &relay = lobby.relay();
    QVERIFY(start(w));
    // Nothing may listen on the relay port before a join, as otherwise the checks after it would
    // prove nothing.
    QVERIFY(!relay.isListening());
    QVERIFY(refused(m_relayPort));
    QVERIFY(!ui.image_connection->isHidden());

    int seen = int(w.sent().size());
    QVERIFY(joinAssisted(w));
    QCOMPARE(w.sent().mid(seen), QStringList{"SEND|JOIN|alice|+"});
    QCOMPARE(m_started, (QList<QStringList>{{m_world->env.path("games/Dicenook.sh"), "Me",
                                             "127.0.0.1", "false", "e"}}));
    QVERIFY(relay.isListening());
    const QTcpServer *listener = childNamed<QTcpServer>(lobby, "gamesock");
    QCOMPARE(listener->serverPort(), m_relayPort);
    // Bound to the loopback address, so that only programs on this machine can connect.
    QCOMPARE(listener->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    // The peer is set by the join, while the slot opens only when the local game connects. Until
    // then it is reserved but not in use.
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
    // Exactly these 13 bytes: had "early" been kept for the game, it would stand in front of them.
    QCOMPARE(receive(game.get(), 13), QByteArray("from the host"));
    game->write("from the game");
    QVERIFY(arrives(w, datasend("alice", "from the game")));
    QCOMPARE(w.sent().mid(seen),
             (QStringList{datasend("alice", "OPEN"), datasend("alice", "from the game")}));

    // A second local connection while the game plays is turned away; the host hears nothing.
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, m_relayPort);
    // Connecting succeeds even for the connection that is turned away, because the system
    // completes it first. The refusal shows only when the lobby closes it.
    QVERIFY(second.waitForConnected(5000));
    QVERIFY(closedByLobby(&second));
    QCOMPARE(w.sent().mid(seen),
             (QStringList{datasend("alice", "OPEN"), datasend("alice", "from the game")}));
    QVERIFY(relay.slot(0).open);

    // Another player's bytes and OPEN are not the host's.
    QVERIFY(w.send({"DATASEND|carol|not yours", "DATASEND|carol|OPEN", "DATASEND|alice|."}));
    // The mark was sent after carol's two lines, so receiving it alone shows that her bytes did
    // not reach the game. The slots are checked next, since her OPEN must not take one either.
    QCOMPARE(receive(game.get(), 1), QByteArray("."));
    QCOMPARE(slotPeers(relay), tenSlots({}));
    QCOMPARE(w.sent().mid(seen),
             (QStringList{datasend("alice", "OPEN"), datasend("alice", "from the game")}));
}

void TestRelay::joiningSideCloses_data()
{
    // Holds either a line for the server to send or one of the words "game" and "game writes",
    // which make the local game act instead.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("wire");
    // The lobby closing its end reports the close like any other.
    QTest::newRow("the host sends CLOSE")
        << "DATASEND|alice|CLOSE" << true << QStringList{datasend("alice", "CLOSE")};
    QTest::newRow("the local game closes")
        << "game" << true << QStringList{datasend("alice", "CLOSE")};
    QTest::newRow("the local game's last bytes go first")
        << "game writes" << true
        << QStringList{datasend("alice", "bye"), datasend("alice", "CLOSE")};
    // No CLOSE is sent here: the player it would be addressed to has already left.
    QTest::newRow("the host leaves the server") << "GREMOVEGUEST|alice" << true << QStringList{};
    QTest::newRow("CLOSE from another player") << "DATASEND|carol|CLOSE" << false << QStringList{};
    QTest::newRow("another player leaves") << "GREMOVEGUEST|carol" << false << QStringList{};
}

void TestRelay::joiningSideCloses()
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
        // Disconnecting in Qt first sends what is still waiting to be written, so "bye" travels
        // ahead of the close and has to be passed on before it is reported.
        game->disconnectFromHost();
    } else {
        QVERIFY(w.send(how));
    }

    // Where nothing should close, there is no event to wait for. A byte from alice that still
    // reaches the game shows that the event was handled and the slot survived.
    if (!closes) {
        QVERIFY(w.send("DATASEND|alice|."));
        QCOMPARE(receive(game.get(), 1), QByteArray("."));
        QCOMPARE(w.sent().mid(seen), QStringList{});
        QVERIFY(relay.slot(0).open);
        QVERIFY(relay.isListening());
        return;
    }
    QVERIFY(closedByLobby(game.get()));
    QVERIFY(QTest::qWaitFor([&] { return !relay.slot(0).open; }, 5000));
    // With an empty expectation there is no last line to wait for. The comparison after it still
    // catches a line that should not have been sent.
    if (!wire.isEmpty())
        QVERIFY(arrives(w, wire.last()));
    QCOMPARE(w.sent().mid(seen), wire);
    QVERIFY(relay.slot(0).peer.isEmpty());
    QVERIFY(!relay.slot(0).socket);
    // The listener serves a single join: when slot 0 closes, listening ends too, and a new game
    // needs a new join.
    QVERIFY(!relay.isListening());
    QVERIFY(refused(m_relayPort));
    QCOMPARE(w.sent().mid(seen), wire);
}

void TestRelay::listenerStops_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("stops");
    QTest::addColumn<int>("pictureShown"); // -1: not looked at
    QTest::addColumn<bool>("linkListens");
    QTest::newRow("Restore Socket") << "restore" << true << -1 << true;
    // Two rows differ only in their capitals and both stop the listener; the row after them also
    // says "cannot" but is no refused join and leaves it alone. What counts is the phrase about
    // joining, in either case. The game link stays with its game in all three.
    QTest::newRow("a refused join")
        << "ERROR|bob is not online, so you cannot join them." << true << 1 << false;
    QTest::newRow("a refused join in capitals")
        << "ERROR|YOU CANNOT JOIN THEM" << true << 1 << false;
    QTest::newRow("another server error") << "ERROR|You cannot do that." << false << 0 << false;
    QTest::newRow("the game ends") << "game ends" << true << 1 << true;
}

void TestRelay::listenerStops()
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
        // The lobby learns that a game has ended from its link closing, so dropping the connection
        // plays the end of the game.
        link->disconnectFromHost();
        QVERIFY(QTest::qWaitFor([&] { return !lobby.hosting().gameLink().isConnected(); }, 5000));
    } else {
        QVERIFY(w.send(how));
        // The error itself is shown as any server error is.
        QCOMPARE(m_prompts->messages, QStringList{how.section('|', 1)});
        // The message was expected; left in the list, it would fail the check in cleanup().
        m_prompts->messages.clear();
    }
    QCOMPARE(lobby.relay().isListening(), !stops);
    QCOMPARE(lobby.hosting().gameLink().isListening(), linkListens);
    if (pictureShown >= 0)
        QCOMPARE(!ui.image_connection->isHidden(), pictureShown == 1);
    if (stops) {
        QVERIFY(refused(m_relayPort));
    } else {
        // isListening() alone could be out of date, so a game really connects and its OPEN must
        // reach the host.
        const std::unique_ptr<QTcpSocket> game = connectLocalGame(w);
        QVERIFY(game);
    }
}

void TestRelay::gameBytes_data()
{
    // Exclusive-or undoes itself: if b is '\n' ^ k, then b ^ k is '\n' again, where k is the key's
    // upper byte. This is the one byte that would become a line feed when scrambled and so end the
    // line in the middle.
    const char lineFeedByte = char('\n' ^ (LobbyConfig::instance().scrambleKey >> 8));
    QByteArray everyByte;
    // Counted as an int because a char cannot reach 256 and the loop would not end. The one byte
    // left out makes 255 in all.
    for (int value = 0; value < 256; ++value)
        if (char(value) != lineFeedByte)
            everyByte += char(value);
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("wire"); // the payload as the server reads it
    QTest::addColumn<bool>("inbound"); // also sent by the host to the game
    QTest::addColumn<bool>("changed"); // the lobby warns that the bytes arrive changed
    QTest::newRow("text") << QByteArray("hello, world") << "hello, world" << true << false;
    QTest::newRow("bars") << QByteArray("a|b||c|") << "a|b||c|" << true << false;
    QTest::newRow("words") << QByteArray("CLOSE OPEN") << "CLOSE OPEN" << true << false;
    QTest::newRow("line feeds and returns") << QByteArray("one\ntwo\r\n") << "one\ntwo\r\n"
                                            << true << false;
    QTest::newRow("every byte the scrambler leaves alone")
        << everyByte << fromWire(everyByte) << true << false;
    // The byte is replaced by a question mark, so three bytes stay three. Only the way from the
    // game to the host is tested, as the replacement happens when the lobby sends.
    QTest::newRow("the byte that scrambles to a line feed")
        << (QByteArray("a") + lineFeedByte + "b") << "a?b" << false << true;
}

void TestRelay::gameBytes()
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

    // Has to stand before the write, and it works both ways: the warning does not fail the test,
    // but its absence does.
    if (changed)
        QTest::ignoreMessage(QtWarningMsg, "A game sent a byte that cannot travel inside a "
                                           "line; it reaches alice changed");
    game->write(bytes);
    QVERIFY(arrives(w, datasend("alice", wire)));
    // A single small write has to arrive as one line, with line feeds and bars left inside the
    // payload.
    QCOMPARE(w.sent().mid(seen), QStringList{datasend("alice", wire)});

    if (inbound) {
        QVERIFY(w.send("DATASEND|alice|" + fromWire(bytes)));
        QCOMPARE(receive(game.get(), bytes.size()), bytes);
    }
}

void TestRelay::largeWrites()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    QVERIFY(joinAssisted(w));
    const std::unique_ptr<QTcpSocket> game = connectLocalGame(w);
    QVERIFY(game);
    const int seen = int(w.sent().size());

    QByteArray bytes;
    // The running alphabet gives the content an order, so that pieces joined in the wrong sequence
    // can be noticed, which equal bytes would hide.
    for (int i = 0; i < 100000; ++i)
        bytes += char('a' + i % 26);
    game->write(bytes);
    const QString head = datasend("alice", "");
    // Adds up payloads, not lines: "SEND|DATASEND|alice|" is 20 characters, so a line of 120
    // counts for 100. The OPEN has the same beginning and is left out, or its four letters would
    // end the wait too early.
    QVERIFY(QTest::qWaitFor(
        [&] {
            qsizetype total = 0;
            for (const QString &line : m_world->server.lines(w.client))
                if (line.startsWith(head) && line != datasend("alice", "OPEN"))
                    total += line.size() - head.size();
            return total >= bytes.size();
        },
        10000));
    QStringList payloads = w.sent().mid(seen);
    // How the bytes are cut depends on how they arrive at the socket, so no exact number is asked.
    // Fixed are only a minimum of four lines, the limit for each and the joined content.
    QVERIFY(payloads.size() >= 4);
    for (QString &line : payloads) {
        QVERIFY2(line.startsWith(head), qPrintable(line.left(40)));
        line.remove(0, head.size());
        QVERIFY(line.size() <= Relay::readChunk);
    }
    QCOMPARE(payloads.join(QString()), fromWire(bytes));
}

// ---- the hosting side ----

void TestRelay::slotAllocation_data()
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
    // bob, carol and dave hold slots 1, 2 and 3. carol's CLOSE frees slot 2, and erin gets it
    // instead of slot 4.
    QTest::newRow("a freed slot is taken first")
        << QStringList{open("bob"), open("carol"), open("dave"), close("carol"), open("erin")}
        << QStringList{"bob", "erin", "dave"} << QStringList{datasend("carol", "CLOSE")};
    // Slot 3 is freed before slot 1, yet erin gets slot 1: the number decides, not how long a slot
    // has been free. Slot 3 stays empty.
    QTest::newRow("the lowest freed slot first")
        << QStringList{open("bob"),   open("carol"), open("dave"),
                       close("dave"), close("bob"),  open("erin")}
        << QStringList{"erin", "carol"}
        << QStringList{datasend("dave", "CLOSE"), datasend("bob", "CLOSE")};
    QStringList ten;
    QStringList tenPeers;
    // bob gets the odd slots and carol the even ones, five each, so full use is reached with
    // players who hold several slots.
    for (int i = 0; i < 10; ++i) {
        const QString player = i % 2 ? "carol" : "bob";
        ten << open(player);
        tenPeers << player;
    }
    QTest::newRow("all ten") << ten << tenPeers << QStringList{};
}

void TestRelay::slotAllocation()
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
    const int seen = int(w.sent().size());

    int opens = 0;
    for (const QString &line : std::as_const(lines)) {
        QVERIFY(w.send(line));
        // A CLOSE has to be finished before the next line, or the following OPEN might still find
        // the slot taken. The report sent to the player marks that moment.
        if (line.endsWith("|OPEN"))
            ++opens;
        else
            QVERIFY(arrives(w, datasend(line.section('|', 1, 1), "CLOSE")));
        // All open slots are checked after each line, not just the newest, so that a later OPEN or
        // CLOSE which harms another slot's connection is noticed.
        for (int index = 1; index < Relay::slotCount; ++index)
            if (relay.slot(index).open)
                QVERIFY2(game.endOf(relay, index), qPrintable(QString::number(index)));
    }
    QCOMPARE(slotPeers(relay), tenSlots(peers));
    QVERIFY(!relay.slot(0).open);
    QVERIFY(relay.slot(0).peer.isEmpty());
    QVERIFY(!relay.isListening());
    // One connection to the game per OPEN, each slot on its own.
    QVERIFY(queuedWorkDone());
    QCOMPARE(game.connections.size(), opens);
    // A set drops duplicates, so its size matches the number of occupied slots only if no two of
    // them share a connection.
    QSet<QTcpSocket *> ends;
    for (int index = 1; index <= peers.size(); ++index)
        if (!peers[index - 1].isEmpty())
            ends.insert(game.endOf(relay, index));
    QCOMPARE(ends.size(), peers.size() - peers.count(QString()));
    QCOMPARE(w.sent().mid(seen), wire);
}

void TestRelay::bytesDuringConnect()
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
    QCOMPARE(receive(bob, 5), QByteArray("first"));
    QVERIFY(w.send("DATASEND|carol|OPEN"));
    QTcpSocket *carol = game.endOf(relay, 2);
    QVERIFY(carol);

    // What the game writes on a slot goes to that slot's player.
    bob->write("to bob");
    QVERIFY(arrives(w, datasend("bob", "to bob")));
    carol->write("to carol");
    QVERIFY(arrives(w, datasend("carol", "to carol")));
    // Two slots and two writes give exactly two lines, so neither player is sent the other's
    // bytes.
    QCOMPARE(w.sent().mid(seen),
             (QStringList{datasend("bob", "to bob"), datasend("carol", "to carol")}));
}

void TestRelay::strangersOpen_data()
{
    QTest::addColumn<QString>("before"); // what happened between carol and this lobby
    QTest::addColumn<QStringList>("wire");
    QTest::newRow("never asked to join") << "" << QStringList{};
    QTest::newRow("ignored when asking") << "ignored" << QStringList{"SEND|IGNO|carol|"};
    // The end of the game takes back the answer: carol did get the address, but her OPEN no longer
    // counts afterwards.
    QTest::newRow("answered before the last game ended")
        << "answered, game ended" << QStringList{"SEND|IPTJ|carol|" + m_address, "DELETEGAME|Me"};
}

void TestRelay::strangersOpen()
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
        lobby.state().selectedplayer = "carol";
        lobby.friendsAndIgnore().Ignore1Click();
    }
    // Taken after the player was put on the ignore list, so a line the click itself may send is
    // not counted. The expected IGNO line is the reply to carol's request.
    const int seen = int(w.sent().size());
    if (before == "answered, game ended") {
        QVERIFY(answer(w, {"carol"}));
        const std::unique_ptr<QTcpSocket> link = connectGameLink(lobby);
        QVERIFY(link);
        link->disconnectFromHost();
        // The link listens again once the lobby has dealt with the end of the game, which makes it
        // the sign to go on.
        QVERIFY(QTest::qWaitFor([&] { return lobby.hosting().gameLink().isListening(); }, 5000));
    } else if (before == "ignored") {
        QVERIFY(w.send("SEND|carol|JOIN|+"));
    }
    QVERIFY(!lobby.hosting().answeredJoiners().contains("carol"));
    QCOMPARE(w.sent().mid(seen), wire);

    // Neither a slot nor a reply: the sent lines must be the same as before, so carol is not even
    // told that she was turned down.
    QVERIFY(w.send({"DATASEND|carol|OPEN", "DATASEND|carol|bytes"}));
    QCOMPARE(slotPeers(relay), tenSlots({}));
    QCOMPARE(w.sent().mid(seen), wire);

    // The next answered player gets slot 1 and the game's only connection.
    QVERIFY(answer(w, {"bob"}));
    QVERIFY(w.send({"DATASEND|bob|OPEN", "DATASEND|bob|."}));
    QTcpSocket *bob = game.endOf(relay, 1);
    QVERIFY(bob);
    QCOMPARE(receive(bob, 1), QByteArray("."));
    QVERIFY(queuedWorkDone());
    // Also excludes a connection opened for carol and dropped again, since the GameProgram keeps
    // every one it ever accepted.
    QCOMPARE(game.connections.size(), 1);
    QCOMPARE(slotPeers(relay), tenSlots({"bob"}));
}

void TestRelay::eleventhOpen_data()
{
    QTest::addColumn<QStringList>("owners"); // of the ten slots
    QTest::addColumn<QString>("opener");
    // With no slot free, the word OPEN is treated like any other bytes and goes to the sender's
    // first slot. A sender without a slot has nowhere for it to go, and it is lost.
    QTest::addColumn<int>("receiver"); // the slot whose game reads the word; 0: none
    QStringList bobs;
    QStringList carols;
    for (int i = 0; i < 10; ++i) {
        bobs << "bob";
        carols << "carol";
    }
    QTest::newRow("a player with all ten slots") << bobs << "bob" << 1;
    // Nine times carol and then bob, so bob's only slot is number 10. The next row puts bob at 2
    // and 4 and fills up with the last six carols.
    QTest::newRow("a player whose one slot is the last") << (carols.mid(1) << "bob") << "bob" << 10;
    QTest::newRow("a player with slots among others")
        << (QStringList{"carol", "bob", "carol", "bob"} + carols.mid(4)) << "bob" << 2;
    QTest::newRow("a player without a slot") << carols << "bob" << 0;
}

void TestRelay::eleventhOpen()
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

    QVERIFY(w.send("DATASEND|" + opener + "|OPEN"));
    // The ten owners are unchanged: an eleventh OPEN pushes nobody out.
    QCOMPARE(slotPeers(relay), owners);
    // Each player's first slot is where his bytes go: a mark behind the word shows where it
    // went.
    QVERIFY(w.send({"DATASEND|bob|.", "DATASEND|carol|."}));
    for (int index = 1; index <= 10; ++index) {
        const QString owner = owners[index - 1];
        // True for the first slot of its owner. Later slots of the same owner must get neither the
        // word nor the mark.
        const bool first = owners.indexOf(owner) == index - 1;
        QTcpSocket *end = ends[index - 1];
        if (!first) {
            QVERIFY2(nothingWaiting(end), qPrintable(QString::number(index)));
            continue;
        }
        // At the opener's first slot the word comes directly before the mark, "OPEN."; at the
        // other player's first slot the mark stands alone.
        const QByteArray expected = index == receiver ? QByteArray("OPEN.") : QByteArray(".");
        QCOMPARE(receive(end, expected.size()), expected);
    }
    QVERIFY(queuedWorkDone());
    QCOMPARE(game.connections.size(), 10);
    QCOMPARE(w.sent().mid(seen), QStringList{});
}

void TestRelay::bytesByPeer_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("received"); // at slots 1 (bob), 2 (carol), 3 (bob)
    QTest::newRow("to the player's first slot")
        << QStringList{"DATASEND|bob|abc"} << QStringList{"abc", "", ""};
    QTest::newRow("each player's to his own")
        << QStringList{"DATASEND|carol|c1", "DATASEND|bob|b1", "DATASEND|carol|c2"}
        << QStringList{"b1", "c1c2", ""};
    QTest::newRow("a player without a slot")
        << QStringList{"DATASEND|dave|lost"} << QStringList{"", "", ""};
    QTest::newRow("no sender") << QStringList{"DATASEND||lost"} << QStringList{"", "", ""};
    // Two ways of sending nothing: an empty payload, and a line with no payload field at all.
    QTest::newRow("no bytes") << QStringList{"DATASEND|bob|", "DATASEND|carol"}
                              << QStringList{"", "", ""};
    QTest::newRow("bars are bytes")
        << QStringList{"DATASEND|bob|a|b|"} << QStringList{"a|b|", "", ""};
    // The word has to fill the whole payload in exactly these capitals. "OPENED", "close" and
    // "CLOSE " with a space behind it are bytes for the game, so carol's game reads "closeCLOSE ".
    QTest::newRow("only the whole words are words")
        << QStringList{"DATASEND|bob|OPENED", "DATASEND|carol|close", "DATASEND|carol|CLOSE "}
        << QStringList{"OPENED", "closeCLOSE ", ""};
}

void TestRelay::bytesByPeer()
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

    // The marks go in the same batch behind the row's lines, so each game must read its expected
    // bytes and then the mark, with nothing between or before.
    QVERIFY(w.send(lines + QStringList{"DATASEND|bob|.", "DATASEND|carol|."}));
    QCOMPARE(receive(ends[0], received[0].size() + 1), (received[0] + ".").toLatin1());
    QCOMPARE(receive(ends[1], received[1].size() + 1), (received[1] + ".").toLatin1());
    // Slot 3 is bob's second one. It is open and connected but gets no bytes as long as slot 1 is
    // there.
    QVERIFY(nothingWaiting(ends[2]));
    QCOMPARE(slotPeers(relay), tenSlots({"bob", "carol", "bob"}));
    QCOMPARE(w.sent().mid(seen), QStringList{});
}

void TestRelay::slotsClose_data()
{
    QTest::addColumn<QString>("how"); // a server line, or "game" closing a slot's connection
    QTest::addColumn<int>("slot");    // for "game"
    // The slot numbers to be closed. CLOSE from a player and his leaving both take all his slots,
    // whereas the game closing a connection takes that one only.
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
    // The same two slots close as with CLOSE from bob, but nothing is reported, because bob is no
    // longer there to be told.
    QTest::newRow("a player with two slots leaves")
        << "GREMOVEGUEST|bob" << 0 << QList<int>{1, 3} << QStringList{};
    QTest::newRow("a player with one slot leaves")
        << "GREMOVEGUEST|carol" << 0 << QList<int>{2} << QStringList{};
    QTest::newRow("a player without a slot leaves")
        << "GREMOVEGUEST|dave" << 0 << QList<int>{} << QStringList{};
    QTest::newRow("the game closes a player's first slot")
        << "game" << 1 << QList<int>{1} << QStringList{bobClose};
    QTest::newRow("the game closes a player's only slot")
        << "game" << 2 << QList<int>{2} << QStringList{carolClose};
}

void TestRelay::slotsClose()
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
    // Both ends are waited for, the game's and the lobby's slot, as they need not change at the
    // same moment.
    for (int index : std::as_const(closed)) {
        QVERIFY(closedByLobby(ends[index - 1]));
        QVERIFY(QTest::qWaitFor([&] { return !relay.slot(index).open; }, 5000));
    }
    if (!wire.isEmpty())
        QVERIFY(arrives(w, wire.last(), int(wire.count(wire.last()))));
    QCOMPARE(w.sent().mid(seen), wire);

    QStringList left = owners;
    // Clearing the name keeps the positions, so slot 2 remains slot 2 when slot 1 has gone.
    for (int index : std::as_const(closed))
        left[index - 1].clear();
    QCOMPARE(slotPeers(relay), tenSlots(left));
    // The bytes of a player go to his first slot still open.
    QVERIFY(w.send({"DATASEND|bob|.", "DATASEND|carol|."}));
    // If slot 1 was closed, left is "", "carol", "bob": bob's first entry is now slot 3, and his
    // mark has to arrive there. If both his slots are closed, his mark is lost and only carol's is
    // read.
    for (int index = 1; index <= 3; ++index) {
        QTcpSocket *end = ends[index - 1];
        if (closed.contains(index))
            QCOMPARE(end->state(), QAbstractSocket::UnconnectedState);
        else if (left.indexOf(left[index - 1]) == index - 1)
            QCOMPARE(receive(end, 1), QByteArray("."));
        else
            QVERIFY2(nothingWaiting(end), qPrintable(QString::number(index)));
    }
    QCOMPARE(w.sent().mid(seen), wire);
}

void TestRelay::gameNotListening()
{
    LoggedInWindow w(m_world->server);
    const Relay &relay = w.lobby.relay();
    QVERIFY(start(w));
    QVERIFY(answer(w, {"bob"}));
    // Makes sure the port is really free, since the test depends on the lobby's connection being
    // refused.
    QVERIFY(refused(m_gamePort));
    const int seen = int(w.sent().size());

    // No game takes the connection: the slot is given up and the player's lobby told.
    QVERIFY(w.send("DATASEND|bob|OPEN"));
    QVERIFY(arrives(w, datasend("bob", "CLOSE")));
    QCOMPARE(w.sent().mid(seen), QStringList{datasend("bob", "CLOSE")});
    QCOMPARE(slotPeers(relay), tenSlots({}));
    QVERIFY(w.send("DATASEND|bob|lost"));

    // Once the game listens, the next OPEN takes slot 1 again.
    GameProgram game;
    QVERIFY(game.listen());
    QVERIFY(w.send({"DATASEND|bob|OPEN", "DATASEND|bob|."}));
    QTcpSocket *bob = game.endOf(relay, 1);
    QVERIFY(bob);
    // The mark comes alone: "lost" was sent while bob had no slot and was not saved for his next
    // one.
    QCOMPARE(receive(bob, 1), QByteArray("."));
    // Still the one CLOSE from the failed attempt; the second OPEN succeeds without a further
    // line.
    QCOMPARE(w.sent().mid(seen), QStringList{datasend("bob", "CLOSE")});
}

// ---- the help panel ----

void TestRelay::helpPanel()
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

    // Opened twice, because the pages are raised before each round: the panel has to come to the
    // front every time it is shown, not just the first.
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

void TestRelay::helpPanelDrag_data()
{
    QTest::addColumn<bool>("byTitle"); // else by the panel's own border
    // The whole way the mouse moves from where it was pressed. The two long ones would carry the
    // panel out of its area, where it has to stop at the edge.
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QString>("edge");
    QTest::newRow("by the title") << true << QPoint(5, 7) << "none";
    QTest::newRow("by the border") << false << QPoint(-6, 9) << "none";
    QTest::newRow("past the left edge") << true << QPoint(-2000, 0) << "left";
    QTest::newRow("past the bottom edge") << true << QPoint(0, 3000) << "bottom";
}

void TestRelay::helpPanelDrag()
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
    // A known starting place, from which the expected positions at the end are calculated.
    panel->move(40, 40);

    QWidget *handle = panel;
    QPoint at(2, 2);
    if (byTitle) {
        handle = nullptr;
        // The title is found by its text. If no label has it, handle stays null and the check
        // below fails before it is used.
        for (QLabel *label : panel->findChildren<QLabel *>())
            if (label->text() == "Hosting")
                handle = label;
        QVERIFY(handle);
        at = handle->rect().center();
    } else {
        // The point has to lie on the panel's own border, as a child there would make this a drag
        // by something else.
        QVERIFY(!panel->childAt(at));
    }
    if (offscreen()) {
        // The drag grabs the mouse on the press and lets it go on the release.
        for (int note = 0; note < 2; ++note)
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the mouse");
    }
    const QPoint start = handle->mapToGlobal(at);
    // Takes screen positions and converts them when each event is sent: the handle moves along
    // with the panel, so the same screen point has a different local position after every step.
    auto send = [handle](QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                         Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(handle->mapFromGlobal(global)), QPointF(global), button,
                          buttons, {});
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Goes halfway first. The end position must count from the press: with (5, 7) the panel ends
    // at (45, 47), and adding up the two moves would take it too far.
    send(QEvent::MouseMove, start + by / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + by, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + by, Qt::LeftButton, Qt::NoButton);
    const QWidget *area = ui.panel_rightside;
    // The panel stops 4 pixels inside the edge, and only in the direction that went too far: past
    // the left edge x becomes 4 and y stays 40, past the bottom edge x stays 40.
    if (edge == "left")
        QCOMPARE(panel->pos(), QPoint(4, 40));
    else if (edge == "bottom")
        QCOMPARE(panel->pos(), QPoint(40, area->height() - panel->height() - 4));
    else
        QCOMPARE(panel->pos(), QPoint(40, 40) + by);
    QVERIFY(panel->isVisible());
}

QTEST_MAIN(TestRelay)
#include "tst_relay.moc"
