// The games catalogue through the main window: the rooms tree's rooms, the download menu's
// entries with their install states, the Versions page, the alerts window's list and the
// newest lobby version.
#include "LoggedInWindow.h"

#include "DownloadMenu.h"
#include "GamesCatalogue.h"
#include "PrivateProfile.h"
#include "Prompts.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The lines of the Versions page after its fixed head.
QStringList versionLines(const Tlobby &lobby)
{
    const QStringList page = lobby.gamesCatalogue().versionsPage().split('\n');
    // The heading is searched for, so text above it may grow without harm. With the heading at
    // index 4 the result starts at index 6, leaving out the heading and the one line below it. A
    // page without the heading gives "no head", which none of the expected lists contains, so the
    // comparison fails with a readable reason.
    const int head = page.indexOf("Current Versions");
    return head < 0 ? QStringList{"no head"} : page.mid(head + 2);
}

// findChildren goes through the nested menus but not the download menu itself, so an entry placed
// directly on that menu gives an empty name, just like an entry in no menu. The result is the
// menu's object name, not its caption.
QString submenuOf(const Tlobby &lobby, QAction *entry)
{
    for (QMenu *menu : lobby.gamesCatalogue().downloadMenu()->findChildren<QMenu *>())
        if (menu->actions().contains(entry))
            return menu->objectName();
    return {};
}

} // namespace

// One scripted world serves all the tests, while each test builds its own main window. What one
// test leaves in the settings or the registry file would therefore reach the next one, which is
// why init() deletes both before every test and every data row.
class TestGamesCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void catalogueLines_data();
    void catalogueLines();
    void adultRoom();
    void installStates();
    void laterMessagesRebuild();
    void laterMessagesAddTheirLinesOnly();
    void checkregistry();
    void downloadMenu();

private:
    // Logs in (again), sends the catalogue and waits until the window built it.
    bool start(LoggedInWindow &w, const QString &payload);
    void writeRecord(const QString &base, const QString &version, const QString &path = {});

    std::unique_ptr<ScriptedWorld> m_world;
    std::unique_ptr<RecordingPrompts> m_prompts;
};

void TestGamesCatalogue::initTestCase()
{
    m_world = std::make_unique<ScriptedWorld>();
    // writeRecord() puts its registry file in this directory, which is made once because init()
    // deletes only the file in it.
    QDir().mkpath(m_world->env.path("data/Zorvik"));
}

// Runs before each data row as well. A file that does not exist just makes remove() return false,
// which is fine on the first run.
void TestGamesCatalogue::init()
{
    m_prompts = std::make_unique<RecordingPrompts>();
    QFile::remove(m_world->settingsFile());
    QFile::remove(m_world->env.path("data/Zorvik/registry.ini"));
}

void TestGamesCatalogue::cleanup()
{
    m_prompts.reset();
}

// Plays the part of an installed game by writing its section, for example Software\Zorvik\Glimmix.
// To have an effect on an entry's install state it must run before the message that first names
// the game, as the state is not read again later.
void TestGamesCatalogue::writeRecord(const QString &base, const QString &version,
                                     const QString &path)
{
    PrivateProfile registry(m_world->env.path("data/Zorvik/registry.ini"));
    const QString section = "Software\\Zorvik\\" + base;
    // The test is for null, not for empty: QString() leaves the key out altogether, while "" would
    // write an empty value. The record of Trumpet, which has a path but no version, depends on
    // this.
    if (!version.isNull())
        registry.writeString(section, "Version", version);
    if (!path.isNull())
        registry.writeString(section, "InstallPath", path);
}

// Gives false when the login fails or when the held lines have not changed within five seconds.
// The old lines are copied after the login, so that nothing the login does to them can pass for
// the arrival of the message.
bool TestGamesCatalogue::start(LoggedInWindow &w, const QString &payload)
{
    if (!w.logIn("me"))
        return false;
    // Each GAMES message adds its lines and builds the whole catalogue again at once.
    const QStringList before = w.lobby.gamesCatalogue().catalogueLines();
    m_world->server.sendLine("GAMES|" + payload, w.client);
    return QTest::qWaitFor([&] { return w.lobby.gamesCatalogue().catalogueLines() != before; },
                           5000);
}

// Each line reads kind, category, name, version and path, separated by colons. The rows give the
// room, menu entry, hand-over and Versions lines expected from that one line.
void TestGamesCatalogue::catalogueLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category"); // root node, empty for none
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("submenu"); // empty: in no menu
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("versions");

    QTest::newRow("game the icons do not know")
        << "game:Dice:Zapdice:1.2:/zap/setup.exe"
        << "Zapdice"
        << "Dice Games" << 181 << "DiceGames2" << true << "/zap/setup.exe"
        << QStringList{"Zapdice : Version 1.2"};
    // The kind outweighs the category here: "Dice" is passed over, the name gets VORNLADDER added
    // and the room goes under the ladder root. A ladder's entry exists but is hidden, and the
    // Versions page has no line for it.
    QTest::newRow("vorn ladder") << "vornll:Dice:Zapdice:1.2:/zap/setup.exe"
                                 << "ZapdiceVORNLADDER"
                                 << "VORNLadder Games" << 181 << "VORNLadderGames2" << false
                                 << "/zap/setup.exe" << QStringList{};
    // An unknown category does no harm for this kind, since the ladder root and submenu follow
    // from the kind alone. The submenu's object name is compared exactly, capitals included.
    QTest::newRow("drall ladder") << "dralll:Whatever:Dicenook:2.2.0:/d.exe"
                                  << "DicenookDRALLADDER"
                                  << "DRALLadder Games" << 36 << "dralLadderGames2" << false
                                  << "/d.exe" << QStringList{};
    // Only the first four colons separate fields. Everything after the fourth is the path, so the
    // colons of the scheme and the port stay in it.
    QTest::newRow("path with colons")
        << "game:Word:Tullop:1.3.0:http://mirror:8080/t.exe"
        << "Tullop"
        << "Word Games" << 5 << "WordGames2" << true << "http://mirror:8080/t.exe"
        << QStringList{"Tullop : Version 1.3.0"};
    // A name ending in SLOW keeps its category's root and submenu and has its Versions line; only
    // its menu entry is hidden.
    QTest::newRow("slow room") << "game:Word:GlimmixSLOW:2.1.4:/g.exe"
                               << "GlimmixSLOW"
                               << "Word Games" << 194 << "WordGames2" << false << "/g.exe"
                               << QStringList{"GlimmixSLOW : Version 2.1.4"};
    // The tree has no Domino root, so no node is made and the room column is empty. The game still
    // gets its entry in the Domino submenu.
    QTest::newRow("category without a root") << "game:Domino:Bonechain:1.0:/b.exe"
                                             << "Bonechain"
                                             << "" << 119 << "DominoGames2" << true << "/b.exe"
                                             << QStringList{"Bonechain : Version 1.0"};
    // The two lookups differ in strictness: "misc" finds the submenu MiscGames2, but not the root
    // "Misc Games", so the game is in the menu and missing from the tree.
    QTest::newRow("category word in other capitals")
        << "game:misc:Hexfall:1.0:/h.exe"
        << "Hexfall"
        << "" << 98 << "MiscGames2" << true << "/h.exe" << QStringList{"Hexfall : Version 1.0"};
    // Even with no place in the tree or in a submenu, the game has an entry that can be found by
    // name, and a line on the Versions page.
    QTest::newRow("category with neither root nor submenu")
        << "game:Chess:Rookery:1.0:/r.exe"
        << "Rookery"
        << "" << 181 << "" << true << "/r.exe" << QStringList{"Rookery : Version 1.0"};
}

void TestGamesCatalogue::catalogueLines()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(int, icon);
    QFETCH(QString, submenu);
    QFETCH(bool, visible);
    QFETCH(QString, hint);
    QFETCH(QStringList, versions);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    DownloadMenu *downloads = lobby.gamesCatalogue().downloadMenu();
    // The spy has to exist before start(), because the signals come while the message is being
    // worked through and a later spy would miss them.
    QSignalSpy handed(&lobby.gamesCatalogue(), &GamesCatalogue::alertsGameAdded);
    // Lines of other kinds around it change nothing.
    QVERIFY(start(w, "Game:Dice:Capital:1:/c/r/" + line + "/r/gam:Dice:Short:1:/s/r/"));

    TextTreeNode *node = lobby.roomsTree().FindSubjectTreeNode(name);
    // A missing node counts as an empty category, which lets the same comparison serve the rows
    // without a root. The icon can be compared only when there is a node.
    QCOMPARE(node ? node->parent()->text(0) : QString(), category);
    if (node)
        QCOMPARE(RoomsTree::nodeImageIndex(node), icon);
    QAction *entry = downloads->entry(name);
    QVERIFY(entry);
    QCOMPARE(entry->objectName(), "get_" + name);
    QCOMPARE(entry->text(), name);
    QCOMPARE(DownloadMenu::installerPathOf(entry), hint);
    // init() removed the registry file, so no game has an install record and state 2 is expected
    // in every row.
    QCOMPARE(DownloadMenu::installStateOf(entry), 2);
    QCOMPARE(entry->isVisible(), visible);
    QCOMPARE(submenuOf(lobby, entry), submenu);
    QCOMPARE(versionLines(lobby), versions);
    // The hand-over to the alerts list does not depend on a node or a visible entry: it happens
    // once in every row, with the name including any ladder suffix.
    QCOMPARE(handed.size(), 1);
    QCOMPARE(handed.first().first().toString(), name);
    QCOMPARE(lobby.state().alertsgames, QStringList{name});
    // "Game" and "gam" must not be taken for "game": the kind has to match in full and in its
    // capitals.
    QVERIFY(!downloads->entry("Capital"));
    QVERIFY(!downloads->entry("Short"));
    QVERIFY(!lobby.roomsTree().FindSubjectTreeNode("Capital"));
    // The tree always has its seven categories, in the tree's order.
    QStringList roots;
    for (int row = 0; row < ui.lbsubjects->topLevelItemCount(); ++row)
        roots << ui.lbsubjects->topLevelItem(row)->text(0);
    // Capitals do not count in this order. By character code "DRALLadder Games" would come before
    // "Dice Games", since R is 82 and i is 105.
    QCOMPARE(roots, (QStringList{"Card Games", "Dice Games", "DRALLadder Games", "Favorite Games",
                                 "Misc Games", "VORNLadder Games", "Word Games"}));
}

// A single catalogue line for this game has to produce two rooms, the second with ADULT before the
// name. The second one gets a hidden entry and its own hand-over, but no Versions line.
void TestGamesCatalogue::adultRoom()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    DownloadMenu *downloads = lobby.gamesCatalogue().downloadMenu();
    QSignalSpy handed(&lobby.gamesCatalogue(), &GamesCatalogue::alertsGameAdded);
    QVERIFY(start(w, "game:Word:GLIMMIX:2.1.4:/glimmix/setup.exe"));
    // The filter matches anywhere in a line, so it catches both rooms. The two blanks in front
    // show that they sit directly below a root.
    QCOMPARE(treeDump(ui.lbsubjects).filter("GLIMMIX"),
             (QStringList{"  ADULTGLIMMIX #4", "  GLIMMIX #3"}));
    QCOMPARE(lobby.roomsTree().FindSubjectTreeNode("ADULTGLIMMIX")->parent(),
             lobby.roomsTree().FindRootNode("Word Games"));
    QVERIFY(downloads->entry("GLIMMIX")->isVisible());
    QVERIFY(!downloads->entry("ADULTGLIMMIX")->isVisible());
    QCOMPARE(submenuOf(lobby, downloads->entry("ADULTGLIMMIX")), QString("WordGames2"));
    QCOMPARE(versionLines(lobby), QStringList{"GLIMMIX : Version 2.1.4"});
    QCOMPARE(handed.size(), 2);
    QCOMPARE(handed.at(1).first().toString(), QString("ADULTGLIMMIX"));
}

// Compares the recorded version with the offered one. State 0 means nothing newer is offered, 1
// that the record does not satisfy the offer, and 2 that no version is recorded.
void TestGamesCatalogue::installStates()
{
    writeRecord("Glimmix", "2.1.4");
    writeRecord("Dicenook", "1.9");
    writeRecord("Rollstorm", "2.0");
    writeRecord("Pipwhist", "2.x");
    writeRecord("Heartsong", "2.0.1");
    writeRecord("Trumpet", QString(), "/nowhere/trumpet");
    // The adult, ladder and slow rooms share the record of plain Glimmix. Dicenook's 1.9 against
    // 1.10 gives 1, so versions are not compared as decimal fractions. Rollstorm's 2.0 against
    // 1.9.9 gives 1 as well, so the leading number alone does not settle it. A version that is no
    // number, such as 2.x, also gives 1.
    const QList<std::pair<QString, int>> expected{
        {"Glimmix", 0},  {"ADULTGlimmix", 0}, {"GlimmixVORNLADDER", 0}, {"GlimmixSLOW", 0},
        {"Dicenook", 1}, {"Rollstorm", 1},    {"Pipwhist", 1},          {"Heartsong", 0},
        {"Trumpet", 2},  {"Hexfall", 2}};
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    QVERIFY(start(w, QStringList{"game:Word:Glimmix:2.1.4:/g", "vornll::Glimmix:2.1.4:/g",
                                 "game:Word:GlimmixSLOW:2.1.4:/g", "game:Dice:Dicenook:1.10:/d",
                                 "game:Dice:Rollstorm:1.9.9:/roll", "game:Dice:Pipwhist:1.1.0:/p",
                                 "game:Card:Heartsong:2.0.0:/h", "game:Card:Trumpet:1.9.3:/t",
                                 "game:Misc:Hexfall:1.0.0:/x"}
                         .join("/r/")));
    for (const auto &[name, state] : expected) {
        QAction *entry = lobby.gamesCatalogue().downloadMenu()->entry(name);
        QVERIFY2(entry, qPrintable(name));
        QVERIFY2(DownloadMenu::installStateOf(entry) == state, qPrintable(name));
    }
}

void TestGamesCatalogue::laterMessagesRebuild()
{
    writeRecord("Dicenook", "1.9");
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    DownloadMenu *downloads = lobby.gamesCatalogue().downloadMenu();
    QSignalSpy handed(&lobby.gamesCatalogue(), &GamesCatalogue::alertsGameAdded);
    QSignalSpy versions(&lobby.gamesCatalogue(), &GamesCatalogue::lobbyVersionAnnounced);
    QVERIFY(start(w, "game:Dice:Dicenook:1.10:/d/r/game:Word:Tullop:1.3.0:/t"));
    QAction *dicenook = downloads->entry("Dicenook");
    QCOMPARE(DownloadMenu::installStateOf(dicenook), 1);
    DownloadMenu::setInstallState(dicenook, 0); // as hosting does after asking
    // This record comes after Tullop's entry was made. The next message must not read it, so the
    // state checked below is still 2.
    writeRecord("Tullop", "1.3.0");
    QCOMPARE(handed.size(), 2);

    const QStringList before = lobby.gamesCatalogue().catalogueLines();
    m_world->server.sendLine(
        "GAMES|game:Misc:Hexfall:1.0.0:/h/r/vers:1.8.0:x/r/game:Dice:Dicenook:9.9:/e", w.client);
    // The old lines were copied before sending, so any difference means that the second message
    // has been taken in. The count must then be two lines from the first message plus three from
    // the second.
    QTRY_VERIFY(lobby.gamesCatalogue().catalogueLines() != before);
    // Every line received since connecting is held; entries keep what they had.
    QCOMPARE(lobby.gamesCatalogue().catalogueLines().size(), 5);
    // New nodes join the tree when the event loop next runs.
    QTRY_COMPARE(ui.lbsubjects->nodes("Dicenook").size(), 2);
    QVERIFY(lobby.roomsTree().FindSubjectTreeNode("Tullop"));
    QVERIFY(lobby.roomsTree().FindSubjectTreeNode("Hexfall"));
    // The second Dicenook line adds a node and a Versions line, but no new entry. The same action
    // stays, with the state set by hand and the first path /d, not /e.
    QCOMPARE(downloads->entry("Dicenook"), dicenook);
    QCOMPARE(DownloadMenu::installStateOf(dicenook), 0);
    QCOMPARE(DownloadMenu::installerPathOf(dicenook), QString("/d"));
    QCOMPARE(DownloadMenu::installStateOf(downloads->entry("Tullop")), 2);
    QCOMPARE(versionLines(lobby),
             (QStringList{"Dicenook : Version 1.10", "Tullop : Version 1.3.0",
                          "Hexfall : Version 1.0.0", "Dicenook : Version 9.9"}));
    QVERIFY(lobby.gamesCatalogue().versionsPage().startsWith("Vid Urovu - Version History\n"));
    // Each line hands its room on once, when it comes.
    QCOMPARE(handed.size(), 4);
    // Dicenook was handed over twice but is listed once, and the list is in alphabetical order
    // rather than in order of arrival.
    QCOMPARE(lobby.state().alertsgames, (QStringList{"Dicenook", "Hexfall", "Tullop"}));
    // The first message held no version and announced none, so one announcement is right after two
    // messages.
    QCOMPARE(versions.size(), 1);
    QCOMPARE(versions.first().first().toString(), QString("1.8.0"));
    QCOMPARE(lobby.gamesCatalogue().newestlobbyversion(), QString("1.8.0"));

    // A new connection starts the catalogue afresh; the entries stay for the run.
    lobby.loginFlow().button_disconnectClick();
    // Checked without waiting: disconnecting must empty the tree at once, before any new login.
    QVERIFY(ui.lbsubjects->topLevelItemCount() == 0);
    QVERIFY(start(w, "game:Card:Spadework:4.0.1:/s"));
    QVERIFY(!lobby.roomsTree().FindSubjectTreeNode("Tullop"));
    QVERIFY(lobby.roomsTree().FindSubjectTreeNode("Spadework"));
    QVERIFY(downloads->entry("Tullop"));
    QCOMPARE(versionLines(lobby), QStringList{"Spadework : Version 4.0.1"});
}

// Each message's lines are read once: what earlier messages built stays as it is (the same
// nodes, the players in them), while the lobby's version check still hears the newest version
// held at each message, once per message however many "vers:" lines it carries.
void TestGamesCatalogue::laterMessagesAddTheirLinesOnly()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QSignalSpy versions(&lobby.gamesCatalogue(), &GamesCatalogue::lobbyVersionAnnounced);
    QVERIFY(start(w, "game:Dice:Dicenook:2.2.0:/d/r/vers:1.8.0:x"));
    // The pointer is kept to compare identity later. A rebuilt tree could hold an equal-looking
    // node, but not this one with amy still below it.
    TextTreeNode *dicenook = lobby.roomsTree().FindSubjectTreeNode("Dicenook");
    QVERIFY(dicenook);
    lobby.roomsTree().updatethegameslist("amy", "Dicenook");

    QVERIFY(
        w.send({"GAMES|game:Word:Tullop:1.3.0:/t", "GAMES|vers:1.9.0:y/r/game:Misc:Hexfall:1:/h",
                "GAMES|vers:1.9.1/r/vers:1.9.2/r/vers:1.9.3"}));
    QCOMPARE(lobby.roomsTree().FindSubjectTreeNode("Dicenook"), dicenook);
    QCOMPARE(lobby.roomsTree().FindSubjectTreeNode("amy")->parent(), dicenook);
    // The pattern wants exactly two blanks before the text, so it keeps the rooms and drops both
    // the roots and amy, who is indented by four.
    QCOMPARE(treeDump(ui.lbsubjects, false).filter(QRegularExpression("^  \\S")),
             (QStringList{"  Dicenook", "  Hexfall", "  Tullop"}));
    QStringList announced;
    for (const QList<QVariant> &call : std::as_const(versions))
        announced << call.at(0).toString();
    // Four messages give four announcements. The one with only Tullop repeats 1.8.0, and the one
    // with three versions announces just 1.9.3.
    QCOMPARE(announced, (QStringList{"1.8.0", "1.8.0", "1.9.0", "1.9.3"}));
    QCOMPARE(lobby.gamesCatalogue().newestlobbyversion(), QString("1.9.3"));
    QCOMPARE(versionLines(lobby), (QStringList{"Dicenook : Version 2.2.0", "Tullop : Version 1.3.0",
                                               "Hexfall : Version 1"}));
}

// Only a recorded path that leads to an existing file counts as an installed program. The failing
// cases are a file that is not there, a directory, a record without a path and no record at all.
// No server is needed, so the window is not logged in.
void TestGamesCatalogue::checkregistry()
{
    const QString program = m_world->env.path("games/glimmix/glimmix");
    QDir().mkpath(m_world->env.path("games/glimmix"));
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    writeRecord("Glimmix", "2.1.4", program);
    writeRecord("Dicenook", "2.2.0", m_world->env.path("games/dicenook/dicenook"));
    writeRecord("Tullop", "1.3.0", m_world->env.path("games"));
    writeRecord("Hexfall", "1.0.0");

    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(lobby.gamesCatalogue().checkregistry("Glimmix"));
    QCOMPARE(lobby.gamesCatalogue().gameprogram(), program);
    QCOMPARE(ui.button_host->toolTip(), program);
    // These calls come after the successful one on purpose: a failed lookup must leave the program
    // and the tooltip found for Glimmix as they were.
    for (const char *base : {"Dicenook", "Tullop", "Hexfall", "Nothing"}) {
        QVERIFY2(!lobby.gamesCatalogue().checkregistry(base), qPrintable(base));
        QCOMPARE(lobby.gamesCatalogue().gameprogram(), program);
        QCOMPARE(ui.button_host->toolTip(), program);
    }
    QCOMPARE(lobby.gamesCatalogue().checkregistry2("Glimmix", "2.1.4"), 0);
    QCOMPARE(lobby.gamesCatalogue().checkregistry2("Nothing", "2.1.4"), 2);
}

void TestGamesCatalogue::downloadMenu()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    DownloadMenu *downloads = lobby.gamesCatalogue().downloadMenu();
    QVERIFY(!ui.button_download->isEnabled());
    QVERIFY(start(w, "game:Dice:Dicenook:2.2.0:/d"));
    QVERIFY(ui.button_download->isEnabled());
    QStringList shown;
    QStringList hidden;
    // Submenus appear among the actions through their own menu action, so captions and visibility
    // are read the same way for them as for plain entries. Separators have no caption worth
    // listing.
    for (QAction *item : downloads->actions()) {
        if (item->isSeparator())
            continue;
        (item->isVisible() ? shown : hidden) << item->text();
    }
    QCOMPARE(shown, (QStringList{"Dice Games", "Word Games", "Card Games", "Misc Games",
                                 "Download Lobby"}));
    QCOMPARE(hidden, (QStringList{"Domino Games", "Board Games", "Puzzle Games", "Other Games",
                                  "Ladder Games", "VORNLadder Games"}));
    QCOMPARE(downloads->actions().last()->objectName(), QString("DownloadLobby1"));

    // Choosing a game asks for its download by name.
    QSignalSpy chosen(downloads, &DownloadMenu::entryChosen);
    downloads->entry("Dicenook")->trigger();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toString(), QString("Dicenook"));

    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    // The click has to return before the next line can run, so the menu must open without
    // blocking. A menu run with exec() would hold the test here.
    QTest::mouseClick(ui.button_download, Qt::LeftButton);
    QTRY_VERIFY(downloads->isVisible());
    downloads->hide();
}

// Supplies main() with an application object and runs the private slots in their declared order.
// The include below is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestGamesCatalogue)
#include "tst_gamescatalogue.moc"
