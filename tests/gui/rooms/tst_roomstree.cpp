// The rooms tree, joining rooms and the hosted-games tree, driven through the main window
// against a scripted server.
#include "LoggedInLobby.h"

#include "DownloadMenu.h"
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

const QString catalogue = QStringList{"game:Misc:[Lobby Chat]:1.0:/lobby/setup.exe",
                                      "game:Dice:Dicenook:2.2.0:/dicenook/setup.exe",
                                      "game:Word:Glimmix:2.1.4:/glimmix/setup.exe",
                                      "game:Misc:Hexfall:1.0.0:/hexfall/setup.exe",
                                      "vornll:Word:Glimmix:2.1.4:/glimmix/setup.exe"}
                              .join("/r/");

const QStringList greetings{"Greetings!", "Enjoy the Games!", "Welcome.", "Connected.",
                            "Have a Great Day!"};

QImage pictureOf(const QLabel *label)
{
    return label->pixmap().toImage();
}

QImage gameIcon(int index, const QWidget *widget)
{
    return LobbyPictures::pixmap(LobbyPictures::List::GameIcons, index, widget->devicePixelRatioF())
        .toImage();
}

} // namespace

class TestRoomsTree : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void doubleClicks_data();
    void doubleClicks();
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
    // Logs in, sends the catalogue and waits for the tree; the client number or -1.
    int start(Tlobby &lobby);
    void joined(Tlobby &lobby, int client, const QString &room);

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<RecordingPrompts> m_prompts;
};

void TestRoomsTree::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_server = std::make_unique<ScriptedServer>(scrambleKey);
    configureFor(*m_env, *m_server);
}

void TestRoomsTree::init()
{
    m_prompts = std::make_unique<RecordingPrompts>();
    QFile::remove(m_env->path("data/Zorvik/zorvlobby.ini"));
}

void TestRoomsTree::cleanup()
{
    m_prompts.reset();
}

int TestRoomsTree::start(Tlobby &lobby)
{
    const int client = logIn(lobby, *m_server, "me");
    if (client < 0)
        return -1;
    m_server->sendLine("GAMES|" + catalogue, client);
    if (!QTest::qWaitFor([&] { return lobby.FindSubjectTreeNode("Hexfall") != nullptr; }, 5000))
        return -1;
    return client;
}

void TestRoomsTree::joined(Tlobby &lobby, int client, const QString &room)
{
    m_server->sendLine("JOINSUBJECT|" + room, client);
    QTRY_COMPARE(lobby.label_gamename->text(), room);
}

void TestRoomsTree::doubleClicks_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("selectedroom");
    QTest::newRow("main lobby joins by its title")
        << "[Lobby Chat]" << QStringList{"JOINSUBJECT|Lobby Chat"} << "Lobby Chat";
    QTest::newRow("a room") << "Dicenook" << QStringList{"JOINSUBJECT|Dicenook"} << "Dicenook";
    QTest::newRow("a ladder room")
        << "GlimmixVORNLADDER" << QStringList{"JOINSUBJECT|GlimmixVORNLADDER"}
        << "GlimmixVORNLADDER";
    QTest::newRow("the room the user is in") << "Hexfall" << QStringList{} << "Hexfall";
    QTest::newRow("a category") << "Dice Games" << QStringList{} << "before";
    QTest::newRow("a player") << "amy" << QStringList{} << "before";
}

void TestRoomsTree::doubleClicks()
{
    QFETCH(QString, node);
    QFETCH(QStringList, sent);
    QFETCH(QString, selectedroom);
    Tlobby lobby;
    const int client = start(lobby);
    QVERIFY(client >= 0);
    joined(lobby, client, "Hexfall");
    lobby.updatethegameslist("amy", "Dicenook");
    lobby.selectedroom = "before";
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));

    TextTreeNode *item = nodeNamed(lobby.lbsubjects, node);
    QVERIFY(item);
    lobby.lbsubjects->scrollToItem(item);
    const QPoint at = lobby.lbsubjects->visualItemRect(item).center();
    const int seen = m_server->lines(client).size();
    QTest::mouseClick(lobby.lbsubjects->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(lobby.lbsubjects->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(linesSentSince(lobby, *m_server, client, seen), sent);
    QCOMPARE(lobby.selectedroom, selectedroom);
    if (Tlobby::nodeImageIndex(item) > 1)
        QCOMPARE(pictureOf(lobby.image_roomimage), gameIcon(Tlobby::nodeImageIndex(item), &lobby));
}

void TestRoomsTree::playersMoveBetweenRooms()
{
    Tlobby lobby;
    QVERIFY(start(lobby) >= 0);
    lobby.updatethegameslist("amy", "Dicenook");
    lobby.updatethegameslist("Zed", "Dicenook");
    lobby.updatethegameslist("bob", "Dicenook");
    lobby.updatethegameslist("amy", "Glimmix");
    // A player called like a room sits under a room and leaves the room's node alone.
    lobby.updatethegameslist("Glimmix", "Dicenook");
    lobby.updatethegameslist("cat", "Glimmix");
    lobby.updatethegameslist("dan", "Lobby Chat");
    lobby.updatethegameslist("eve", "");
    lobby.updatethegameslist("fay", "Nowhere");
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
    QCOMPARE(treeDump(lobby.lbsubjects), expected);
    // The search over every node finds the player first, as the tree shows it first.
    QCOMPARE(lobby.FindSubjectTreeNode("Glimmix")->parent()->text(0), QString("Dicenook"));

    lobby.updatethegameslist("Glimmix", "");
    lobby.removeplayerfromroomstree("Dice Games");
    lobby.removeplayerfromroomstree("amy");
    QStringList after = expected;
    after.removeAll("    Glimmix #1");
    after.removeAll("    amy #1");
    QCOMPARE(treeDump(lobby.lbsubjects), after);
    QCOMPARE(lobby.FindRootNode("Dice Games")->font(0).bold(), true);
    QCOMPARE(lobby.FindSubjectTreeNode("Dicenook")->font(0).bold(), false);
}

void TestRoomsTree::catalogueAndRoomInOneRead()
{
    Tlobby lobby;
    const int client = logIn(lobby, *m_server, "me");
    QVERIFY(client >= 0);
    // Nodes made in one go join the tree together when the event loop runs; everything that
    // happens to them before that must hold.
    m_server->sendRaw(
        ScriptedServer::scrambledLine("GAMES|" + catalogue, scrambleKey) +
            ScriptedServer::scrambledLine("JOINSUBJECT|Dicenook|zoe+1+Dicenook+|amy+1+Dicenook+|"
                                          "bob+1+Glimmix+|amy+2+Dicenook+|",
                                          scrambleKey),
        client);
    QTRY_COMPARE(lobby.label_gamename->text(), QString("Dicenook"));
    TextTreeNode *room = lobby.FindSubjectTreeNode("Dicenook");
    QVERIFY(room->isExpanded());
    QCOMPARE(treeDump(lobby.lbsubjects).mid(1, 4),
             (QStringList{"Dice Games #0", "  Dicenook #35", "    amy #1", "    zoe #1"}));
    QCOMPARE(lobby.FindSubjectTreeNode("bob")->parent()->text(0), QString("Glimmix"));

    // Moved and removed before they ever showed; and a tree emptied with players waiting.
    lobby.updatethegameslist("cat", "Dicenook");
    lobby.updatethegameslist("cat", "Hexfall");
    lobby.updatethegameslist("dan", "Dicenook");
    lobby.removeplayerfromroomstree("dan");
    lobby.updatethegameslist("eve", "Dicenook");
    QCOMPARE(treeDump(lobby.lbsubjects).filter(QRegularExpression("cat|dan|eve")),
             (QStringList{"    eve #1", "    cat #1"}));
    lobby.updatethegameslist("fay", "Dicenook");
    lobby.button_disconnectClick();
    QCOMPARE(lobby.lbsubjects->topLevelItemCount(), 0);
    QVERIFY(!lobby.FindSubjectTreeNode("fay"));
    QCoreApplication::processEvents();
    QCOMPARE(lobby.lbsubjects->topLevelItemCount(), 0);
}

void TestRoomsTree::hostedGames_data()
{
    QTest::addColumn<QStringList>("records"); // name + "|" + game, in order
    QTest::addColumn<QStringList>("tree");
    QTest::newRow("a host") << QStringList{"bob|bob - Dicenook"}
                            << QStringList{"bob - Dicenook", "  bob"};
    QTest::newRow("players sit with their host")
        << QStringList{"bob|bob - Dicenook", "amy|bob - Dicenook", "ann|ann - Dicenook"}
        << QStringList{"ann - Dicenook", "  ann", "bob - Dicenook", "  amy", "  bob"};
    QTest::newRow("a hyphen in the host's name")
        << QStringList{"ann-marie|ann-marie - Dicenook"} << QStringList{};
    QTest::newRow("a private game") << QStringList{"bob|P*bob - Dicenook"} << QStringList{};
    QTest::newRow("p* in small letters is no private game")
        << QStringList{"bob|p*bob - Dicenook"} << QStringList{"p*bob - Dicenook", "  bob"};
    QTest::newRow("another room") << QStringList{"bob|bob - Glimmix"} << QStringList{};
    QTest::newRow("a game without a hyphen") << QStringList{"bob|Dicenook"} << QStringList{};
    QTest::newRow("a host who stands up ends the game")
        << QStringList{"bob|bob - Dicenook", "amy|bob - Dicenook", "bob|"} << QStringList{};
    QTest::newRow("a player who stands up leaves it")
        << QStringList{"bob|bob - Dicenook", "amy|bob - Dicenook", "amy|"}
        << QStringList{"bob - Dicenook", "  bob"};
    QTest::newRow("a player who moves to another game")
        << QStringList{"bob|bob - Dicenook", "ann|ann - Dicenook", "amy|bob - Dicenook",
                       "amy|ann - Dicenook"}
        << QStringList{"ann - Dicenook", "  amy", "  ann", "bob - Dicenook", "  bob"};
}

void TestRoomsTree::hostedGames()
{
    QFETCH(QStringList, records);
    QFETCH(QStringList, tree);
    Tlobby lobby;
    const int client = start(lobby);
    QVERIFY(client >= 0);
    joined(lobby, client, "Dicenook");
    QVERIFY(!lobby.memo_empty->isHidden());
    QVERIFY(lobby.TreeView_gamelist->isHidden());
    for (const QString &record : records) {
        const QString name = record.section('|', 0, 0);
        const QString game = record.section('|', 1);
        lobby.updatethegamestreeview(name, "1", "Dicenook", "[" + game + "]", game);
    }
    QCOMPARE(treeDump(lobby.TreeView_gamelist, false), tree);
    QCOMPARE(lobby.memo_empty->isHidden(), !tree.isEmpty());
    QCOMPARE(lobby.TreeView_gamelist->isHidden(), tree.isEmpty());
    for (int row = 0; row < lobby.TreeView_gamelist->topLevelItemCount(); ++row)
        QVERIFY(lobby.TreeView_gamelist->topLevelItem(row)->font(0).bold());
}

void TestRoomsTree::joinConfirmations_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("chatLine");
    QTest::addColumn<bool>("ladder");
    QTest::addColumn<bool>("alert");
    QTest::newRow("a game lobby") << "Dicenook"
                                  << "You joined the Dicenook Game Lobby. Enjoy the Game!" << false
                                  << true;
    QTest::newRow("a ladder lobby")
        << "GlimmixVORNLADDER"
        << "Ladder Leagues are a separate entity from Zorvik Lobby. If you have any problems or "
           "questions about Ladder Leagues please visit the Ladder's website or contact a Ladder "
           "Admin."
        << true << false;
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
    Tlobby lobby;
    const int client = start(lobby);
    QVERIFY(client >= 0);
    lobby.watchedrooms = {"DICENOOK"};
    // What the previous room left behind goes.
    joined(lobby, client, "Hexfall");
    lobby.updatethegamestreeview("bob", "1", "Hexfall", "[]", "bob - Hexfall");
    lobby.listbox_gameroom->addItem("bob:1:Hexfall:[]");
    lobby.button_ladder->setVisible(!ladder);
    lobby.Timer1->stop(); // its tick would end the quiet time before it is looked at
    lobby.joiningsubject = false;

    m_server->sendLine("JOINSUBJECT|" + room, client);
    QTRY_COMPARE(lobby.label_gamename->text(), room);
    QVERIFY(lobby.joiningsubject);
    QCOMPARE(lobby.mainchat_gameroom->toPlainText().trimmed(), chatLine);
    QCOMPARE(lastLineColor(lobby.mainchat_gameroom), quint32(0xFF0000));
    QCOMPARE(lastLine(lobby.listbox_alerts), "Entered " + room + " Lobby.");
    QCOMPARE(lastLineColor(lobby.listbox_alerts), quint32(0xFF0000));
    QCOMPARE(lobby.button_ladder->isHidden(), !ladder);
    QCOMPARE(lobby.checkbox_alert->isChecked(), alert);
    QCOMPARE(lobby.listbox_gameroom->count(), 0);
    QCOMPARE(lobby.TreeView_gamelist->topLevelItemCount(), 0);
    QVERIFY(!lobby.memo_empty->isHidden());
    QCOMPARE(lobby.label_status->text(), "You are in the " + room + " Lobby");
    QCOMPARE(lobby.label_gamelist->text(), "Players in " + room);
    QCOMPARE(lobby.label_games->text(), room + " Games");
    QCOMPARE(lobby.rightPages->currentWidget(), lobby.panel_gameroom);
    TextTreeNode *node = lobby.FindSubjectTreeNode(room);
    if (node) {
        QVERIFY(node->isExpanded());
        QCOMPARE(pictureOf(lobby.image_roomimage), gameIcon(Tlobby::nodeImageIndex(node), &lobby));
    } else {
        // No node: the page switches all the same and the picture stays as it was.
        QCOMPARE(pictureOf(lobby.image_roomimage), gameIcon(98, &lobby));
    }
}

void TestRoomsTree::backInLobbyChat_data()
{
    QTest::addColumn<int>("online");
    QTest::addColumn<QString>("assist");
    QTest::addColumn<bool>("joining");
    QTest::addColumn<bool>("assisted");
    QTest::newRow("first join after login") << 0 << "" << true << true;
    QTest::newRow("two online") << 2 << "true" << true << true;
    QTest::newRow("three online, direct hosting") << 3 << "false" << false << false;
}

void TestRoomsTree::backInLobbyChat()
{
    QFETCH(int, online);
    QFETCH(QString, assist);
    QFETCH(bool, joining);
    QFETCH(bool, assisted);
    Tlobby lobby;
    const int client = start(lobby);
    QVERIFY(client >= 0);
    joined(lobby, client, "Dicenook");
    lobby.assistsetting = assist;
    for (int i = 0; i < online; ++i)
        lobby.lbnames->addItem(QString("p%1:1:Lobby Chat:").arg(i));
    lobby.Timer1->stop(); // its tick would end the quiet time before it is looked at
    lobby.joiningsubject = false;
    const int alertLines = lobby.listbox_alerts->document()->blockCount();

    joined(lobby, client, "Lobby Chat");
    QCOMPARE(lobby.joiningsubject, joining);
    QVERIFY2(greetings.contains(lobby.label_status->text()),
             qPrintable(lobby.label_status->text()));
    QVERIFY(lobby.rightPages->currentWidget() != lobby.panel_gameroom);
    QCOMPARE(lobby.listbox_alerts->document()->blockCount(), alertLines);
    QVERIFY(lobby.FindSubjectTreeNode("[Lobby Chat]")->isExpanded());
    QCOMPARE(lobby.menu_assisted->isChecked(), assisted);
    QCOMPARE(pictureOf(lobby.image_connection),
             LobbyPictures::pixmap(LobbyPictures::List::Connection, assisted ? 1 : 0,
                                   lobby.devicePixelRatioF())
                 .toImage());
    // The half-second timer ends the quiet time in any case.
    lobby.Timer1->start();
    QTRY_VERIFY(!lobby.joiningsubject);
}

void TestRoomsTree::leaveButtonAndRoomMenu()
{
    Tlobby lobby;
    const int client = start(lobby);
    QVERIFY(client >= 0);
    joined(lobby, client, "Dicenook");
    int seen = m_server->lines(client).size();
    QTest::mouseClick(lobby.button_leavegameroom, Qt::LeftButton);
    QCOMPARE(linesSentSince(lobby, *m_server, client, seen), QStringList{"JOINSUBJECT|Lobby Chat"});
    joined(lobby, client, "Lobby Chat");

    // The room menu opens on rooms only, and joins the room it was opened on.
    lobby.updatethegameslist("amy", "Glimmix");
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    for (const QString &text : {QString("Word Games"), QString("amy"), QString("Glimmix")}) {
        TextTreeNode *node = lobby.FindSubjectTreeNode(text);
        lobby.lbsubjects->scrollToItem(node);
        emit lobby.lbsubjects->customContextMenuRequested(
            lobby.lbsubjects->visualItemRect(node).center());
        QCOMPARE(lobby.lbsubjects->currentItem(), node);
        QCOMPARE(lobby.popup_rooms->isVisible(), text == "Glimmix");
    }
    QCOMPARE(lobby.selectedroom, QString("Glimmix"));
    seen = m_server->lines(client).size();
    lobby.JoinGameRoom1->trigger();
    lobby.popup_rooms->hide();
    QCOMPARE(linesSentSince(lobby, *m_server, client, seen), QStringList{"JOINSUBJECT|Glimmix"});
}

void TestRoomsTree::favourites()
{
    const QString file = m_env->path("data/Zorvik/zorvlobby.ini");
    Tlobby lobby;
    const int client = start(lobby);
    QVERIFY(client >= 0);
    lobby.updatethegameslist("amy", "Dicenook");

    // A category or a player: the caption is set, but there is no menu and no room.
    lobby.selectedroom.clear();
    lobby.lbsubjects->setCurrentItem(lobby.FindSubjectTreeNode("amy"));
    QVERIFY(!lobby.lbsubjectsContextPopup());
    lobby.menu_favsClick();
    QVERIFY(m_prompts->messages.isEmpty());
    QCOMPARE(lobby.listbox_favs->count(), 0);

    lobby.lbsubjects->setCurrentItem(lobby.FindSubjectTreeNode("Dicenook"));
    QVERIFY(lobby.lbsubjectsContextPopup());
    QCOMPARE(lobby.menu_favs->text(), QString("Move to Favorite Games List"));
    lobby.menu_favs->trigger();
    QCOMPARE(m_prompts->messages,
             QStringList{"This game will be listed under the Favorite Games List category the "
                         "next time you open up Vid Urovu."});
    QCOMPARE(PrivateProfile(file).readString("Setting", "Favs"), QString("0"));
    QCOMPARE(PrivateProfile(file).readString("Favs", "0"), QString("Dicenook"));
    // The tree changes at the next build of the catalogue.
    QCOMPARE(lobby.FindSubjectTreeNode("Dicenook")->parent()->text(0), QString("Dice Games"));
    QVERIFY(lobby.lbsubjectsContextPopup());
    QCOMPARE(lobby.menu_favs->text(), QString("Remove from Favorite Games List"));

    m_server->sendLine("GAMES|game:Card:Spadework:4.0.1:/spadework/setup.exe", client);
    QTRY_VERIFY(lobby.FindSubjectTreeNode("Spadework"));
    const QList<TextTreeNode *> dicenook =
        lobby.lbsubjects->nodes("Dicenook");
    QCOMPARE(dicenook.size(), 1);
    QCOMPARE(dicenook.first()->parent()->text(0), QString("Favorite Games"));
    QAction *entry = lobby.popup_download->entry("Dicenook");
    QVERIFY(entry);
    QVERIFY(lobby.popup_download->submenu("Dice")->actions().contains(entry));

    // Taking it off again; the favourite's place is the same in every capitalisation.
    lobby.listbox_favs->item(0)->setText("DICENOOK");
    lobby.lbsubjects->setCurrentItem(dicenook.first());
    QVERIFY(lobby.lbsubjectsContextPopup());
    QCOMPARE(lobby.menu_favs->text(), QString("Remove from Favorite Games List"));
    lobby.menu_favsClick();
    QCOMPARE(m_prompts->messages.last(),
             QString("This game will be removed from your Favorite Games List the next time you "
                     "open up Vid Urovu."));
    QCOMPARE(lobby.listbox_favs->count(), 0);
    QCOMPARE(PrivateProfile(file).readString("Setting", "Favs"), QString("-1"));
}

void TestRoomsTree::expandStateKeptAcrossRestart()
{
    const QString file = m_env->path("data/Zorvik/zorvlobby.ini");
    PrivateProfile(file).writeString("Expanded", "Misc", "2");
    auto categoriesOpen = [](Tlobby &lobby) {
        QStringList open;
        for (const char *category : {"Dice Games", "Misc Games", "Word Games"})
            if (lobby.FindRootNode(category)->isExpanded())
                open << category;
        return open;
    };
    {
        Tlobby lobby;
        QVERIFY(start(lobby) >= 0);
        // A collapsed category stays collapsed while its rooms are added.
        QCOMPARE(categoriesOpen(lobby), (QStringList{"Dice Games", "Word Games"}));
        QVERIFY(!lobby.FindSubjectTreeNode("Hexfall")->isExpanded());
        lobby.lbsubjects->expandItem(lobby.FindRootNode("Misc Games"));
        lobby.close();
    }
    QCOMPARE(PrivateProfile(file).readString("Expanded", "Misc"), QString("1"));
    {
        Tlobby lobby;
        QVERIFY(start(lobby) >= 0);
        QCOMPARE(categoriesOpen(lobby), (QStringList{"Dice Games", "Misc Games", "Word Games"}));
        lobby.lbsubjects->collapseItem(lobby.FindRootNode("Misc Games"));
        // A room is no category: its state is nobody's business.
        lobby.lbsubjects->collapseItem(lobby.FindSubjectTreeNode("Dicenook"));
        lobby.close();
    }
    QCOMPARE(PrivateProfile(file).readString("Expanded", "Misc"), QString("2"));
    QCOMPARE(PrivateProfile(file).readString("Expanded", "Dice"), QString("1"));
    {
        Tlobby lobby;
        QVERIFY(start(lobby) >= 0);
        QCOMPARE(categoriesOpen(lobby), (QStringList{"Dice Games", "Word Games"}));
        lobby.close();
    }
}

QTEST_MAIN(TestRoomsTree)
#include "tst_roomstree.moc"
