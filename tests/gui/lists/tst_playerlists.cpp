// The online list and the room list driven by the server's player messages.
#include "EncryptIt.h"
#include "FriendsAndIgnore.h"
#include "GameIconTable.h"
#include "LobbyPictures.h"
#include "LoggedInWindow.h"
#include "PlayerLists.h"
#include "PlayerRowDelegates.h"
#include "Prompts.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStringListModel>

namespace {
constexpr quint16 sessionKey = 0x1B5A;
const QString sessionConfig = QStringLiteral("ModeratorCode=Mk42\n");
constexpr quint32 blue = 0xFF0000;
constexpr quint32 navy = 0x800000;
using Lines = QList<QPair<QString, quint32>>;

// Which arrivals and departures are told, and whether an online friend plays a sound.
LobbyOptions noticeOptions(int show, bool friendsSound)
{
    LobbyOptions values;
    values.show = show;
    values.flashfriends1 = friendsSound;
    return values;
}

// The colours drawn in a row of a list, as 0x00BBGGRR values.
QSet<quint32> rowColours(EntryListView *list, int row)
{
    list->resize(260, 200);
    const QImage image = list->viewport()->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("LISTS_SHOTS"))
        image.save(qEnvironmentVariable("LISTS_SHOTS") + "/" + list->objectName() + ".png");
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QSet<quint32> colours;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left() + 43; x < qMin(rect.right(), image.width()); ++x) {
            const QColor c =
                image.pixelColor(x * image.devicePixelRatio(), y * image.devicePixelRatio());
            colours.insert(quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16);
        }
    return colours;
}

// Text is smoothed at its edges; its core pixels come near the pen's colour.
bool hasColour(const QSet<quint32> &colours, quint32 wanted)
{
    auto channel = [](quint32 value, int shift) { return int((value >> shift) & 0xFF); };
    for (quint32 c : colours) {
        int off = 0;
        for (int shift : {0, 8, 16})
            off = qMax(off, qAbs(channel(c, shift) - channel(wanted, shift)));
        if (off <= 24)
            return true;
    }
    return false;
}
} // namespace

class TestPlayerLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void recordsFillBothLists();
    void aJoinIsWholeWhenItsReadEnds();
    void rowsDrawn();
    void roomIconDrawn_data();
    void roomIconDrawn();
    void notices_data();
    void notices();
    void roomJoinIsQuietButPlaysFriendsSound();
    void watchedRoomAlertQueuedOnce();
    void namesDifferingInCase();
    void leavingRoomAndServer();
    void pressingAndPlayerMenu_data();
    void pressingAndPlayerMenu();
    void roomJoinIsOneBatch();
    void recordsAgainKeepTheirRows();

private:
    std::unique_ptr<ScriptedWorld> m_world;
    std::unique_ptr<RecordingPrompts> m_prompts;
};

void TestPlayerLists::initTestCase()
{
    m_world = std::make_unique<ScriptedWorld>(sessionKey, sessionConfig);
}

void TestPlayerLists::init()
{
    m_prompts.reset(); // the old one uninstalls itself, so it goes first
    m_prompts = std::make_unique<RecordingPrompts>();
    QFile::remove(m_world->settingsFile());
}

void TestPlayerLists::recordsFillBothLists()
{
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    QVERIFY(s.logIn("me"));
    QAbstractItemModelTester online(ui.lbnames->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester room(ui.listbox_gameroom->model(),
                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(s.send("JOINSUBJECT|Room A|me+4+Room A+|player1+12+Room A+|zed+7+Room A+zed - Room A|"
                   "player2+12+Room A|+5+Room A+|carl++Lobby Chat+"));
    QCOMPARE(ui.lbnames->entries()->entries(),
             QStringList({"carl:1:Lobby Chat:", "me:4:Room A:", "player1:12:Room A:",
                          "player2:12::", "zed:7:Room A:"}));
    // The room list holds only the players whose room is the user's room.
    QCOMPARE(
        ui.listbox_gameroom->entries()->entries(),
        QStringList({"me:4:Room A:[]", "player1:12:Room A:[]", "zed:7:Room A:[zed - Room A]"}));
    QCOMPARE(ui.label_playerslist->text(), QString("Players Online(5)"));
    QCOMPARE(ui.label_gamelist->text(), QString("Players in Lobby(3)"));
    QCOMPARE(s.lobby.playerLists().findlbname("zed", ui.lbnames), 4);
    QCOMPARE(s.lobby.playerLists().findlbnamegame("carl", ui.lbnames), QString("Lobby Chat"));
    QCOMPARE(s.lobby.playerLists().findlbnamegame("nobody", ui.lbnames), QString());

    // A record for a listed player replaces the row; an empty name changes nothing.
    QVERIFY(s.send({"ADDGUEST|carl+9+Room A+", "ADDGUEST|+3+Room A+"}));
    QCOMPARE(ui.lbnames->entries()->find("carl"), QString("carl:9:Room A:"));
    QCOMPARE(ui.listbox_gameroom->entries()->find("carl"), QString("carl:9:Room A:[]"));
    QCOMPARE(ui.lbnames->count(), 5);
    QCOMPARE(ui.label_gamelist->text(), QString("Players in Lobby(4)"));
}

void TestPlayerLists::aJoinIsWholeWhenItsReadEnds()
{
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    QVERIFY(s.logIn("me"));
    QTest::qWait(TQuarnConnection::FlushIntervalMs + 5); // the login's flush is behind us
    // A room join and a PING in one read, handed to the connection as its socket would.
    QByteArray bytes;
    for (const char *line : {"JOINSUBJECT|Room A|me+4+Room A+|amy+3+Room A+|bob+3+Lobby Chat+",
                             "PING|"})
        bytes += Encrypt(QByteArray(line), sessionKey) + '\n';
    s.lobby.connection().receiveBytes(bytes);
    // Before the event loop runs again: both lists whole, and the answer gone out after them.
    QVERIFY(!ui.lbnames->inBurst());
    QVERIFY(!ui.listbox_gameroom->inBurst());
    QCOMPARE(ui.lbnames->model()->rowCount(), 3);
    QCOMPARE(ui.listbox_gameroom->model()->rowCount(), 2);
    QCOMPARE(s.lobby.connection().queuedLineCount(), 0);
}

void TestPlayerLists::rowsDrawn()
{
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    QVERIFY(s.logIn("me"));
    QVERIFY(s.send("JOINSUBJECT|Room A|player1+12+Room A+|amy+3+Room A+|bob+3+Lobby Chat+|"
                   "cy+2+Dice+"));
    ui.listbox_friends->addItem("0amy");
    s.lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.lobby));
    // Room rows of players without a game show the name alone, in green; an online friend is
    // blue; the online list shows the lobby in navy and another room in black.
    const QSet<quint32> player1 = rowColours(ui.listbox_gameroom, 1);
    QVERIFY(hasColour(player1, 0x008000));
    QVERIFY(!hasColour(player1, blue));
    QVERIFY(hasColour(rowColours(ui.listbox_gameroom, 0), blue));
    const QSet<quint32> bob = rowColours(ui.lbnames, 1);
    QVERIFY(hasColour(bob, navy));
    QVERIFY(!hasColour(bob, 0x000000));
    const QSet<quint32> cy = rowColours(ui.lbnames, 2);
    QVERIFY(hasColour(cy, 0x000000));
    QVERIFY(!hasColour(cy, navy));
    QCOMPARE(PlayerRowDelegate::textStyle("Room A", "Room A", false).colour, quint32(0x008000));
    QCOMPARE(PlayerRowDelegate::textStyle("Lobby Chat", "Room A", true).bold, true);
}

void TestPlayerLists::roomIconDrawn_data()
{
    // A player row's entry and the room picture it shows after the level picture.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QIcon>("icon");
    QTest::newRow("empty title: the table's fallback")
        << "amy:3::" << LobbyPictures::gameIcon(getgameimage(QString()));
    QTest::newRow("a game's room") << "cy:2:Dice:" << LobbyPictures::gameIcon(getgameimage("dice"));
    QTest::newRow("the lobby") << "bob:3:Lobby Chat:" << LobbyPictures::applicationIcon();
}

void TestPlayerLists::roomIconDrawn()
{
    QFETCH(QString, entry);
    QFETCH(QIcon, icon);
    QCOMPARE(getgameimage(QString()), fallbackGameImage);
    RowLookups lookups;
    lookups.gameImage = [](const QString &title) { return getgameimage(title); };
    const PlayerRowDelegate delegate(lookups, 20);
    QStringListModel model({entry});
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 260, 20);
    QImage row(option.rect.size(), QImage::Format_ARGB32);
    {
        QPainter painter(&row);
        delegate.paint(&painter, option, model.index(0));
    }
    // The same picture alone, where the row puts it.
    const QSize size = LobbyPictures::size(LobbyPictures::List::GameIcons);
    const QRect place(QPoint(2 + LobbyPictures::size(LobbyPictures::List::LevelIcons).width() + 2,
                             (option.rect.height() - size.height()) / 2),
                      size);
    QImage expected(option.rect.size(), QImage::Format_ARGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        icon.paint(&painter, place);
    }
    QImage blank(size, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    QVERIFY(expected.copy(place) != blank);
    QCOMPARE(row.copy(place), expected.copy(place));
}

void TestPlayerLists::notices_data()
{
    QTest::addColumn<int>("show");
    QTest::addColumn<QString>("friendEntry"); // "", "0amy" or "1amy"
    QTest::addColumn<QString>("line");        // what the server sends about amy
    QTest::addColumn<QString>("verb");        // of the notice; empty for none
    QTest::addColumn<quint32>("colour");

    // amy arrives in the lobby, arrives in the user's room, leaves it, leaves the server.
    const QString lobby = "ADDGUEST|amy+1+Lobby Chat+";
    const QString room = "ADDGUEST|amy+1+Room A+";
    QTest::newRow("stranger connects, all") << 0 << "" << lobby << "connected" << navy;
    QTest::newRow("stranger connects, friends") << 1 << "" << lobby << "" << 0u;
    QTest::newRow("stranger connects, none") << 2 << "" << lobby << "" << 0u;
    QTest::newRow("stranger connects, no choice") << -1 << "" << lobby << "" << 0u;
    QTest::newRow("offline friend connects, none") << 2 << "1amy" << lobby << "connected" << blue;
    QTest::newRow("online friend connects, friends") << 1 << "0amy" << lobby << "connected" << blue;
    QTest::newRow("online friend connects, none") << 2 << "0amy" << lobby << "" << 0u;
    QTest::newRow("stranger joins the room, all") << 0 << "" << room << "joined" << navy;
    QTest::newRow("offline friend joins the room, none") << 2 << "1amy" << room << "joined" << blue;
    QTest::newRow("online friend leaves the room, friends") << 1 << "0amy"
                                                            << "REMOVEGUEST|amy"
                                                            << "left" << blue;
    QTest::newRow("online friend leaves the room, none") << 2 << "0amy"
                                                         << "REMOVEGUEST|amy"
                                                         << "" << 0u;
    QTest::newRow("stranger leaves the room, all") << 0 << ""
                                                   << "REMOVEGUEST|amy"
                                                   << "left" << navy;
    QTest::newRow("stranger disconnects, all") << 0 << ""
                                               << "GREMOVEGUEST|amy"
                                               << "disconnected" << navy;
    QTest::newRow("online friend disconnects, none") << 2 << "0amy"
                                                     << "GREMOVEGUEST|amy"
                                                     << "" << 0u;
    QTest::newRow("offline friend disconnects, friends") << 1 << "1amy"
                                                         << "GREMOVEGUEST|amy"
                                                         << "disconnected" << blue;
}

void TestPlayerLists::notices()
{
    QFETCH(int, show);
    QFETCH(QString, friendEntry);
    QFETCH(QString, line);
    QFETCH(QString, verb);
    QFETCH(quint32, colour);
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    QVERIFY(s.logIn("me"));
    s.setOptions(noticeOptions(show, false));
    // amy is in the room already when the line about her comes, except for her arrival.
    const bool arrives = line.startsWith("ADDGUEST");
    QVERIFY(s.send(arrives ? "JOINSUBJECT|Room A|me+1+Room A+"
                           : "JOINSUBJECT|Room A|me+1+Room A+|amy+1+Room A+"));
    s.lobby.Timer1Timer(); // the join window closes
    if (!friendEntry.isEmpty())
        ui.listbox_friends->addItem(friendEntry);
    ui.mainchat_gameroom->clearChat();
    ui.listbox_alerts->clearChat();
    QVERIFY(s.send(line));
    Lines alerts;
    Lines room;
    if (!verb.isEmpty()) {
        // Arrival is told in the lobby view; arrival in and leaving the room in the room view.
        if (verb == "connected" || verb == "joined")
            alerts << qMakePair(QString("amy has connected."), colour);
        if (verb == "joined")
            room << qMakePair(QString("amy has joined the lobby."), colour);
        if (verb == "left")
            room << qMakePair(QString("amy has left the room."), colour);
        if (verb == "disconnected")
            alerts << qMakePair(QString("amy has disconnected."), colour);
    }
    QCOMPARE(viewLines(ui.listbox_alerts), alerts);
    QCOMPARE(viewLines(ui.mainchat_gameroom), room);
}

void TestPlayerLists::roomJoinIsQuietButPlaysFriendsSound()
{
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    QVERIFY(s.logIn("me"));
    s.setOptions(noticeOptions(0, true));
    ui.listbox_friends->addItems({"1amy", "1bob"});
    ui.listbox_alerts->clearChat();
    QVERIFY(s.send("JOINSUBJECT|Room A|me+1+Room A+|amy+1+Room A+|stranger+2+Room A+"));
    QVERIFY(!ui.listbox_alerts->toPlainText().contains("has connected"));
    QVERIFY(!ui.mainchat_gameroom->toPlainText().contains("has joined"));
    // amy counts once per list: online list and room list.
    QCOMPARE(s.soundsPlayed(), QStringList({"friends", "friends"}));
    QCOMPARE(ui.listbox_friends->entries()->entries(), QStringList({"0amy", "1bob"}));

    // Once the join window has closed, arrivals are announced again.
    s.lobby.Timer1Timer();
    ui.listbox_alerts->clearChat();
    QVERIFY(s.send("ADDGUEST|bob+1+Lobby Chat+"));
    QCOMPARE(viewLines(ui.listbox_alerts), Lines({{"bob has connected.", blue}}));
    QCOMPARE(ui.listbox_friends->entries()->entries(), QStringList({"0bob", "0amy"}));

    // With the switch off there is no sound.
    s.setOptions(noticeOptions(0, false));
    s.played.clear();
    QVERIFY(s.send("GREMOVEGUEST|bob"));
    QVERIFY(s.send("ADDGUEST|bob+1+Lobby Chat+"));
    QVERIFY(s.soundsPlayed().isEmpty());
}

void TestPlayerLists::watchedRoomAlertQueuedOnce()
{
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn("me"));
    s.lobby.state().watchedrooms = QStringList({"dice"});
    QVERIFY(s.send("JOINSUBJECT|Room A|me+1+Room A+|amy+1+Lobby Chat+"));
    s.played.clear();

    QVERIFY(s.send("ADDGUEST|amy+1+Dice+"));
    QCOMPARE(s.lobby.state().enteredAlerts.size(), 1);
    QCOMPARE(s.lobby.state().enteredAlerts.at(0), QString("Dice+amy+"));
    QCOMPARE(s.soundsPlayed(), QStringList({"enteralert"}));
    // The same record again: the room did not change, nothing is added.
    QVERIFY(s.send("ADDGUEST|amy+1+Dice+"));
    // Back and in again: the alert is queued already.
    QVERIFY(s.send({"ADDGUEST|amy+1+Lobby Chat+", "ADDGUEST|amy+1+Dice+"}));
    QCOMPARE(s.lobby.state().enteredAlerts.size(), 1);
    QCOMPARE(s.soundsPlayed(), QStringList({"enteralert"}));

    // Straight into a watched room, the user's own record, and the user's own room: none.
    s.lobby.state().watchedrooms << "Room A";
    QVERIFY(s.send({"ADDGUEST|newbie+1+Dice+", "ADDGUEST|me+1+Dice+", "ADDGUEST|me+1+Room A+",
                    "ADDGUEST|amy+1+Room A+"}));
    QCOMPARE(s.lobby.state().enteredAlerts.size(), 1);
    QCOMPARE(s.soundsPlayed(), QStringList({"enteralert"}));
}

void TestPlayerLists::namesDifferingInCase()
{
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    QVERIFY(s.logIn("me"));
    s.setOptions(noticeOptions(1, false));
    QVERIFY(s.send("JOINSUBJECT|Room A|me+1+Room A+"));
    s.lobby.Timer1Timer();
    ui.listbox_friends->addItem("1AMY");
    ui.listbox_alerts->clearChat();
    // Two players for the lists, both friends for the friend test.
    QVERIFY(s.send({"ADDGUEST|amy+1+Lobby Chat+", "ADDGUEST|Amy+2+Lobby Chat+"}));
    QCOMPARE(ui.lbnames->count(), 3);
    QCOMPARE(ui.lbnames->entries()->find("Amy"), QString("Amy:2:Lobby Chat:"));
    QCOMPARE(viewLines(ui.listbox_alerts),
             Lines({{"amy has connected.", blue}, {"Amy has connected.", blue}}));
    // The first one marked the friend online.
    QCOMPARE(ui.listbox_friends->entries()->entries(), QStringList({"0amy"}));
    QVERIFY(s.lobby.friendsAndIgnore().friendshownonline("AMY"));
    // Leaving takes the exact name only.
    QVERIFY(s.send("GREMOVEGUEST|AMY"));
    QCOMPARE(ui.lbnames->count(), 3);
    QVERIFY(s.send("GREMOVEGUEST|Amy"));
    QCOMPARE(ui.lbnames->count(), 2);
    QVERIFY(ui.lbnames->entries()->contains("amy"));
}

void TestPlayerLists::leavingRoomAndServer()
{
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    QVERIFY(s.logIn("me"));
    s.setOptions(noticeOptions(0, false));
    QVERIFY(s.send("JOINSUBJECT|Room A|me+1+Room A+|amy+1+Room A+|bob+2+Room A+"));
    s.lobby.Timer1Timer();
    ui.listbox_friends->addItems({"1amy", "1zed"});
    QVERIFY(s.send("ADDGUEST|amy+1+Room A+"));
    QCOMPARE(ui.listbox_friends->entries()->entries(), QStringList({"0amy", "1zed"}));

    QVERIFY(s.send("REMOVEGUEST|bob"));
    QCOMPARE(ui.listbox_gameroom->entries()->entries(),
             QStringList({"amy:1:Room A:[]", "me:1:Room A:[]"}));
    QCOMPARE(ui.lbnames->count(), 3); // still online
    QCOMPARE(ui.label_gamelist->text(), QString("Players in Lobby(2)"));

    // Leaving the server marks a friend offline; the room row waits for its REMOVEGUEST.
    QVERIFY(s.send("GREMOVEGUEST|amy"));
    QCOMPARE(ui.lbnames->entries()->entries(), QStringList({"bob:2:Room A:", "me:1:Room A:"}));
    QCOMPARE(ui.listbox_gameroom->count(), 2);
    QCOMPARE(ui.listbox_friends->entries()->entries(), QStringList({"1amy", "1zed"}));
    QCOMPARE(ui.label_playerslist->text(), QString("Players Online(2)"));

    // Names nobody lists change nothing and write nothing.
    ui.mainchat_gameroom->clearChat();
    ui.listbox_alerts->clearChat();
    ui.label_playerslist->clear();
    QVERIFY(s.send({"REMOVEGUEST|ghost", "GREMOVEGUEST|ghost"}));
    QCOMPARE(ui.lbnames->count(), 2);
    QVERIFY(viewLines(ui.mainchat_gameroom).isEmpty());
    QVERIFY(viewLines(ui.listbox_alerts).isEmpty());
    QCOMPARE(ui.label_playerslist->text(), QString("Players Online(2)"));

    // A name with a ":" of its own, moved to the top (a private message came), is still
    // found by its whole name: it leaves the room and the server and is gone from both.
    QVERIFY(s.send("ADDGUEST|c:d+3+Room A+"));
    s.lobby.playerLists().movetotop("c:d");
    QCOMPARE(ui.lbnames->entries()->entryAt(0), QString("c:d:3:Room A:"));
    QCOMPARE(ui.listbox_gameroom->entries()->entryAt(0), QString("c:d:3:Room A:[]"));
    QVERIFY(s.send({"REMOVEGUEST|c:d", "GREMOVEGUEST|c:d"}));
    QCOMPARE(ui.lbnames->entries()->entries(), QStringList({"bob:2:Room A:", "me:1:Room A:"}));
    QCOMPARE(ui.listbox_gameroom->entries()->entries(),
             QStringList({"amy:1:Room A:[]", "me:1:Room A:[]"}));
}

void TestPlayerLists::pressingAndPlayerMenu_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("moderator");
    QTest::newRow("T") << "T" << true;
    QTest::newRow("H") << "H" << true;
    QTest::newRow("member") << "A" << false;
    QTest::newRow("lower-case t") << "t" << false;
    QTest::newRow("none") << "" << false;
}

void TestPlayerLists::pressingAndPlayerMenu()
{
    QFETCH(QString, level);
    QFETCH(bool, moderator);
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    auto item = [&s](const char *name) { return childNamed<QAction>(s.lobby, name); };
    QVERIFY(s.logIn("me", level));
    QVERIFY(s.send("JOINSUBJECT|Room A|me+1+Room A+|amy+1+Room A+"));
    EntryListView *list = ui.lbnames;
    s.lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.lobby));
    QRect amyRow = list->visualRect(list->model()->index(0, 0));

    // A press while a burst of records waits picks the row as it shows.
    auto firstRow = [list] { return list->visualRect(list->model()->index(0, 0)).center(); };
    s.lobby.playerLists().beginplayerburst();
    s.lobby.playerLists().quarnAddUser("aaron+1+Room A+");
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, firstRow());
    QCOMPARE(s.lobby.state().selectedplayer, QString("amy"));
    s.lobby.playerLists().endplayerburst();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, firstRow());
    QCOMPARE(s.lobby.state().selectedplayer, QString("aaron"));
    s.lobby.playerLists().quarnGRemoveUser("aaron");
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, firstRow());
    QCOMPARE(s.lobby.state().selectedplayer, QString("amy"));
    amyRow = list->visualRect(list->model()->index(0, 0)); // the window has settled meanwhile

    QVERIFY(s.lobby.playerLists().lbnamesContextPopup());
    QCOMPARE(childNamed<QMenu>(s.lobby, "Silence1")->menuAction()->isVisible(), moderator);
    QCOMPARE(item("RemoveSilence1")->isVisible(), moderator);
    QCOMPARE(item("Kick1")->isVisible(), moderator);
    QVERIFY(item("AddFriend1")->isEnabled());
    QVERIFY(item("Ignore1")->isEnabled());
    QVERIFY(item("ViewProfile1")->isEnabled());
    QVERIFY(item("RemoveFriend1")->isEnabled());
    QVERIFY(!item("InviteToJoin1")->isVisible());
    QVERIFY(item("SendPrivateMessage1")->isEnabled());
    item("ViewProfile1")->trigger();
    QVERIFY(s.send(QStringList()));
    QCOMPARE(s.sent().last(), QString("USERINFO|amy|"));

    // The user's own row: no friend or ignore command for oneself.
    QTest::mousePress(list->viewport(), Qt::RightButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    QCOMPARE(s.lobby.state().selectedplayer, QString("me"));
    QVERIFY(s.lobby.playerLists().lbnamesContextPopup());
    QVERIFY(!item("AddFriend1")->isEnabled());
    QVERIFY(!item("Ignore1")->isEnabled());
    QVERIFY(!item("SendPrivateMessage1")->isEnabled());

    // While hosting, the invitation shows.
    s.lobby.state().hostedGame = "Dice Poker";
    QVERIFY(s.lobby.playerLists().lbnamesContextPopup());
    QVERIFY(item("InviteToJoin1")->isVisible());

    // Below the last row: nobody is picked and no menu opens.
    const QPoint below = amyRow.center() + QPoint(0, 3 * amyRow.height());
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, below);
    QCOMPARE(s.lobby.state().selectedplayer, QString());
    QVERIFY(!s.lobby.playerLists().lbnamesContextPopup());
    QContextMenuEvent menuBelow(QContextMenuEvent::Mouse, below, list->mapToGlobal(below));
    QCoreApplication::sendEvent(list->viewport(), &menuBelow);
    QVERIFY(!s.lobby.playerLists().playerMenu()->isVisible());

    // A double-click on a player with a waiting message hands that message on.
    QSignalSpy shown(&s.lobby.playerLists(), &PlayerLists::waitingMessageRequested);
    QSignalSpy writeTo(&s.lobby.playerLists(), &PlayerLists::privateMessageRequested);
    s.lobby.state().waitingMessages = {{"bob", "1:00:00 PM+hi"}, {"AMY", "1:00:01 PM+hi"}};
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, amyRow.center());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toInt(), 1);
    QVERIFY(writeTo.isEmpty());
    s.lobby.state().waitingMessages.clear();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, amyRow.center());
    QCOMPARE(writeTo.size(), 1);
    QCOMPARE(writeTo.at(0).at(0).toString(), QString("amy"));
}

void TestPlayerLists::roomJoinIsOneBatch()
{
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    QVERIFY(s.logIn("me"));
    QVERIFY(s.send("JOINSUBJECT|Lobby Chat|me+1+Lobby Chat+|zz+1+Lobby Chat+"));
    s.lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.lobby));
    ui.lbnames->setCurrentIndex(ui.lbnames->model()->index(1, 0));
    QSignalSpy inserted(ui.lbnames->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(ui.lbnames->model(), &QAbstractItemModel::modelReset);
    QString line = "JOINSUBJECT|Room A";
    for (int i = 0; i < 3000; ++i)
        line += QStringLiteral("|p%1+%2+Room A+").arg(i).arg(i % 242);
    QVERIFY(s.send(line));
    QCOMPARE(ui.lbnames->count(), 3002);
    QCOMPARE(ui.listbox_gameroom->count(), 3000);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(reset.count(), 1);
    // The selection keeps its row number.
    QCOMPARE(ui.lbnames->currentIndex().row(), 1);
    QCOMPARE(ui.label_playerslist->text(), QString("Players Online(3002)"));
    // Single records later go in one by one.
    QVERIFY(s.send("ADDGUEST|aaa+1+Room A+"));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(ui.lbnames->entries()->entryAt(0), QString("aaa:1:Room A:"));
}

void TestPlayerLists::recordsAgainKeepTheirRows()
{
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    QVERIFY(s.logIn("me"));
    QAbstractItemModelTester online(ui.lbnames->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester room(ui.listbox_gameroom->model(),
                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester rooms(ui.lbsubjects->model(),
                                   QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(s.send("GAMES|game:Word:Glimmix:2.1.4:/g.exe/r/game:Word:Tullop:1.3.0:/t.exe"));
    // A player listed twice in one join is listed once, as the last record says.
    QVERIFY(s.send("JOINSUBJECT|Glimmix|me+1+Glimmix+|amy+2+Tullop+|bob+3+Glimmix+|"
                   "amy+4+Glimmix+amy - Glimmix"));
    QCOMPARE(ui.lbnames->entries()->entries(),
             QStringList({"amy:4:Glimmix:", "bob:3:Glimmix:", "me:1:Glimmix:"}));
    QCOMPARE(ui.listbox_gameroom->entries()->entries(),
             QStringList({"amy:4:Glimmix:[amy - Glimmix]", "bob:3:Glimmix:[]", "me:1:Glimmix:[]"}));
    QCOMPARE(ui.lbsubjects->nodes("amy").size(), 1);
    TextTreeNode *amy = s.lobby.roomsTree().FindSubjectTreeNode("amy");
    QCOMPARE(amy->parent()->text(0), QString("Glimmix"));
    // The name is one text, kept by both lists and both trees.
    const QChar *name = ui.lbnames->entries()->findParts("amy").head.data();
    QCOMPARE(ui.listbox_gameroom->entries()->findParts("amy").head.data(), name);
    QCOMPARE(amy->textView().data(), name);
    QCOMPARE(s.lobby.roomsTree().FindGameSubjectTreeNode("amy")->textView().data(), name);

    // The same record again changes nothing: no row moves, the selection stays.
    s.lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.lobby));
    ui.lbnames->setCurrentIndex(ui.lbnames->model()->index(1, 0));
    QSignalSpy reset(ui.lbnames->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(ui.lbnames->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(ui.lbnames->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy roomRemoved(ui.listbox_gameroom->model(), &QAbstractItemModel::rowsRemoved);
    QVERIFY(s.send("ADDGUEST|bob+3+Glimmix+"));
    QCOMPARE(reset.count() + inserted.count() + removed.count() + roomRemoved.count(), 0);
    QCOMPARE(ui.lbnames->currentIndex().row(), 1);
    QCOMPARE(ui.lbsubjects->nodes("bob").size(), 1);
    // A row moved to the top (a private message came) goes back into the order with the
    // player's next record, the same or not.
    s.lobby.playerLists().movetotop("me");
    QCOMPARE(ui.lbnames->entries()->entryAt(0), QString("me:1:Glimmix:"));
    QCOMPARE(ui.listbox_gameroom->entries()->entryAt(0), QString("me:1:Glimmix:[]"));
    QVERIFY(s.send("ADDGUEST|me+1+Glimmix+"));
    QCOMPARE(ui.lbnames->entries()->entries(),
             QStringList({"amy:4:Glimmix:", "bob:3:Glimmix:", "me:1:Glimmix:"}));
    QCOMPARE(ui.listbox_gameroom->entries()->entryAt(2), QString("me:1:Glimmix:[]"));
    // A changed record replaces the row.
    QVERIFY(s.send("ADDGUEST|bob+5+Glimmix+"));
    QCOMPARE(ui.lbnames->entries()->find("bob"), QString("bob:5:Glimmix:"));
    QCOMPARE(ui.listbox_gameroom->entries()->find("bob"), QString("bob:5:Glimmix:[]"));
}

QTEST_MAIN(TestPlayerLists)
#include "tst_playerlists.moc"
