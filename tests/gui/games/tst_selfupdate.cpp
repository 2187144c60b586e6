// The lobby's own update: the version check on the catalogue's "vers:" line, the update panel,
// "Download Lobby", and writing out and starting the updater it carries.
#include "DownloadMenu.h"
#include "GamesCatalogue.h"
#include "LobbySettings.h"
#include "LoggedInWindow.h"
#include "Prompts.h"
#include "SelfUpdate.h"
#include "Shell.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// The tests compare a recorded question with this text as a whole, so any change of wording in the
// lobby has to be made here too.
const QString updateQuestion =
    "Vid Urovu needs to be updated. It will close and install the new version. Would you like to "
    "proceed with the update?";
const QString downloadQuestion =
    "You have choosen to download Vid Urovu. Vid Urovu will close and download will begin. Would "
    "you like to proceed?";

// One call to the program starter, as the fake installed by init() records it.
struct Start
{
    QString program;
    QStringList arguments;
    // Lets QCOMPARE compare whole lists of starts, program and arguments together.
    bool operator==(const Start &) const = default;
};

} // namespace

// Drives a real lobby window against a scripted server and looks at what an update leaves behind:
// questions asked, panels shown, the updater file, programs started, addresses opened and the
// lobby's closed signal. Prompts and the shell are replaced by recorders, so no test waits for a
// user or launches anything. One scripted world serves the whole run, while init() renews the
// folder, the recorders and the lists before each test and each data row.
class TestSelfUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void versionCheck_data();
    void versionCheck();
    void askedAgainAtEachCatalogue();
    void existingUpdaterIsReplaced();
    void updaterThatCannotBeWritten_data();
    void updaterThatCannotBeWritten();
    void downloadLobbyMenu_data();
    void downloadLobbyMenu();
    void updatePanelButtons();

private:
    // A logged-in window whose program folder is the test's own, with the option set.
    std::unique_ptr<LoggedInWindow> window(bool automaticUpdates);
    bool sendVersion(LoggedInWindow &w, const QString &version);
    // Depends on m_folder, so it is meaningful only once initTestCase() has run.
    QString updaterPath() const { return m_folder + "/updater.exe"; }
    static QByteArray embeddedUpdater();

    std::unique_ptr<ScriptedWorld> m_world;
    std::unique_ptr<RecordingPrompts> m_prompts;
    QString m_folder;
    QList<Start> m_started;
    QList<QUrl> m_opened;
};

void TestSelfUpdate::initTestCase()
{
    // The Site setting given here is the base of the installer's address that updatePanelButtons()
    // expects.
    m_world = std::make_unique<ScriptedWorld>(0x2C41, "Site=http://updates.example.net/\n");
    m_folder = m_world->env.path("program");
}

void TestSelfUpdate::init()
{
    // Earlier rows leave an updater behind, or even a folder in its place; either would upset the
    // checks on whether the file exists.
    QDir(m_folder).removeRecursively();
    QVERIFY(QDir().mkpath(m_folder));
    m_prompts = std::make_unique<RecordingPrompts>();
    m_started.clear();
    m_opened.clear();
    Shell::setStarterForTesting([this](const QString &program, const QStringList &arguments) {
        m_started.append({program, arguments});
        // Reports a successful start without running anything, so the lobby goes on as if the
        // updater were under way.
        return true;
    });
    Shell::setOpenerForTesting([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
}

// QtTest calls this after a failed test as well, so the lambdas holding this object and the prompt
// recorder do not outlast their test.
void TestSelfUpdate::cleanup()
{
    Shell::setStarterForTesting({});
    Shell::setOpenerForTesting({});
    m_prompts.reset();
}

// Gives back null when the login fails, because QVERIFY returns without a value and cannot be used
// in this function. Callers therefore check the pointer first.
std::unique_ptr<LoggedInWindow> TestSelfUpdate::window(bool automaticUpdates)
{
    auto w = std::make_unique<LoggedInWindow>(m_world->server);
    // Set before the login, so that no catalogue can start an update aimed at another folder.
    w->lobby.selfUpdate().setProgramFolder(m_folder);
    if (!w->logIn())
        return nullptr;
    // After the login, which loads the player's stored options.
    LobbyOptions options;
    options.updates = automaticUpdates;
    w->setOptions(options);
    return w;
}

bool TestSelfUpdate::sendVersion(LoggedInWindow &w, const QString &version)
{
    // The "/r/" mark splits the message into two catalogue lines: for 1.8.0, a game entry ending
    // in "/d.exe" and then "vers:1.8.0".
    return w.send("GAMES|game:Dice:Dicenook:1.2:/d.exe/r/vers:" + version);
}

QByteArray TestSelfUpdate::embeddedUpdater()
{
    QFile resource(":/EXEFILE/UPDATEFILE");
    // A resource that cannot be opened gives an empty array, not an error; versionCheck() rules
    // that case out by looking for the file's first bytes.
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

void TestSelfUpdate::versionCheck_data()
{
    QTest::addColumn<QString>("newest");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<bool>("updated");

    // The rows fit versions compared as the number left once the dots are dropped. The lobby's own
    // 1.7.9 counts as 179, so 1.8.0 (180) and 1.7.10 (1710) are newer, while 2.0 (20) is older.
    QTest::newRow("same version, option on") << "1.7.9" << true << true << false << false << false;
    QTest::newRow("same version, option off") << "1.7.9" << false << true << false << false
                                              << false;
    QTest::newRow("newer, option off: the panel") << "1.8.0" << false << true << false << true
                                                  << false;
    QTest::newRow("1.7.10 is newer") << "1.7.10" << false << true << false << true << false;
    QTest::newRow("2.0 is older") << "2.0" << true << true << false << false << false;
    QTest::newRow("older") << "1.7.8" << true << true << false << false << false;
    // With no number to compare, even the automatic option must not lead to a question or an
    // update.
    QTest::newRow("not a number: the panel, no question")
        << "1.8.0-beta" << true << true << false << true << false;
    QTest::newRow("newer, option on, No: the panel") << "1.8.0" << true << false << true << true
                                                     << false;
    QTest::newRow("newer, option on, Yes: the update") << "1.8.0" << true << true << true
                                                       << false << true;
    // Only the first 20 characters count: "00000000000000000179" is the own version's number.
    QTest::newRow("cut to 20 characters") << "000000000000000001799" << true << true << false
                                          << false << false;
}

void TestSelfUpdate::versionCheck()
{
    QFETCH(QString, newest);
    QFETCH(bool, automatic);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, panel);
    QFETCH(bool, updated);

    auto w = window(automatic);
    QVERIFY(w);
    const LobbyUi &ui = widgetsOf(w->lobby);
    // Shown beforehand so that a hidden news panel later can only come from the version check.
    ui.panel_news->show();
    QSignalSpy closed(&w->lobby, &Tlobby::closed);
    // The question comes up while the catalogue line is being handled, so the answer has to be in
    // place before the line is sent.
    m_prompts->answer = answer;
    QVERIFY(sendVersion(*w, newest) || updated); // an update closes the connection

    QCOMPARE(m_prompts->questions, asked ? QStringList{updateQuestion} : QStringList{});
    QCOMPARE(!ui.panel_downloadlobby->isHidden(), panel);
    // Answering No puts the panel where the news was.
    QCOMPARE(!ui.panel_news->isHidden(), !(asked && !answer));
    QVERIFY(m_prompts->messages.isEmpty());
    if (!updated) {
        QVERIFY(m_started.isEmpty());
        QVERIFY(!QFile::exists(updaterPath()));
        QCOMPARE(closed.count(), 0);
        return;
    }
    // The updater is written beside the program, started without arguments, and the lobby
    // closes so that the updater can replace it.
    QCOMPARE(m_started, (QList<Start>{{updaterPath(), {}}}));
    QFile written(updaterPath());
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The literal is in two pieces because E is a hexadecimal digit and would otherwise be read as
    // part of the \x escape. This check also keeps the next comparison from passing on two empty
    // arrays.
    QVERIFY(bytes.startsWith("\x7f" "ELF"));
    QCOMPARE(bytes, embeddedUpdater());
    // Without the execute permission the system would refuse to start the file.
    QVERIFY(written.permissions() & QFile::ExeOwner);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w->lobby.isVisible());
}

void TestSelfUpdate::askedAgainAtEachCatalogue()
{
    auto w = window(true);
    QVERIFY(w);
    m_prompts->answer = false;
    QVERIFY(sendVersion(*w, "1.8.0"));
    // This catalogue has no "vers:" line, yet the question must come again: the lobby remembers
    // the version from the first one, and a No holds only for that time.
    QVERIFY(w->send("GAMES|game:Dice:Rollstorm:1.0:/r.exe"));
    // The parentheses keep the comma inside the braces from being taken as separating arguments of
    // the macro.
    QCOMPARE(m_prompts->questions, (QStringList{updateQuestion, updateQuestion}));
    QVERIFY(m_started.isEmpty());
}

void TestSelfUpdate::existingUpdaterIsReplaced()
{
    QFile old(updaterPath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older updater");
    // Closing flushes the old content to disk before the lobby writes to the same path.
    old.close();
    // No answer is set in this test, so it relies on a new RecordingPrompts answering Yes.
    auto w = window(true);
    QVERIFY(w);
    sendVersion(*w, "1.8.0"); // the update closes the connection
    QFile written(updaterPath());
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Comparing the whole content shows that the old bytes were neither kept nor added to.
    QCOMPARE(written.readAll(), embeddedUpdater());
    QCOMPARE(m_started.size(), 1);
}

void TestSelfUpdate::updaterThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("blocker");
    // Neither can be written through, not even by root.
    QTest::newRow("program folder gone") << "folder";
    QTest::newRow("a folder in the updater's place") << "updater";
}

void TestSelfUpdate::updaterThatCannotBeWritten()
{
    QFETCH(QString, blocker);
    auto w = window(true);
    QVERIFY(w);
    QString target = updaterPath();
    if (blocker == "folder") {
        // Replaces the folder window() had set with one that is never created.
        w->lobby.selfUpdate().setProgramFolder(m_folder + "/gone");
        target = m_folder + "/gone/updater.exe";
    } else {
        // Turns updater.exe into a folder that is not empty, which can neither be opened for
        // writing nor be replaced by renaming a file over it.
        QVERIFY(QDir().mkpath(updaterPath() + "/inside"));
    }
    QSignalSpy closed(&w->lobby, &Tlobby::closed);
    // Unlike after a successful update, the send must succeed here, since the connection is kept.
    QVERIFY(sendVersion(*w, "1.8.0"));
    // Reported, and the lobby stays open with nothing started.
    QCOMPARE(m_prompts->messages.size(), 1);
    // Only the start is compared, because the reason after the colon depends on the system.
    QVERIFY2(m_prompts->messages.first().startsWith("The updater could not be written to " +
                                                    target + ": "),
             qPrintable(m_prompts->messages.first()));
    QVERIFY(m_started.isEmpty());
    QCOMPARE(closed.count(), 0);
    QVERIFY(w->lobby.connection().LoggedIn());
}

void TestSelfUpdate::downloadLobbyMenu_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestSelfUpdate::downloadLobbyMenu()
{
    QFETCH(bool, answer);
    // With the option off and no version sent by the test, the menu item alone has to bring about
    // the update.
    auto w = window(false);
    QVERIFY(w);
    QSignalSpy closed(&w->lobby, &Tlobby::closed);
    QAction *item = w->lobby.gamesCatalogue().downloadMenu()->DownloadLobby1;
    QCOMPARE(item->text(), QString("Download Lobby"));
    QVERIFY(item->isEnabled());
    m_prompts->answer = answer;
    item->trigger();
    QCOMPARE(m_prompts->questions, QStringList{downloadQuestion});
    // Yes leads to the same result as the automatic update, one start, the file written and the
    // lobby closed; No leaves all three undone.
    QCOMPARE(m_started.size(), answer ? 1 : 0);
    QCOMPARE(QFile::exists(updaterPath()), answer);
    QCOMPARE(closed.count(), answer ? 1 : 0);
}

void TestSelfUpdate::updatePanelButtons()
{
    // With the option off, a newer version brings up the panel without a question first.
    auto w = window(false);
    QVERIFY(w);
    const LobbyUi &ui = widgetsOf(w->lobby);
    QVERIFY(sendVersion(*w, "1.8.0"));
    QVERIFY(!ui.panel_downloadlobby->isHidden());
    QVERIFY(!ui.button_downloadlobby->accessibleName().isEmpty());
    QVERIFY(!ui.button_closedownloadlobby->accessibleName().isEmpty());

    // One spy covers both clicks: its count stays 0 after the close button and reaches 1 after the
    // download button.
    QSignalSpy closed(&w->lobby, &Tlobby::closed);
    QTest::mouseClick(ui.button_closedownloadlobby, Qt::LeftButton);
    QVERIFY(ui.panel_downloadlobby->isHidden());
    QCOMPARE(closed.count(), 0);

    // Shown again by the next catalogue; its download button sends the browser to the
    // installer and closes the lobby.
    QVERIFY(w->send("GAMES|vers:1.8.0"));
    QVERIFY(!ui.panel_downloadlobby->isHidden());
    QTest::mouseClick(ui.button_downloadlobby, Qt::LeftButton);
    QCOMPARE(m_opened, QList<QUrl>{QUrl("http://updates.example.net/lobby/zvlsetup.exe")});
    // This button leaves the download to the browser, so the embedded updater must not be started.
    QVERIFY(m_started.isEmpty());
    QCOMPARE(closed.count(), 1);
}

// The include below is needed because a class with Q_OBJECT is defined in this source file, not in
// a header.
QTEST_MAIN(TestSelfUpdate)
#include "tst_selfupdate.moc"
