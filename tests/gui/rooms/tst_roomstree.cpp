// The rooms tree, joining rooms and the hosted-games tree, driven through the main window
// against a scripted server.
#include "LoggedInWindow.h"

#include "DownloadMenu.h"
#include "GamesCatalogue.h"
#include "LobbyPictures.h"
#include "PrivateProfile.h"
#include "Prompts.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>

namespace {

// The world and the hand-made lines of catalogueAndRoomInOneRead() must use the same key, or the
// client could not read those lines.
constexpr quint16 scrambleKey = 0x2C41;

// Five lines give six rooms, because Glimmix brings ADULTGlimmix along and its ladder line makes
// GlimmixVORNLADDER. The tests rely on Hexfall being present, as start() waits for it.
const QString catalogue = QStringList{"game:Misc:[Lobby Chat]:1.0:/lobby/setup.exe",
                                      "game:Dice:Dicenook:2.2.0:/dicenook/setup.exe",
                                      "game:Word:Glimmix:2.1.4:/glimmix/setup.exe",
                                      "game:Misc:Hexfall:1.0.0:/hexfall/setup.exe",
                                      "vornll:Word:Glimmix:2.1.4:/glimmix/setup.exe"}
                              .join("/r/");

// Which of these appears is not fixed, so the tests can only check that the status text is one of
// them.
const QStringList greetings{"Greetings!", "Enjoy the Games!", "Welcome.", "Connected.",
                            "Have a Great Day!"};

// Turned into an image because QImage compares by content, while QPixmap has no such comparison.
QImage pictureOf(const QLabel *label)
{
    return label->pixmap().toImage();
}

// The widget's pixel ratio is part of the request. An icon drawn for another ratio could differ in
// size and would not equal the one shown.
QImage gameIcon(int index, const QWidget *widget)
{
    return LobbyPictures::pixmap(LobbyPictures::List::GameIcons, index, widget->devicePixelRatioF())
        .toImage();
}

} // namespace

// The world with its server lasts for the whole run, while windows and recorded prompts belong to
// one test. A typical test calls start() to get the tree, then joined() to put the user in a room,
// and only then acts and compares.
class TestRoomsTree : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void doubleClicks_data();
    void doubleClicks();
    void howRoomsAreJoined_data();
    void howRoomsAreJoined();
    void playersMoveBetweenRooms();
    void catalogueAndRoomInOneRead();
    void hostedGames_data();
    void hostedGames();
    void joinConfirmations_data();
    void joinConfirmations();
    void backInLobbyChat_data();
    void backInLobbyChat();
    void leaveButtonAndRoomMenu();
    void favourites();
    void expandStateKeptAcrossRestart();

private:
    // Logs in, sends the catalogue and waits for the tree.
    bool start(LoggedInWindow &w);
    void joined(LoggedInWindow &w, const QString &room);

    std::unique_ptr<ScriptedWorld> m_world;
    std::unique_ptr<RecordingPrompts> m_prompts;
};

void TestRoomsTree::initTestCase()
{
    m_world = std::make_unique<ScriptedWorld>(scrambleKey);
}

void TestRoomsTree::init()
{
    m_prompts = std::make_unique<RecordingPrompts>();
    // Favourites and the open or closed state of categories are kept in this file, so a leftover
    // would change the tree of the next test.
    QFile::remove(m_world->settingsFile());
}

void TestRoomsTree::cleanup()
{
    m_prompts.reset();
}

// Hexfall can only appear through the catalogue, so finding its node shows that the message has
// been worked through. False means a failed login or five seconds without that node.
bool TestRoomsTree::start(LoggedInWindow &w)
{
    if (!w.logIn("me"))
        return false;
    m_world->server.sendLine("GAMES|" + catalogue, w.client);
    return QTest::qWaitFor(
        [&] { return w.lobby.roomsTree().FindSubjectTreeNode("Hexfall") != nullptr; }, 5000);
}

// The server confirms a join that the client never asked for, which is enough to move the user.
// The check is a macro that returns from this helper only, so after a failure the calling test
// still runs on.
void TestRoomsTree::joined(LoggedInWindow &w, const QString &room)
{
    m_world->server.sendLine("JOINSUBJECT|" + room, w.client);
    QTRY_COMPARE(widgetsOf(w.lobby).label_gamename->text(), room);
}

void TestRoomsTree::doubleClicks_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("selectedroom");
    // The node carries brackets in its text, but the request and the selected room must have the
    // name without them.
    QTest::newRow("main lobby joins by its title")
        << "[Lobby Chat]" << QStringList{"JOINSUBJECT|Lobby Chat"} << "Lobby Chat";
    QTest::newRow("a room") << "Dicenook" << QStringList{"JOINSUBJECT|Dicenook"} << "Dicenook";
    QTest::newRow("a ladder room")
        << "GlimmixVORNLADDER" << QStringList{"JOINSUBJECT|GlimmixVORNLADDER"}
        << "GlimmixVORNLADDER";
    // Nothing is sent for the room one is already in, yet it still becomes the selected room.
    QTest::newRow("the room the user is in") << "Hexfall" << QStringList{} << "Hexfall";
    // Categories and players are not rooms: nothing is sent and the selected room keeps the value
    // the test gave it.
    QTest::newRow("a category") << "Dice Games" << QStringList{} << "before";
    QTest::newRow("a player") << "amy" << QStringList{} << "before";
}

void TestRoomsTree::doubleClicks()
{
    QFETCH(QString, node);
    QFETCH(QStringList, sent);
    QFETCH(QString, selectedroom);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w));
    joined(w, "Hexfall");
    lobby.roomsTree().updatethegameslist("amy", "Dicenook");
    // A value that no room has, so that an untouched selection can be told from one that was set.
    lobby.state().selectedroom = "before";
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));

    TextTreeNode *item = ui.lbsubjects->first(node);
    QVERIFY(item);
    // Without scrolling, the item's rectangle could lie outside the viewport and the clicks would
    // miss it.
    ui.lbsubjects->scrollToItem(item);
    const QPoint at = ui.lbsubjects->visualItemRect(item).center();
    // Counts what has been sent so far. Cutting that many lines off later leaves just what the
    // clicks caused.
    const int seen = int(w.sent().size());
    QTest::mouseClick(ui.lbsubjects->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(ui.lbsubjects->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(w.sent().mid(seen), sent);
    QCOMPARE(lobby.state().selectedroom, selectedroom);
    // Index 0 belongs to categories and 1 to players, so only rooms, with a higher index, are
    // expected to change the picture.
    if (RoomsTree::nodeImageIndex(item) > 1)
        QCOMPARE(pictureOf(ui.image_roomimage), gameIcon(RoomsTree::nodeImageIndex(item), &lobby));
}

void TestRoomsTree::howRoomsAreJoined_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("joins");
    QTest::newRow("double click") << "double click" << true;
    QTest::newRow("Return") << "Return" << true;
    QTest::newRow("Enter on the keypad") << "Enter" << true;
    // Styles that activate items on one click must not join on it.
    QTest::newRow("activation alone") << "activation" << false;
}

void TestRoomsTree::howRoomsAreJoined()
{
    QFETCH(QString, how);
    QFETCH(bool, joins);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w));
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    // The indicator must be on beforehand, or finding it hidden at the end would prove nothing.
    ui.animated_news->show(); // news are waiting

    TextTreeNode *item = ui.lbsubjects->first("Dicenook");
    QVERIFY(item);
    ui.lbsubjects->scrollToItem(item);
    const QPoint at = ui.lbsubjects->visualItemRect(item).center();
    const int seen = int(w.sent().size());
    // The single click makes the room the current item, which the key presses and the activation
    // below work on. On its own it must not join.
    QTest::mouseClick(ui.lbsubjects->viewport(), Qt::LeftButton, {}, at);
    if (how == "double click")
        QTest::mouseDClick(ui.lbsubjects->viewport(), Qt::LeftButton, {}, at);
    else if (how == "Return")
        QTest::keyClick(ui.lbsubjects, Qt::Key_Return);
    else if (how == "Enter")
        QTest::keyClick(ui.lbsubjects, Qt::Key_Enter, Qt::KeypadModifier);
    else
        emit ui.lbsubjects->activated(ui.lbsubjects->currentIndex());
    // The whole list is compared, so a join sent twice, once for the double click and once for an
    // activation that comes with it, would fail too.
    QCOMPARE(w.sent().mid(seen),
             joins ? QStringList{"JOINSUBJECT|Dicenook"} : QStringList{});
    // Picking a room stops the news indicator.
    QCOMPARE(ui.animated_news->isHidden(), joins);
}

void TestRoomsTree::playersMoveBetweenRooms()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w));
    // Amy is placed twice, and only her last room counts: she leaves Dicenook for Glimmix without
    // a separate removal.
    lobby.roomsTree().updatethegameslist("amy", "Dicenook");
    lobby.roomsTree().updatethegameslist("Zed", "Dicenook");
    lobby.roomsTree().updatethegameslist("bob", "Dicenook");
    lobby.roomsTree().updatethegameslist("amy", "Glimmix");
    // A player called like a room sits under a room and leaves the room's node alone.
    lobby.roomsTree().updatethegameslist("Glimmix", "Dicenook");
    lobby.roomsTree().updatethegameslist("cat", "Glimmix");
    // Dan, eve and fay must not show up anywhere. The main room's node is called "[Lobby Chat]"
    // with brackets, an empty name means no room, and "Nowhere" has no node.
    lobby.roomsTree().updatethegameslist("dan", "Lobby Chat");
    lobby.roomsTree().updatethegameslist("eve", "");
    lobby.roomsTree().updatethegameslist("fay", "Nowhere");
    // Order ignores capitals at each level, so bob, Glimmix and Zed follow each other. "[Lobby
    // Chat]" comes before Hexfall because a bracket has code 91 and a small h 104; against a
    // capital H, 72, it would come after.
    const QStringList expected{"Card Games #0",
                               "Dice Games #0",
                               "  Dicenook #35",
                               "    bob #1",
                               "    Glimmix #1",
                               "    Zed #1",
                               "DRALLadder Games #0",
                               "Favorite Games #0",
                               "Misc Games #0",
                               "  [Lobby Chat] #181",
                               "  Hexfall #98",
                               "VORNLadder Games #0",
                               "  GlimmixVORNLADDER #165",
                               "Word Games #0",
                               "  ADULTGlimmix #4",
                               "  Glimmix #3",
                               "    amy #1",
                               "    cat #1"};
    QCOMPARE(treeDump(ui.lbsubjects), expected);
    // The search over every node finds the player first, as the tree shows it first.
    QCOMPARE(lobby.roomsTree().FindSubjectTreeNode("Glimmix")->parent()->text(0),
             QString("Dicenook"));

    // An empty room takes the player out, and the room of the same name must survive. The next
    // call names a category and must change nothing, as only players may be removed this way.
    lobby.roomsTree().updatethegameslist("Glimmix", "");
    lobby.roomsTree().removeplayerfromroomstree("Dice Games");
    lobby.roomsTree().removeplayerfromroomstree("amy");
    // Built from the earlier list, so everything but the two removed players has to be exactly as
    // before.
    QStringList after = expected;
    after.removeAll("    Glimmix #1");
    after.removeAll("    amy #1");
    QCOMPARE(treeDump(ui.lbsubjects), after);
    QCOMPARE(lobby.roomsTree().FindRootNode("Dice Games")->font(0).bold(), true);
    QCOMPARE(lobby.roomsTree().FindSubjectTreeNode("Dicenook")->font(0).bold(), false);
}

void TestRoomsTree::catalogueAndRoomInOneRead()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    // start() is not used here, because it would wait for the tree before the join could be sent.
    QVERIFY(w.logIn("me"));
    // Nodes made in one go join the tree together when the event loop runs; everything that
    // happens to them before that must hold.
    m_world->server.sendRaw(
        ScriptedServer::scrambledLine("GAMES|" + catalogue, scrambleKey) +
            ScriptedServer::scrambledLine("JOINSUBJECT|Dicenook|zoe+1+Dicenook+|amy+1+Dicenook+|"
                                          "bob+1+Glimmix+|amy+2+Dicenook+|",
                                          scrambleKey),
        w.client);
    // Both lines went out in one write, so the join can be handled while the catalogue's nodes are
    // still waiting to enter the tree. The room must nevertheless be found, opened and filled.
    QTRY_COMPARE(ui.label_gamename->text(), QString("Dicenook"));
    TextTreeNode *room = lobby.roomsTree().FindSubjectTreeNode("Dicenook");
    QVERIFY(room->isExpanded());
    // Skips Card Games at index 0 and takes four lines. Amy was listed twice for this room and
    // must appear once.
    QCOMPARE(treeDump(ui.lbsubjects).mid(1, 4),
             (QStringList{"Dice Games #0", "  Dicenook #35", "    amy #1", "    zoe #1"}));
    QCOMPARE(lobby.roomsTree().FindSubjectTreeNode("bob")->parent()->text(0), QString("Glimmix"));

    // Moved and removed before they ever showed; and a tree emptied with players waiting.
    lobby.roomsTree().updatethegameslist("cat", "Dicenook");
    // Cat changes rooms and dan is removed while their nodes may still be waiting. treeDump() runs
    // the event loop, and then only eve and cat may appear, eve first because Dice Games precedes
    // Misc Games.
    lobby.roomsTree().updatethegameslist("cat", "Hexfall");
    lobby.roomsTree().updatethegameslist("dan", "Dicenook");
    lobby.roomsTree().removeplayerfromroomstree("dan");
    lobby.roomsTree().updatethegameslist("eve", "Dicenook");
    QCOMPARE(treeDump(ui.lbsubjects).filter(QRegularExpression("cat|dan|eve")),
             (QStringList{"    eve #1", "    cat #1"}));
    lobby.roomsTree().updatethegameslist("fay", "Dicenook");
    lobby.loginFlow().button_disconnectClick();
    QCOMPARE(ui.lbsubjects->topLevelItemCount(), 0);
    QVERIFY(!lobby.roomsTree().FindSubjectTreeNode("fay"));
    // Fay's node was still waiting when the tree was emptied. Running the event loop gives a
    // forgotten node its chance to come back, and the second count shows that none does.
    QCoreApplication::processEvents();
    QCOMPARE(ui.lbsubjects->topLevelItemCount(), 0);
}

void TestRoomsTree::hostedGames_data()
{
    // The part before the bar is the player, the rest is the game. An empty game means that the
    // player has stood up. Later records act on what the earlier ones built.
    QTest::addColumn<QStringList>("records"); // name + "|" + game, in order
    QTest::addColumn<QStringList>("tree");
    QTest::newRow("a host") << QStringList{"bob|bob - Dicenook"}
                            << QStringList{"bob - Dicenook", "  bob"};
    // Games are sorted by title and players by name, whatever the order of arrival: ann's game
    // comes first although it was reported last.
    QTest::newRow("players sit with their host")
        << QStringList{"bob|bob - Dicenook", "amy|bob - Dicenook", "ann|ann - Dicenook"}
        << QStringList{"ann - Dicenook", "  ann", "bob - Dicenook", "  amy", "  bob"};
    QTest::newRow("a hyphen in the host's name")
        << QStringList{"ann-marie|ann-marie - Dicenook"} << QStringList{};
    // The mark for a private game is a capital P with an asterisk. In the next row the small p* is
    // simply part of the title.
    QTest::newRow("a private game") << QStringList{"bob|P*bob - Dicenook"} << QStringList{};
    QTest::newRow("p* in small letters is no private game")
        << QStringList{"bob|p*bob - Dicenook"} << QStringList{"p*bob - Dicenook", "  bob"};
    QTest::newRow("another room") << QStringList{"bob|bob - Glimmix"} << QStringList{};
    QTest::newRow("a game without a hyphen") << QStringList{"bob|Dicenook"} << QStringList{};
    // The game goes with its host, so amy disappears too although no record of hers says so.
    QTest::newRow("a host who stands up ends the game")
        << QStringList{"bob|bob - Dicenook", "amy|bob - Dicenook", "bob|"} << QStringList{};
    QTest::newRow("a player who stands up leaves it")
        << QStringList{"bob|bob - Dicenook", "amy|bob - Dicenook", "amy|"}
        << QStringList{"bob - Dicenook", "  bob"};
    // One player can sit in one game only: the last record moves amy out of bob's game, which
    // stays because its host is still there.
    QTest::newRow("a player who moves to another game")
        << QStringList{"bob|bob - Dicenook", "ann|ann - Dicenook", "amy|bob - Dicenook",
                       "amy|ann - Dicenook"}
        << QStringList{"ann - Dicenook", "  amy", "  ann", "bob - Dicenook", "  bob"};
}

void TestRoomsTree::hostedGames()
{
    QFETCH(QStringList, records);
    QFETCH(QStringList, tree);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w));
    joined(w, "Dicenook");
    QVERIFY(!ui.memo_empty->isHidden());
    QVERIFY(ui.TreeView_gamelist->isHidden());
    for (const QString &record : records) {
        // For "amy|bob - Dicenook" the name is amy and the game is "bob - Dicenook". For "bob|"
        // the game is empty, which reports that bob got up.
        const QString name = record.section('|', 0, 0);
        const QString game = record.section('|', 1);
        lobby.roomsTree().updatethegamestreeview(name, "1", "Dicenook", "[" + game + "]", game);
    }
    QCOMPARE(treeDump(ui.TreeView_gamelist, false), tree);
    // Either the note or the tree is there, never both. isHidden() is used because the window is
    // not shown in this test, so isVisible() would be false for both.
    QCOMPARE(ui.memo_empty->isHidden(), !tree.isEmpty());
    QCOMPARE(ui.TreeView_gamelist->isHidden(), tree.isEmpty());
    for (int row = 0; row < ui.TreeView_gamelist->topLevelItemCount(); ++row)
        QVERIFY(ui.TreeView_gamelist->topLevelItem(row)->font(0).bold());
}

void TestRoomsTree::joinConfirmations_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("chatLine");
    QTest::addColumn<bool>("ladder");
    QTest::addColumn<bool>("alert");
    // The alert is expected because the watched list holds DICENOOK: capitals do not count in that
    // comparison.
    QTest::newRow("a game lobby") << "Dicenook"
                                  << "You joined the Dicenook Game Lobby. Enjoy the Game!" << false
                                  << true;
    QTest::newRow("a ladder lobby")
        << "GlimmixVORNLADDER"
        << "Ladder Leagues are a separate entity from Zorvik Lobby. If you have any problems or "
           "questions about Ladder Leagues please visit the Ladder's website or contact a Ladder "
           "Admin."
        << true << false;
    // A ladder room is recognised by LADDER in capitals, so this one is an ordinary lobby. It is
    // not in the catalogue either and serves as the room without a node.
    QTest::newRow("ladder in small letters")
        << "Ladderton"
        << "You joined the Ladderton Game Lobby. Enjoy the Game!" << false << false;
}

void TestRoomsTree::joinConfirmations()
{
    QFETCH(QString, room);
    QFETCH(QString, chatLine);
    QFETCH(bool, ladder);
    QFETCH(bool, alert);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w));
    lobby.state().watchedrooms = {"DICENOOK"};
    // What the previous room left behind goes.
    joined(w, "Hexfall");
    // Fills the game tree and the player list for the old room, so that finding both empty after
    // the next join means something.
    lobby.roomsTree().updatethegamestreeview("bob", "1", "Hexfall", "[]", "bob - Hexfall");
    ui.listbox_gameroom->addItem("bob:1:Hexfall:[]");
    // Set to the opposite of what the row expects, so the join itself has to change it.
    ui.button_ladder->setVisible(!ladder);
    lobby.halfSecondTimer()->stop(); // its tick would end the quiet time before it is looked at
    lobby.state().joiningsubject = false;

    m_world->server.sendLine("JOINSUBJECT|" + room, w.client);
    QTRY_COMPARE(ui.label_gamename->text(), room);
    QVERIFY(lobby.state().joiningsubject);
    // The entire text is compared, not just the last line, so nothing else may stand in the chat
    // after the join.
    QCOMPARE(ui.mainchat_gameroom->toPlainText().trimmed(), chatLine);
    // The colour is in blue, green, red order, which makes 0xFF0000 pure blue.
    QCOMPARE(lastLineColor(ui.mainchat_gameroom), quint32(0xFF0000));
    QCOMPARE(lastLine(ui.listbox_alerts), "Entered " + room + " Lobby.");
    QCOMPARE(lastLineColor(ui.listbox_alerts), quint32(0xFF0000));
    QCOMPARE(ui.button_ladder->isHidden(), !ladder);
    QCOMPARE(ui.checkbox_alert->isChecked(), alert);
    QCOMPARE(ui.listbox_gameroom->count(), 0);
    QCOMPARE(ui.TreeView_gamelist->topLevelItemCount(), 0);
    QVERIFY(!ui.memo_empty->isHidden());
    QCOMPARE(ui.label_status->text(), "You are in the " + room + " Lobby");
    QCOMPARE(ui.label_gamelist->text(), "Players in " + room);
    QCOMPARE(ui.label_games->text(), room + " Games");
    QCOMPARE(ui.rightPages->currentWidget(), ui.panel_gameroom);
    TextTreeNode *node = lobby.roomsTree().FindSubjectTreeNode(room);
    if (node) {
        QVERIFY(node->isExpanded());
        // Hexfall was joined first with icon 98, so a join that forgot the picture would show up
        // here for a room with its own icon.
        QCOMPARE(pictureOf(ui.image_roomimage), gameIcon(RoomsTree::nodeImageIndex(node), &lobby));
    } else {
        // No node: the page switches all the same and the picture stays as it was.
        QCOMPARE(pictureOf(ui.image_roomimage), gameIcon(98, &lobby));
    }
}

void TestRoomsTree::backInLobbyChat_data()
{
    // The number of names in the list, the stored hosting choice, and what the return to the main
    // room should make of them.
    QTest::addColumn<int>("online");
    QTest::addColumn<QString>("assist");
    QTest::addColumn<bool>("joining");
    QTest::addColumn<bool>("assisted");
    // An empty list still begins the quiet time, and a hosting choice that was never stored counts
    // as assisted.
    QTest::newRow("first join after login") << 0 << "" << true << true;
    QTest::newRow("two online") << 2 << "true" << true << true;
    // With two names the quiet time begins, with three it does not, so the limit lies between
    // them. Only the stored word "false" gives direct hosting here.
    QTest::newRow("three online, direct hosting") << 3 << "false" << false << false;
}

void TestRoomsTree::backInLobbyChat()
{
    QFETCH(int, online);
    QFETCH(QString, assist);
    QFETCH(bool, joining);
    QFETCH(bool, assisted);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w));
    // Going to a game room first makes the later join a real return, with a page to leave and a
    // picture to change.
    joined(w, "Dicenook");
    lobby.state().assistsetting = assist;
    for (int i = 0; i < online; ++i)
        ui.lbnames->addItem(QString("p%1:1:Lobby Chat:").arg(i));
    lobby.halfSecondTimer()->stop(); // its tick would end the quiet time before it is looked at
    lobby.state().joiningsubject = false;
    // Entering a game lobby writes an "Entered" line among the alerts. The count is taken to show
    // that the main room writes none.
    const qsizetype alertLines = ui.listbox_alerts->lineCount();

    joined(w, "Lobby Chat");
    QCOMPARE(lobby.state().joiningsubject, joining);
    QVERIFY2(greetings.contains(ui.label_status->text()), qPrintable(ui.label_status->text()));
    QVERIFY(ui.rightPages->currentWidget() != ui.panel_gameroom);
    QCOMPARE(ui.listbox_alerts->lineCount(), alertLines);
    // The confirmation names "Lobby Chat", but the node to open is the one with brackets.
    QVERIFY(lobby.roomsTree().FindSubjectTreeNode("[Lobby Chat]")->isExpanded());
    QCOMPARE(ui.menu_assisted->isChecked(), assisted);
    QCOMPARE(pictureOf(ui.image_connection),
             LobbyPictures::pixmap(LobbyPictures::List::Connection, assisted ? 1 : 0,
                                   lobby.devicePixelRatioF())
                 .toImage());
    // The half-second timer ends the quiet time in any case.
    lobby.halfSecondTimer()->start();
    QTRY_VERIFY(!lobby.state().joiningsubject);
}

void TestRoomsTree::leaveButtonAndRoomMenu()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w));
    joined(w, "Dicenook");
    int seen = int(w.sent().size());
    QTest::mouseClick(ui.button_leavegameroom, Qt::LeftButton);
    QCOMPARE(w.sent().mid(seen), QStringList{"JOINSUBJECT|Lobby Chat"});
    // The button only sends the request. The user has left the room once the server confirms it,
    // which this line does.
    joined(w, "Lobby Chat");

    // The room menu opens on rooms only, and joins the room it was opened on.
    lobby.roomsTree().updatethegameslist("amy", "Glimmix");
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    // The room comes last on purpose: the menu is then open on Glimmix, and the checks after the
    // loop use that choice.
    for (const QString &text : {QString("Word Games"), QString("amy"), QString("Glimmix")}) {
        TextTreeNode *node = lobby.roomsTree().FindSubjectTreeNode(text);
        ui.lbsubjects->scrollToItem(node);
        // The signal is sent directly with the item's centre, so the test does not depend on how a
        // platform turns a right click into a menu request.
        emit ui.lbsubjects->customContextMenuRequested(
            ui.lbsubjects->visualItemRect(node).center());
        // The item under the pointer becomes the current one even where no menu opens.
        QCOMPARE(ui.lbsubjects->currentItem(), node);
        QCOMPARE(lobby.roomsTree().roomsMenu()->isVisible(), text == "Glimmix");
    }
    QCOMPARE(lobby.state().selectedroom, QString("Glimmix"));
    seen = int(w.sent().size());
    childNamed<QAction>(lobby, "JoinGameRoom1")->trigger();
    lobby.roomsTree().roomsMenu()->hide();
    QCOMPARE(w.sent().mid(seen), QStringList{"JOINSUBJECT|Glimmix"});
}

void TestRoomsTree::favourites()
{
    const QString file = m_world->settingsFile();
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w));
    lobby.roomsTree().updatethegameslist("amy", "Dicenook");

    // A category or a player: the caption is set, but there is no menu and no room.
    lobby.state().selectedroom.clear();
    ui.lbsubjects->setCurrentItem(lobby.roomsTree().FindSubjectTreeNode("amy"));
    QVERIFY(!lobby.roomsTree().lbsubjectsContextPopup());
    lobby.roomsTree().menu_favsClick();
    QVERIFY(m_prompts->messages.isEmpty());
    QCOMPARE(lobby.state().favs, QStringList());

    ui.lbsubjects->setCurrentItem(lobby.roomsTree().FindSubjectTreeNode("Dicenook"));
    QVERIFY(lobby.roomsTree().lbsubjectsContextPopup());
    QCOMPARE(lobby.roomsTree().favouritesItem()->text(), QString("Move to Favorite Games List"));
    lobby.roomsTree().favouritesItem()->trigger();
    QCOMPARE(m_prompts->messages,
             QStringList{"This game will be listed under the Favorite Games List category the "
                         "next time you open up Vid Urovu."});
    // This value is the index of the last favourite, not their number: one entry gives 0 and an
    // empty list gives -1, as checked at the end.
    QCOMPARE(PrivateProfile(file).readString("Setting", "Favs"), QString("0"));
    QCOMPARE(PrivateProfile(file).readString("Favs", "0"), QString("Dicenook"));
    // The tree changes at the next build of the catalogue.
    QCOMPARE(lobby.roomsTree().FindSubjectTreeNode("Dicenook")->parent()->text(0),
             QString("Dice Games"));
    QVERIFY(lobby.roomsTree().lbsubjectsContextPopup());
    // The caption follows the stored list straight away, although the node has not moved yet.
    QCOMPARE(lobby.roomsTree().favouritesItem()->text(),
             QString("Remove from Favorite Games List"));

    m_world->server.sendLine("GAMES|game:Card:Spadework:4.0.1:/spadework/setup.exe", w.client);
    QTRY_VERIFY(lobby.roomsTree().FindSubjectTreeNode("Spadework"));
    // All nodes of that name are collected, because the room must have moved to the favourites and
    // not been copied there.
    const QList<TextTreeNode *> dicenook = ui.lbsubjects->nodes("Dicenook");
    QCOMPARE(dicenook.size(), 1);
    QCOMPARE(dicenook.first()->parent()->text(0), QString("Favorite Games"));
    QAction *entry = lobby.gamesCatalogue().downloadMenu()->entry("Dicenook");
    QVERIFY(entry);
    // Being a favourite changes the place in the tree only; the download entry stays with its real
    // category.
    QVERIFY(lobby.gamesCatalogue().downloadMenu()->submenu("Dice")->actions().contains(entry));

    // Taking it off again; the favourite's place is the same in every capitalisation.
    QCOMPARE(lobby.state().favs.size(), 1);
    lobby.state().favs[0] = "DICENOOK";
    ui.lbsubjects->setCurrentItem(dicenook.first());
    QVERIFY(lobby.roomsTree().lbsubjectsContextPopup());
    QCOMPARE(lobby.roomsTree().favouritesItem()->text(),
             QString("Remove from Favorite Games List"));
    lobby.roomsTree().menu_favsClick();
    QCOMPARE(m_prompts->messages.last(),
             QString("This game will be removed from your Favorite Games List the next time you "
                     "open up Vid Urovu."));
    // The entry was changed to capitals above, so an exact comparison with the node's "Dicenook"
    // would have left it in the list.
    QCOMPARE(lobby.state().favs, QStringList());
    QCOMPARE(PrivateProfile(file).readString("Setting", "Favs"), QString("-1"));
}

void TestRoomsTree::expandStateKeptAcrossRestart()
{
    const QString file = m_world->settingsFile();
    // Here 2 stands for a closed category and 1 for an open one. Categories without a value start
    // open, as Dice and Word do below.
    PrivateProfile(file).writeString("Expanded", "Misc", "2");
    // Gives the open ones of three categories, in the fixed order of this list. It needs the tree
    // to be built, so it is called after start().
    auto categoriesOpen = [](Tlobby &lobby) {
        QStringList open;
        for (const char *category : {"Dice Games", "Misc Games", "Word Games"})
            if (lobby.roomsTree().FindRootNode(category)->isExpanded())
                open << category;
        return open;
    };
    {
        // Each block is one run of the program: the window is destroyed at its end, and the next
        // one knows only what the settings file holds.
        LoggedInWindow w(m_world->server);
        Tlobby &lobby = w.lobby;
        const LobbyUi &ui = widgetsOf(lobby);
        QVERIFY(start(w));
        // A collapsed category stays collapsed while its rooms are added.
        QCOMPARE(categoriesOpen(lobby), (QStringList{"Dice Games", "Word Games"}));
        QVERIFY(!lobby.roomsTree().FindSubjectTreeNode("Hexfall")->isExpanded());
        ui.lbsubjects->expandItem(lobby.roomsTree().FindRootNode("Misc Games"));
        // The states are looked up in the file only after the window has closed, so the close has
        // to store them.
        lobby.close();
    }
    QCOMPARE(PrivateProfile(file).readString("Expanded", "Misc"), QString("1"));
    {
        LoggedInWindow w(m_world->server);
        Tlobby &lobby = w.lobby;
        const LobbyUi &ui = widgetsOf(lobby);
        QVERIFY(start(w));
        QCOMPARE(categoriesOpen(lobby), (QStringList{"Dice Games", "Misc Games", "Word Games"}));
        ui.lbsubjects->collapseItem(lobby.roomsTree().FindRootNode("Misc Games"));
        // A room is no category: its state is nobody's business.
        ui.lbsubjects->collapseItem(lobby.roomsTree().FindSubjectTreeNode("Dicenook"));
        lobby.close();
    }
    QCOMPARE(PrivateProfile(file).readString("Expanded", "Misc"), QString("2"));
    // Closing the Dicenook room must not be stored as closing its category, so Dice still has the
    // value for open.
    QCOMPARE(PrivateProfile(file).readString("Expanded", "Dice"), QString("1"));
    {
        LoggedInWindow w(m_world->server);
        Tlobby &lobby = w.lobby;
        QVERIFY(start(w));
        // This time the closed state comes from a value that the program wrote itself, not from
        // one that the test put there.
        QCOMPARE(categoriesOpen(lobby), (QStringList{"Dice Games", "Word Games"}));
        lobby.close();
    }
}

// Runs the slots in the order in which the class declares them, with initTestCase() first and
// init() and cleanup() around each data row.
QTEST_MAIN(TestRoomsTree)
#include "tst_roomstree.moc"
