// The hosted-games tree's join paths, the game link and invitations, driven through the main
// window against a scripted server. Game programs are recorded, never started.
#include "GamesFixture.h"

#include "FriendsAndIgnore.h"
#include "InvitationWindow.h"
#include "Invitations.h"
#include "PlayerLists.h"
#include "Prompts.h"
#include "QueuedFence.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

// Looks the window up by type and object name among the lobby's children. The result is null if
// there is none, so the tests check invitationShown() before using it.
TInvited *invitationWindow(const Tlobby &lobby)
{
    return lobby.findChild<TInvited *>("invited");
}

// A window that does not exist counts as not shown, so this can be asked before any invitation has
// come.
bool invitationShown(const Tlobby &lobby)
{
    const TInvited *invited = invitationWindow(lobby);
    return invited && invited->isVisible();
}

} // namespace

// Plays the server's side with w.send() and reads the lobby's answers from w.sent(). A plain
// socket stands in for the game program on the game link. QObject has to be the first base for
// moc; the fixture comes second.
class TestGameLink : public QObject, protected HostingFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void treeContextMenu_data();
    void treeContextMenu();
    void treeDoubleClick();
    void deletedGames();
    void refusedJoins_data();
    void refusedJoins();

    void gameLinkCloses();
    void gameLinkClosesBeforeAnyLogin();

    void inviting_data();
    void inviting();
    void invitationsReceived_data();
    void invitationsReceived();
    void laterInvitationReplaces();
    void joiningFromInvitation();
};

void TestGameLink::initTestCase()
{
    setUpHostingWorld();
}

void TestGameLink::init()
{
    clearHostingRun();
}

void TestGameLink::cleanup()
{
    // Dropped after each run. The test without a login reads m_prompts without calling start(), so
    // init() must have put a new one in place by then.
    m_prompts.reset();
}

void TestGameLink::cleanupTestCase()
{
    stopRecordingStarts();
}

// ---- the hosted-games tree ----

void TestGameLink::treeContextMenu_data()
{
    QTest::addColumn<QString>("target"); // a node's text; empty: the space below the nodes
    QTest::addColumn<QString>("caption"); // empty: no menu
    QTest::newRow("a game") << "alice - Dicenook"
                            << "Join alice - Dicenook";
    // Only the game's own node can be joined; the players below it give no menu.
    QTest::newRow("a player in a game") << "bob" << "";
    QTest::newRow("empty space") << "" << "";
}

// Right-clicks a game, a player or the empty space, then checks the node picked, the menu and what
// a join sends. The three places share one path up to the menu and part where the row expects
// none.
void TestGameLink::treeContextMenu()
{
    QFETCH(QString, target);
    QFETCH(QString, caption);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, "Dicenook"));
    // The last field is the text of the game's node. Both guests carry "alice - Dicenook", so they
    // land under one node; the dump indents them by two spaces.
    QVERIFY(w.send({"ADDGUEST|alice+1+Dicenook+alice - Dicenook",
                    "ADDGUEST|bob+1+Dicenook+alice - Dicenook"}));
    QCOMPARE(treeDump(ui.TreeView_gamelist, false),
             (QStringList{"alice - Dicenook", "  alice", "  bob"}));
    // Filled in beforehand so that the empty setting at the end proves that joining cleared it.
    PrivateProfile(lobby.state().inifilepath).writeString("Setting", "Hosting", "Dicenook");
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    TextTree *tree = ui.TreeView_gamelist;
    TextTreeNode *game = tree->first("alice - Dicenook");
    QVERIFY(game);
    // Bob's row has no rectangle to click on while the game is collapsed.
    tree->expandItem(game);

    QPoint at;
    if (target.isEmpty()) {
        const QRect last = tree->visualItemRect(tree->first("bob"));
        // One row height below bob, the last node. With his row at y 40 to 59, 20 high, the point
        // lies at 79. The two checks after it make sure that this is inside the viewport and on no
        // node.
        at = QPoint(last.center().x(), last.bottom() + last.height());
        QVERIFY(at.y() < tree->viewport()->height());
        QVERIFY(!tree->itemAt(at));
    } else {
        TextTreeNode *node = tree->first(target);
        QVERIFY(node);
        at = tree->visualItemRect(node).center();
    }
    // A press on the game before: what it picked must not outlive the next press.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(game).center());
    QCOMPARE(lobby.hosting().treeHint(), QString("alice - Dicenook"));
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
    // The press alone sets the hint, before any menu is asked for. On a player or on empty space
    // it must wipe out the "alice - Dicenook" left by the click before.
    QCOMPARE(lobby.hosting().treeHint(), caption.isEmpty() ? QString() : target);
    // QTest's mouse click brings no context menu event with it, so one is built for the same point
    // and sent to the viewport.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &menuEvent);
    QMenu *menu = lobby.hosting().joinMenu();
    QAction *joinItem = childNamed<QAction>(lobby, "JoinGame1");
    QCOMPARE(menu->isVisible(), !caption.isEmpty());
    QCOMPARE(joinItem->isEnabled(), !caption.isEmpty());
    QCOMPARE(lobby.hosting().treeHint(), caption.isEmpty() ? QString() : target);

    // Counts what has been sent so far; mid(seen) then gives just the lines added by the join.
    const int seen = int(w.sent().size());
    if (caption.isEmpty()) {
        // Nothing to join, whichever way the join is asked for.
        joinItem->trigger();
        // Goes round the menu item, whose disabled state would not stop a direct call: the handler
        // itself has to refuse when there is no hint.
        lobby.hosting().JoinGame1Click();
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w.sent().mid(seen), QStringList{});
        QVERIFY(ui.label_ingame->text().isEmpty());
        return;
    }
    QCOMPARE(joinItem->text(), caption);
    joinItem->trigger();
    menu->hide();
    // The name sent is the part of the node's text before " - ".
    QCOMPARE(w.sent().mid(seen), QStringList{"SEND|JOIN|alice|+"});
    QVERIFY(ui.button_host->isHidden());
    QCOMPARE(hostingSetting(lobby), QString());
    QCOMPARE(ui.label_ingame->text(), QString("You are in: alice"));
}

void TestGameLink::treeDoubleClick()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, "Dicenook"));
    QVERIFY(w.send("ADDGUEST|alice+1+Dicenook+alice - Dicenook"));
    PrivateProfile(lobby.state().inifilepath).writeString("Setting", "Hosting", "Dicenook");
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    TextTree *tree = ui.TreeView_gamelist;
    tree->settle();
    TextTreeNode *game = tree->first("alice - Dicenook");
    QVERIFY(game);
    const QPoint at = tree->visualItemRect(game).center();
    const int seen = int(w.sent().size());
    // A real double click begins with a single one. Exactly one JOIN afterwards means that the
    // first click sent nothing and the second did not join twice.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(w.sent().mid(seen), QStringList{"SEND|JOIN|alice|+"});
    QVERIFY(ui.button_host->isHidden());
    QCOMPARE(hostingSetting(lobby), QString());
}

// Removes games one at a time and watches the tree give way to the "empty" memo when the last one
// goes.
void TestGameLink::deletedGames()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, "Dicenook"));
    QVERIFY(w.send({"ADDGUEST|alice+1+Dicenook+alice - Dicenook",
                    "ADDGUEST|bob+1+Dicenook+bob - Dicenook"}));
    QCOMPARE(treeDump(ui.TreeView_gamelist, false),
             (QStringList{"alice - Dicenook", "  alice", "bob - Dicenook", "  bob"}));
    QVERIFY(ui.memo_empty->isHidden());

    // A title that is not in the tree changes nothing: two games with one player each are still
    // four lines.
    QVERIFY(w.send("DELETEGAME|nobody - Dicenook"));
    QCOMPARE(treeDump(ui.TreeView_gamelist, false).size(), 4);
    QVERIFY(w.send("DELETEGAME|alice - Dicenook"));
    QCOMPARE(treeDump(ui.TreeView_gamelist, false), (QStringList{"bob - Dicenook", "  bob"}));
    QVERIFY(ui.memo_empty->isHidden());
    QVERIFY(!ui.TreeView_gamelist->isHidden());
    // The "|" at the end must not become part of the title, or this game would not be found.
    QVERIFY(w.send("DELETEGAME|bob - Dicenook|"));
    QCOMPARE(treeDump(ui.TreeView_gamelist, false), QStringList{});
    QVERIFY(!ui.memo_empty->isHidden());
    QVERIFY(ui.TreeView_gamelist->isHidden());
}

// The refusal is recognised by the words "cannot join them", in any case and anywhere in the text.
// "You cannot do that." lacks them and must leave the host button hidden.
void TestGameLink::refusedJoins_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("shown");
    QTest::newRow("as the server says it") << "You cannot join them." << true;
    QTest::newRow("capitals") << "YOU CANNOT JOIN THEM" << true;
    QTest::newRow("mixed") << "Sorry, Cannot Join Them now" << true;
    QTest::newRow("another error") << "You cannot do that." << false;
}

void TestGameLink::refusedJoins()
{
    QFETCH(QString, error);
    QFETCH(bool, shown);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, "Dicenook"));
    // A spy records from its creation on, so it has to exist before the error is sent.
    QSignalSpy relayStop(&lobby.hosting(), &Hosting::relayStopRequested);
    // As a join from the hosted-games tree leaves it.
    ui.button_host->hide();
    QVERIFY(w.send("ERROR|" + error));
    // isHidden() tells whether the button itself was hidden; isVisible() would also be false
    // whenever the window around it is not on screen.
    QCOMPARE(!ui.button_host->isHidden(), shown);
    QCOMPARE(relayStop.size(), shown ? 1 : 0);
}

// ---- the game link ----

void TestGameLink::gameLinkCloses()
{
    // Follows one hosted game from start to end: the link listens, takes one connection, and on
    // its closing puts the lobby back and listens again for the next.
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, "Dicenook"));
    QVERIFY(lobby.hosting().gameLink().isListening());
    lobby.hosting().button_hostClick();
    QCOMPARE(m_started.size(), 1);
    // Gives the list of answered joiners an entry, so that finding it empty after the game has
    // closed means something.
    QVERIFY(w.send("SEND|bob|JOIN|+"));
    QVERIFY(lobby.hosting().answeredJoiners().contains("bob"));

    const std::unique_ptr<QTcpSocket> game = connectGameLink(lobby);
    QVERIFY(game);
    // The link serves one game at a time and stops listening while it is connected.
    QVERIFY(!lobby.hosting().gameLink().isListening());
    QVERIFY(lobby.hosting().gameRunning());
    // Whatever the game writes is read and dropped.
    game->write("hello lobby\n");
    QVERIFY(game->waitForBytesWritten(5000));
    // The write above only hands the bytes over; the lobby's pending events must run before the
    // checks can tell that the text did no harm.
    QVERIFY(queuedWorkDone());
    QVERIFY(lobby.hosting().gameRunning());
    QCOMPARE(lobby.state().hostedGame, QString("Dicenook"));

    // Both spies start after the hosting, so they count just what the closing brings.
    QSignalSpy hosted(&lobby.hosting(), &Hosting::hostedGameChanged);
    QSignalSpy relayStop(&lobby.hosting(), &Hosting::relayStopRequested);
    const int seen = int(w.sent().size());
    game->disconnectFromHost();
    // Listening again is the sign that the lobby has dealt with the closing, so the checks after
    // it need no waiting of their own.
    QTRY_VERIFY(lobby.hosting().gameLink().isListening());
    QVERIFY(!lobby.hosting().gameRunning());
    QCOMPARE(w.sent().mid(seen), QStringList{"DELETEGAME|Me"});
    QVERIFY(!ui.button_host->isHidden());
    QVERIFY(privateButton(lobby)->isHidden());
    QVERIFY(ui.label_ingame->text().isEmpty());
    QVERIFY(lobby.state().hostedGame.isEmpty());
    // One signal with an empty name, which is not the same as an empty list, meaning no signal at
    // all.
    QCOMPARE(texts(hosted), QStringList{QString()});
    QCOMPARE(relayStop.size(), 1);
    QCOMPARE(lobby.playerLists().inviteItem()->text(), QString("Invite to Join.."));
    QCOMPARE(lobby.friendsAndIgnore().inviteItem()->text(), QString("Invite to Join.."));
    QVERIFY(lobby.hosting().answeredJoiners().isEmpty());
    QVERIFY(m_prompts->messages.isEmpty());

    // The link takes the next game.
    const std::unique_ptr<QTcpSocket> next = connectGameLink(lobby);
    QVERIFY(next);
    QVERIFY(lobby.hosting().gameRunning());
}

void TestGameLink::gameLinkClosesBeforeAnyLogin()
{
    // A lobby on its own, without start() or a login. The link already listens at this point, so a
    // game can connect.
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(lobby.hosting().gameLink().isListening());
    const std::unique_ptr<QTcpSocket> game = connectGameLink(lobby);
    QVERIFY(game);
    QVERIFY(lobby.hosting().gameRunning());
    game->disconnectFromHost();
    // Waits for the connection to end and not for listening, since the link does not listen again
    // by itself here.
    QTRY_VERIFY(!lobby.hosting().gameLink().isConnected());
    // The buttons and texts go back, but before any login the link stays closed...
    QVERIFY(!ui.button_host->isHidden());
    QVERIFY(privateButton(lobby)->isHidden());
    QVERIFY(!lobby.hosting().gameLink().isListening());
    // Still true with no game connected. In these tests gameRunning() goes with the link not
    // listening, and turns false only when the sockets are restored.
    QVERIFY(lobby.hosting().gameRunning());
    QVERIFY(m_prompts->messages.isEmpty());
    // ... until the player restores the sockets.
    ui.menu_restoresocket->trigger();
    QVERIFY(lobby.hosting().gameLink().isListening());
    QVERIFY(!lobby.hosting().gameRunning());
}

// ---- invitations ----

void TestGameLink::inviting_data()
{
    QTest::addColumn<bool>("hosting");
    QTest::addColumn<bool>("fromFriends");
    QTest::newRow("player menu") << true << false;
    QTest::newRow("friends menu") << true << true;
    QTest::newRow("player menu, not hosting") << false << false;
    QTest::newRow("friends menu, not hosting") << false << true;
}

// Both menus must send the same invitation, and none at all while the player hosts nothing.
void TestGameLink::inviting()
{
    QFETCH(bool, hosting);
    QFETCH(bool, fromFriends);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    // The test starts with "DicenookSLOW", but the hosted game and the invitation must both say
    // plain "Dicenook".
    QVERIFY(start(w, "DicenookSLOW"));
    if (hosting) {
        lobby.hosting().button_hostClick();
        QCOMPARE(lobby.state().hostedGame, QString("Dicenook"));
    }
    // The invitation goes to the selected player; setting him directly spares a click in either
    // list.
    lobby.state().selectedplayer = "bob";
    QAction *item = fromFriends ? lobby.friendsAndIgnore().inviteItem()
                                : lobby.playerLists().inviteItem();
    QCOMPARE(item, childNamed<QAction>(lobby, fromFriends ? "invitetojoin2" : "InviteToJoin1"));
    const int seen = int(w.sent().size());
    item->trigger();
    QCOMPARE(w.sent().mid(seen),
             hosting ? QStringList{"INVITE|bob|Dicenook"} : QStringList{});
}

void TestGameLink::invitationsReceived_data()
{
    QTest::addColumn<bool>("accepting");
    QTest::addColumn<bool>("gameRuns");
    QTest::addColumn<bool>("shown");
    QTest::newRow("accepted, no game") << true << false << true;
    QTest::newRow("a game runs") << true << true << false;
    // No game runs in this row, so the option alone accounts for the missing window, just as the
    // running game does in the row before.
    QTest::newRow("invitations turned off") << false << false << false;
}

void TestGameLink::invitationsReceived()
{
    QFETCH(bool, accepting);
    QFETCH(bool, gameRuns);
    QFETCH(bool, shown);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    QVERIFY(start(w, "Dicenook"));
    if (!accepting) {
        QVERIFY(w.options.setimage("image_acceptinvites1", 0));
        QVERIFY(!lobby.state().options.acceptinvites1);
    } else {
        QVERIFY(lobby.state().options.acceptinvites1);
    }
    // Declared outside the block so that the socket lives to the end of the test. Destroyed
    // earlier, it would close the link and the game would no longer count as running.
    std::unique_ptr<QTcpSocket> game;
    if (gameRuns) {
        game = connectGameLink(lobby);
        QVERIFY(game);
    }
    QVERIFY(w.send("SEND|alice|INVITE|Dice Poker"));
    QCOMPARE(invitationShown(lobby), shown);
    // Without an invitation there may be no window at all, and the labels below would be read
    // through a null pointer.
    if (!shown)
        return;
    const TInvited *invited = invitationWindow(lobby);
    QCOMPARE(invited->label_iname->text(), QString("alice"));
    QCOMPARE(invited->label_igame->text(), QString("Dice Poker"));
    QCOMPARE(invited, lobby.invitations().invitationWindow());
}

// Two invitations in a row share one window, which shows the later one. Dismissing only hides it,
// so the pointer taken before is used again for carol's.
void TestGameLink::laterInvitationReplaces()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    QVERIFY(start(w, "Dicenook"));
    QVERIFY(w.send({"SEND|alice|INVITE|Dice Poker", "SEND|bob|INVITE|Glimmix"}));
    QVERIFY(invitationShown(lobby));
    QCOMPARE(lobby.findChildren<TInvited *>().size(), 1);
    const TInvited *invited = invitationWindow(lobby);
    QCOMPARE(invited->label_iname->text(), QString("bob"));
    QCOMPARE(invited->label_igame->text(), QString("Glimmix"));

    // Dismissed, it comes back for the next one.
    invited->FlatButton1->click();
    QVERIFY(!invitationShown(lobby));
    QVERIFY(w.send("SEND|carol|INVITE|Echo"));
    QVERIFY(invitationShown(lobby));
    QCOMPARE(invited->label_iname->text(), QString("carol"));
    QCOMPARE(invited->label_igame->text(), QString("Echo"));
}

void TestGameLink::joiningFromInvitation()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    QVERIFY(start(w, "Dicenook"));
    automaticUpdates(w, false);
    // Answers the download question with no, so that the first half ends without a download.
    m_prompts->answer = false;

    // The joined game is the inviter's: "alice - Dice Poker", not installed here.
    QVERIFY(w.send("SEND|alice|INVITE|Dice Poker"));
    QVERIFY(invitationShown(lobby));
    int seen = int(w.sent().size());
    invitationWindow(lobby)->FlatButton2->click();
    QCOMPARE(m_prompts->questions, QStringList{"Dice Poker not installed. Download Now?"});
    // Declining sends no join, yet the invitation window is gone all the same.
    QCOMPARE(w.sent().mid(seen), QStringList{});
    QVERIFY(!invitationShown(lobby));

    QVERIFY(w.send("SEND|alice|INVITE|Dicenook"));
    QVERIFY(invitationShown(lobby));
    // Counted anew, so the second half sees only what accepting the installed game sends: the same
    // JOIN line as from the tree.
    seen = int(w.sent().size());
    invitationWindow(lobby)->FlatButton2->click();
    QCOMPARE(w.sent().mid(seen), QStringList{"SEND|JOIN|alice|+"});
    QCOMPARE(widgetsOf(lobby).label_ingame->text(), QString("You are in: alice"));
    QVERIFY(!invitationShown(lobby));
}

QTEST_MAIN(TestGameLink)
#include "tst_gamelink.moc"
