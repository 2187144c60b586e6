// A joiner without the game downloads it end to end: a real lobbyd names the installer's path,
// a real zvsite serves the installer made by zvsetup and signed with minisign, ben's window
// fetches it, checks its signature, starts it (the installer runs for real and writes ben's
// installation record), and ben's second join plays a match of the installed zvgame against
// ann's. A tampered installer is refused and never started. Against the same real zvsite,
// restarted with its slow and cut-off switches: a missing installer, an aborted and a cut-off
// transfer, a foreign or missing signature, and a second game chosen during a download.
#include "AppPaths.h"
#include "Downloads.h"
#include "DownloadMenu.h"
#include "DownloadWindow.h"
#include "GamesCatalogue.h"
#include "Hosting.h"
#include "HostingGames.h"
#include "InstalledGames.h"
#include "LobbyConfig.h"
#include "LobbydHarness.h"
#include "LoginFlow.h"
#include "MinisignKeys.h"
#include "NamedLock.h"
#include "PrivateProfile.h"
#include "Prompts.h"
#include "Shell.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

const QString room = QStringLiteral("Dicenook");
const QString annsGame = QStringLiteral("ann - Dicenook");
const QString installerPath = QStringLiteral("dicenook/setup.exe");
const QString downloadNow = QStringLiteral("Dicenook not installed. Download Now?");
const QString installSection = QStringLiteral("Software\\Zorvik\\Dicenook");

// A zvsite process serving one folder on a loopback port (0: a free one), stopped when the
// object goes.
class SiteProcess
{
public:
    ~SiteProcess() { stop(); }

    bool start(const QString &root, quint16 port = 0, const QStringList &switches = {})
    {
        m_process.start(QStringLiteral(ZVSITE_PATH),
                        QStringList{"--root", root, "--port", QString::number(port)} + switches);
        if (!m_process.waitForStarted(10000))
            return false;
        static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
        QByteArray output;
        while (!output.contains('\n') && m_process.waitForReadyRead(10000))
            output += m_process.readAllStandardOutput();
        m_port = quint16(listening.match(QString::fromUtf8(output)).captured(1).toUInt());
        if (m_port == 0)
            stop(); // it could not listen: the port is still taken
        return m_port != 0;
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    quint16 port() const { return m_port; }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// The installers the lobby starts from its data folder.
QString installersFolder()
{
    return AppPaths::dataFolder() + QStringLiteral("/installers/");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs zvsetup --make: an installer of zvgame as the given game (the room's by default), of
// the given version.
bool makeInstaller(const QString &out, const QString &version, const QString &game = room)
{
    QProcess setup;
    setup.setProcessChannelMode(QProcess::MergedChannels);
    setup.start(QStringLiteral(ZVSETUP_PATH),
                {"--make", out, "--program", ZVGAME_PATH, "--game", game, "--version", version});
    if (!setup.waitForFinished(30000) || setup.exitStatus() != QProcess::NormalExit ||
        setup.exitCode() != 0) {
        qWarning("zvsetup --make failed: %s", setup.readAll().constData());
        return false;
    }
    return true;
}

// The games of the site cases, each with its own installer on the site: the file names differ
// so that what one case saved never stands in for another's.
const QString signedGame = QStringLiteral("Tilegrove");
const QString signedPath = QStringLiteral("tilegrove/tilegrove-setup.exe");
const QString missingGame = QStringLiteral("Hollowmere");
const QString missingPath = QStringLiteral("hollowmere/hollowmere-setup.exe");
const QString forgedGame = QStringLiteral("Forgewick");
const QString forgedPath = QStringLiteral("forgewick/forgewick-setup.exe");
const QString unsignedGame = QStringLiteral("Barrowfen");
const QString unsignedPath = QStringLiteral("barrowfen/barrowfen-setup.exe");
const QString slowGame = QStringLiteral("Slowmarsh");
const QString slowPath = QStringLiteral("slowmarsh/slowmarsh-setup.exe");
constexpr qsizetype slowSize = 2 * 1000 * 1000;
const QStringList slowSite = {"--rate", "200000"};
const QString busy = QStringLiteral("You are currently downloading a game. Please try again after "
                                    "the download and installation is complete.");

QByteArray catalogueLine(const QString &game, const QString &path)
{
    return QStringLiteral("game:Dice:%1:1.0.0:/%2\n").arg(game, path).toUtf8();
}

// The count of "<n> bytes" in the download window's progress text, -1 for any other text.
qint64 bytesShown(const Tdownload *window)
{
    static const QRegularExpression shown(QStringLiteral("^(\\d+) bytes$"));
    const QRegularExpressionMatch match = shown.match(window->infolabel->text());
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

class TestDownloadEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void tamperedInstallerIsRefused_data();
    void tamperedInstallerIsRefused();
    void joinerDownloadsInstallsAndPlays();
    void siteOutcomes_data();
    void siteOutcomes();
    void abortMidway();
    void busyDownloadRefusesAnother();

private:
    // The site address is read once per process, so every site of a case runs on the first
    // site's port: the site is stopped and started again there with the case's switches.
    bool restartSite(const QStringList &switches);
    // Opens the download of a catalogue game as the download menu does and presses "get".
    Tdownload *startDownload(const QString &game);
    Game *gameOf(const QString &player) const { return m_starter->gameOf(player); }
    bool start(const QString &program, const QStringList &arguments);

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<LobbydProcess> m_lobbyd;
    std::unique_ptr<SiteProcess> m_site;
    std::unique_ptr<MinisignKeys> m_keys;
    std::unique_ptr<RecordingPrompts> m_prompts;
    std::unique_ptr<Player> m_ann;
    std::unique_ptr<Player> m_ben;
    std::unique_ptr<GameStarter> m_starter;
    QString m_siteRoot;
    QStringList m_siteSwitches;
    QString m_siteInstaller;
    QByteArray m_signedInstaller;
    qsizetype m_tilegroveSize = 0;
    QString m_address;
    quint16 m_benLinkPort = 0;
    // The programs the windows started, in order; and of the installers among them, the
    // arguments they were given and how they ended (-1: did not end).
    QStringList m_programs;
    QList<QStringList> m_installerArguments;
    QList<int> m_installerExits;
};

// Installers run to their end before the lobby goes on, as a player's installer would before
// the player joins again; games start as in the hosting tests.
bool TestDownloadEndToEnd::start(const QString &program, const QStringList &arguments)
{
    m_programs << program;
    if (!program.startsWith(installersFolder()))
        return m_starter->start(program, arguments);
    m_installerArguments << arguments;
    QProcess installer;
    installer.setProcessChannelMode(QProcess::MergedChannels);
    installer.start(program, arguments);
    if (!installer.waitForStarted(10000))
        return false;
    const bool finished = installer.waitForFinished(30000);
    const QByteArray output = installer.readAll();
    m_installerExits << (finished && installer.exitStatus() == QProcess::NormalExit
                             ? installer.exitCode()
                             : -1);
    if (m_installerExits.last() != 0)
        qWarning("the installer failed: %s", output.constData());
    return finished;
}

bool TestDownloadEndToEnd::restartSite(const QStringList &switches)
{
    const quint16 port = m_site->port();
    m_site->stop();
    m_siteSwitches = switches;
    // The port the killed site held may stay taken for a moment.
    return QTest::qWaitFor([&] { return m_site->start(m_siteRoot, port, switches); }, patience);
}

Tdownload *TestDownloadEndToEnd::startDownload(const QString &game)
{
    Downloads &downloads = m_ben->lobby.downloads();
    emit m_ben->lobby.gamesCatalogue().downloadMenu()->entryChosen(game);
    Tdownload *window = downloads.downloadWindow();
    if (!window->isVisible() || window->label_gamename->text() != game)
        return nullptr;
    window->getbutton->click();
    return window;
}

void TestDownloadEndToEnd::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_lobbyd = std::make_unique<LobbydProcess>();
    QVERIFY(startLobbydForWindows(
        *m_env, *m_lobbyd,
        "game:Dice:Dicenook:1.0.0:/" + installerPath.toUtf8() + "\n" +
            catalogueLine(signedGame, signedPath) + catalogueLine(missingGame, missingPath) +
            catalogueLine(forgedGame, forgedPath) + catalogueLine(unsignedGame, unsignedPath) +
            catalogueLine(slowGame, slowPath)));

    // The maker's site: the signed installer at the catalogue's path.
    m_siteRoot = m_env->path("site");
    const QString &siteRoot = m_siteRoot;
    QVERIFY(QDir().mkpath(siteRoot + "/dicenook"));
    m_siteInstaller = siteRoot + "/" + installerPath;
    QVERIFY(makeInstaller(m_siteInstaller, "1.0.0"));
    m_keys = std::make_unique<MinisignKeys>(m_env->path("keys"));
    QVERIFY2(m_keys->isValid(), qPrintable(m_keys->error()));
    QVERIFY2(!m_keys->sign(m_siteInstaller).isEmpty(), qPrintable(m_keys->error()));
    m_signedInstaller = readFile(m_siteInstaller);
    QVERIFY(!m_signedInstaller.isEmpty());

    // The site cases' installers; none of them at missingPath.
    for (const QString &path : {signedPath, forgedPath, unsignedPath, slowPath})
        QVERIFY(QDir().mkpath(QFileInfo(siteRoot + "/" + path).path()));
    QVERIFY(makeInstaller(siteRoot + "/" + signedPath, "1.0.0", signedGame));
    QVERIFY2(!m_keys->sign(siteRoot + "/" + signedPath).isEmpty(), qPrintable(m_keys->error()));
    m_tilegroveSize = QFileInfo(siteRoot + "/" + signedPath).size();
    QVERIFY(m_tilegroveSize > 1000);
    QVERIFY(makeInstaller(siteRoot + "/" + forgedPath, "1.0.0", forgedGame));
    const MinisignKeys stranger(m_env->path("stranger-keys"));
    QVERIFY2(stranger.isValid(), qPrintable(stranger.error()));
    QVERIFY2(!stranger.sign(siteRoot + "/" + forgedPath).isEmpty(), qPrintable(stranger.error()));
    QVERIFY(makeInstaller(siteRoot + "/" + unsignedPath, "1.0.0", unsignedGame));
    QVERIFY(!QFileInfo::exists(siteRoot + "/" + unsignedPath + ".minisig"));
    // Never completed, so any bytes do.
    QVERIFY(writeFile(siteRoot + "/" + slowPath, QByteArray(slowSize, 'z')));

    m_site = std::make_unique<SiteProcess>();
    QVERIFY(m_site->start(siteRoot));

    // The site, the key and the games' port go into the shared configuration before the
    // process reads it.
    {
        QFile config(m_env->configPath());
        QVERIFY(config.open(QIODevice::Append));
        config.write(QStringLiteral("GamePort=%1\nSite=%2\nPublisherKey=%3\n")
                         .arg(freeLoopbackPort())
                         .arg(m_site->address(), m_keys->publicKey())
                         .toUtf8());
    }
    // ann's installation record. The two windows share this process's data folder, where ben
    // would have his own on his own machine: the record stays while ann's window checks it
    // (at login, for the catalogue's install states, and when she hosts) and is taken away
    // before ben's first join, so the only record ben's window ever finds is the one his
    // installer writes.
    QVERIFY(QDir().mkpath(AppPaths::dataFolder()));
    PrivateProfile registry(AppPaths::dataFolder() + "/registry.ini");
    registry.writeString(installSection, "InstallPath", ZVGAME_PATH);
    registry.writeString(installSection, "Version", "1.0.0");
    QCOMPARE(InstalledGames().lookup(room).installPath, QString(ZVGAME_PATH));

    m_address = LoginFlow::getipnumber().left(20);
    m_prompts = std::make_unique<RecordingPrompts>();
    m_ann = std::make_unique<Player>("ann");
    m_ben = std::make_unique<Player>("ben");
    // As in the hosting tests: ben's window gets a game-link port of its own; the link
    // listens there again after each game.
    m_benLinkPort = freeLoopbackPort();
    QVERIFY(m_ben->link().listen(m_benLinkPort));
    const LobbyConfig &shared = LobbyConfig::instance();
    QCOMPARE(shared.site, m_site->address());
    QCOMPARE(shared.publisherKey, m_keys->publicKey());
    m_starter = std::make_unique<GameStarter>(*m_env);
    QVERIFY(m_starter->configure("ann", shared.gamePort, shared.gameLinkPort));
    QVERIFY(m_starter->configure("ben", shared.gamePort, m_benLinkPort));
    Shell::setStarterForTesting([this](const QString &program, const QStringList &arguments) {
        return start(program, arguments);
    });

    for (Player *p : {m_ann.get(), m_ben.get()}) {
        p->lobby.loginFlow().showloginbox();
        QTRY_VERIFY_WITH_TIMEOUT(p->lobby.connection().LoggedIn(), patience);
    }
    QAction *assisted = m_ann->ui().menu_assisted;
    if (assisted->isChecked())
        assisted->trigger();
    QVERIFY(!assisted->isChecked());
    for (Player *p : {m_ann.get(), m_ben.get()}) {
        p->lobby.connection().JoinSubject(room);
        QTRY_COMPARE_WITH_TIMEOUT(p->lobby.state().currentRoom, room, patience);
        QTRY_VERIFY_WITH_TIMEOUT(p->lobby.gamesCatalogue().downloadMenu()->entry(room), patience);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_ann->ui().listbox_gameroom->count(), 2, patience);
    QTRY_COMPARE_WITH_TIMEOUT(m_ben->ui().listbox_gameroom->count(), 2, patience);
    // ben's window asks before it downloads (automatic updates would fetch the game unasked);
    // set after the login, which loads the saved options.
    m_ben->options.setimage("image_updates", 0);
    QVERIFY(!m_ben->lobby.state().options.updates);
    m_prompts->messages.removeAll("Check to make sure there is only one Lobby open");
    QCOMPARE(m_prompts->messages, QStringList());
    QCOMPARE(m_prompts->questions, QStringList());
}

void TestDownloadEndToEnd::init()
{
    m_prompts->messages.clear();
    m_prompts->questions.clear();
    m_starter->clear();
    m_programs.clear();
    m_installerArguments.clear();
    m_installerExits.clear();
    QVERIFY(QDir(installersFolder()).removeRecursively());
    QVERIFY(!alreadyrunning("kivroz"));
}

void TestDownloadEndToEnd::cleanup()
{
    m_starter->killAll();
    QVERIFY(writeFile(m_siteInstaller, m_signedInstaller));
    Downloads &downloads = m_ben->lobby.downloads();
    if (downloads.isDownloading()) {
        downloads.abortbuttonClick();
        QTRY_VERIFY_WITH_TIMEOUT(!downloads.isDownloading(), patience);
    }
    if (Tdownload *window = downloads.downloadWindow())
        window->close();
    if (!m_siteSwitches.isEmpty())
        QVERIFY(restartSite({}));
    QVERIFY(QTest::qWaitFor(
        [this] {
            return m_ann->link().isListening() && m_ben->link().isListening() &&
                   hostedGames(*m_ann).isEmpty() && hostedGames(*m_ben).isEmpty();
        },
        patience));
}

void TestDownloadEndToEnd::cleanupTestCase()
{
    Shell::setStarterForTesting({});
    if (m_starter)
        m_starter->clear();
    m_ann.reset();
    m_ben.reset();
    m_prompts.reset();
}

void TestDownloadEndToEnd::tamperedInstallerIsRefused_data()
{
    QTest::addColumn<QByteArray>("served");
    QByteArray flipped = m_signedInstaller;
    flipped[flipped.size() / 2] = char(flipped.at(flipped.size() / 2) ^ 0x01);
    QTest::newRow("one byte changed") << flipped;
    // A working installer of another version, under the signature of the signed one.
    const QString other = m_env->path("other-setup.exe");
    QByteArray another;
    if (makeInstaller(other, "6.6.6"))
        another = readFile(other);
    QTest::newRow("another installer") << another;
}

void TestDownloadEndToEnd::tamperedInstallerIsRefused()
{
    QFETCH(QByteArray, served);
    QVERIFY(!served.isEmpty());
    QVERIFY(served != m_signedInstaller);
    QVERIFY(writeFile(m_siteInstaller, served));
    const QString registryBefore = QString::fromUtf8(readFile(AppPaths::dataFolder() + "/registry.ini"));

    Downloads &downloads = m_ben->lobby.downloads();
    emit m_ben->lobby.gamesCatalogue().downloadMenu()->entryChosen(room);
    Tdownload *window = downloads.downloadWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(downloads.url(), m_site->address() + "/" + installerPath);
    window->getbutton->click();
    QVERIFY(downloads.isDownloading());
    QTRY_VERIFY_WITH_TIMEOUT(!downloads.isDownloading(), patience);

    // The whole file arrived, and was refused: nothing started, nothing installed.
    QCOMPARE(window->infolabel3->text(), QString("An Error has Occurred."));
    QCOMPARE(window->infolabel->text(),
             QStringLiteral("Received %1 bytes").arg(served.size()));
    QCOMPARE(window->reason(), QString("The signature does not match the installer."));
    QVERIFY(window->isVisible());
    QVERIFY(window->getbutton->isEnabled());
    QCOMPARE(m_programs, QStringList());
    QVERIFY(!QFileInfo::exists(installersFolder() + "setup.exe"));
    QCOMPARE(QString::fromUtf8(readFile(AppPaths::dataFolder() + "/registry.ini")),
             registryBefore);
    QCOMPARE(m_prompts->messages, QStringList());
    QCOMPARE(m_prompts->questions, QStringList());
}

void TestDownloadEndToEnd::joinerDownloadsInstallsAndPlays()
{
    // ann hosts the game her record names.
    QPushButton *host = m_ann->ui().button_host;
    host->click();
    QTRY_VERIFY_WITH_TIMEOUT(gameOf("ann"), patience);
    QCOMPARE(m_programs, QStringList({ZVGAME_PATH}));
    QCOMPARE(gameOf("ann")->arguments, QStringList({"ann", m_address, "true", "e"}));
    QTRY_VERIFY_WITH_TIMEOUT(gameOf("ann")->output.contains("Waiting for a player"), patience);
    QTRY_VERIFY_WITH_TIMEOUT(hostedGames(*m_ben).contains(annsGame), patience);

    // ben's machine has no record of the game (see initTestCase).
    QVERIFY(QFile::remove(AppPaths::dataFolder() + "/registry.ini"));
    QVERIFY(InstalledGames().lookup(room).installPath.isEmpty());

    // ben's join asks, and his yes opens the download of the catalogue's installer.
    m_prompts->answer = true;
    m_ben->hosting().joinit(annsGame);
    QCOMPARE(m_prompts->questions, QStringList({downloadNow}));
    QVERIFY(m_ben->hosting().joinTarget().isEmpty());
    Downloads &downloads = m_ben->lobby.downloads();
    Tdownload *window = downloads.downloadWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(window->label_gamename->text(), room);
    QCOMPARE(downloads.url(), m_site->address() + "/" + installerPath);
    QCOMPARE(m_programs.size(), 1);

    window->getbutton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!downloads.isDownloading(), patience);
    QVERIFY2(window->reason().isEmpty(), qPrintable(window->reason()));
    QCOMPARE(m_programs.size(), 2);
    QCOMPARE(m_programs.last(), installersFolder() + "setup.exe");
    QCOMPARE(readFile(m_programs.last()), m_signedInstaller);
    QCOMPARE(m_installerArguments, QList<QStringList>({{"/SP-", "/silent", "/noicons"}}));
    QCOMPARE(m_installerExits, QList<int>({0}));
    QVERIFY(!window->isVisible());

    // The installer wrote ben's record, naming its own copy of the game.
    const InstalledGame installed = InstalledGames().lookup(room);
    QCOMPARE(installed.installPath, AppPaths::dataFolder() + "/games/Dicenook/zvgame");
    QCOMPARE(installed.version, QString("1.0.0"));
    QVERIFY(QFileInfo(installed.installPath).isExecutable());
    QCOMPARE(readFile(installed.installPath), readFile(ZVGAME_PATH));

    // ben joins again: the installed game plays ann's.
    m_ben->hosting().joinit(annsGame);
    QCOMPARE(m_ben->hosting().joinTarget(), QString("ann"));
    QTRY_VERIFY_WITH_TIMEOUT(gameOf("ben"), patience);
    QCOMPARE(m_programs.last(), installed.installPath);
    Game *annsRun = gameOf("ann");
    Game *bensRun = gameOf("ben");
    QCOMPARE(bensRun->arguments, QStringList({"ben", m_address, "false", "e"}));
    QTRY_VERIFY2_WITH_TIMEOUT(annsRun->finished() && bensRun->finished(),
                              (annsRun->output + "\n" + bensRun->output).constData(), patience);
    QVERIFY2(annsRun->finishedWell(), annsRun->output.constData());
    QVERIFY2(bensRun->finishedWell(), bensRun->output.constData());
    const QStringList match = fileLines(annsRun->transcript);
    QCOMPARE(match.size(), 6);
    QCOMPARE(match.first(), QString("match ann vs ben, 3 rounds"));
    QVERIFY(match.at(3).startsWith("round 3: ann "));
    QVERIFY(match.last().startsWith("winner: "));
    QCOMPARE(fileLines(bensRun->transcript), match);
    QCOMPARE(m_programs.size(), 3);
    QCOMPARE(m_prompts->questions, QStringList({downloadNow}));
    QCOMPARE(m_prompts->messages, QStringList());
}

void TestDownloadEndToEnd::siteOutcomes_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QString>("progress"); // the whole of infolabel's last text, a pattern
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("refusal"); // why the arrived installer was refused
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("installed");

    const QString received = QStringLiteral("Received %1 bytes").arg(m_tilegroveSize);
    QTest::newRow("signed installer") << signedGame << signedPath << QStringList() << received
                                      << 1 << QString() << QStringList() << true;
    QTest::newRow("not on the site") << missingGame << missingPath << QStringList()
                                     << "Download Aborted" << 2 << QString() << QStringList()
                                     << false;
    // The last progress report may come before the last bytes, or not at all.
    QTest::newRow("cut off") << signedGame << signedPath << QStringList{"--cut-after", "1000"}
                             << "Loading\\.*|\\d+ bytes" << 1 << QString()
                             << QStringList{QStringLiteral(
                                    "The download was cut off after 1000 of %1 bytes.")
                                                .arg(m_tilegroveSize)}
                             << false;
    QTest::newRow("signed by another key")
        << forgedGame << forgedPath << QStringList() << "Received \\d+ bytes" << 1
        << "The signature was made with another key." << QStringList() << false;
    QTest::newRow("no signature")
        << unsignedGame << unsignedPath << QStringList() << "Received \\d+ bytes" << 1
        << "The installer's signature could not be fetched." << QStringList() << false;
}

void TestDownloadEndToEnd::siteOutcomes()
{
    QFETCH(QString, game);
    QFETCH(QString, path);
    QFETCH(QStringList, switches);
    QFETCH(QString, progress);
    QFETCH(int, outcome);
    QFETCH(QString, refusal);
    QFETCH(QStringList, messages);
    QFETCH(bool, installed);
    if (!switches.isEmpty())
        QVERIFY(restartSite(switches));
    const QString registry = AppPaths::dataFolder() + "/registry.ini";
    const QString registryBefore = QString::fromUtf8(readFile(registry));
    const QString saved = installersFolder() + QFileInfo(path).fileName();

    Downloads &downloads = m_ben->lobby.downloads();
    Tdownload *window = startDownload(game);
    QVERIFY(window);
    QCOMPARE(downloads.url(), m_site->address() + "/" + path);
    QVERIFY(downloads.isDownloading());
    QTRY_VERIFY_WITH_TIMEOUT(!downloads.isDownloading(), patience);

    QVERIFY2(QRegularExpression("^(" + progress + ")$").match(window->infolabel->text()).hasMatch(),
             qPrintable(window->infolabel->text()));
    QCOMPARE(downloads.outcome(), outcome);
    QCOMPARE(window->reason(), refusal);
    QCOMPARE(m_prompts->messages, messages);
    QCOMPARE(m_prompts->questions, QStringList());
    if (installed) {
        QVERIFY(!window->isVisible());
        QCOMPARE(m_programs, QStringList({saved}));
        QCOMPARE(readFile(saved), readFile(m_siteRoot + "/" + path));
        QCOMPARE(m_installerArguments, QList<QStringList>({{"/SP-", "/silent", "/noicons"}}));
        QCOMPARE(m_installerExits, QList<int>({0}));
        const InstalledGame record = InstalledGames().lookup(game);
        QCOMPARE(record.installPath, AppPaths::dataFolder() + "/games/" + game + "/zvgame");
        QCOMPARE(record.version, QString("1.0.0"));
        return;
    }
    // Nothing started, nothing installed; the window stays for another try.
    QVERIFY(window->isVisible());
    QVERIFY(window->getbutton->isEnabled());
    QVERIFY(!window->abortbutton->isEnabled());
    if (refusal.isEmpty())
        QVERIFY2(window->infolabel3->text() != "Installing" &&
                     window->infolabel3->text() != "An Error has Occurred.",
                 qPrintable(window->infolabel3->text()));
    else
        QCOMPARE(window->infolabel3->text(), QString("An Error has Occurred."));
    QCOMPARE(m_programs, QStringList());
    QVERIFY(!QFileInfo::exists(saved));
    QCOMPARE(QString::fromUtf8(readFile(registry)), registryBefore);
}

void TestDownloadEndToEnd::abortMidway()
{
    QVERIFY(restartSite(slowSite));
    Downloads &downloads = m_ben->lobby.downloads();
    Tdownload *window = startDownload(slowGame);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(bytesShown(window) > 0, patience);
    QVERIFY(downloads.isDownloading());
    QVERIFY(bytesShown(window) < slowSize);
    QVERIFY(window->abortbutton->isEnabled());

    window->abortbutton->click();
    QCOMPARE(window->infolabel->text(), QString("Download has been aborted."));
    QCOMPARE(window->infolabel3->text(), QString("Download Aborted"));
    QTRY_VERIFY_WITH_TIMEOUT(!downloads.isDownloading(), patience);
    QCOMPARE(window->infolabel->text(), QString("Download Aborted"));
    QCOMPARE(window->infolabel3->text(), QString("Download Aborted"));
    QCOMPARE(downloads.outcome(), 2);
    QVERIFY(window->isVisible());
    QVERIFY(window->getbutton->isEnabled());
    QVERIFY(!window->abortbutton->isEnabled());
    QCOMPARE(m_programs, QStringList());
    QVERIFY(!QFileInfo::exists(installersFolder() + QFileInfo(slowPath).fileName()));
    QCOMPARE(m_prompts->messages, QStringList());
}

void TestDownloadEndToEnd::busyDownloadRefusesAnother()
{
    QVERIFY(restartSite(slowSite));
    Downloads &downloads = m_ben->lobby.downloads();
    Tdownload *window = startDownload(slowGame);
    QVERIFY(window);
    const QString slowUrl = m_site->address() + "/" + slowPath;
    QTRY_VERIFY_WITH_TIMEOUT(bytesShown(window) > 0, patience);

    emit m_ben->lobby.gamesCatalogue().downloadMenu()->entryChosen(signedGame);
    QCOMPARE(m_prompts->messages, QStringList({busy}));
    QVERIFY(!downloads.downloadpopup("get_" + signedGame));
    QCOMPARE(m_prompts->messages, QStringList({busy, busy}));

    // The running download is untouched and goes on.
    QVERIFY(downloads.isDownloading());
    QCOMPARE(downloads.url(), slowUrl);
    QCOMPARE(window->label_gamename->text(), slowGame);
    QVERIFY(window->isVisible());
    QVERIFY(!window->getbutton->isEnabled());
    QVERIFY(window->abortbutton->isEnabled());
    const qint64 before = bytesShown(window);
    QTRY_VERIFY_WITH_TIMEOUT(bytesShown(window) > before, patience);
    QVERIFY(downloads.isDownloading());
    QCOMPARE(m_programs, QStringList());
}

QTEST_MAIN(TestDownloadEndToEnd)
#include "tst_download_e2e.moc"
