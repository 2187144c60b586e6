// What a new player meets around the main window: the right-hand pages after the welcome page,
// the list captions after a disconnection, the top row when mail comes in, and windows opened
// near a screen edge.
#include "LoggedInWindow.h"
#include "AlertsAndNews.h"
#include "FriendsAndIgnore.h"
#include "LobbyTray.h"
#include "NoticeWindows.h"
#include "PageStack.h"
#include "PlayerLists.h"
#include "Prompts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>

namespace {
// Runs a logged-in lobby window against a scripted server and reads back what the player sees in
// its widgets. One ScriptedWorld serves the whole run, while a test builds its own LoggedInWindow
// on that server. Most tests call start, which logs in and fills the rooms tree, and some then
// call joined to put the player in a room. They act through clicks, menu triggers or direct calls
// to the lobby's parts. Server lines and disconnections arrive through the event loop, so the
// checks that follow them wait for a visible sign first.
constexpr quint16 scrambleKey = 0x2C41;
// The entries form one string with "/r/" between them, so the client receives both games in a
// single GAMES line. The name field of the first entry is in brackets, while the join lines name
// that room plainly as "Lobby Chat".
const QString catalogue = QStringList{"game:Misc:[Lobby Chat]:1.0:/lobby/setup.exe",
                                      "game:Word:Glimmix:2.1.4:/glimmix/setup.exe"}
                              .join("/r/");
} // namespace

// QtTest calls the private slots: initTestCase once, then init and cleanup around each test and
// each data row. start and joined are ordinary private methods, so they are not run as tests.
class TestWindowBehaviour : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void welcomePageGoesBack_data();
    void welcomePageGoesBack();
    void leavingTheRoomBehindTheWelcomePage();
    void captionsAgreeWithTheirLists();
    void topRowStaysPutWhenMailComes();
    void windowOpenedNearTheEdgeIsOnScreen();

private:
    bool start(LoggedInWindow &w);
    void joined(LoggedInWindow &w, const QString &room);

    // Made once in initTestCase, so its server and settings file carry over from one test to the
    // next; init removes the file for that reason.
    std::unique_ptr<ScriptedWorld> m_world;
    // Replaced by init and dropped by cleanup, so no test meets the object of the test before it.
    std::unique_ptr<RecordingPrompts> m_prompts;
};

void TestWindowBehaviour::initTestCase()
{
    m_world = std::make_unique<ScriptedWorld>(scrambleKey);
}

void TestWindowBehaviour::init()
{
    m_prompts = std::make_unique<RecordingPrompts>();
    // Without the file the next login counts as a first one, and start depends on that when it
    // expects the welcome page. A file that does not exist yet does no harm, since the result is
    // not looked at.
    QFile::remove(m_world->settingsFile());
}

void TestWindowBehaviour::cleanup()
{
    m_prompts.reset();
}

// Gives false when the login fails, when another page than the welcome page is in front, or when
// the rooms do not arrive within five seconds. Callers wrap it in QVERIFY; the macro cannot be
// used in here, because it leaves with a plain return.
bool TestWindowBehaviour::start(LoggedInWindow &w)
{
    if (!w.logIn("me"))
        return false;
    // A first login shows the welcome page; a room joined over it covers it for good.
    if (widgetsOf(w.lobby).rightPages->currentWidget() != widgetsOf(w.lobby).panel_beginning)
        return false;
    m_world->server.sendLine("GAMES|" + catalogue, w.client);
    // Waiting runs the event loop, without which the line would not be read. Glimmix is the last
    // entry of the catalogue.
    return QTest::qWaitFor(
        [&] { return w.lobby.roomsTree().FindSubjectTreeNode("Glimmix") != nullptr; }, 5000);
}

// Plays the server's part in a room change. The caption taking the room's name is the sign that
// the client has handled the line, so whatever follows can look at the pages.
void TestWindowBehaviour::joined(LoggedInWindow &w, const QString &room)
{
    m_world->server.sendLine("JOINSUBJECT|" + room, w.client);
    QTRY_COMPARE(widgetsOf(w.lobby).label_gamename->text(), room);
}

// Pages are given by object name because no window exists yet when the rows are built.
void TestWindowBehaviour::welcomePageGoesBack_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("page");
    QTest::newRow("from a game room") << "Glimmix" << "panel_gameroom";
    QTest::newRow("from the main lobby") << "Lobby Chat" << "panel_game";
}

void TestWindowBehaviour::welcomePageGoesBack()
{
    QFETCH(QString, room);
    QFETCH(QString, page);
    LoggedInWindow w(m_world->server);
    const LobbyUi &ui = widgetsOf(w.lobby);
    QVERIFY(start(w));
    joined(w, room);
    // A game room covers the welcome page by itself, but joining the lobby leaves the welcome page
    // in front, so the button has to uncover the lobby's page.
    if (room == "Lobby Chat") // the lobby's page is the one under the welcome page
        ui.button_beginningdone->click();
    QCOMPARE(ui.rightPages->currentWidget()->objectName(), page);
    // Taken before the welcome page opens, to show that opening and closing it leaves the status
    // text alone.
    const QString status = ui.label_status->text();

    ui.menu_welcome->trigger();
    QCOMPARE(ui.rightPages->currentWidget(), ui.panel_beginning);
    ui.button_beginningdone->click();
    QCOMPARE(ui.rightPages->currentWidget()->objectName(), page);
    QVERIFY(ui.panel_beginning->isHidden());
    QCOMPARE(ui.label_status->text(), status);

    // Twice over: the stack holds each page once.
    ui.menu_welcome->trigger();
    ui.button_beginningdone->click();
    QCOMPARE(ui.rightPages->currentWidget()->objectName(), page);
    QCOMPARE(PageStack::of(ui.rightPages).shown().count(ui.panel_beginning), 0);
}

// Four scenes in one window, each starting from the room and page the last one left, so their
// order matters.
void TestWindowBehaviour::leavingTheRoomBehindTheWelcomePage()
{
    LoggedInWindow w(m_world->server);
    const LobbyUi &ui = widgetsOf(w.lobby);
    QVERIFY(start(w));
    // The welcome page of the first login, covered by a room: leaving the room shows the lobby.
    joined(w, "Glimmix");
    QCOMPARE(ui.rightPages->currentWidget(), ui.panel_gameroom);
    joined(w, "Lobby Chat");
    QCOMPARE(ui.rightPages->currentWidget(), ui.panel_game);

    // A double-click on the room the player is in brings its page back; the connection sends
    // no join for it.
    joined(w, "Glimmix");
    ui.menu_welcome->trigger();
    w.lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.lobby));
    TextTreeNode *item = ui.lbsubjects->first("Glimmix");
    QVERIFY(item);
    ui.lbsubjects->scrollToItem(item);
    // The rectangle is in viewport coordinates, hence the clicks go to the viewport and not to the
    // tree. Scrolling first brings the row into view.
    const QPoint at = ui.lbsubjects->visualItemRect(item).center();
    // Marks the end of what was sent so far; mid(seen) below then holds only what the two clicks
    // caused, which must be nothing.
    const int seen = int(w.sent().size());
    QTest::mouseClick(ui.lbsubjects->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(ui.lbsubjects->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(ui.rightPages->currentWidget(), ui.panel_gameroom);
    QCOMPARE(w.sent().mid(seen), QStringList());
    ui.menu_welcome->trigger();

    // Left while the welcome page is in front: closing it shows the lobby, not the room.
    joined(w, "Lobby Chat");
    // The server moved the player, yet the page in front stays; only the page underneath has
    // changed.
    QCOMPARE(ui.rightPages->currentWidget(), ui.panel_beginning);
    ui.button_beginningdone->click();
    QCOMPARE(ui.rightPages->currentWidget(), ui.panel_game);

    // The same for a disconnection.
    joined(w, "Glimmix");
    ui.menu_welcome->trigger();
    m_world->server.closeClient(w.client);
    QTRY_COMPARE(ui.label_status->text(), QString("You are Disconnected."));
    ui.button_beginningdone->click();
    QCOMPARE(ui.rightPages->currentWidget(), ui.panel_game);
}

void TestWindowBehaviour::captionsAgreeWithTheirLists()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w));
    QVERIFY(w.send({"ADDGUEST|amy+1+Lobby Chat+", "ADDGUEST|bob+1+Lobby Chat+"}));
    // Read from the list and not fixed in the test: amy and bob make it at least 2, and the
    // caption must agree with whatever it is.
    const int online = ui.lbnames->count();
    QVERIFY(online >= 2);
    QCOMPARE(ui.label_playerslist->text(), QString("Players Online(%1)").arg(online));

    // Every change to the friends and ignored lists shows in their captions at once.
    lobby.state().selectedplayer = "amy";
    lobby.friendsAndIgnore().Ignore1Click();
    QCOMPARE(ui.label_ignorelist->text(), QString("Ignored List(1)"));
    lobby.friendsAndIgnore().AddFriend1Click();
    QCOMPARE(ui.label_friendslist->text(), QString("Friends List(1)"));
    lobby.state().selectedplayer = "bob";
    lobby.friendsAndIgnore().AddFriend1Click();
    QCOMPARE(ui.label_friendslist->text(), QString("Friends List(2)"));
    lobby.friendsAndIgnore().RemoveFriend1Click();
    QCOMPARE(ui.label_friendslist->text(), QString("Friends List(1)"));
    // This removal goes by the pressed row of the friends list, unlike RemoveFriend1Click, which
    // is used here with selectedplayer.
    lobby.friendsAndIgnore().listbox_friendsMouseDown(0);
    lobby.friendsAndIgnore().RemoveFriend2Click();
    QCOMPARE(ui.label_friendslist->text(), QString("Friends List(0)"));
    lobby.friendsAndIgnore().AddFriend1Click();
    ui.button_ignorelist->click();
    QCOMPARE(ui.label_ignorelist->text(), QString("Ignored List(1)"));

    // The disconnection empties the players list; the login window after it the others.
    m_world->server.closeClient(w.client);
    QTRY_COMPARE(ui.label_status->text(), QString("You are Disconnected."));
    QCOMPARE(ui.lbnames->count(), 0);
    QCOMPARE(ui.label_playerslist->text(), QString("Players Online(0)"));
    // Replaces the login window with an immediate refusal, so nothing blocks the test. The lists
    // must be emptied although no new login follows.
    lobby.loginFlow().runLoginWindow = [](TfrmConnectionInfo &) { return int(QDialog::Rejected); };
    lobby.loginFlow().showloginbox();
    QCOMPARE(ui.bottomPages->currentWidget(), ui.panel_ignorelist);
    QCOMPARE(ui.listbox_ignored->count(), 0);
    QCOMPARE(ui.label_ignorelist->text(), QString("Ignored List(0)"));
    QCOMPARE(ui.listbox_friends->count(), 0);
    QCOMPARE(ui.label_friendslist->text(), QString("Friends List(0)"));

    // Deleting from the ignored list.
    lobby.state().selectedplayer = "carl";
    lobby.friendsAndIgnore().Ignore1Click();
    QCOMPARE(ui.label_ignorelist->text(), QString("Ignored List(1)"));
    // Stands in for a mouse press on the first row, which DeleteFromIgnoreList1Click then deletes.
    emit ui.listbox_ignored->pressedRow(0, Qt::LeftButton);
    lobby.friendsAndIgnore().DeleteFromIgnoreList1Click();
    QCOMPARE(ui.listbox_ignored->count(), 0);
    QCOMPARE(ui.label_ignorelist->text(), QString("Ignored List(0)"));
}

void TestWindowBehaviour::topRowStaysPutWhenMailComes()
{
    LoggedInWindow w(m_world->server);
    const LobbyUi &ui = widgetsOf(w.lobby);
    QVERIFY(w.logIn("me"));
    w.lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.lobby));
    QVERIFY(ui.button_mail->isHidden());
    const QList<QWidget *> row{ui.button_connect, ui.button_disconnect, ui.button_download};
    QList<int> before;
    for (QWidget *button : row)
        before << button->mapTo(&w.lobby, QPoint(0, 0)).x();

    w.lobby.state().waitingMessages.append(WaitingMessage{"amy", "hello"});
    // Runs the tray's step by hand, so the test needs no timer to notice the message.
    w.lobby.tray().step();
    QTRY_VERIFY(!ui.button_mail->isHidden());
    // Showing the mail button posts layout work; it has to be done before the positions are
    // compared, or a shift could be missed.
    QCoreApplication::processEvents();
    for (int i = 0; i < row.size(); ++i)
        QCOMPARE(row[i]->mapTo(&w.lobby, QPoint(0, 0)).x(), before[i]);
}

void TestWindowBehaviour::windowOpenedNearTheEdgeIsOnScreen()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(w.logIn("me"));
    w.lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.lobby));
    const QRect available = w.lobby.screen()->availableGeometry();
    Talerts *alerts = w.lobby.alertsAndNews().alertsWindow();
    // Puts the top left corner 20 pixels from the bottom right one, so a larger window would reach
    // past both edges unless opening it moves it.
    alerts->move(available.right() - 20, available.bottom() - 20);

    w.lobby.alertsAndNews().ViewAlertList1Click();
    QVERIFY(QTest::qWaitForWindowExposed(alerts));
    // The frame is compared, not just the contents, so the title bar must be on screen too. On
    // failure the text gives position and size.
    QVERIFY2(available.contains(alerts->frameGeometry()),
             qPrintable(QString("%1,%2 %3x%4")
                            .arg(alerts->frameGeometry().x())
                            .arg(alerts->frameGeometry().y())
                            .arg(alerts->frameGeometry().width())
                            .arg(alerts->frameGeometry().height())));
}

// The class is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestWindowBehaviour)
#include "tst_windowbehaviour.moc"
