// The lobby updating itself end to end: a lobby of version 1.7.9 reads "vers:1.8.0" in a real
// lobbyd's catalogue, the player agrees, and the lobby writes its updater beside its program,
// starts it for real and closes. The updater process fetches the lobby installer from a real
// zvsite, checks its minisign signature, runs it, and the installer puts zorviklobby_next
// (which reports 1.8.0) in the lobby's install folder with its record and desktop entry. A
// tampered installer is refused by the updater and nothing is installed. And a game whose
// installed version is behind the catalogue's is downloaded and installed for real when the
// player hosts it with Automatic Updates on.
#include "AppPaths.h"
#include "DownloadMenu.h"
#include "GamesCatalogue.h"
#include "Hosting.h"
#include "HostingGames.h"
#include "InstalledGames.h"
#include "LobbyConfig.h"
#include "LobbydHarness.h"
#include "LoggedInWindow.h"
#include "MinisignKeys.h"
#include "PrivateProfile.h"
#include "Prompts.h"
#include "SelfUpdate.h"
#include "SiteProcess.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// The updater's whole run (start-up, download, check, install, its one-second wait) on two
// busy cores.
constexpr int updatePatience = 60000;
const QString updateQuestion =
    QStringLiteral("Vid Urovu needs to be updated. It will close and install the new version. "
                   "Would you like to proceed with the update?");
const QString lobbySection = QStringLiteral("Software\\Zorvik\\VidUrovu");
const QString gamePath = QStringLiteral("dicenook/dicenooksetup.exe");
const QString autoUpdateLine =
    QStringLiteral(":DICENOOK is Automatically Updating. You will have to restart the game after "
                   "update is finished.:");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Runs zvsetup --make with the given kind arguments ("--lobby" or "--game", NAME).
bool makeInstaller(const QString &out, const QString &program, const QStringList &kind,
                   const QString &version)
{
    QProcess setup;
    setup.setProcessChannelMode(QProcess::MergedChannels);
    setup.start(QStringLiteral(ZVSETUP_PATH),
                QStringList{"--make", out, "--program", program, "--version", version} + kind);
    if (!setup.waitForFinished(30000) || setup.exitStatus() != QProcess::NormalExit ||
        setup.exitCode() != 0) {
        qWarning("zvsetup --make failed: %s", setup.readAll().constData());
        return false;
    }
    return true;
}

// The processes running the program file at path, also after the file was replaced. The lobby
// starts the updater detached, so the test finds it by its program; a process that ended (even
// one nobody reaped yet) has no program any more.
QList<pid_t> processesOf(const QString &path)
{
    const QFileInfo file(path);
    const QString folder = QFileInfo(file.path()).canonicalFilePath();
    QList<pid_t> found;
    if (folder.isEmpty())
        return found;
    const QString program = folder + QLatin1Char('/') + file.fileName();
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        bool number = false;
        const pid_t pid = pid_t(it.fileName().toInt(&number));
        const QString target = QFile::symLinkTarget(it.filePath() + QStringLiteral("/exe"));
        if (number && (target == program || target == program + QStringLiteral(" (deleted)")))
            found << pid;
    }
    return found;
}

// Sends this process's standard error to a file while it lives, so that the updater the lobby
// starts (which inherits it) writes its lines there.
class StderrToFile
{
public:
    explicit StderrToFile(const QString &path)
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int file = ::open(QFile::encodeName(path).constData(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (m_saved >= 0 && file >= 0)
            m_redirected = ::dup2(file, STDERR_FILENO) >= 0;
        if (file >= 0)
            ::close(file);
    }
    ~StderrToFile()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
    }
    bool isRedirected() const { return m_redirected; }

private:
    int m_saved = -1;
    bool m_redirected = false;
};

} // namespace

class TestSelfUpdateEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void tamperedLobbyInstallerIsRefused();
    void lobbyUpdatesItself();
    void hostingUpdatesOutdatedGame();

private:
    // Publishes the lobby installer, signed; changed after signing when tampered.
    bool publishLobby(bool tampered);
    // Logs a new player in with the lobby's program folder in the install folder; the lobby's
    // update question is answered with answer. True once logged in, or once the window closed
    // (to update itself, which can come before the login shows).
    bool logIn(Player &player, bool answer, const QSignalSpy *closed = nullptr);
    QString installFolder() const { return AppPaths::dataFolder() + QStringLiteral("/lobby"); }
    QString updaterPath() const { return installFolder() + QStringLiteral("/updater.exe"); }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<LobbydProcess> m_lobbyd;
    std::unique_ptr<SiteProcess> m_site;
    std::unique_ptr<MinisignKeys> m_keys;
    std::unique_ptr<RecordingPrompts> m_prompts;
    QString m_siteRoot;
    QString m_lobbyInstaller;
    QByteArray m_signedLobbyInstaller;
};

bool TestSelfUpdateEndToEnd::publishLobby(bool tampered)
{
    QByteArray bytes = m_signedLobbyInstaller;
    if (tampered)
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x01);
    return writeFile(m_lobbyInstaller, bytes);
}

bool TestSelfUpdateEndToEnd::logIn(Player &player, bool answer, const QSignalSpy *closed)
{
    player.lobby.selfUpdate().setProgramFolder(installFolder());
    m_prompts->answers = {answer};
    player.lobby.loginFlow().showloginbox();
    return QTest::qWaitFor(
        [&] { return player.lobby.connection().LoggedIn() || (closed && !closed->isEmpty()); },
        patience);
}

void TestSelfUpdateEndToEnd::initTestCase()
{
    // The lobby windows close here as they would end the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_env = std::make_unique<TestEnvironment>();
    m_lobbyd = std::make_unique<LobbydProcess>();
    QVERIFY(startLobbydForWindows(
        *m_env, *m_lobbyd, "game:Dice:Dicenook:2.0.0:/" + gamePath.toUtf8() + "\nvers:1.8.0\n"));

    m_siteRoot = m_env->path("site");
    QVERIFY(QDir().mkpath(m_siteRoot + "/lobby"));
    QVERIFY(QDir().mkpath(m_siteRoot + "/dicenook"));
    m_keys = std::make_unique<MinisignKeys>(m_env->path("keys"));
    QVERIFY2(m_keys->isValid(), qPrintable(m_keys->error()));
    m_lobbyInstaller = m_siteRoot + "/lobby/zvlsetup.exe";
    QVERIFY(makeInstaller(m_lobbyInstaller, ZORVIKLOBBY_NEXT_PATH, {"--lobby"}, "1.8.0"));
    QVERIFY2(!m_keys->sign(m_lobbyInstaller).isEmpty(), qPrintable(m_keys->error()));
    m_signedLobbyInstaller = readFile(m_lobbyInstaller);
    const QString gameInstaller = m_siteRoot + "/" + gamePath;
    QVERIFY(makeInstaller(gameInstaller, ZVGAME_PATH, {"--game", "Dicenook"}, "2.0.0"));
    QVERIFY2(!m_keys->sign(gameInstaller).isEmpty(), qPrintable(m_keys->error()));

    m_site = std::make_unique<SiteProcess>(QStringLiteral(ZVSITE_PATH));
    QVERIFY(m_site->start(m_siteRoot));
    {
        QFile config(m_env->configPath());
        QVERIFY(config.open(QIODevice::Append));
        config.write(QStringLiteral("GamePort=%1\nSite=%2\nPublisherKey=%3\n")
                         .arg(freeLoopbackPort())
                         .arg(m_site->address(), m_keys->publicKey())
                         .toUtf8());
    }
    QCOMPARE(LobbyConfig::instance().site, m_site->address());
    QVERIFY(QDir().mkpath(installFolder()));
    m_prompts = std::make_unique<RecordingPrompts>();
}

void TestSelfUpdateEndToEnd::init()
{
    m_prompts->messages.clear();
    m_prompts->questions.clear();
}

void TestSelfUpdateEndToEnd::cleanup()
{
    // An updater left waiting on a box by a failed check ends with the case that started it.
    const QList<pid_t> left = processesOf(updaterPath());
    for (const pid_t pid : left)
        ::kill(pid, SIGKILL);
    QVERIFY(QTest::qWaitFor([&] { return processesOf(updaterPath()).isEmpty(); }, patience));
}

void TestSelfUpdateEndToEnd::cleanupTestCase()
{
    m_site.reset();
    m_prompts.reset();
}

void TestSelfUpdateEndToEnd::tamperedLobbyInstallerIsRefused()
{
    QVERIFY(publishLobby(true));
    const QString log = m_env->path("updater-tampered.log");
    Player player("ann");
    QSignalSpy closed(&player.lobby, &Tlobby::closed);
    {
        StderrToFile capture(log);
        QVERIFY(capture.isRedirected());
        QVERIFY(logIn(player, true, &closed));
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, patience);
    }
    QCOMPARE(m_prompts->questions, QStringList{updateQuestion});
    const QList<pid_t> updaters = processesOf(updaterPath());
    QCOMPARE(updaters.size(), 1);

    // The updater refuses: its message waits in a box, and is on its standard error.
    const QByteArray refusal =
        "updater: There was an error in the update process. Please download Vid Urovu manually "
        "from " +
        m_site->address().toUtf8() + ".\n";
    QTRY_VERIFY2_WITH_TIMEOUT(readFile(log).contains(refusal), readFile(log).constData(),
                              updatePatience);
    const QByteArray lines = readFile(log);
    QVERIFY2(lines.contains("updater: Installing\nupdater: The signature does not match the "
                            "installer.\n"),
             lines.constData());
    QCOMPARE(processesOf(updaterPath()), updaters);
    QVERIFY(!QFileInfo::exists(installFolder() + "/zorviklobby"));
    QVERIFY(!QFileInfo::exists(AppPaths::dataFolder() + "/installers/zvlsetup.exe"));
    QCOMPARE(PrivateProfile(AppPaths::dataFolder() + "/registry.ini")
                 .readString(lobbySection, "Version"),
             QString());
    QVERIFY(!QFileInfo::exists(QFileInfo(AppPaths::dataFolder()).path() +
                               "/applications/net.zorvik.VidUrovu.desktop"));

    for (const pid_t pid : updaters)
        QCOMPARE(::kill(pid, SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(processesOf(updaterPath()).isEmpty(), patience);
}

void TestSelfUpdateEndToEnd::lobbyUpdatesItself()
{
    QVERIFY(publishLobby(false));
    const QString log = m_env->path("updater.log");
    Player player("ben");
    QSignalSpy closed(&player.lobby, &Tlobby::closed);
    {
        StderrToFile capture(log);
        QVERIFY(capture.isRedirected());
        QVERIFY(logIn(player, true, &closed));
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, patience);
    }
    QVERIFY(player.lobby.state().options.updates);
    QCOMPARE(m_prompts->questions, QStringList{updateQuestion});
    // The updater the lobby carries, written beside the lobby's program and running.
    QVERIFY(readFile(updaterPath()) == readFile(UPDATER_PATH));
    QVERIFY(QFileInfo(updaterPath()).isExecutable());
    QCOMPARE(processesOf(updaterPath()).size(), 1);

    // It ends on its own once the installer runs, removing what it downloaded.
    QTRY_VERIFY2_WITH_TIMEOUT(processesOf(updaterPath()).isEmpty(), readFile(log).constData(),
                              updatePatience);
    const QString installed = installFolder() + "/zorviklobby";
    const PrivateProfile records(AppPaths::dataFolder() + "/registry.ini");
    // The installer may still be writing after the updater ended.
    QTRY_COMPARE_WITH_TIMEOUT(records.readString(lobbySection, "Version"), QString("1.8.0"),
                              updatePatience);
    QCOMPARE(records.readString(lobbySection, "InstallPath"), installed);
    QVERIFY(!QFileInfo::exists(installFolder() + "/zvlsetup.exe"));
    QVERIFY(!QFileInfo::exists(AppPaths::dataFolder() + "/installers/zvlsetup.exe"));
    QVERIFY(readFile(installed) == readFile(ZORVIKLOBBY_NEXT_PATH));

    QProcess version;
    version.start(installed, {"--version"});
    QVERIFY(version.waitForFinished(30000));
    QCOMPARE(version.readAllStandardOutput(), QByteArray("Vid Urovu 1.8.0\n"));
    const QByteArray entry = readFile(QFileInfo(AppPaths::dataFolder()).path() +
                                      "/applications/net.zorvik.VidUrovu.desktop");
    QVERIFY2(entry.contains("\nExec=" + installed.toUtf8() + "\n"), entry.constData());

    const QByteArray lines = readFile(log);
    QVERIFY2(lines.contains(QStringLiteral("updater: Loading\nupdater: Received %1 bytes\n"
                                           "updater: Installing\n")
                                .arg(m_signedLobbyInstaller.size())
                                .toUtf8()),
             lines.constData());
    QVERIFY2(!lines.contains("There was an error"), lines.constData());
}

void TestSelfUpdateEndToEnd::hostingUpdatesOutdatedGame()
{
    // Dicenook is installed at 1.0.0, behind the catalogue's 2.0.0.
    PrivateProfile(AppPaths::dataFolder() + "/registry.ini")
        .writeStrings({{"Software\\Zorvik\\Dicenook", "InstallPath", ZVGAME_PATH},
                       {"Software\\Zorvik\\Dicenook", "Version", "1.0.0"}});
    Player player("cara");
    // The lobby's own update is declined here: the window stays for the game.
    QVERIFY(logIn(player, false));
    QTRY_COMPARE_WITH_TIMEOUT(m_prompts->questions, QStringList{updateQuestion}, patience);
    QVERIFY(player.lobby.state().options.updates);
    player.lobby.connection().JoinSubject("Dicenook");
    QTRY_COMPARE_WITH_TIMEOUT(player.lobby.state().currentRoom, QString("Dicenook"), patience);
    QTRY_VERIFY_WITH_TIMEOUT(player.lobby.gamesCatalogue().downloadMenu()->entry("Dicenook"),
                             patience);

    player.hosting().button_hostClick();
    const ShownLines chat = viewLines(player.ui().mainchat_gameroom);
    QVERIFY(chat.contains(qMakePair(autoUpdateLine, quint32(0x0000FF))));
    QVERIFY(player.lobby.state().hostedGame.isEmpty());

    // Downloaded, checked and installed for real: the record now names the installed copy.
    const QString program = AppPaths::dataFolder() + "/games/Dicenook/zvgame";
    QTRY_COMPARE_WITH_TIMEOUT(InstalledGames().lookup("Dicenook").version, QString("2.0.0"),
                              updatePatience);
    QCOMPARE(InstalledGames().lookup("Dicenook").installPath, program);
    QVERIFY(readFile(program) == readFile(ZVGAME_PATH));
    QCOMPARE(m_prompts->questions, QStringList{updateQuestion});
}

QTEST_MAIN(TestSelfUpdateEndToEnd)
#include "tst_selfupdate_e2e.moc"
