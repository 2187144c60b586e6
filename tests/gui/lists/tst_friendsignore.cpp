// The friends and ignored lists, their menus and settings rewrites, and moderation.
#include "FriendsAndIgnore.h"
#include "LoggedInWindow.h"
#include "PlayerLists.h"
#include "Prompts.h"
#include "SettingsStore.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QMenu>

namespace {
constexpr quint16 sessionKey = 0x1B5A;
// The client's settings and the expected HADMIN lines both take the code from this constant, so
// the two sides cannot drift apart.
const QString sessionModeratorCode = QStringLiteral("Mk42");
} // namespace

// Drives the friends and ignored lists through menu actions, row presses and scripted server
// lines, then checks the rows, the settings file, the prompts and the lines sent. One scripted
// world serves every test, while each test logs in a window of its own. A friend's entry is a
// state digit followed by the name: "0amy" is online, "1amy" offline. Ignored entries have no
// digit.
class TestFriendsIgnore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void addAndRemoveFriends();
    void addFriendWriteFailure();
    void friendsComingAndGoing();
    void friendsListPressAndMenu();
    void ignoreList();
    void moderatorCommands_data();
    void moderatorCommands();
    void joinSameGameLobby();

private:
    // Reads the file anew at each call, so a check sees what was written to disk and not what the
    // window holds.
    LobbySettings saved() const { return loadinifile(m_world->settingsFile()); }
    // The friends' names as the file has them (it keeps no online state).
    QStringList savedFriends() const
    {
        QStringList names;
        // Drops the leading state digit and keeps the file's order.
        for (const QString &entry : saved().friends)
            names << entry.mid(1);
        return names;
    }
    std::unique_ptr<ScriptedWorld> m_world;
    std::unique_ptr<RecordingPrompts> m_prompts;
};

void TestFriendsIgnore::initTestCase()
{
    // Built once and kept for the whole run, so anything a test leaves in its settings folder
    // would reach the next one; init removes the settings file for that reason.
    m_world = std::make_unique<ScriptedWorld>(
        sessionKey, QStringLiteral("ModeratorCode=%1\n").arg(sessionModeratorCode));
}

void TestFriendsIgnore::init()
{
    m_prompts.reset(); // the old one uninstalls itself, so it goes first
    // make_unique builds the new object before the assignment destroys the old one. Without the
    // reset above, the old destructor would run last and undo the new installation.
    m_prompts = std::make_unique<RecordingPrompts>();
    // A settings file found later in a test was therefore written by that test. The result is
    // ignored because there may be no file yet.
    QFile::remove(m_world->settingsFile());
}

void TestFriendsIgnore::addAndRemoveFriends()
{
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    auto item = [&s](const char *name) { return childNamed<QAction>(s.lobby, name); };
    QVERIFY(s.logIn("me"));
    // Puts rows straight into the list, one offline and one online; the file learns of them only
    // when a command saves.
    ui.listbox_friends->addItems({"1Bob", "0dora"});

    s.lobby.state().selectedplayer = "carl";
    item("AddFriend1")->trigger();
    QCOMPARE(ui.listbox_friends->entries()->entries(), QStringList({"0carl", "0dora", "1Bob"}));
    // Adding one friend saves the whole list, so the two rows put in by hand reach the file as
    // well.
    QCOMPARE(savedFriends(), QStringList({"carl", "dora", "Bob"}));
    QCOMPARE(m_prompts->messages, QStringList({"carl added as a Friend."}));

    // A friend already, whatever the case of the name: nothing happens, nothing is written.
    QFile::remove(m_world->settingsFile());
    // "bob" has to match "1Bob" and "DORA" has to match "0dora", so neither the state digit nor
    // the case may count.
    for (const char *name : {"bob", "DORA"}) {
        s.lobby.state().selectedplayer = name;
        item("AddFriend1")->trigger();
    }
    QCOMPARE(ui.listbox_friends->count(), 3);
    // The file was removed just before the loop, so its absence shows that neither attempt saved.
    QVERIFY(!QFile::exists(m_world->settingsFile()));
    QCOMPARE(m_prompts->messages.size(), 1);

    // Remove from the player menu: offline or online entry; the file is rewritten either way.
    s.lobby.friendsAndIgnore().listbox_friendsMouseDown(1);
    // Row 1 is "0dora", not the player about to be removed. Removing Bob must still reset the
    // pressed row to -1, since row numbers may shift when an entry goes.
    QCOMPARE(s.lobby.friendsAndIgnore().friendslisttag(), 1);
    s.lobby.state().selectedplayer = "BOB";
    item("RemoveFriend1")->trigger();
    QCOMPARE(ui.listbox_friends->entries()->entries(), QStringList({"0carl", "0dora"}));
    QCOMPARE(m_prompts->messages.last(), QString("BOB removed as a Friend."));
    QCOMPARE(s.lobby.friendsAndIgnore().friendslisttag(), -1);
    s.lobby.state().selectedplayer = "nobody";
    item("RemoveFriend1")->trigger();
    // Still the two messages for carl and BOB: removing a name that is not listed reports nothing.
    QCOMPARE(m_prompts->messages.size(), 2);
    QCOMPARE(savedFriends(), QStringList({"carl", "dora"}));

    // Remove from the friends menu: the row last pressed.
    s.lobby.friendsAndIgnore().listbox_friendsMouseDown(1);
    // Works on the pressed row, here "0dora", and ignores selectedplayer, which still says
    // "nobody".
    item("RemoveFriend2")->trigger();
    QCOMPARE(ui.listbox_friends->entries()->entries(), QStringList({"0carl"}));
    QCOMPARE(m_prompts->messages.last(), QString("Friend Removed"));
    QCOMPARE(s.lobby.friendsAndIgnore().friendslisttag(), -1);
    QCOMPARE(savedFriends(), QStringList({"carl"}));
    // With no row pressed nothing goes; the file is still written.
    QFile::remove(m_world->settingsFile());
    // The removal before this one left the pressed row at -1, so no row is named here.
    item("RemoveFriend2")->trigger();
    QCOMPARE(ui.listbox_friends->count(), 1);
    QCOMPARE(m_prompts->messages.size(), 3);
    QCOMPARE(savedFriends(), QStringList({"carl"}));
}

void TestFriendsIgnore::addFriendWriteFailure()
{
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    QVERIFY(s.logIn("me"));
    // A folder that is a plain file: nothing can be written below it, also as root.
    QTemporaryDir dir;
    const QString blocked = dir.filePath("blocked");
    {
        // The inner block closes the file before the lobby tries to use its path as a folder.
        QFile plain(blocked);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    // Only the path in the window's state changes; the friend is added through the usual menu
    // action, so the failure comes from the save itself.
    s.lobby.state().inifilepath = blocked + "/zorvlobby.ini";
    s.lobby.state().selectedplayer = "carl";
    childNamed<QAction>(s.lobby, "AddFriend1")->trigger();
    // The error is shown and nothing claims the friend was added for good.
    QCOMPARE(m_prompts->messages, QStringList({"Unable to write to " + blocked + "/zorvlobby.ini"}));
    // The row stays in the list although the save failed; only the message about adding is held
    // back.
    QCOMPARE(ui.listbox_friends->entries()->entries(), QStringList({"0carl"}));
}

void TestFriendsIgnore::friendsComingAndGoing()
{
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    QVERIFY(s.logIn("me"));
    ui.listbox_friends->addItems({"1amy", "1zed", "1bob", "1carl"});
    QVERIFY(s.send("JOINSUBJECT|Lobby Chat|me+1+Lobby Chat+"));
    // zed comes after amy: zed stands on top although the name sorts later.
    QVERIFY(s.send({"ADDGUEST|amy+1+Lobby Chat+", "ADDGUEST|zed+2+Lobby Chat+"}));
    // Each arrival goes to row 0: amy gives 0amy, 1bob, 1carl, 1zed, and zed then goes above her.
    QCOMPARE(ui.listbox_friends->entries()->entries(),
             QStringList({"0zed", "0amy", "1bob", "1carl"}));
    // Another record for an online friend leaves the order alone.
    QVERIFY(s.send("ADDGUEST|amy+1+Dice+"));
    // Were this record taken for a new arrival, amy would move above zed to row 0.
    QCOMPARE(ui.listbox_friends->entries()->entryAt(1), QString("0amy"));
    // Going offline: below every online friend, in name order among the offline ones.
    QVERIFY(s.send("GREMOVEGUEST|zed"));
    QCOMPARE(ui.listbox_friends->entries()->entries(),
             QStringList({"0amy", "1bob", "1carl", "1zed"}));
    // Neither call may add a row for a name that is not a friend, so the count stays at four.
    s.lobby.friendsAndIgnore().markasoffline("nobody");
    s.lobby.friendsAndIgnore().markasonline("nobody");
    QCOMPARE(ui.listbox_friends->count(), 4);

    // A disconnection keeps the friends as they were.
    s.lobby.loginFlow().button_disconnectClick();
    // amy keeps her online digit after the disconnection, while the player list is emptied.
    QCOMPARE(ui.listbox_friends->entries()->entryAt(0), QString("0amy"));
    QCOMPARE(ui.lbnames->count(), 0);
}

void TestFriendsIgnore::friendsListPressAndMenu()
{
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    auto item = [&s](const char *name) { return childNamed<QAction>(s.lobby, name); };
    QVERIFY(s.logIn("me"));
    QVERIFY(s.send("JOINSUBJECT|Lobby Chat|me+1+Lobby Chat+|amy+1+Dice+"));
    ui.listbox_friends->addItems({"1bob", "1amy"});
    // amy was already in the room when her row was added as offline. This further record is what
    // turns "1amy" into "0amy" and puts her on top.
    QVERIFY(s.send("ADDGUEST|amy+1+Dice+"));
    s.lobby.show();
    // The presses below aim at row rectangles, so the window has to be on screen and laid out
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&s.lobby));
    s.lobby.button_FriendslistClick();
    EntryListView *list = ui.listbox_friends;
    QCOMPARE(list->entries()->entries(), QStringList({"0amy", "1bob"}));
    const QRect amyRow = list->visualRect(list->model()->index(0, 0));
    const QRect bobRow = list->visualRect(list->model()->index(1, 0));
    QCOMPARE(amyRow.height(), 20);

    // Hosting a game: the invitation item is offered.
    s.lobby.state().hostedGame = "Dice Poker";
    // An offline friend: nobody is selected and the player commands are off.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, bobRow.center());
    QCOMPARE(s.lobby.friendsAndIgnore().friendslisttag(), 1);
    QCOMPARE(s.lobby.state().selectedplayer, QString());
    // The menu still opens for an offline friend, because removing one needs no connection to that
    // player.
    QVERIFY(s.lobby.friendsAndIgnore().listbox_friendsContextPopup(1));
    QVERIFY(!item("JoinSameGameLobby1")->isEnabled());
    QVERIFY(!item("ViewProfile2")->isEnabled());
    QVERIFY(!item("SendPrivateMessage2")->isEnabled());
    QVERIFY(!item("invitetojoin2")->isEnabled());
    QVERIFY(item("RemoveFriend2")->isEnabled());
    // An online friend after it: the commands are on and the invitation shows.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, amyRow.center());
    QCOMPARE(s.lobby.friendsAndIgnore().friendslisttag(), 0);
    QCOMPARE(s.lobby.state().selectedplayer, QString("amy"));
    QVERIFY(s.lobby.friendsAndIgnore().listbox_friendsContextPopup(0));
    QVERIFY(item("JoinSameGameLobby1")->isEnabled());
    QVERIFY(item("ViewProfile2")->isEnabled());
    QVERIFY(item("SendPrivateMessage2")->isEnabled());
    QVERIFY(item("invitetojoin2")->isVisible());
    QVERIFY(item("invitetojoin2")->isEnabled());
    // Without a hosted game the invitation is hidden, whereas for an offline friend it was only
    // disabled.
    s.lobby.state().hostedGame.clear();
    QVERIFY(s.lobby.friendsAndIgnore().listbox_friendsContextPopup(0));
    QVERIFY(!item("invitetojoin2")->isVisible());
    item("ViewProfile2")->trigger();
    // There is nothing to send; the call serves as a wait, so that the profile request has arrived
    // before it is looked up.
    QVERIFY(s.send(QStringList()));
    QCOMPARE(s.sent().last(), QString("USERINFO|amy|"));

    // Below the last friend: no row, no menu.
    const QPoint below = bobRow.center() + QPoint(0, 2 * bobRow.height());
    // Two row heights below bob's centre: with 20-pixel rows that is about y 69, where a fourth
    // row would be, and the list has two.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, below);
    QCOMPARE(s.lobby.friendsAndIgnore().friendslisttag(), -1);
    QVERIFY(!s.lobby.friendsAndIgnore().listbox_friendsContextPopup(list->rowAt(below)));
    // Sends the event itself as well, so the way from the viewport to the menu is covered and not
    // just the method's answer.
    QContextMenuEvent menuBelow(QContextMenuEvent::Mouse, below, list->mapToGlobal(below));
    QCoreApplication::sendEvent(list->viewport(), &menuBelow);
    QVERIFY(!s.lobby.friendsAndIgnore().friendsMenu()->isVisible());

    // Double-clicking an offline friend writes to nobody; an online one opens a message.
    QSignalSpy writeTo(&s.lobby.playerLists(), &PlayerLists::privateMessageRequested);
    // A double click starts with a press on the row, which leaves nobody selected for bob and
    // selects amy in the second case.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, bobRow.center());
    QVERIFY(writeTo.isEmpty());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, amyRow.center());
    QCOMPARE(writeTo.size(), 1);
    QCOMPARE(writeTo.at(0).at(0).toString(), QString("amy"));
}

void TestFriendsIgnore::ignoreList()
{
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    auto item = [&s](const char *name) { return childNamed<QAction>(s.lobby, name); };
    QVERIFY(s.logIn("me"));
    s.lobby.state().selectedplayer = "BoB";
    item("Ignore1")->trigger();
    // The name is stored in lower case, so "BOB" below finds the same entry and adds no second
    // one.
    QCOMPARE(ui.listbox_ignored->entries()->entries(), QStringList({"bob"}));
    QCOMPARE(saved().ignored, QStringList({"bob"}));
    s.lobby.state().selectedplayer = "BOB";
    item("Ignore1")->trigger();
    s.lobby.state().selectedplayer = "Al";
    item("Ignore1")->trigger();
    QCOMPARE(ui.listbox_ignored->entries()->entries(), QStringList({"al", "bob"}));
    QCOMPARE(saved().ignored, QStringList({"al", "bob"}));
    // Nobody picked: nothing happens.
    QFile::remove(m_world->settingsFile());
    s.lobby.state().selectedplayer.clear();
    item("Ignore1")->trigger();
    QVERIFY(!QFile::exists(m_world->settingsFile()));

    // Deleting takes the row last pressed.
    s.lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.lobby));
    s.lobby.button_ignorelistClick();
    EntryListView *list = ui.listbox_ignored;
    const QRect bobRow = list->visualRect(list->model()->index(1, 0));
    // Rows are 14 pixels high here, against 20 in the friends list.
    QCOMPARE(bobRow.height(), 14);
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, bobRow.center());
    QCOMPARE(s.lobby.friendsAndIgnore().ignoredlisttag(), 1);
    item("DeleteFromIgnoreList1")->trigger();
    QCOMPARE(list->entries()->entries(), QStringList({"al"}));
    // Forgetting the row keeps a second delete from taking "al", the entry that is left.
    QCOMPARE(s.lobby.friendsAndIgnore().ignoredlisttag(), -1);
    QCOMPARE(saved().ignored, QStringList({"al"}));
    // Again without a pressed row: nothing goes, the file is written.
    QFile::remove(m_world->settingsFile());
    item("DeleteFromIgnoreList1")->trigger();
    QCOMPARE(list->count(), 1);
    QCOMPARE(saved().ignored, QStringList({"al"}));
}

void TestFriendsIgnore::moderatorCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    // "Mod" is the name moderatorCommands logs in with; the two must match for the lines to
    // compare equal.
    const QString prefix = "HADMIN|" + sessionModeratorCode + "|Mod|";
    QTest::newRow("5 minutes") << "5 Minutes" << prefix + "SILENCE|bob|5|"
                               << "";
    QTest::newRow("30 minutes") << "30 Minutes" << prefix + "SILENCE|bob|30|"
                                << "";
    QTest::newRow("60 minutes") << "60 Minutes" << prefix + "SILENCE|bob|60|"
                                << "";
    QTest::newRow("remove silence") << "Remove Silence" << prefix + "UNSILENCE|bob|"
                                    << "";
    // The menu says Kick but the line says BOOT, and this is the one command here that also shows
    // a message.
    QTest::newRow("kick") << "Kick" << prefix + "BOOT|bob|"
                          << "You have booted bob off the server";
}

void TestFriendsIgnore::moderatorCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, line);
    QFETCH(QString, message);
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    QVERIFY(s.logIn("Mod", "H"));
    QVERIFY(s.send("JOINSUBJECT|Lobby Chat|Mod+1+Lobby Chat+|bob+1+Lobby Chat+"));
    // Row 0 is bob because names sort without regard to case; by character code the capital M of
    // "Mod" would come first.
    s.lobby.playerLists().lbnamesMouseDown(ui.lbnames, 0);
    QCOMPARE(s.lobby.state().selectedplayer, QString("bob"));
    QVERIFY(s.lobby.playerLists().lbnamesContextPopup());
    QAction *item = nullptr;
    // actions() gives only a menu's own entries, so those of the Silence submenu are added to be
    // found by text too.
    const QList<QAction *> actions = s.lobby.playerLists().playerMenu()->actions() +
                                     childNamed<QMenu>(s.lobby, "Silence1")->actions();
    for (QAction *action : actions)
        if (action->text() == command)
            item = action;
    // Ends the test here when no entry has exactly this text, before the null pointer is used.
    QVERIFY(item);
    item->trigger();
    QVERIFY(s.send(QStringList()));
    // Compares the full list of sent lines, so a stray extra line fails as surely as a wrong
    // duration.
    QCOMPARE(s.sent(), QStringList({line}));
    QCOMPARE(m_prompts->messages, message.isEmpty() ? QStringList() : QStringList({message}));
}

void TestFriendsIgnore::joinSameGameLobby()
{
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    auto item = [&s](const char *name) { return childNamed<QAction>(s.lobby, name); };
    QVERIFY(s.logIn("me"));
    QVERIFY(s.send("JOINSUBJECT|Lobby Chat|me+1+Lobby Chat+|amy+1+Dice+"));
    ui.listbox_friends->addItem("1amy");
    QVERIFY(s.send("ADDGUEST|amy+1+Dice+"));
    // Some text to begin with, so that the empty label at the end shows that joining cleared it.
    ui.image_roomimage->setText("old");
    s.lobby.friendsAndIgnore().listbox_friendsMouseDown(0);
    item("JoinSameGameLobby1")->trigger();
    QVERIFY(s.send(QStringList()));
    // The room comes from amy's own record, which places her in Dice while this player is in Lobby
    // Chat.
    QCOMPARE(s.sent(), QStringList({"JOINSUBJECT|Dice"}));
    QCOMPARE(s.lobby.state().selectedroom, QString("Dice"));
    QVERIFY(ui.image_roomimage->text().isEmpty());
    // Not for oneself, and not with nobody picked.
    s.lobby.state().selectedplayer = "me";
    // Calls the handler directly, so its own check is tested and not the state of a menu item.
    s.lobby.playerLists().JoinSameGameLobby1Click();
    s.lobby.state().selectedplayer.clear();
    s.lobby.playerLists().JoinSameGameLobby1Click();
    QVERIFY(s.send(QStringList()));
    // Still the single join from before: neither call sent a line.
    QCOMPARE(s.sent().size(), 1);
}

QTEST_MAIN(TestFriendsIgnore)
#include "tst_friendsignore.moc"
