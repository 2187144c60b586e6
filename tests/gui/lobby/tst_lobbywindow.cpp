// The main window as the user meets it: placement, sizes, tabs, buttons by connection state,
// the timer's tray blink, the game-link listener, closing.
#include "ChatInput.h"
#include "ChatView.h"
#include "ConnectionInfoForm.h"
#include "DownloadWindow.h"
#include "Downloads.h"
#include "Help.h"
#include "HelpWindows.h"
#include "LobbyProgram.h"
#include "LobbyTray.h"
#include "LobbyWidgets.h"
#include "LoginFlow.h"
#include "Optionsform.h"
#include "PrivateMessages.h"
#include "PrivateProfile.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "ScriptedServer.h"
#include "Sounds.h"
#include "TestEnvironment.h"
#include "Tlobby.h"
#include "WindowPlacement.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {
// Goes into the lobby's configuration and into each ScriptedServer, so that both ends of the
// connection work with the same value.
constexpr quint16 key = 0x1B5A;
}

// Drives the main window from start-up to closing, with a new Tlobby or LobbyProgram in each test.
// Window placement and panel sizes are checked against the settings file, which is removed before
// every test. A ScriptedServer plays the other end where a connection is needed, and prompts are
// recorded so that their texts can be compared. Timer ticks, tray clicks and focus changes are
// called or emitted directly, which lets a test decide their order.
class TestLobbyWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstShowPlacesAtDefaults();
    void savedPositionOffScreen();
    void minimumSizes();
    void tabButtons();
    void buttonsFollowTheConnection();
    void trayBlinkFromTheTimer();
    void trayClickShowsTheWindow();
    void trayClickRouting();
    void startUpOrder();
    void secondCopyWarnsAboutTheGameLink();
    void closeWritesLayoutAndDeletesDownloads();
    void closingEndsTheProgramWithMessageWindowsOpen();
    void storedSizeIsTheWholeWindow();
    void activatedOnTheNewestMessageShowsTheWindow_data();
    void activatedOnTheNewestMessageShowsTheWindow();
    void loginReopensAfterAClosedBox_data();
    void loginReopensAfterAClosedBox();
    void settingsRefusedWhileDisconnected();
    void clearChatKeepsTournament();
    void soundsByName();
    void controlsWithoutTextAreNamed();
    void paleBackgroundAndTheWindowsOwnFonts();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<RecordingPrompts> m_prompts;
    // Kept from initTestCase() so that secondCopyWarnsAboutTheGameLink() can compare it with the
    // port really in use.
    quint16 m_gameLinkPort = 0;
};

void TestLobbyWindow::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_gameLinkPort = freeLoopbackPort();
    // Both numbers are written in decimal, although the key is given in hexadecimal above.
    m_env->writeConfig(QString("ScrambleKey=%1\nGameLinkPort=%2\n").arg(key).arg(m_gameLinkPort));
}

void TestLobbyWindow::init()
{
    m_prompts = std::make_unique<RecordingPrompts>();
    // Closing a lobby writes this file. Left in place, it would hand the layout of one test to the
    // next, and the tests of the default values would fail.
    QFile::remove(m_env->path("data/Zorvik/zorvlobby.ini"));
}

void TestLobbyWindow::cleanup()
{
    m_prompts.reset();
}

void TestLobbyWindow::firstShowPlacesAtDefaults()
{
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    lobby.show();
    // The frame belongs to the window system and is only known once the window is on screen, so
    // frameGeometry() is read after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    // With no settings file the restored defaults apply: 772 x 561 at (3, 2), unless that
    // does not fit the screen, in which case the centred default stays.
    const QSize screen = lobby.screen()->size();
    if (WindowPlacement::isOffScreen(QRect(3, 2, 772, 561), screen, 0, 0)) {
        QCOMPARE(lobby.frameGeometry().topLeft(), WindowPlacement::defaultBounds(screen).topLeft());
    } else {
        QCOMPARE(lobby.frameGeometry().topLeft(), QPoint(3, 2));
        // The stored size is the whole window's, frame included.
        QCOMPARE(lobby.frameGeometry().size(), QSize(772, 561));
    }
    // The panel sizes have defaults of their own, which hold in both branches above.
    QCOMPARE(ui.panel_top->height(), 258);
    QCOMPARE(ui.panel_leftside1->width(), 232);
    QCOMPARE(lobby.windowTitle(), QString("Vid Urovu"));
    QCOMPARE(ui.label_status->text(), QString("Not Connected"));
}

void TestLobbyWindow::savedPositionOffScreen()
{
    // The values are written before the lobby exists, so they are there whenever it reads its
    // settings.
    PrivateProfile ini(m_env->path("data/Zorvik/zorvlobby.ini"));
    // From -500 a width of 772 still reaches to x = 272. A window that is partly in view thus also
    // counts as off screen and moves to the default place.
    ini.writeString("Setting", "Left", "-500");
    ini.writeString("Setting", "Top", "2");
    ini.writeString("Setting", "Width", "772");
    ini.writeString("Setting", "Height", "561");
    ini.writeString("Setting", "panel_top", "200");
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    const QRect defaults = WindowPlacement::defaultBounds(lobby.screen()->size());
    QCOMPARE(lobby.frameGeometry().topLeft(), defaults.topLeft());
    QCOMPARE(ui.panel_top->height(), 200); // panel sizes stay as restored
}

void TestLobbyWindow::minimumSizes()
{
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    lobby.resize(300, 200);
    // The window system may answer the resize later, so the first check is repeated until it
    // holds. The minimum is that of the central area, 764 by 446, and the request for 300 by 200
    // is well under it.
    QTRY_VERIFY(lobby.centralWidget()->width() >= 764);
    QVERIFY(lobby.centralWidget()->height() >= 446);
    // Dragging the left splitter so the lower list would be under 60 pixels leaves it at 60.
    const QList<int> sizes = ui.Splitter2->sizes();
    // The two numbers add up to the present total, so the splitter has no space to share out and
    // the lower list is really asked to be 10 high.
    ui.Splitter2->setSizes({sizes[0] + sizes[1] - 10, 10});
    QCOMPARE(ui.panel_bottom->height() >= 60, true);
    QCOMPARE(ui.Splitter2->sizes().at(1), 60);
    // QSplitter treats sizes that do not fit its length as weights. This asks for about a tenth of
    // the width on the left, and the panel's minimum of 232 wins.
    ui.Splitter1->setSizes({100, 900});
    QCOMPARE(ui.Splitter1->sizes().at(0), 232);
    // The same the other way round: the upper part is squeezed and stops at 77.
    ui.Splitter2->setSizes({20, 900});
    QCOMPARE(ui.Splitter2->sizes().at(0), 77);
}

void TestLobbyWindow::tabButtons()
{
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    QTest::mouseClick(ui.button_tourney, Qt::LeftButton);
    QCOMPARE(ui.topPages->currentWidget(), ui.panel_tourney);
    // This picture belongs to the games list alone. It goes with the tournament page and returns
    // with the games list below.
    QVERIFY(!ui.image_select->isVisible());
    // The flag is 1 while the tournament page is in front and must fall back to 0 as soon as
    // another tab is chosen.
    QCOMPARE(lobby.tourneyTabFlag(), 1);
    QTest::mouseClick(ui.button_alerts, Qt::LeftButton);
    QCOMPARE(ui.topPages->currentWidget(), ui.panel_alerts);
    QCOMPARE(lobby.tourneyTabFlag(), 0);
    QTest::mouseClick(ui.button_gameslist, Qt::LeftButton);
    QCOMPARE(ui.topPages->currentWidget(), ui.panel_gameslist);
    QVERIFY(ui.image_select->isVisible());

    // The entries go straight into the lists, past the code that normally fills them. The counts
    // in the captions are therefore read only after the tab's button was clicked.
    ui.listbox_friends->addItems({"0amy", "1bob"});
    ui.listbox_ignored->addItem("carl");
    QTest::mouseClick(ui.button_Friendslist, Qt::LeftButton);
    QCOMPARE(ui.bottomPages->currentWidget(), ui.panel_friendslist);
    QCOMPARE(ui.label_friendslist->text(), QString("Friends List(2)"));
    QTest::mouseClick(ui.button_ignorelist, Qt::LeftButton);
    QCOMPARE(ui.label_ignorelist->text(), QString("Ignored List(1)"));
    QTest::mouseClick(ui.button_lobbylist, Qt::LeftButton);
    QCOMPARE(ui.label_playerslist->text(), QString("Players Online(0)"));

    lobby.ViewWelcomingMessage1Click();
    QCOMPARE(ui.rightPages->currentWidget(), ui.panel_beginning);
    QTest::mouseClick(ui.button_beginningdone, Qt::LeftButton);
    // Which page follows is left open; the welcome page just has to give way.
    QVERIFY(ui.rightPages->currentWidget() != ui.panel_beginning);
}

void TestLobbyWindow::buttonsFollowTheConnection()
{
    // Declared before the lobby and so destroyed after it: the lobby still has its server while it
    // shuts down.
    ScriptedServer server(key);
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(ui.button_connect->isEnabled());
    QVERIFY(!ui.button_disconnect->isEnabled());
    QVERIFY(!ui.menu_disconnect->isEnabled());
    lobby.connection().setHost("127.0.0.1");
    lobby.connection().setPort(server.port());
    QVERIFY(lobby.connection().setActive(true));
    QVERIFY(server.waitForClient());
    // The connection is completed by the event loop, so the state is polled rather than read once
    // after setActive().
    QTRY_VERIFY(lobby.connection().Active());
    // Connected but not logged in: the buttons wait for the login.
    QVERIFY(ui.button_connect->isEnabled());
    QVERIFY(ui.menu_connect->isEnabled());
    QVERIFY(!ui.button_disconnect->isEnabled());
    QVERIFY(!ui.menu_disconnect->isEnabled());
    TQuarnUser me;
    me.Name = "me";
    // The reply carries a user as text after the two status words. The 0 picks the first client
    // that connected.
    server.sendLine("LOGIN|SUCCESS|" + me.ToText(), 0);
    QTRY_VERIFY(ui.button_disconnect->isEnabled());
    QVERIFY(ui.menu_disconnect->isEnabled());
    QVERIFY(!ui.button_connect->isEnabled());
    QVERIFY(!ui.menu_connect->isEnabled());
    QVERIFY(ui.button_download->isEnabled());
    // The server hangs up and nobody presses Disconnect. The buttons must return to their first
    // state all the same.
    server.closeClient(0);
    QTRY_VERIFY(ui.button_connect->isEnabled());
    QVERIFY(ui.menu_connect->isEnabled());
    QVERIFY(!ui.button_disconnect->isEnabled());
    QVERIFY(!ui.button_download->isEnabled());
}

void TestLobbyWindow::trayBlinkFromTheTimer()
{
    ScriptedServer server(key);
    Tlobby lobby;
    lobby.connection().setHost("127.0.0.1");
    lobby.connection().setPort(server.port());
    QVERIFY(lobby.connection().setActive(true));
    QTRY_VERIFY(lobby.connection().Active());

    LobbyState &state = lobby.state();
    // A message and an alert wait at the same time, which shows their order: the alert takes the
    // hint and the mail button stays hidden until the alerts are gone.
    state.waitingMessages << WaitingMessage{"bob", {}};
    state.enteredAlerts.append("amy+Room A");
    lobby.Timer1Timer();
    QCOMPARE(lobby.tray().icon()->toolTip(), QString("Entered Alert"));
    QCOMPARE(lobby.tray().trayState().blink, 4);
    QVERIFY(!lobby.tray().trayState().mailButtonShown);
    state.enteredAlerts.clear();
    // The tray follows the state only on a timer tick, so each change here is followed by one
    // before anything is compared.
    lobby.Timer1Timer();
    QCOMPARE(lobby.tray().icon()->toolTip(), QString("bob"));
    QVERIFY(lobby.tray().trayState().mailButtonShown);
    state.waitingMessages.clear();
    lobby.Timer1Timer();
    QCOMPARE(lobby.tray().icon()->toolTip(), QString("Zorvik Lobby"));
    // With nothing waiting the blink count is back at 0 and the hint is the program's name again.
    QCOMPARE(lobby.tray().trayState().blink, 0);

    // The spam step lowers the flood count every 21st tick, never below 0.
    lobby.chatInput().ChatSpamCount = 25;
    // Any 21 ticks in a row contain exactly one spam step, so the ticks already used above do not
    // matter. One step takes off 10: 25 becomes 15.
    for (int i = 0; i < 21; ++i)
        lobby.Timer1Timer();
    QCOMPARE(lobby.chatInput().ChatSpamCount, 15);
    // Here a full step would give 4 - 10 = -6, and the count has to stop at 0.
    lobby.chatInput().ChatSpamCount = 4;
    for (int i = 0; i < 21; ++i)
        lobby.Timer1Timer();
    QCOMPARE(lobby.chatInput().ChatSpamCount, 0);
}

void TestLobbyWindow::trayClickShowsTheWindow()
{
    Tlobby lobby;
    lobby.showMinimized();
    lobby.tray().systrayiconClick();
    QTRY_VERIFY(lobby.isVisible());
    // Qt also calls a minimised window visible, so the check above would pass without the window
    // having been restored.
    QVERIFY(!(lobby.windowState() & Qt::WindowMinimized));
}

void TestLobbyWindow::trayClickRouting()
{
    Tlobby lobby;
    QStringList routed;
    // In place of the windows the tray opens, which would take the waiting entries away.
    LobbyTray &tray = lobby.tray();
    // The null receiver and slot remove every connection of that signal, whoever made it. The
    // lambdas below are then the only listeners.
    QObject::disconnect(&tray, &LobbyTray::enteredAlertsRequested, nullptr, nullptr);
    QObject::disconnect(&tray, &LobbyTray::waitingMessageRequested, nullptr, nullptr);
    QObject::connect(&tray, &LobbyTray::enteredAlertsRequested, &tray, [&] { routed << "alerts"; });
    QObject::connect(&tray, &LobbyTray::waitingMessageRequested, &tray,
                     [&](int index) { routed << QString("message %1").arg(index); });
    ScriptedServer server(key);
    lobby.connection().setHost("127.0.0.1");
    lobby.connection().setPort(server.port());
    QVERIFY(lobby.connection().setActive(true));
    QTRY_VERIFY(lobby.connection().Active());

    LobbyState &state = lobby.state();
    state.enteredAlerts.append("amy+Room A");
    // Two senders wait, so the index shows which one is picked: bob is first and has index 0.
    state.waitingMessages << WaitingMessage{"bob", {}} << WaitingMessage{"carl", {}};
    lobby.Timer1Timer();
    tray.systrayiconClick();
    state.enteredAlerts.clear();
    lobby.Timer1Timer(); // hint becomes the first sender
    tray.systrayiconClick();
    // The mail button leads to the same first message as a click on the icon, hence the second
    // "message 0".
    tray.button_mailMouseUp();
    QCOMPARE(routed, QStringList({"alerts", "message 0", "message 0"}));
    state.waitingMessages.clear();
    lobby.Timer1Timer();
    tray.systrayiconClick(); // nothing waiting: the main window
    // Still three entries: the last click raised neither signal. The window has not been shown in
    // this test until now, so it can only have come from that click.
    QCOMPARE(routed.size(), 3);
    QTRY_VERIFY(lobby.isVisible());
}

void TestLobbyWindow::startUpOrder()
{
    LobbyProgram program;
    QCOMPARE(program.creationOrder(),
             QStringList({"lobby", "help", "About", "Options", "invited", "download", "chatlog",
                          "enteredalert", "alerts"}));
    // Compares addresses: the lobby must refer to the program's own Options window and not to a
    // second one.
    QCOMPARE(program.lobby().optionsWindow(), &program.options());
    QVERIFY(!program.options().isVisible());
    // The subsystems use the windows made in this order, and none of them shows yet.
    Tlobby &lobby = program.lobby();
    // Looks the window up by object name and compares pointers. A subsystem that made its own copy
    // instead of using the one created at start-up would be caught if the two differ.
    QCOMPARE(lobby.help().helpWindow(), childNamed<Thelp>(lobby, "help"));
    QCOMPARE(lobby.help().aboutWindow(), childNamed<TAbout>(lobby, "About"));
    QCOMPARE(lobby.downloads().downloadWindow(), childNamed<Tdownload>(lobby, "download"));
    for (const QWidget *shown : {static_cast<QWidget *>(lobby.help().helpWindow()),
                                 static_cast<QWidget *>(lobby.help().aboutWindow()),
                                 static_cast<QWidget *>(lobby.downloads().downloadWindow())})
        QVERIFY(!shown->isVisible());
    // The Options window's size boxes reach the room and tournament views.
    program.options().applySettings([] {
        LobbyOptions options;
        options.textsize = "12";
        options.boxtextsize = "10";
        return options;
    }());
    const LobbyUi &ui = widgetsOf(program.lobby());
    // The text size, 12, reaches both chat views. The box size, 10, goes to the alerts and the
    // list of names.
    QCOMPARE(ui.mainchat_gameroom->font().pointSize(), 12);
    QCOMPARE(ui.tourneychat->font().pointSize(), 12);
    QCOMPARE(ui.listbox_alerts->font().pointSize(), 10);
    QCOMPARE(ui.lbnames->font().pointSize(), 10);
}

void TestLobbyWindow::secondCopyWarnsAboutTheGameLink()
{
    // Stays alive for the whole test and holds the port. The second lobby in the same process
    // stands for a second running copy.
    Tlobby first;
    QVERIFY(childNamed<QTcpServer>(first, "Sock11")->isListening());
    QCOMPARE(childNamed<QTcpServer>(first, "Sock11")->serverPort(), m_gameLinkPort);
    Tlobby second;
    // The listener object exists in the second lobby too; it is just not listening, since the port
    // is taken.
    QVERIFY(!childNamed<QTcpServer>(second, "Sock11")->isListening());
    // The warning may come after the constructor has returned, so the list is polled. It must hold
    // this one message and no other.
    QTRY_COMPARE(m_prompts->messages,
                 QStringList({"Check to make sure there is only one Lobby open"}));
}

void TestLobbyWindow::closeWritesLayoutAndDeletesDownloads()
{
    const QString download = m_env->path("data/setup.exe");
    {
        // The block ends before the lobby starts, which closes the file. Windows would not delete
        // a file that is still open.
        QFile f(download);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    {
        // The lobby is gone by the end of this block, so the settings read below are what it
        // really left on disk.
        Tlobby lobby;
        lobby.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lobby));
        // One path exists and the other does not, so a download already removed by hand must not
        // get in the way of closing.
        lobby.state().downloaded << download << m_env->path("data/never-there.exe");
        lobby.state().pmPositions.pmfromleft = 99;
        lobby.close();
    }
    QVERIFY(!QFile::exists(download));
    PrivateProfile ini(m_env->path("data/Zorvik/zorvlobby.ini"));
    // The default width, written out although no settings file was there at the start.
    QCOMPARE(ini.readString("Setting", "panel_leftside1"), QString("232"));
    QCOMPARE(ini.readString("Setting", "Pmfromleft"), QString("99"));
}

void TestLobbyWindow::closingEndsTheProgramWithMessageWindowsOpen()
{
    LobbyProgram program;
    Tlobby &lobby = program.lobby();
    // Stands in for the login window, which opens when the main window is first activated and
    // would wait for a user. Rejected means that it was cancelled.
    lobby.loginFlow().runLoginWindow = [](TfrmConnectionInfo &) { return int(QDialog::Rejected); };
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    lobby.state().waitingMessages << WaitingMessage{"bob", "hi"};
    // Index 0 is the message added above. Together with the next line this opens both kinds of
    // window, one for a received message and one for a new message to a player.
    lobby.privateMessages().showaprivatemessage(0);
    lobby.privateMessages().createtomessage("amy");
    // Without a parent these are top-level windows of their own. Closing the main window does not
    // take them along, and an open one keeps Qt from quitting by itself, so the exit has to deal
    // with them.
    for (const QPointer<QWidget> &message : lobby.privateMessages().windows())
        QVERIFY(message && message->isVisible() && !message->parentWidget());

    // File > Exit from the running program; a program still running after it is stopped
    // with another code.
    QTimer::singleShot(0, &lobby, [&] { widgetsOf(lobby).menu_exit->trigger(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(7); });
    // The exit code tells the two endings apart: 0 when the menu ended the program, 7 when the
    // five-second timer had to.
    QCOMPARE(QApplication::exec(), 0);
    // The close-time work was done on the way out.
    QVERIFY(QFile::exists(m_env->path("data/Zorvik/zorvlobby.ini")));
}

void TestLobbyWindow::storedSizeIsTheWholeWindow()
{
    PrivateProfile ini(m_env->path("data/Zorvik/zorvlobby.ini"));
    ini.writeString("Setting", "Left", "5");
    ini.writeString("Setting", "Top", "10");
    ini.writeString("Setting", "Width", "790");
    ini.writeString("Setting", "Height", "560");
    Tlobby lobby;
    lobby.loginFlow().runLoginWindow = [](TfrmConnectionInfo &) { return int(QDialog::Rejected); };
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    if (WindowPlacement::isOffScreen(QRect(5, 10, 790, 560), lobby.screen()->size(), 0, 0))
        QSKIP("the screen is too small for the stored place");
    // Place and size are compared together. If the stored size were applied to the inside of the
    // window, the frame would make the result larger than 790 by 560.
    QCOMPARE(lobby.frameGeometry(), QRect(5, 10, 790, 560));
    const WindowLayout layout = lobby.currentLayout();
    // The layout to be saved must equal the one restored, or the window would grow or wander a
    // little with each run.
    QCOMPARE(QRect(layout.left, layout.top, layout.width, layout.height), lobby.frameGeometry());
}

void TestLobbyWindow::activatedOnTheNewestMessageShowsTheWindow_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<bool>("newest");
    QTest::addColumn<bool>("shown");
    // The lobby returns only for the newest message and only if it was hidden. A lobby the user
    // minimised stays minimised, even for the newest message.
    QTest::newRow("newest message") << false << true << true;
    QTest::newRow("older message") << false << false << false;
    QTest::newRow("minimised") << true << true << false;
}

void TestLobbyWindow::activatedOnTheNewestMessageShowsTheWindow()
{
    QFETCH(bool, minimised);
    QFETCH(bool, newest);
    QFETCH(bool, shown);
    Tlobby lobby;
    lobby.loginFlow().runLoginWindow = [](TfrmConnectionInfo &) { return int(QDialog::Rejected); };
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    lobby.privateMessages().createtomessage("amy");
    // Windows are listed in the order they were made, so bob's is the newest and amy's the older
    // one.
    lobby.privateMessages().createtomessage("bob");
    const QList<QPointer<QWidget>> &messages = lobby.privateMessages().windows();
    QWidget *message = newest ? messages.last() : messages.first();
    QVERIFY(QTest::qWaitForWindowExposed(message));
    if (minimised)
        lobby.showMinimized();
    else
        lobby.hide();
    // Lets the hiding or minimising take effect before the focus moves, so the lobby decides on
    // the state the row describes.
    QCoreApplication::processEvents();

    // The user went to another program and comes back by clicking the message window.
    emit qApp->focusWindowChanged(nullptr);
    // Emitted by hand, since a test cannot count on the desktop to move the focus. The null window
    // before it stands for the time spent in another program.
    emit qApp->focusWindowChanged(message->windowHandle());
    // A minimised window still counts as visible in Qt, so both conditions are needed for "the
    // user can see it".
    QCOMPARE(lobby.isVisible() && !lobby.isMinimized(), shown);
    QCOMPARE(lobby.isMinimized(), minimised);
}

void TestLobbyWindow::loginReopensAfterAClosedBox_data()
{
    QTest::addColumn<bool>("boxFirst");
    QTest::addColumn<int>("asked");
    // Back from a box of the program that is gone by then: the login window opens again.
    QTest::newRow("from a closed box") << true << 2;
    // Back from another program: it does not.
    QTest::newRow("from another program") << false << 1;
}

void TestLobbyWindow::loginReopensAfterAClosedBox()
{
    QFETCH(bool, boxFirst);
    QFETCH(int, asked);
    Tlobby lobby;
    int opened = 0;
    // Counts how often the login window would open and returns at once. The counter is captured by
    // reference, so it has to live as long as the lobby can call this.
    lobby.loginFlow().runLoginWindow = [&opened](TfrmConnectionInfo &) {
        ++opened;
        return int(QDialog::Accepted); // an empty name: "You must enter in a user id."
    };
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    // The first opening belongs to start-up. An expected 2 therefore means opened once more, and 1
    // means not again.
    QTRY_COMPARE(opened, 1); // the start-up activation
    if (boxFirst) {
        // Held by a pointer so that the test can destroy the box at a chosen moment, between the
        // two focus changes.
        auto box = std::make_unique<QWidget>();
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        emit qApp->focusWindowChanged(box->windowHandle());
        // From here on a pointer to the box kept anywhere is stale. The lobby must still know that
        // the focus came from one of its own windows, without touching it.
        box.reset(); // gone before the main window hears of the focus
    }
    emit qApp->focusWindowChanged(nullptr);
    emit qApp->focusWindowChanged(lobby.windowHandle());
    QTRY_COMPARE(opened, asked);
    QCoreApplication::processEvents();
    // Where 1 is expected the wait above succeeds at once. The events are run and the count
    // checked again to catch a login window that opens late.
    QCOMPARE(opened, asked);
}

void TestLobbyWindow::settingsRefusedWhileDisconnected()
{
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    ui.menu_settings->trigger();
    // The refusal must be the only message, and the lobby here has never been connected.
    QCOMPARE(m_prompts->messages,
             QStringList({"In order to use this feature you must be connected to Vid Urovu."}));
}

void TestLobbyWindow::clearChatKeepsTournament()
{
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    // Each of the three views gets a line, so that the clearing has something to remove and
    // something to spare.
    ui.addlinetochat("bob: hi", 0x800000);
    ui.addlinetoalerts("amy: hello", 0x800000);
    ui.addlinetotchat("Big tourney tonight", 0x800000);
    ui.menu_clearchat->trigger();
    QCOMPARE(ui.mainchat_gameroom->toPlainText(), QString());
    QCOMPARE(ui.listbox_alerts->toPlainText(), QString());
    QVERIFY(ui.tourneychat->toPlainText().contains("Big tourney tonight"));
}

void TestLobbyWindow::soundsByName()
{
    Tlobby lobby;
    lobby.sounds().playsounds("Friends");
    // The name is kept in upper case, whatever case the caller used.
    QCOMPARE(lobby.sounds().lastPlayed(), QString("FRIENDS"));
}

void TestLobbyWindow::controlsWithoutTextAreNamed()
{
    Tlobby lobby;
    // The search goes through all levels and also finds the helper widgets inside Qt's own
    // controls. The filter below passes over those with a "qt_" name or none at all.
    const auto widgets = lobby.findChildren<QWidget *>();
    QStringList missing;
    for (QWidget *w : widgets) {
        // These kinds show no caption of their own, so a screen reader has nothing to read out. A
        // tool button counts only if its text is empty.
        const bool textless =
            qobject_cast<QLineEdit *>(w) || qobject_cast<QListWidget *>(w) ||
            qobject_cast<QAbstractItemView *>(w) || qobject_cast<ChatView *>(w) ||
            (qobject_cast<QToolButton *>(w) && static_cast<QToolButton *>(w)->text().isEmpty());
        if (!textless || w->objectName().isEmpty() || w->objectName().startsWith("qt_") ||
            !w->parentWidget() || w->parentWidget() == &lobby) // menus and windows are no controls
            continue;
        // Both are required: the accessible name serves screen readers and the tool tip serves
        // mouse users.
        if (w->accessibleName().isEmpty() || w->toolTip().isEmpty())
            missing << w->objectName();
    }
    // The names are gathered first and reported together, so one run shows every control that
    // still needs a name.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

void TestLobbyWindow::paleBackgroundAndTheWindowsOwnFonts()
{
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    // The light yellow behind the panels, in the margin around them.
    const QImage shot = lobby.centralWidget()->grab().toImage();
    // One pixel in from the left edge, at half height, lies in the margin and not on a panel.
    QCOMPARE(shot.pixelColor(1, shot.height() / 2), QColor(0xFF, 0xFF, 0xE1));
    // Drawn without a style sheet over the window, which would take every control under Qt's
    // style sheet style and give the buttons a font other than the window's.
    QCOMPARE(ui.lbnames->style(), QApplication::style());
    QCOMPARE(ui.button_gameslist->style(), QApplication::style());
    // A sample of buttons and one label; each must have the window's font in family and size.
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui.button_gameslist, ui.button_alerts, ui.button_lobbylist, ui.label_playerslist}) {
        QCOMPARE(control->font().family(), QStringLiteral("Arial"));
        QCOMPARE(control->font().pointSize(), 8);
    }
    // The chat view is the exception and keeps a font of its own, so the window's font must not
    // spread to it.
    QCOMPARE(ui.mainchat_gameroom->font().family(), QStringLiteral("Comic Sans MS"));
}

// Widgets need a QApplication, which this main creates before the first test runs.
QTEST_MAIN(TestLobbyWindow)
#include "tst_lobbywindow.moc"
