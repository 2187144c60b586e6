// A joiner without the game downloads it end to end: a real lobbyd names the installer's path,
// a real zvsite serves the installer made by zvsetup and signed with minisign, ben's window
// fetches it, checks its signature, starts it (the installer runs for real and writes ben's
// installation record), and ben's second join plays a match of the installed zvgame against
// ann's. A tampered installer is refused and never started.
#include "AppPaths.h"
#include "Downloads.h"
#include "DownloadMenu.h"
#include "DownloadWindow.h"
#include "GamesCatalogue.h"
#include "GameLink.h"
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

// A zvsite process serving one folder on a free loopback port, stopped when the object goes.
class SiteProcess
{
public:
    ~SiteProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    bool start(const QString &root)
    {
        m_process.start(QStringLiteral(ZVSITE_PATH), {"--root", root, "--port", "0"});
        if (!m_process.waitForStarted(10000))
            return false;
        static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
        QByteArray output;
        while (!output.contains('\n') && m_process.waitForReadyRead(10000))
            output += m_process.readAllStandardOutput();
        m_port = quint16(listening.match(QString::fromUtf8(output)).captured(1).toUInt());
        return m_port != 0;
    }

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

// Runs zvsetup --make: an installer of zvgame as the game of the room, of the given version.
bool makeInstaller(const QString &out, const QString &version)
{
    QProcess setup;
    setup.setProcessChannelMode(QProcess::MergedChannels);
    setup.start(QStringLiteral(ZVSETUP_PATH),
                {"--make", out, "--program", ZVGAME_PATH, "--game", room, "--version", version});
    if (!setup.waitForFinished(30000) || setup.exitStatus() != QProcess::NormalExit ||
        setup.exitCode() != 0) {
        qWarning("zvsetup --make failed: %s", setup.readAll().constData());
        return false;
    }
    return true;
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

private:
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
    QString m_siteInstaller;
    QByteArray m_signedInstaller;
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

void TestDownloadEndToEnd::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_lobbyd = std::make_unique<LobbydProcess>();
    QVERIFY(startLobbydForWindows(*m_env, *m_lobbyd,
                                  "game:Dice:Dicenook:1.0.0:/" + installerPath.toUtf8() + "\n"));

    // The maker's site: the signed installer at the catalogue's path.
    const QString siteRoot = m_env->path("site");
    QVERIFY(QDir().mkpath(siteRoot + "/dicenook"));
    m_siteInstaller = siteRoot + "/" + installerPath;
    QVERIFY(makeInstaller(m_siteInstaller, "1.0.0"));
    m_keys = std::make_unique<MinisignKeys>(m_env->path("keys"));
    QVERIFY2(m_keys->isValid(), qPrintable(m_keys->error()));
    QVERIFY2(!m_keys->sign(m_siteInstaller).isEmpty(), qPrintable(m_keys->error()));
    m_signedInstaller = readFile(m_siteInstaller);
    QVERIFY(!m_signedInstaller.isEmpty());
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
    // As in the hosting tests: ben's window gets a game-link port of its own, and gets it
    // back after each game.
    m_benLinkPort = freeLoopbackPort();
    QVERIFY(m_ben->link().listen(m_benLinkPort));
    GameLink &benLink = m_ben->link();
    connect(&benLink, &GameLink::closed, this, [this, &benLink] {
        benLink.stopListening();
        benLink.listen(m_benLinkPort);
    });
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
    QVERIFY(!alreadyrunning("kivroz"));
}

void TestDownloadEndToEnd::cleanup()
{
    m_starter->killAll();
    QVERIFY(writeFile(m_siteInstaller, m_signedInstaller));
    if (Tdownload *window = m_ben->lobby.downloads().downloadWindow())
        window->close();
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

QTEST_MAIN(TestDownloadEndToEnd)
#include "tst_download_e2e.moc"
