// The download window through the main window: opening it from the download menu and by
// hosting, the names it refuses, and the transfer from the test's web site with its progress,
// abort and errors.
#include "DownloadsFixture.h"

// Runs against the fixture's server and the test's own web site. A test puts pages on m_site,
// opens the window by the menu, by the hosting signal or by downloadpopup(), and clicks its
// buttons. It then compares the labels with url(), outcome() and isDownloading(), and with what
// the fixture recorded: prompts, requests to the site and started programs.
class TestDownloadWindow : public DownloadsFixture
{
    Q_OBJECT
private slots:
    // Qt Test finds these four slots by name: the TestCase pair runs once around the whole class,
    // init() and cleanup() around every data row. They only forward to the fixture.
    void initTestCase() { initFixture(); }
    void init() { initEach(); }
    void cleanup() { cleanupEach(); }
    void cleanupTestCase() { cleanupFixture(); }

    void comingSoon();
    void popupNamesTheGameAndItsAddress_data();
    void popupNamesTheGameAndItsAddress();
    void secondPopupWhileDownloading();
    void installerNameRefused_data();
    void installerNameRefused();
    void httpError_data();
    void httpError();
    void abortMidway();
    void cutOffDownload();
    void progressWithoutSize();
    void headerLinesShowAsDots();
};

// ---- opening the window ----

void TestDownloadWindow::comingSoon()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    Downloads &downloads = w.lobby.downloads();
    // Chosen from the menu: the installer path names a test build.
    w.lobby.gamesCatalogue().downloadMenu()->entry("Tullop")->trigger();
    // The whole list is compared, so a second message would fail the test too.
    QCOMPARE(m_prompts->messages, QStringList{"Stay Tuned, this Game is coming soon!"});
    QVERIFY(!downloads.downloadWindow()->isVisible());
    QVERIFY(downloads.url().isEmpty());
    QVERIFY(m_site->requests.isEmpty());
}

void TestDownloadWindow::popupNamesTheGameAndItsAddress_data()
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

// Opens the window by either route and checks its resting state: names, warning texts, buttons and
// the full address, which is the site joined with the row's path.
void TestDownloadWindow::popupNamesTheGameAndItsAddress()
{
    QFETCH(QString, how);
    QFETCH(QString, game);
    QFETCH(QString, path);
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    w.lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.lobby));
    // The hosting route emits the signal by hand with the prefix the popup expects, so "glimmix"
    // goes out as "get_glimmix". The labels must then show the name as it was asked for, without
    // the prefix and still in small letters.
    if (how == "menu")
        w.lobby.gamesCatalogue().downloadMenu()->entry(game)->trigger();
    else
        emit w.lobby.hosting().downloadRequested("get_" + game);
    Tdownload *download = w.lobby.downloads().downloadWindow();
    QVERIFY(download->isVisible());
    QVERIFY(m_prompts->messages.isEmpty());
    QCOMPARE(download->windowTitle(), QString("Download Zorvik Games"));
    QVERIFY(download->windowFlags() & Qt::WindowStaysOnTopHint);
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

// Asks for a second game while the first is still arriving. The refusal must leave the labels, the
// address, the buttons and the site's request list as they were.
void TestDownloadWindow::secondPopupWhileDownloading()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    const QByteArray bytes = installerBytes();
    // The site stalls after 1000 bytes, so the transfer cannot finish before the second popup is
    // tried.
    m_site->put(installerPath, {200, bytes, 1000});
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    const QString url = w.lobby.downloads().url();
    download->getbutton->click();
    // Waits for the first bytes to be shown; before that the labels compared further down need not
    // have reached their downloading state.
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
    // Called directly, with the message list emptied just before. One message in the list
    // afterwards shows that the check for a test build comes before the check for a running
    // download.
    w.lobby.downloads().downloadpopup("get_Tullop");
    QCOMPARE(m_prompts->messages, QStringList{"Stay Tuned, this Game is coming soon!"});

    // Ends the stalled transfer and waits for it, so that none is running when w is destroyed.
    download->abortbutton->click();
    QTRY_VERIFY(!w.lobby.downloads().isDownloading());
}

void TestDownloadWindow::installerNameRefused_data()
{
    // The path is what the catalogue entry holds, the url what the window must make of it.
    // "hexfall/" becomes "/hexfall/" after the site, and the dots of "hexfall/.." stay as written
    // instead of being resolved.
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
    // The folder in front does not help: "x/Registry.ini" is refused for its last part, as that is
    // the name the file would get in the data folder.
    QTest::newRow("the installation records") << "x/Registry.ini"
                                              << "/x/Registry.ini" << taken;
    QTest::newRow("the games folder") << "x/games"
                                      << "/x/games" << taken;
}

// The window still opens for a bad name and shows its address; the refusal comes with the click on
// the download button, before anything is requested or noted as downloaded.
void TestDownloadWindow::installerNameRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, url);
    QFETCH(QString, status);
    // Made beforehand so that the "x/games" row meets a real folder, which the last check must
    // find still there.
    QVERIFY(QDir().mkpath(dataPath("games")));
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    w.lobby.gamesCatalogue().downloadMenu()->addEntry("Misc", "Oddname", 0, path, 0, false);
    w.lobby.downloads().downloadpopup("get_Oddname");
    Tdownload *download = w.lobby.downloads().downloadWindow();
    QVERIFY(download->isVisible());
    QCOMPARE(w.lobby.downloads().url(), site() + url);
    download->getbutton->click();
    // Compared without waiting: the refusal is set within the click itself.
    QCOMPARE(download->infolabel3->text(), status);
    QVERIFY(!w.lobby.downloads().isDownloading());
    QVERIFY(download->getbutton->isEnabled());
    QVERIFY(!download->abortbutton->isEnabled());
    QVERIFY(w.lobby.state().downloaded.isEmpty());
    // That nothing happens cannot be waited for, so the event loop gets 100 ms in which a stray
    // request or start would turn up.
    QTest::qWait(100);
    QVERIFY(m_site->requests.isEmpty());
    QVERIFY(m_started.isEmpty());
    QVERIFY(m_prompts->messages.isEmpty());
    QVERIFY(QFileInfo(dataPath("games")).isDir());
}

// ---- the transfer ----

void TestDownloadWindow::httpError_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("404") << 404;
    QTest::newRow("500") << 500;
}

// An error status ends like an abort, with the same text and outcome 2. The window stays open with
// its download button enabled again.
void TestDownloadWindow::httpError()
{
    QFETCH(int, status);
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    // For the 404 row the test puts no page at the installer's path.
    if (status != 404)
        m_site->put(installerPath, {status, "broken"});
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    QTRY_COMPARE(download->infolabel->text(), QString("Download Aborted"));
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

// Aborts a transfer that has stalled partway, then downloads again in the same window through to
// the start of the installer.
void TestDownloadWindow::abortMidway()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    const QByteArray bytes = installerBytes();
    m_site->put(installerPath, {200, bytes, 50000});
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    // Read straight after the click, before the event loop has run: a started download already
    // counts as 1.
    QCOMPARE(w.lobby.downloads().outcome(), 1);
    QTRY_VERIFY(bytesShown(download) > 0);
    QVERIFY(bytesShown(download) <= 50000);
    QCOMPARE(download->infolabel3->text(), QString("Downloading: dicenooksetup.sh"));
    // The size is known: the bar shows the share.
    QCOMPARE(download->progressbar->maximum(), 100);
    // Whole percent, rounded down: 50000 of 200000 bytes would give 25. Both sides are read
    // without running the event loop in between, so they speak of the same moment.
    QCOMPARE(download->progressbar->value(), int(bytesShown(download) * 100 / bytes.size()));
    QVERIFY(download->abortbutton->isEnabled());
    QVERIFY(!download->getbutton->isEnabled());

    download->abortbutton->click();
    // This label changes within the click. The other one is waited for below, as it may change
    // only when the closed transfer is reported.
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
    // The aborted file's path is listed once although it was fetched twice. The second entry is
    // the copy under "installers", which was not there after the abort.
    QCOMPARE(w.lobby.state().downloaded,
             (QStringList{dataPath("dicenooksetup.sh"), dataPath("installers/dicenooksetup.sh")}));
}

// A connection lost partway is told apart from an HTTP error: here a message box appears, while
// httpError() expects none.
void TestDownloadWindow::cutOffDownload()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    const QByteArray bytes = installerBytes();
    m_site->put(installerPath, {200, bytes, 3000, true});
    // The signature is good and ready to be fetched, so the cut-off alone keeps the installer from
    // starting. The request list at the end shows it was not even asked for.
    m_site->put(installerPath + ".minisig", {200, sign(*m_keys, bytes)});
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    // The error goes to the error box; nothing is installed.
    QTRY_COMPARE(m_prompts->messages.size(), 1);
    QVERIFY(!m_prompts->messages.first().isEmpty());
    QVERIFY(!w.lobby.downloads().isDownloading());
    QVERIFY(download->getbutton->isEnabled());
    QVERIFY(!download->abortbutton->isEnabled());
    QVERIFY(download->infolabel3->text() != "Installing");
    QVERIFY(m_started.isEmpty());
    QCOMPARE(m_site->requests, QStringList{installerPath});
}

void TestDownloadWindow::progressWithoutSize()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    const QByteArray bytes = installerBytes();
    WebSite::Page page{200, bytes, 4000};
    // Without a length no share can be worked out. The bar's maximum is then 0, which QProgressBar
    // shows as a busy indicator when its minimum is 0 as well.
    page.sayLength = false;
    m_site->put(installerPath, page);
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    QTRY_VERIFY(bytesShown(download) > 0);
    // No size: the bar only says that something is happening.
    QCOMPARE(download->progressbar->maximum(), 0);
    download->abortbutton->click();
    QTRY_VERIFY(!w.lobby.downloads().isDownloading());
}

void TestDownloadWindow::headerLinesShowAsDots()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    m_site->put(installerPath, {200, installerBytes(), 0}); // the headers, then nothing
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    // Three dots are the least, one for each header named here; "Loading.." fails, and further
    // headers may add more.
    static const QRegularExpression dots("^Loading\\.{3,}$"); // status, type, length
    QTRY_VERIFY2(dots.match(download->infolabel->text()).hasMatch(),
                 qPrintable(download->infolabel->text()));
    // A single space, not an empty text: the "Downloading: ..." line has to wait for the body,
    // which this page does not send.
    QCOMPARE(download->infolabel3->text(), QString(" "));
    download->abortbutton->click();
    QTRY_VERIFY(!w.lobby.downloads().isDownloading());
}

// The class is declared in this .cpp file, so its moc output has to be included below for Q_OBJECT
// to link.
QTEST_MAIN(TestDownloadWindow)
#include "tst_downloadwindow.moc"
