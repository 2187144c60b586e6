// The updater's window driven in-process against a real zvsite: the lobby installer fetched
// into the updater's folder, its signature checked, the checked copy started with the
// installer's switches and both files removed before the window closes; and what stops it: a
// missing installer, a bad or missing signature, a folder it cannot write to, a transfer that
// fails, the cancel button.
#include "LobbyConfig.h"
#include "MinisignKeys.h"
#include "Shell.h"
#include "SiteProcess.h"
#include "TestEnvironment.h"
#include "Tmain.h"
#include "UpdaterMessages.h"
#include "VerifiedInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace {

// Upper limit in milliseconds for each wait on the event loop or the site. The waits end as soon
// as their condition holds, so a large value only slows down a failing run.
constexpr int patience = 15000;
const QString installerName = QStringLiteral("zvlsetup.exe");
const QStringList switches{QStringLiteral("/SP-"), QStringLiteral("/silent"),
                           QStringLiteral("/noicons")};

// Repeatable pseudo-random bytes: the state wraps modulo 2^32 and each step yields its top byte,
// since the low bits of such a generator repeat quickly. Seed 11 gives a first state of
// 1032213998, so the first byte is 61. The same size and seed give the same content in every run,
// and different seeds keep two installers distinguishable.
QByteArray patterned(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = seed;
    for (char &byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return bytes;
}

// An unreadable or missing file gives an empty array, the same as an empty file. Comparing the
// result with the non-empty m_installer therefore still fails when the file is not there.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure too. Truncate matters because publish() writes over the
// installer left by the previous test.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Keeps the texts in lists in place of showing boxes, so that no test has to wait for a click.
// Errors and messages are kept apart because the tests check which of the two kinds the updater
// chose.
struct RecordingMessages : UpdaterMessages
{
    void error(QWidget *, const QString &text) override { errors << text; }
    void message(QWidget *, const QString &text) override { messages << text; }
    QStringList errors;
    QStringList messages;
};

// A program the updater started, with the bytes of its file and of the download at that
// moment (the timer removes both a second later).
struct Started
{
    QString program;
    QStringList arguments;
    QByteArray programBytes;
    QByteArray downloadBytes;
};

} // namespace

// Qt Test runs the private slots in order of declaration, with initTestCase() once at the start
// and init() and cleanup() around every test and data row. The site, keys and configuration are
// shared by all tests; the folder, window and recorded lists are per test.
class TestUpdater : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void windowAtStart();
    void installsSignedInstaller_data();
    void installsSignedInstaller();
    void missingInstallerAborts();
    void refusesUnverifiedInstaller_data();
    void refusesUnverifiedInstaller();
    void folderNotWritable_data();
    void folderNotWritable();
    void transferFails_data();
    void transferFails();
    void cancelStopsTheDownload();

private:
    // The site's lobby installer: bytes, signed by keys (none: no signature); changed after
    // signing when tamper is set.
    bool publish(const QByteArray &bytes, const MinisignKeys *keys, bool tamper = false);
    // Opens the updater on folder, as the program does, recording what it shows.
    Tmain *openUpdater(const QString &folder);
    QTimer *timer() const { return m_window->findChild<QTimer *>(QStringLiteral("Timer1")); }
    QLabel *label(const char *name) const
    {
        return m_window->findChild<QLabel *>(QLatin1String(name));
    }
    QPushButton *abortButton() const
    {
        return m_window->findChild<QPushButton *>(QStringLiteral("abortbutton"));
    }
    // Makes sure the site runs with exactly these switches, restarting it only when it is stopped
    // or has others.
    bool siteWith(const QStringList &siteSwitches);
    // Every request the site got so far: a request of the test's own goes last, so every
    // earlier one is in the site's log once it is.
    QStringList settledRequests();
    // Requests logged after openUpdater() took its count. If 3 were logged before, mid(3) leaves
    // the updater's own. It needs a running site, because settledRequests() has to reach it.
    QStringList requestsSinceOpen() { return settledRequests().mid(m_requestsBefore); }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<MinisignKeys> m_keys;
    std::unique_ptr<MinisignKeys> m_stranger;
    std::unique_ptr<SiteProcess> m_site;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Owns the window that openUpdater() returns as a plain pointer. Closing only hides it, so
    // that pointer stays usable until cleanup() resets this.
    std::unique_ptr<Tmain> m_window;
    RecordingMessages m_messages;
    QStringList m_statuses;
    QList<Started> m_started;
    QString m_siteRoot;
    QString m_siteInstaller;
    QByteArray m_installer;
    // Never reset, so each marker is unique in the run and one left in the log by an earlier call
    // cannot be taken for the new one.
    int m_markers = 0;
    qsizetype m_requestsBefore = 0;
};

bool TestUpdater::publish(const QByteArray &bytes, const MinisignKeys *keys, bool tamper)
{
    // Removed first, so that publishing without keys cannot leave a signature from an earlier call
    // beside the new bytes.
    QFile::remove(m_siteInstaller + ".minisig");
    if (!writeFile(m_siteInstaller, bytes))
        return false;
    if (keys && keys->sign(m_siteInstaller).isEmpty())
        return false;
    // Changed only after signing, so the signature belongs to the untouched bytes. One bit of the
    // middle byte flips, at index 153603 for the usual 307207 bytes. The size stays the same, so
    // the updater still reports the same byte count. Bytes must not be empty here.
    if (tamper) {
        QByteArray changed = bytes;
        changed[changed.size() / 2] = char(changed.at(changed.size() / 2) ^ 0x20);
        return writeFile(m_siteInstaller, changed);
    }
    return true;
}

Tmain *TestUpdater::openUpdater(const QString &folder)
{
    // Counted before the window exists: settledRequests() runs the event loop, which would start
    // the download before statusShown is connected. A stopped site cannot log a marker, so it is
    // not asked and the count is 0.
    m_requestsBefore = m_site->isRunning() ? settledRequests().size() : 0;
    m_window = std::make_unique<Tmain>(&m_messages, folder);
    connect(m_window.get(), &Tmain::statusShown, this,
            [this](const QString &text) { m_statuses << text; });
    m_window->show();
    return m_window.get();
}

bool TestUpdater::siteWith(const QStringList &siteSwitches)
{
    if (m_site->isRunning() && m_site->switches() == siteSwitches)
        return true;
    return m_site->restart(m_siteRoot, siteSwitches, patience);
}

QStringList TestUpdater::settledRequests()
{
    const QString marker = QStringLiteral("GET /marker%1").arg(++m_markers);
    // mid(4) cuts "GET " off the log entry: "GET /marker7" becomes the path "/marker7".
    HttpDownload::fetch(QUrl(m_site->address() + marker.mid(4)), 1024);
    if (!QTest::qWaitFor([&] { return m_site->requests().contains(marker); }, patience))
        return {QStringLiteral("the site did not log the marker")};
    QStringList requests = m_site->requests();
    // The markers are dropped so that neither the counts nor the compared lists contain the test's
    // own requests.
    requests.removeIf([](const QString &request) { return request.startsWith("GET /marker"); });
    return requests;
}

void TestUpdater::initTestCase()
{
    // The updater window closes itself in several tests. Without this, closing the last window
    // would ask the test application to quit.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_env = std::make_unique<TestEnvironment>();
    m_keys = std::make_unique<MinisignKeys>(m_env->path("keys"));
    QVERIFY2(m_keys->isValid(), qPrintable(m_keys->error()));
    m_stranger = std::make_unique<MinisignKeys>(m_env->path("stranger-keys"));
    QVERIFY2(m_stranger->isValid(), qPrintable(m_stranger->error()));

    m_siteRoot = m_env->path("site");
    QVERIFY(QDir().mkpath(m_siteRoot + "/lobby"));
    m_siteInstaller = m_siteRoot + "/lobby/" + installerName;
    // 307207 bytes, an odd size, so the file never ends on a boundary of power-of-two blocks and
    // the last piece is a partial one.
    m_installer = patterned(300 * 1024 + 7, 11);
    m_site = std::make_unique<SiteProcess>(QStringLiteral(ZVSITE_PATH));
    // Has to run before the configuration is written, which needs the site's address.
    QVERIFY(m_site->start(m_siteRoot));
    // Written before anything reads the configuration, which is read once per process.
    m_env->writeConfig(
        QStringLiteral("Site=%1/\nPublisherKey=%2\n").arg(m_site->address(), m_keys->publicKey()));
    QCOMPARE(LobbyConfig::instance().publisherKey, m_keys->publicKey());
    // The configured address ends in a slash and the expected one does not, so this also checks
    // that the slash is dropped. The tests append paths such as "/lobby/" to it.
    QCOMPARE(Tmain::siteAddress(), m_site->address());

    // Stands in for starting a process: it records the call and reports success, so the patterned
    // bytes are never executed. Both files are read inside the call because the timer deletes them
    // afterwards. The download's path comes from m_window, so only windows made by openUpdater()
    // have it recorded.
    Shell::setStarterForTesting([this](const QString &program, const QStringList &arguments) {
        const QString download =
            m_window ? m_window->programFolder() + "/" + installerName : QString();
        m_started.append({program, arguments, readFile(program), readFile(download)});
        return true;
    });
}

void TestUpdater::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_messages.errors.clear();
    m_messages.messages.clear();
    m_statuses.clear();
    m_started.clear();
    // Undoes what the previous test did to the site, such as a limited rate, a cut transfer or a
    // stop.
    QVERIFY(siteWith({}));
    // Earlier tests remove, replace or tamper with the site's installer, so each one begins with
    // the good, signed copy again.
    QVERIFY(publish(m_installer, m_keys.get()));
}

void TestUpdater::cleanup()
{
    // Destroyed after each test, also a failed one, while the recorder and folder it was given
    // still exist.
    m_window.reset();
    // This folder is not per test, so a copy left by a failed test would upset later checks that
    // no copy exists.
    QFile::remove(VerifiedInstaller::folder() + "/" + installerName);
}

void TestUpdater::cleanupTestCase()
{
    // The starter captures this test object, so it is dropped before the object goes away.
    Shell::setStarterForTesting({});
    m_site.reset();
}

void TestUpdater::windowAtStart()
{
    // Checked before the first pass of the event loop, which starts the download.
    Tmain window(&m_messages, m_folder->path());
    QCOMPARE(window.objectName(), QString("Tmain"));
    QCOMPARE(window.windowTitle(), QString("Lobby Updater"));
    auto *info = window.findChild<QLabel *>("InfoLabel");
    auto *info2 = window.findChild<QLabel *>("InfoLabel2");
    auto *button = window.findChild<QPushButton *>("abortbutton");
    auto *timer = window.findChild<QTimer *>("Timer1");
    QVERIFY(info && info2 && button && timer);
    // Until the updater sets them, the labels show their own names. folderNotWritable() relies on
    // this to tell that no status was ever shown.
    QCOMPARE(info->text(), QString("InfoLabel"));
    QCOMPARE(info2->text(), QString("InfoLabel2"));
    QCOMPARE(button->text(), QString("Cancel Lobby Update"));
    QVERIFY(!button->isEnabled());
    QVERIFY(!timer->isActive());
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 1000);

    window.show();
    // Waiting runs the event loop, so the download can begin from here on. The checks below
    // concern layout, not the label's text.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(info2->isHidden());
    // A fixed small window, larger only where a text would not fit otherwise.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(window.width() >= 191 && window.height() >= 81);
    // Allowed range: 191 to 251 wide and 81 to 111 high.
    QVERIFY2(window.width() <= 191 + 60 && window.height() <= 81 + 30,
             qPrintable(QString("%1x%2").arg(window.width()).arg(window.height())));
    // The longest status, and the button's text, fit inside the window.
    const int longest =
        info->fontMetrics().horizontalAdvance(QStringLiteral("Received 9999999999 bytes"));
    QVERIFY(info->width() >= longest);
    QVERIFY(button->width() >= button->sizeHint().width());
    QVERIFY(window.rect().contains(info->geometry()));
    QVERIFY(window.rect().contains(button->geometry()));
    QVERIFY(info->geometry().bottom() < button->geometry().top());
}

void TestUpdater::installsSignedInstaller_data()
{
    QTest::addColumn<QByteArray>("before"); // a zvlsetup.exe already in the folder
    QTest::newRow("fresh folder") << QByteArray();
    // 512000 bytes, longer than the new installer's 307207. Overwriting without truncation would
    // leave 204793 old bytes at the end, and the comparison of downloadBytes would fail.
    QTest::newRow("older installer in the folder") << patterned(500 * 1024, 12);
}

void TestUpdater::installsSignedInstaller()
{
    QFETCH(QByteArray, before);
    const QString target = m_folder->path() + "/" + installerName;
    const QString copy = VerifiedInstaller::folder() + "/" + installerName;
    if (!before.isEmpty())
        QVERIFY(writeFile(target, before));

    Tmain *window = openUpdater(m_folder->path());
    QTRY_COMPARE_WITH_TIMEOUT(m_started.size(), 1, patience);
    QCOMPARE(m_window->url(), m_site->address() + "/lobby/" + installerName);
    // The checked copy is started, holding exactly the site's bytes; the download beside the
    // updater was overwritten, not added to.
    const Started &started = m_started.first();
    QCOMPARE(started.program, copy);
    QCOMPARE(started.arguments, switches);
    QVERIFY(started.programBytes == m_installer);
    QVERIFY(started.downloadBytes == m_installer);
    // Running progress such as "1000 bytes" goes to the label only, so exactly three statuses are
    // expected however many pieces arrive.
    QCOMPARE(m_statuses,
             QStringList({"Loading", QStringLiteral("Received %1 bytes").arg(m_installer.size()),
                          "Installing"}));
    QCOMPARE(label("InfoLabel2")->text(), installerName);
    QVERIFY(label("InfoLabel2")->isHidden());
    QVERIFY(!abortButton()->isEnabled());
    // 1 does not mean success: a refused installer and a failed transfer end with it too. A
    // cancelled download and a missing installer give 2.
    QCOMPARE(window->outcome(), 1);

    // A second later the timer removes both files and closes the window.
    QVERIFY(window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), patience);
    QVERIFY(!timer()->isActive());
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo::exists(copy));
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(m_messages.errors, QStringList());
    QCOMPARE(m_messages.messages, QStringList());
    QCOMPARE(m_statuses.size(), 3);
    // The order counts: the signature is requested after the installer.
    QCOMPARE(requestsSinceOpen(), QStringList({"GET /lobby/" + installerName,
                                               "GET /lobby/" + installerName + ".minisig"}));
}

void TestUpdater::missingInstallerAborts()
{
    QVERIFY(QFile::remove(m_siteInstaller));
    QVERIFY(QFile::remove(m_siteInstaller + ".minisig"));
    Tmain *window = openUpdater(m_folder->path());
    // The timer runs for only a second, so a slow poll may find the window already closed. Either
    // state shows that the abort was handled.
    QTRY_VERIFY_WITH_TIMEOUT(timer()->isActive() || !window->isVisible(), patience);
    QCOMPARE(m_statuses, QStringList({"Loading", "Download Aborted"}));
    QCOMPARE(label("InfoLabel")->text(), QString("Download Aborted"));
    QCOMPARE(window->outcome(), 2);
    QVERIFY(!abortButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), patience);
    QVERIFY(m_started.isEmpty());
    QCOMPARE(m_messages.errors, QStringList());
    QCOMPARE(m_messages.messages, QStringList());
    QVERIFY(!QFileInfo::exists(m_folder->path() + "/" + installerName));
    // No signature is asked for what never arrived.
    QCOMPARE(requestsSinceOpen(), QStringList({"GET /lobby/" + installerName}));
}

void TestUpdater::refusesUnverifiedInstaller_data()
{
    QTest::addColumn<QString>("signer"); // "publisher", "stranger" or "" for none
    QTest::addColumn<bool>("tamper");
    QTest::newRow("changed after signing") << "publisher" << true;
    QTest::newRow("signed by another key") << "stranger" << false;
    // An empty signer becomes a null key pointer, for which publish() writes no signature.
    QTest::newRow("no signature on the site") << "" << false;
}

void TestUpdater::refusesUnverifiedInstaller()
{
    QFETCH(QString, signer);
    QFETCH(bool, tamper);
    const MinisignKeys *keys = signer == "publisher"  ? m_keys.get()
                               : signer == "stranger" ? m_stranger.get()
                                                      : nullptr;
    QVERIFY(publish(m_installer, keys, tamper));
    const QString target = m_folder->path() + "/" + installerName;

    Tmain *window = openUpdater(m_folder->path());
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.messages.size(), 1, patience);
    QCOMPARE(m_messages.messages.first(),
             "There was an error in the update process. Please download Vid Urovu manually from " +
                 m_site->address() + ".");
    // The same statuses as in a successful run, as "Installing" is shown before the signature
    // decides. Only the message and the empty m_started tell the two apart.
    QCOMPARE(m_statuses,
             QStringList({"Loading", QStringLiteral("Received %1 bytes").arg(m_installer.size()),
                          "Installing"}));
    QVERIFY(m_started.isEmpty());
    QVERIFY(!QFileInfo::exists(VerifiedInstaller::folder() + "/" + installerName));
    QCOMPARE(window->outcome(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), patience);
    // The refused download is removed as well, by the time the window has closed.
    QVERIFY(!QFileInfo::exists(target));
    // Checked again after closing, in case the timer had started something after the first check.
    QVERIFY(m_started.isEmpty());
    QCOMPARE(m_messages.errors, QStringList());
}

void TestUpdater::folderNotWritable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("installer's name taken by a folder") << "folder in the way";
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("read-only folder") << "read-only";
}

void TestUpdater::folderNotWritable()
{
    QFETCH(QString, kind);
    QString folder = m_folder->path();
    if (kind == "folder in the way") {
        // A folder with the installer's name cannot be opened for writing as a file, whoever runs
        // the test.
        QVERIFY(QDir(folder).mkdir(installerName));
    } else if (kind == "missing") {
        folder += "/gone";
    } else {
        // Permission bits do not hold root back, so the file would be created and the expected
        // error would not come.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString target = folder + "/" + installerName;

    Tmain *window = openUpdater(folder);
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.errors.size(), 1, patience);
    // Given back before the checks below, any of which may end the test early.
    QFile::setPermissions(m_folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Only the beginning is compared, which leaves the text after the path open.
    QVERIFY2(m_messages.errors.first().startsWith("Cannot create file \"" + target + "\""),
             qPrintable(m_messages.errors.first()));
    // Nothing fetched, nothing started; the window stays until the user closes it.
    QVERIFY(m_statuses.isEmpty());
    QCOMPARE(label("InfoLabel")->text(), QString("InfoLabel"));
    QCOMPARE(label("InfoLabel2")->text(), installerName);
    QVERIFY(!abortButton()->isEnabled());
    QVERIFY(!timer()->isActive());
    QVERIFY(window->isVisible());
    QCOMPARE(requestsSinceOpen(), QStringList());
    QVERIFY(m_started.isEmpty());
    QCOMPARE(m_messages.messages, QStringList());
}

void TestUpdater::transferFails_data()
{
    QTest::addColumn<QStringList>("siteSwitches"); // {"stopped"}: no site listening
    QTest::addColumn<QString>("error");
    // Not a real switch: transferFails() recognises this value and stops the site.
    QTest::newRow("connection refused")
        << QStringList{"stopped"} << "The server 127.0.0.1 could not be reached.";
    // Expects "The download was cut off after 1000 of 307207 bytes." Data functions run after
    // initTestCase(), so m_installer is already filled.
    QTest::newRow("cut off") << QStringList{"--cut-after", "1000"}
                             << QStringLiteral("The download was cut off after 1000 of %1 bytes.")
                                    .arg(m_installer.size());
}

void TestUpdater::transferFails()
{
    QFETCH(QStringList, siteSwitches);
    QFETCH(QString, error);
    if (siteSwitches == QStringList{"stopped"})
        m_site->stop();
    else
        QVERIFY(siteWith(siteSwitches));

    Tmain *window = openUpdater(m_folder->path());
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.errors.size(), 1, patience);
    QCOMPARE(m_messages.errors.first(), error);
    // No "Received" status may appear, as the transfer did not complete.
    QCOMPARE(m_statuses, QStringList({"Loading"}));
    QCOMPARE(window->outcome(), 1);
    QVERIFY(!abortButton()->isEnabled());
    // No install, no timer: the window stays with the box's reason until the user closes it.
    QVERIFY(!timer()->isActive());
    QVERIFY(window->isVisible());
    QVERIFY(m_started.isEmpty());
    QCOMPARE(m_messages.messages, QStringList());
}

void TestUpdater::cancelStopsTheDownload()
{
    // Two million bytes against a rate of 200000 keep the transfer going long enough for the click
    // to land in the middle of it.
    QVERIFY(publish(patterned(2 * 1000 * 1000, 13), m_keys.get()));
    QVERIFY(siteWith({"--rate", "200000"}));
    Tmain *window = openUpdater(m_folder->path());
    static const QRegularExpression progress(QStringLiteral("^\\d+ bytes$"));
    // The pattern matches "4096 bytes" but not "Received 4096 bytes", so it holds only while the
    // transfer is still running.
    QTRY_VERIFY_WITH_TIMEOUT(progress.match(label("InfoLabel")->text()).hasMatch(), patience);
    QVERIFY(abortButton()->isEnabled());
    abortButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(timer()->isActive() || !window->isVisible(), patience);
    QCOMPARE(m_statuses, QStringList({"Loading", "Download Aborted"}));
    QCOMPARE(window->outcome(), 2);
    QVERIFY(!abortButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), patience);
    QVERIFY(m_started.isEmpty());
    // The part already received must not stay behind in the updater's folder.
    QVERIFY(!QFileInfo::exists(m_folder->path() + "/" + installerName));
    QCOMPARE(m_messages.errors, QStringList());
    QCOMPARE(m_messages.messages, QStringList());
}

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
