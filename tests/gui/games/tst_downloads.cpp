// Game downloads through the main window: the download window opened from the download menu
// and by hosting, the transfer from a small web site inside the test, the installer's
// signature check against the publisher's key and its start, and the web pages the menus open.
// Installers are recorded, not started, except where a test says so.
#include "LoggedInWindow.h"

#include "DownloadMenu.h"
#include "DownloadWindow.h"
#include "Downloads.h"
#include "GamesCatalogue.h"
#include "Hosting.h"
#include "LobbyConfig.h"
#include "MinisignKeys.h"
#include "Prompts.h"
#include "RoomsTree.h"
#include "Shell.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

// Drives game downloads end to end against a web site that runs inside the test process. Once per
// run, the site and two key pairs are made and written into the lobby's configuration; before each
// test, the pages, recorded starts, opened addresses and prompts are reset. A typical test logs
// in, sends the catalogue, puts pages on the site, opens the window, clicks its button and waits
// while the installer and then its .minisig are fetched. Results are read from the window's
// labels, the site's request list and the recorded starts. The site answers only while the event
// loop runs, so a plain check right after a click sees the state before any answer.
Q_DECLARE_METATYPE(MinisignKeys::Form)

namespace {

// Permissions of the owner, the group and others (the "user" ones repeat the owner's).
QFileDevice::Permissions modeOf(const QString &path)
{
    // The mask keeps the owner, group and other digits and drops the third one, the "user" bits. A
    // file open to its owner alone therefore gives exactly 0x7000, and any group or other bit
    // breaks an equality check.
    return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
}

// A web site of fixed pages on the loopback interface. A page can stop after part of its
// body and keep the connection open, as a slow server does, or close it there.
class WebSite : public QObject
{
public:
    // Tests fill this by position, as in {200, bytes, 3000, true}, so the order of the fields is
    // part of its use. New fields belong at the end, with a default.
    struct Page
    {
        int status = 200;
        QByteArray body;
        qint64 sendFirst = -1;        // bytes of the body sent before stopping; -1 all of it
        bool closeAfterFirst = false; // stop by closing rather than by waiting
        bool sayLength = true;        // send a Content-Length
    };

    WebSite()
    {
        // No port is given, so the system picks a free one. A failed listen leaves port() at 0,
        // which initTestCase checks.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Takes every waiting connection; nextPendingConnection returns null once none is
            // left. Each socket deletes itself after disconnecting, whichever side closed it.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    void put(const QString &path, const Page &page) { m_pages.insert(path, page); }
    void clear()
    {
        m_pages.clear();
        requests.clear();
    }

    QStringList requests; // the paths asked for, in order

private:
    void serve(QTcpSocket *socket)
    {
        // A request may arrive in pieces, so the bytes are gathered per socket until the blank
        // line that ends the headers. The requests served here have no body, so that line is also
        // the end of the request.
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        // Copied out before the entry is removed, because pending refers into the hash and must
        // not be used after that. "GET /a HTTP/1.1" splits into three parts, and part 1 is the
        // path.
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        const QString path =
            requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
        requests << path;
        // A path nobody has put answers 404. The tests for a missing signature and for a 404
        // installer rely on this and simply put no page.
        const Page page = m_pages.value(path, Page{404, "no such page", -1, false, true});
        // With HTTP/1.0 the close of the connection can mark the end of the body, so a page sent
        // without a length can still be complete.
        QByteArray head = "HTTP/1.0 " + QByteArray::number(page.status) +
                          (page.status < 400 ? " OK\r\n" : " Not Found\r\n");
        head += "Content-Type: application/octet-stream\r\n";
        // The length announced is that of the whole body, even when sendFirst holds part of it
        // back. That is how a client can tell that a transfer was cut short.
        if (page.sayLength)
            head += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n";
        socket->write(head + "\r\n");
        // Zero counts as a stop too: the headers go out and no body follows. Only a negative value
        // sends the whole page.
        if (page.sendFirst >= 0) {
            socket->write(page.body.left(page.sendFirst));
            if (page.closeAfterFirst)
                socket->disconnectFromHost();
            // Without closeAfterFirst the socket stays open here, so the transfer hangs until the
            // client gives up. Tests that use this must abort the download themselves.
            return;
        }
        socket->write(page.body);
        // disconnectFromHost closes only after the bytes already written have gone out, so the
        // body is not truncated.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    // Putting a path again replaces its page, which lets a test serve a broken installer first and
    // a good one for the second attempt.
    QHash<QString, Page> m_pages;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// The paths differ in form: Rollstorm's starts with a slash and the others do not, Tullop's runs
// through a "test" folder, which makes it a game still to come, and Hexfall's ends in a slash and
// names no file.
const QString catalogue =
    QStringList{"game:Dice:Dicenook:1.2:dicenook/dicenooksetup.sh",
                "game:Dice:Rollstorm:1.5:/rollstorm/rollstormsetup.sh",
                "game:Word:Tullop:1.0:tullop/test/tullopsetup.sh",
                "game:Word:Glimmix:2.0:glimmix/glimmixsetup.sh", "game:Misc:Hexfall:1.0:hexfall/"}
        .join("/r/");

// Dicenook's catalogue path as the site sees it, with the leading slash. The two must change
// together, or the lobby asks for a page that was never put.
const QString installerPath = "/dicenook/dicenooksetup.sh";
const QString errorShown = "An Error has Occurred.";

// The byte count of the progress line ("<n> bytes"), -1 when it shows something else.
// Progress comes in reports a few times a second, so a test waits for a count, not for an
// exact one.
qint64 bytesShown(const Tdownload *download)
{
    // For example, "50000 bytes" loses its last six characters and gives 50000. The final
    // "Received 200020 bytes" also ends that way, so it is ruled out by its beginning; waiting for
    // a count above 0 thus means a transfer in progress.
    const QString text = download->infolabel->text();
    if (!text.endsWith(" bytes") || text.startsWith("Received"))
        return -1;
    bool number = false;
    const qint64 count = text.chopped(6).toLongLong(&number);
    return number ? count : -1;
}

// An installer big enough to arrive in several blocks.
QByteArray installerBytes(char fill = 'i')
{
    // A valid script that does nothing: 12 bytes of start, 200000 of filler inside a shell comment
    // and 8 of ending, 200020 in all. Another fill character gives a different file of the same
    // length.
    return "#!/bin/sh\n# " + QByteArray(200000, fill) + "\nexit 0\n";
}

} // namespace

// Qt Test runs the private slots in the order declared here, with init and cleanup around each
// run. A slot ending in _data is not a test: it fills the table for the test of the same name,
// which then runs once per row.
class TestDownloads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void comingSoon();
    void popupNamesTheGameAndItsAddress_data();
    void popupNamesTheGameAndItsAddress();
    void secondPopupWhileDownloading();
    void installerNameRefused_data();
    void installerNameRefused();
    void signedInstallerStarts_data();
    void signedInstallerStarts();
    void automaticUpdateDownloadsAtOnce();
    void untrustedInstallerStartsNothing_data();
    void untrustedInstallerStartsNothing();
    void unsafeInstallersFolder_data();
    void unsafeInstallersFolder();
    void installerThatCannotStart();
    void httpError_data();
    void httpError();
    void abortMidway();
    void cutOffDownload();
    void progressWithoutSize();
    void headerLinesShowAsDots();
    void realInstallerRuns();
    void gameDescriptionPage_data();
    void gameDescriptionPage();
    void ladderAndCommunityPages();

private:
    bool start(LoggedInWindow &w);
    // Returns the signature file's content, or nothing when the file to sign could not be written;
    // callers check for an empty result.
    QByteArray sign(const MinisignKeys &keys, const QByteArray &bytes,
                    MinisignKeys::Form form = MinisignKeys::Form::Prehashed);
    // Serves a signed installer at installerPath.
    void serveSigned(const QByteArray &bytes);
    // Returns null when the window did not open, so callers verify the pointer before using it.
    Tdownload *openDicenook(LoggedInWindow &w);
    QString site() const { return QString("http://127.0.0.1:%1").arg(m_site->port()); }
    QString dataPath(const QString &relative) const
    {
        return m_world->env.path("data/Zorvik/" + relative);
    }

    // Declared before the key pairs, so it is destroyed after them and the folder outlives the
    // objects made from paths in it.
    QTemporaryDir m_keyFolder;
    std::unique_ptr<MinisignKeys> m_keys;
    std::unique_ptr<MinisignKeys> m_otherKeys;
    std::unique_ptr<WebSite> m_site;
    std::unique_ptr<ScriptedWorld> m_world;
    std::unique_ptr<RecordingPrompts> m_prompts;
    QList<QStringList> m_started; // program, then its arguments
    QList<QUrl> m_opened;
    // What the recording starter reports back. It is read at the moment of the start, so a test
    // may change it after init has installed the starter.
    bool m_startWorks = true;
};

void TestDownloads::initTestCase()
{
    // The keys and the site must exist before the world, because the configuration written for the
    // world holds the site's port and the public key.
    m_keys = std::make_unique<MinisignKeys>(m_keyFolder.filePath("publisher"));
    QVERIFY2(m_keys->isValid(), qPrintable(m_keys->error()));
    m_otherKeys = std::make_unique<MinisignKeys>(m_keyFolder.filePath("other"));
    QVERIFY2(m_otherKeys->isValid(), qPrintable(m_otherKeys->error()));
    m_site = std::make_unique<WebSite>();
    QVERIFY(m_site->port() != 0);
    m_world = std::make_unique<ScriptedWorld>(
        0x2C41, QString("Site=%1\nCommunity=http://community.example.net/zorvik\n"
                        "PublisherKey=%2\n")
                    .arg(site(), m_keys->publicKey()));
    // Shows that the lobby really took in this configuration. It is read once per process, so
    // every test here shares the same site and publisher key.
    QCOMPARE(LobbyConfig::instance().publisherKey, m_keys->publicKey());
    // Installed once for the whole run, unlike the starter, which init installs anew because one
    // test takes it away.
    Shell::setOpenerForTesting([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
}

void TestDownloads::init()
{
    m_prompts = std::make_unique<RecordingPrompts>();
    m_started.clear();
    m_opened.clear();
    m_startWorks = true;
    // No page outlives its test: each one puts what it needs, and everything else answers 404.
    m_site->clear();
    QFile::remove(dataPath("installers")); // a link or file left by a test, not followed
    // Only a real folder is left for this call, since the remove above fails on a folder and
    // changes nothing. In the other order, a leftover link would have the folder it points to
    // emptied.
    QDir(dataPath("installers")).removeRecursively();
    Shell::setStarterForTesting([this](const QString &program, const QStringList &arguments) {
        m_started << (QStringList{program} + arguments);
        return m_startWorks;
    });
}

void TestDownloads::cleanup()
{
    // Runs after the test function has returned, also after a failed check, so the test's window
    // is already gone when the recorder goes.
    m_prompts.reset();
}

void TestDownloads::cleanupTestCase()
{
    // Both recorders captured this object, so they are taken out before it is destroyed.
    Shell::setStarterForTesting({});
    Shell::setOpenerForTesting({});
}

bool TestDownloads::start(LoggedInWindow &w)
{
    // The steps stop at the first failure. Finding Dicenook in the menu shows that the catalogue
    // has been worked through, so tests can use its entries directly.
    return w.logIn("Me") && w.send("GAMES|" + catalogue) &&
           w.lobby.gamesCatalogue().downloadMenu()->entry("Dicenook");
}

QByteArray TestDownloads::sign(const MinisignKeys &keys, const QByteArray &bytes,
                               MinisignKeys::Form form)
{
    const QString file = m_keyFolder.filePath("signed.bin");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    out.write(bytes);
    // Closed before signing, so that all bytes have left the buffer and the signature covers the
    // whole file.
    out.close();
    // Every call signs under the same file name, so the previous signature is cleared away and
    // cannot be taken for the new one.
    QFile::remove(file + ".minisig");
    return keys.sign(file, form);
}

void TestDownloads::serveSigned(const QByteArray &bytes)
{
    const QByteArray signature = sign(*m_keys, bytes);
    // A failed check returns from this helper only. The test is marked as failed but carries on,
    // with nothing put on the site.
    QVERIFY(!signature.isEmpty());
    m_site->put(installerPath, {200, bytes});
    m_site->put(installerPath + ".minisig", {200, signature});
}

Tdownload *TestDownloads::openDicenook(LoggedInWindow &w)
{
    // Goes straight to the popup that the menu and hosting also lead to. The game is named with
    // "get_" in front.
    w.lobby.downloads().downloadpopup("get_Dicenook");
    Tdownload *download = w.lobby.downloads().downloadWindow();
    return download->isVisible() ? download : nullptr;
}

// ---- opening the window ----

void TestDownloads::comingSoon()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    Downloads &downloads = w.lobby.downloads();
    // Chosen from the menu: the installer path names a test build.
    w.lobby.gamesCatalogue().downloadMenu()->entry("Tullop")->trigger();
    QCOMPARE(m_prompts->messages, QStringList{"Stay Tuned, this Game is coming soon!"});
    QVERIFY(!downloads.downloadWindow()->isVisible());
    // The lobby is new in this test, so an address here could only come from the refused popup:
    // the refusal has to come before the address is set.
    QVERIFY(downloads.url().isEmpty());
    QVERIFY(m_site->requests.isEmpty());
}

void TestDownloads::popupNamesTheGameAndItsAddress_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("path");
    QTest::newRow("menu") << "menu"
                          << "Dicenook"
                          << "/dicenook/dicenooksetup.sh";
    QTest::newRow("hosting") << "hosting"
                             << "Dicenook"
                             << "/dicenook/dicenooksetup.sh";
    // One "/" between the site and the path, as the demo catalogue's paths start with one.
    QTest::newRow("path with a leading slash") << "menu"
                                               << "Rollstorm"
                                               << "/rollstorm/rollstormsetup.sh";
    // The joins of the adult rooms ask for their game in small letters.
    QTest::newRow("small letters") << "hosting"
                                   << "glimmix"
                                   << "/glimmix/glimmixsetup.sh";
}

void TestDownloads::popupNamesTheGameAndItsAddress()
{
    QFETCH(QString, how);
    QFETCH(QString, game);
    QFETCH(QString, path);
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    // The last check compares the window's centre with the lobby's, so the lobby needs a real
    // place on the screen before the popup opens.
    w.lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.lobby));
    if (how == "menu")
        w.lobby.gamesCatalogue().downloadMenu()->entry(game)->trigger();
    else
        emit w.lobby.hosting().downloadRequested("get_" + game);
    Tdownload *download = w.lobby.downloads().downloadWindow();
    QVERIFY(download->isVisible());
    QVERIFY(m_prompts->messages.isEmpty());
    QCOMPARE(download->windowTitle(), QString("Download Zorvik Games"));
    QVERIFY(download->windowFlags() & Qt::WindowStaysOnTopHint);
    // The labels show the name as it was asked for, so "glimmix" stays in small letters although
    // the catalogue entry that supplies the address is "Glimmix".
    QCOMPARE(download->label_gamename->text(), game);
    QCOMPARE(download->label_gamename2->text(), game);
    QCOMPARE(download->Label1->text(), QString("Please Make Sure"));
    QCOMPARE(download->Label2->text(), QString("IS CLOSED"));
    QCOMPARE(download->Label3->text(), QString("Before Proceeding!!"));
    QCOMPARE(download->getbutton->text(), QString("Download And Install Now"));
    QVERIFY(download->getbutton->isEnabled());
    QVERIFY(!download->abortbutton->isEnabled());
    QVERIFY(download->infolabel2->isHidden());
    QCOMPARE(w.lobby.downloads().url(), site() + path);
    // Nothing is fetched until the player says so.
    QVERIFY(m_site->requests.isEmpty());
    // Centred on the main window.
    QTRY_VERIFY(
        (download->frameGeometry().center() - w.lobby.frameGeometry().center()).manhattanLength() <
        4);
}

void TestDownloads::secondPopupWhileDownloading()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    const QByteArray bytes = installerBytes();
    // The site sends 1000 of the 200020 bytes and then waits, so the first download is still
    // running when the second game is chosen.
    m_site->put(installerPath, {200, bytes, 1000});
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    const QString url = w.lobby.downloads().url();
    download->getbutton->click();
    // Waits for body bytes rather than just the click, so the second popup meets a transfer that
    // is really under way.
    QTRY_VERIFY(bytesShown(download) > 0);
    QVERIFY(w.lobby.downloads().isDownloading());

    w.lobby.gamesCatalogue().downloadMenu()->entry("Rollstorm")->trigger();
    QCOMPARE(m_prompts->messages,
             QStringList{"You are currently downloading a game. Please try again after the "
                         "download and installation is complete."});
    // The running download is untouched.
    QCOMPARE(download->label_gamename->text(), QString("Dicenook"));
    QCOMPARE(download->label_gamename2->text(), QString("Dicenook"));
    QCOMPARE(w.lobby.downloads().url(), url);
    QCOMPARE(download->infolabel3->text(), QString("Downloading: dicenooksetup.sh"));
    QVERIFY(!download->getbutton->isEnabled());
    QVERIFY(download->abortbutton->isEnabled());
    QCOMPARE(m_site->requests, QStringList{installerPath});
    // A test build still says "coming soon" first.
    m_prompts->messages.clear();
    w.lobby.downloads().downloadpopup("get_Tullop");
    QCOMPARE(m_prompts->messages, QStringList{"Stay Tuned, this Game is coming soon!"});

    // The site holds the connection open, so this download would not end by itself.
    download->abortbutton->click();
    QTRY_VERIFY(!w.lobby.downloads().isDownloading());
}

void TestDownloads::installerNameRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("status");
    const QString noFile = "The installer's address names no file.";
    const QString taken = "The installer's name is taken by one of the lobby's own files.";
    // A URL ending in "/" would make the data folder itself the target.
    QTest::newRow("a folder's address") << "hexfall/"
                                        << "/hexfall/" << noFile;
    QTest::newRow("dot") << "hexfall/."
                         << "/hexfall/." << noFile;
    QTest::newRow("dot dot") << "hexfall/.."
                             << "/hexfall/.." << noFile;
    // The data folder's own files and folders are never overwritten, nor deleted at close.
    QTest::newRow("the settings file") << "x/zorvlobby.ini"
                                       << "/x/zorvlobby.ini" << taken;
    // Written with a capital although the records are kept in registry.ini: a name that differs
    // only in case must be refused too.
    QTest::newRow("the installation records") << "x/Registry.ini"
                                              << "/x/Registry.ini" << taken;
    QTest::newRow("the games folder") << "x/games"
                                      << "/x/games" << taken;
}

void TestDownloads::installerNameRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, url);
    QFETCH(QString, status);
    // Made beforehand so that the "games" row meets an existing folder and the last check can show
    // that it was left alone.
    QVERIFY(QDir().mkpath(dataPath("games")));
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    // Put into the menu directly, so each row can try any path without a catalogue line of its
    // own.
    w.lobby.gamesCatalogue().downloadMenu()->addEntry("Misc", "Oddname", 0, path, 0, false);
    w.lobby.downloads().downloadpopup("get_Oddname");
    Tdownload *download = w.lobby.downloads().downloadWindow();
    QVERIFY(download->isVisible());
    QCOMPARE(w.lobby.downloads().url(), site() + url);
    // Opening the window succeeds even for these paths; the name is judged when the button is
    // clicked. The status is there at once, without waiting for the network.
    download->getbutton->click();
    QCOMPARE(download->infolabel3->text(), status);
    QVERIFY(!w.lobby.downloads().isDownloading());
    QVERIFY(download->getbutton->isEnabled());
    QVERIFY(!download->abortbutton->isEnabled());
    // Files on this list are deleted when the lobby closes, so a refused name on it would cost the
    // lobby its own settings, records or games.
    QVERIFY(w.lobby.state().downloaded.isEmpty());
    // Gives a request sent by mistake time to reach the site, which can record it only while the
    // event loop runs.
    QTest::qWait(100);
    QVERIFY(m_site->requests.isEmpty());
    QVERIFY(m_started.isEmpty());
    QVERIFY(m_prompts->messages.isEmpty());
    QVERIFY(QFileInfo(dataPath("games")).isDir());
}

// ---- downloading and installing ----

void TestDownloads::signedInstallerStarts_data()
{
    // A column of this type, and fetching it with QFETCH, needs the metatype declared at the top
    // of the file.
    QTest::addColumn<MinisignKeys::Form>("form");
    QTest::newRow("prehashed signature") << MinisignKeys::Form::Prehashed;
    QTest::newRow("legacy signature") << MinisignKeys::Form::Legacy;
}

void TestDownloads::automaticUpdateDownloadsAtOnce()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    serveSigned(installerBytes());
    // Hosting and joining ask for it when the game is missing or outdated and the option is on.
    QSignalSpy asked(&w.lobby.hosting(), &Hosting::autoUpdateRequested);
    emit w.lobby.hosting().autoUpdateRequested("Dicenook");
    // The spy would also count a repeat, so this shows that handling the request does not raise it
    // again.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(lastLine(widgetsOf(w.lobby).mainchat_gameroom),
             QString(":DICENOOK is Automatically Updating. You will have to restart the game "
                     "after update is finished.:"));
    QCOMPARE(lastLineColor(widgetsOf(w.lobby).mainchat_gameroom), 0x0000FFu);
    // The download starts without the button.
    QTRY_COMPARE(m_started.size(), 1);
    // Skips the program's path and compares its three arguments, which ask for an installation
    // without questions.
    QCOMPARE(m_started.first().mid(1), (QStringList{"/SP-", "/silent", "/noicons"}));
    QVERIFY(m_prompts->messages.isEmpty());

    // An opening that is refused (here a game still to come) starts nothing.
    m_started.clear();
    emit w.lobby.hosting().autoUpdateRequested("Tullop");
    QCOMPARE(m_prompts->messages, QStringList{"Stay Tuned, this Game is coming soon!"});
    QVERIFY(!w.lobby.downloads().isDownloading());
    QVERIFY(m_started.isEmpty());
}

void TestDownloads::signedInstallerStarts()
{
    QFETCH(MinisignKeys::Form, form);
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    const QByteArray bytes = installerBytes();
    // Signed here rather than through serveSigned, which knows only the default form.
    const QByteArray signature = sign(*m_keys, bytes, form);
    QVERIFY(!signature.isEmpty());
    m_site->put(installerPath, {200, bytes});
    m_site->put(installerPath + ".minisig", {200, signature});
    // Chosen from the menu, then the button.
    w.lobby.gamesCatalogue().downloadMenu()->entry("Dicenook")->trigger();
    Tdownload *download = w.lobby.downloads().downloadWindow();
    QVERIFY(download->isVisible());
    QTest::mouseClick(download->getbutton, Qt::LeftButton);
    QCOMPARE(download->infolabel2->text(), QString("dicenooksetup.sh"));

    // The window hides itself only when the installer was started; after any failure it stays
    // open. This makes it the signal to wait for.
    QTRY_VERIFY(!download->isVisible());
    const QString installer = dataPath("installers/dicenooksetup.sh");
    // The program started is the copy in the installers folder, not the file that was downloaded
    // into the data folder.
    QCOMPARE(m_started, (QList<QStringList>{{installer, "/SP-", "/silent", "/noicons"}}));
    // The order matters too: the signature is asked for only once the installer has arrived.
    QCOMPARE(m_site->requests, (QStringList{installerPath, installerPath + ".minisig"}));
    QCOMPARE(download->infolabel->text(), QString("Received %1 bytes").arg(bytes.size()));
    QCOMPARE(download->infolabel3->text(), QString("Installing"));
    QVERIFY(download->getbutton->isEnabled());
    QVERIFY(!download->abortbutton->isEnabled());
    // The outcome is already 1 while a transfer is running, as abortMidway shows, so isDownloading
    // is checked as well.
    QCOMPARE(w.lobby.downloads().outcome(), 1);
    QVERIFY(!w.lobby.downloads().isDownloading());
    QVERIFY(m_prompts->messages.isEmpty());

    // What is started is exactly what was checked, in a folder only the user may write to.
    QFile started(installer);
    QVERIFY(started.open(QIODevice::ReadOnly));
    QCOMPARE(started.readAll(), bytes);
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // An exact comparison: a single permission for the group or others would fail it.
    QCOMPARE(modeOf(installer), ownerOnly);
    QCOMPARE(modeOf(dataPath("installers")), ownerOnly);
    // Both the download and the started copy go when the lobby closes.
    QCOMPARE(w.lobby.state().downloaded, (QStringList{dataPath("dicenooksetup.sh"), installer}));
    QFile saved(dataPath("dicenooksetup.sh"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), bytes);
}

void TestDownloads::untrustedInstallerStartsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // empty: the signature check's own words
    QTest::newRow("no signature") << "missing"
                                  << "The installer's signature could not be fetched.";
    QTest::newRow("signed by another key") << "other key"
                                           << "";
    QTest::newRow("installer changed after signing") << "tampered"
                                                     << "";
    QTest::newRow("signature of another file") << "other file"
                                               << "";
    QTest::newRow("not a signature") << "garbage"
                                     << "";
}

void TestDownloads::untrustedInstallerStartsNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    const QByteArray bytes = installerBytes();
    QByteArray served = bytes;
    QByteArray signature;
    if (kind == "other key") {
        signature = sign(*m_otherKeys, bytes);
    } else if (kind == "tampered") { // one byte changed in the middle after signing
        signature = sign(*m_keys, bytes);
        // Position 100000 lies in the filler, so an 'i' becomes an 'X' and the length stays the
        // same. Only a check of the content can notice it.
        served[100000] = 'X';
    } else if (kind == "other file") {
        // A genuine signature by the right key, but for a file of the same length filled with 'k'.
        signature = sign(*m_keys, installerBytes('k'));
    } else if (kind == "garbage") {
        signature = "untrusted comment: nothing\nbm90IGEgc2lnbmF0dXJl\n";
    }
    m_site->put(installerPath, {200, served});
    // For "missing" the signature's page is left out, so the site answers 404 for it.
    if (kind != "missing") {
        QVERIFY(!signature.isEmpty());
        m_site->put(installerPath + ".minisig", {200, signature});
    }
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    QTRY_COMPARE(download->infolabel3->text(), errorShown);
    QVERIFY(m_started.isEmpty());
    QVERIFY(download->isVisible());
    QVERIFY(download->label_reason->isVisible());
    if (reason.isEmpty())
        QVERIFY(!download->reason().isEmpty());
    else
        QCOMPARE(download->reason(), reason);
    QCOMPARE(download->infolabel3->toolTip(), download->reason());
    // A rejected installer must not stay behind under the name from which it would be started.
    QVERIFY(!QFile::exists(dataPath("installers/dicenooksetup.sh")));
    QVERIFY(download->getbutton->isEnabled());
    QVERIFY(!w.lobby.downloads().isDownloading());

    // The next attempt, with the right signature, clears the reason and installs.
    serveSigned(bytes);
    // The same window is used again without reopening it, and the site now serves the unchanged
    // bytes in place of the rejected ones.
    download->getbutton->click();
    QTRY_VERIFY(!download->isVisible());
    // The list was empty after the first attempt, so this one start belongs to the second.
    QCOMPARE(m_started.size(), 1);
    QVERIFY(download->reason().isEmpty());
}

void TestDownloads::unsafeInstallersFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("others may write to it") << "open";
    QTest::newRow("a link to another folder") << "symlink";
    QTest::newRow("a file") << "file";
}

void TestDownloads::unsafeInstallersFolder()
{
    QFETCH(QString, kind);
    const QString folder = dataPath("installers");
    // The link and the plain file need their parent folder, which may not exist yet at this point.
    QDir().mkpath(dataPath(""));
    if (kind == "open") {
        QVERIFY(QDir().mkpath(folder));
        // Sets read, write and execute for everyone, so the group and others can write to the
        // folder.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
    } else if (kind == "symlink") {
        const QString elsewhere = m_world->env.path("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, folder));
    } else {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    serveSigned(installerBytes());
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    QTRY_COMPARE(download->infolabel3->text(), errorShown);
    QVERIFY(m_started.isEmpty());
    // The wording may differ between the three rows, so only the word they share is checked.
    QVERIFY(download->reason().contains("folder"));
    QVERIFY(!QFile::exists(m_world->env.path("elsewhere/dicenooksetup.sh")));
    // This takes away a link or a plain file and fails on a real folder, which the next line
    // removes. Swapped, the clean-up would go through the link and empty the other folder, and the
    // check below would prove nothing.
    QFile::remove(folder);
    QDir(folder).removeRecursively();
    // This matters for the link: nothing may have been written through it. In the other rows the
    // folder is absent or empty, and both count as empty.
    QVERIFY(QDir(m_world->env.path("elsewhere")).isEmpty());
}

void TestDownloads::installerThatCannotStart()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    serveSigned(installerBytes());
    m_startWorks = false;
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    QTRY_COMPARE(download->infolabel3->text(), errorShown);
    // The start was tried once and reported as failed, which sets this case apart from a rejected
    // signature, where nothing is tried at all.
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(download->reason(), QString("The installer could not be started."));
    QVERIFY(download->isVisible());
}

void TestDownloads::httpError_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("404") << 404;
    QTest::newRow("500") << 500;
}

void TestDownloads::httpError()
{
    QFETCH(int, status);
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    // The 404 row puts no page and gets the site's own answer for unknown paths.
    if (status != 404)
        m_site->put(installerPath, {status, "broken"});
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    QTRY_COMPARE(download->infolabel->text(), QString("Download Aborted"));
    // The same outcome as an abort by the player. The error box stays empty here, unlike for a
    // connection that breaks off.
    QCOMPARE(w.lobby.downloads().outcome(), 2);
    QVERIFY(!w.lobby.downloads().isDownloading());
    QVERIFY(download->getbutton->isEnabled());
    QVERIFY(!download->abortbutton->isEnabled());
    QVERIFY(download->isVisible());
    QVERIFY(m_started.isEmpty());
    QVERIFY(m_prompts->messages.isEmpty());
    // No installing, so no signature asked for.
    QCOMPARE(m_site->requests, QStringList{installerPath});
    QVERIFY(download->infolabel3->text() != "Installing");
}

void TestDownloads::abortMidway()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    const QByteArray bytes = installerBytes();
    m_site->put(installerPath, {200, bytes, 50000});
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    // Set by the click itself, before the site has had a chance to answer.
    QCOMPARE(w.lobby.downloads().outcome(), 1);
    QTRY_VERIFY(bytesShown(download) > 0);
    QVERIFY(bytesShown(download) <= 50000);
    QCOMPARE(download->infolabel3->text(), QString("Downloading: dicenooksetup.sh"));
    // The size is known: the bar shows the share.
    QCOMPARE(download->progressbar->maximum(), 100);
    // Whole percent, rounded down: with 50000 of 200020 bytes the bar stands at 24. The label and
    // the bar are read without running the event loop in between, so they belong to the same
    // report.
    QCOMPARE(download->progressbar->value(), int(bytesShown(download) * 100 / bytes.size()));
    QVERIFY(download->abortbutton->isEnabled());
    QVERIFY(!download->getbutton->isEnabled());

    download->abortbutton->click();
    // This label changes with the click, while the other one follows only once the event loop has
    // run, hence the waiting check below.
    QCOMPARE(download->infolabel3->text(), QString("Download Aborted"));
    QCOMPARE(w.lobby.downloads().outcome(), 2);
    QTRY_COMPARE(download->infolabel->text(), QString("Download Aborted"));
    QVERIFY(!w.lobby.downloads().isDownloading());
    QVERIFY(download->getbutton->isEnabled());
    QVERIFY(!download->abortbutton->isEnabled());
    QVERIFY(download->isVisible());
    QVERIFY(m_started.isEmpty());
    QCOMPARE(m_site->requests, QStringList{installerPath});
    // The part on disk is deleted when the lobby closes.
    QCOMPARE(w.lobby.state().downloaded, QStringList{dataPath("dicenooksetup.sh")});

    // The window takes the next attempt.
    serveSigned(bytes);
    download->getbutton->click();
    QTRY_VERIFY(!download->isVisible());
    QCOMPARE(m_started.size(), 1);
    // Two attempts wrote the same download, yet its path is listed once, followed by the started
    // copy.
    QCOMPARE(w.lobby.state().downloaded,
             (QStringList{dataPath("dicenooksetup.sh"), dataPath("installers/dicenooksetup.sh")}));
}

void TestDownloads::cutOffDownload()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    const QByteArray bytes = installerBytes();
    // Sends 3000 bytes of the 200020 announced and then closes, so the client can tell that the
    // rest is missing.
    m_site->put(installerPath, {200, bytes, 3000, true});
    // A valid signature for the whole file is available, so the request list at the end shows that
    // the broken transfer alone kept the lobby from asking for it.
    m_site->put(installerPath + ".minisig", {200, sign(*m_keys, bytes)});
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    // The error goes to the error box; nothing is installed.
    QTRY_COMPARE(m_prompts->messages.size(), 1);
    // The words come from the network error and are not pinned down; the box just must not be
    // empty.
    QVERIFY(!m_prompts->messages.first().isEmpty());
    QVERIFY(!w.lobby.downloads().isDownloading());
    QVERIFY(download->getbutton->isEnabled());
    QVERIFY(!download->abortbutton->isEnabled());
    QVERIFY(download->infolabel3->text() != "Installing");
    QVERIFY(m_started.isEmpty());
    QCOMPARE(m_site->requests, QStringList{installerPath});
}

void TestDownloads::progressWithoutSize()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    const QByteArray bytes = installerBytes();
    WebSite::Page page{200, bytes, 4000};
    // Without a length the client cannot work out a share of the whole. The page still stops after
    // 4000 bytes, so the bar can be looked at in peace.
    page.sayLength = false;
    m_site->put(installerPath, page);
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    QTRY_VERIFY(bytesShown(download) > 0);
    // No size: the bar only says that something is happening.
    QCOMPARE(download->progressbar->maximum(), 0);
    // With minimum and maximum both at 0, a QProgressBar shows a busy indicator instead of a
    // share. The abort then ends the transfer that the site holds open.
    download->abortbutton->click();
    QTRY_VERIFY(!w.lobby.downloads().isDownloading());
}

void TestDownloads::headerLinesShowAsDots()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    m_site->put(installerPath, {200, installerBytes(), 0}); // the headers, then nothing
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    // One dot for each header line, and the site sends three. More are allowed, fewer are not.
    static const QRegularExpression dots("^Loading\\.{3,}$"); // status, type, length
    QTRY_VERIFY2(dots.match(download->infolabel->text()).hasMatch(),
                 qPrintable(download->infolabel->text()));
    // The file's name appears here only when body bytes arrive, and this page sends none.
    QCOMPARE(download->infolabel3->text(), QString(" "));
    download->abortbutton->click();
    QTRY_VERIFY(!w.lobby.downloads().isDownloading());
}

void TestDownloads::realInstallerRuns()
{
    // The copy that is started can really run: it is a whole file, executable, and closed.
    Shell::setStarterForTesting({});
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    const QString record = m_world->env.path("home/installer-ran.txt");
    // A record left by an earlier run would satisfy the wait below before the installer has run.
    QFile::remove(record);
    // The script writes to a ".part" file and then renames it, so the record appears in one step
    // with its full content. Written directly, it could be found while still empty.
    const QByteArray script = "#!/bin/sh\necho \"$@\" > \"" + record.toUtf8() + ".part\"\nmv \"" +
                              record.toUtf8() + ".part\" \"" + record.toUtf8() + "\"\n";
    serveSigned(script);
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    QTRY_VERIFY(!download->isVisible());
    // The window closes once the installer has been started, not when it has finished, so the
    // record needs a wait of its own.
    QTRY_VERIFY(QFile::exists(record));
    QFile ran(record);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    // The shell's echo joins the three arguments with spaces and ends the line.
    QCOMPARE(ran.readAll(), QByteArray("/SP- /silent /noicons\n"));
}

// ---- web pages ----

void TestDownloads::gameDescriptionPage_data()
{
    // The page comes from the room's name in small letters, used for both folder and file. A
    // ladder ending or the adult prefix is dropped first, so "DicenookVORNLADDER" gives
    // "dicenook"; the SLOW ending belongs to the game's name and stays.
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("page"); // empty: none opened
    QTest::newRow("game") << "Dicenook"
                          << "/dicenook/dicenook.html";
    QTest::newRow("vorn ladder") << "DicenookVORNLADDER"
                                 << "/dicenook/dicenook.html";
    QTest::newRow("dral ladder") << "GlimmixDRALLADDER"
                                 << "/glimmix/glimmix.html";
    QTest::newRow("ladder in small letters") << "Glimmixdralladder"
                                             << "/glimmix/glimmix.html";
    QTest::newRow("adult room") << "ADULTGlimmix"
                                << "/glimmix/glimmix.html";
    QTest::newRow("slow room") << "DicenookSLOW"
                               << "/dicenookslow/dicenookslow.html";
    QTest::newRow("no room") << ""
                             << "";
}

void TestDownloads::gameDescriptionPage()
{
    QFETCH(QString, room);
    QFETCH(QString, page);
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    // Set directly instead of joining, so each row can use any name, including none.
    w.lobby.state().selectedroom = room;
    QAction *item = childNamed<QAction>(w.lobby, "ViewGameDescription1");
    QVERIFY(item->isEnabled());
    item->trigger();
    // Without a room the menu item is still enabled, but choosing it opens nothing.
    QCOMPARE(m_opened, page.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(site() + page)});
}

void TestDownloads::ladderAndCommunityPages()
{
    LoggedInWindow w(m_world->server);
    const LobbyUi &ui = widgetsOf(w.lobby);
    QVERIFY(ui.menu_ladder->isEnabled());
    ui.menu_ladder->trigger();
    QCOMPARE(m_opened, QList<QUrl>{QUrl(site() + "/lobby/ladder.shtml")});
    // Emptied so that the next comparison sees the second page alone.
    m_opened.clear();
    ui.Image9->click();
    // This address comes whole from the Community setting written in initTestCase; it is not built
    // on the game site's address as the ladder page is.
    QCOMPARE(m_opened, QList<QUrl>{QUrl("http://community.example.net/zorvik")});
}

// The test class is defined in this source file, so moc's output for it is included below, after
// the class is known. WebSite connects lambdas and adds no signals or slots, so it does without
// Q_OBJECT.
QTEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
