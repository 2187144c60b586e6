// Installing a downloaded game: the installer's signature check against the publisher's key,
// its folder and its start, the automatic update, and the web pages the menus open.
#include "DownloadsFixture.h"

// Drives a logged-in lobby window against a scripted server and a scripted web site. A test puts
// an installer and its ".minisig" on the site, opens the download window, clicks its button and
// then waits for either the window to hide or the error text to show. Programs that would be
// started, pages that would be opened and messages that would be shown are collected in lists of
// the fixture, and the tests compare those lists. Site answers have to be in place before the
// click, because the click begins the requests.
class TestInstalls : public DownloadsFixture
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase and cleanupTestCase once for the class, and init and cleanup
    // around each test function and each of its data rows. All four hand over to the fixture.
    void initTestCase() { initFixture(); }
    void init() { initEach(); }
    void cleanup() { cleanupEach(); }
    void cleanupTestCase() { cleanupFixture(); }

    void signedInstallerStarts_data();
    void signedInstallerStarts();
    void automaticUpdateDownloadsAtOnce();
    void untrustedInstallerStartsNothing_data();
    void untrustedInstallerStartsNothing();
    void unsafeInstallersFolder_data();
    void unsafeInstallersFolder();
    void installerThatCannotStart();
    void realInstallerRuns();
    void gameDescriptionPage_data();
    void gameDescriptionPage();
    void ladderAndCommunityPages();
};

// ---- downloading and installing ----

void TestInstalls::signedInstallerStarts_data()
{
    QTest::addColumn<MinisignKeys::Form>("form");
    QTest::newRow("prehashed signature") << MinisignKeys::Form::Prehashed;
    QTest::newRow("legacy signature") << MinisignKeys::Form::Legacy;
}

void TestInstalls::signedInstallerStarts()
{
    QFETCH(MinisignKeys::Form, form);
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    const QByteArray bytes = installerBytes();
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

    QTRY_VERIFY(!download->isVisible());
    const QString installer = dataPath("installers/dicenooksetup.sh");
    // One entry per started program, with the path first and its arguments after it. Comparing the
    // whole list also shows that nothing was started twice.
    QCOMPARE(m_started, (QList<QStringList>{{installer, "/SP-", "/silent", "/noicons"}}));
    // The order counts: the installer is fetched first, then its signature, each with one request.
    QCOMPARE(m_site->requests, (QStringList{installerPath, installerPath + ".minisig"}));
    QCOMPARE(download->infolabel->text(), QString("Received %1 bytes").arg(bytes.size()));
    QCOMPARE(download->infolabel3->text(), QString("Installing"));
    QVERIFY(download->getbutton->isEnabled());
    QVERIFY(!download->abortbutton->isEnabled());
    QCOMPARE(w.lobby.downloads().outcome(), 1);
    QVERIFY(!w.lobby.downloads().isDownloading());
    QVERIFY(m_prompts->messages.isEmpty());

    // What is started is exactly what was checked, in a folder only the user may write to.
    QFile started(installer);
    QVERIFY(started.open(QIODevice::ReadOnly));
    QCOMPARE(started.readAll(), bytes);
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QCOMPARE(modeOf(installer), ownerOnly);
    QCOMPARE(modeOf(dataPath("installers")), ownerOnly);
    // Both the download and the started copy go when the lobby closes.
    QCOMPARE(w.lobby.state().downloaded, (QStringList{dataPath("dicenooksetup.sh"), installer}));
    QFile saved(dataPath("dicenooksetup.sh"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), bytes);
}

void TestInstalls::automaticUpdateDownloadsAtOnce()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    serveSigned(installerBytes());
    // Hosting and joining ask for it when the game is missing or outdated and the option is on.
    QSignalSpy asked(&w.lobby.hosting(), &Hosting::autoUpdateRequested);
    // The test emits the signal in place of the hosting code. The spy counts this emission too, so
    // a size of one means that handling the request did not emit it again.
    emit w.lobby.hosting().autoUpdateRequested("Dicenook");
    QCOMPARE(asked.size(), 1);
    QCOMPARE(lastLine(widgetsOf(w.lobby).mainchat_gameroom),
             QString(":DICENOOK is Automatically Updating. You will have to restart the game "
                     "after update is finished.:"));
    QCOMPARE(lastLineColor(widgetsOf(w.lobby).mainchat_gameroom), 0x0000FFu);
    // The download starts without the button.
    QTRY_COMPARE(m_started.size(), 1);
    // mid(1) drops the program's path, leaving the arguments. They are the same ones as for a
    // download begun with the button.
    QCOMPARE(m_started.first().mid(1), (QStringList{"/SP-", "/silent", "/noicons"}));
    QVERIFY(m_prompts->messages.isEmpty());

    // An opening that is refused (here a game still to come) starts nothing.
    m_started.clear();
    // The refusal comes within the emit itself, so the message and the idle state can be checked
    // without waiting. The list was cleared above, as it still held the first game's start.
    emit w.lobby.hosting().autoUpdateRequested("Tullop");
    QCOMPARE(m_prompts->messages, QStringList{"Stay Tuned, this Game is coming soon!"});
    QVERIFY(!w.lobby.downloads().isDownloading());
    QVERIFY(m_started.isEmpty());
}

// Each "kind" chooses what the test below serves. A reason is written out only for the missing
// signature; the other rows leave it empty, and then the test asks only that some reason is given.
void TestInstalls::untrustedInstallerStartsNothing_data()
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

// Runs a failing attempt and then a good one in the same window, so that it also covers what a
// failure leaves behind: no copy on disk, an enabled button, no download in progress and a reason
// that the next attempt clears.
void TestInstalls::untrustedInstallerStartsNothing()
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
        // Needs an installer of more than 100000 bytes. Writing to served detaches it from bytes,
        // which keeps the content that was signed and is served again for the second attempt.
        served[100000] = 'X';
    } else if (kind == "other file") {
        signature = sign(*m_keys, installerBytes('k'));
    } else if (kind == "garbage") {
        signature = "untrusted comment: nothing\nbm90IGEgc2lnbmF0dXJl\n";
    }
    m_site->put(installerPath, {200, served});
    // For "missing" nothing is put at the signature's address, so that the installer arrives but
    // the request for its signature fails.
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
    // The copy in "installers" must not exist after a failed check, not even without being
    // started.
    QVERIFY(!QFile::exists(dataPath("installers/dicenooksetup.sh")));
    QVERIFY(download->getbutton->isEnabled());
    QVERIFY(!w.lobby.downloads().isDownloading());

    // The next attempt, with the right signature, clears the reason and installs.
    serveSigned(bytes);
    download->getbutton->click();
    QTRY_VERIFY(!download->isVisible());
    QCOMPARE(m_started.size(), 1);
    QVERIFY(download->reason().isEmpty());
}

void TestInstalls::unsafeInstallersFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("others may write to it") << "open";
    QTest::newRow("a link to another folder") << "symlink";
    QTest::newRow("a file") << "file";
}

void TestInstalls::unsafeInstallersFolder()
{
    QFETCH(QString, kind);
    const QString folder = dataPath("installers");
    // The parent folder must exist first: neither the link nor the plain file below creates
    // missing folders on its way.
    QDir().mkpath(dataPath(""));
    if (kind == "open") {
        QVERIFY(QDir().mkpath(folder));
        // Qt's permission flags are hexadecimal digits, not the octal ones of chmod: 0x7777 sets
        // read, write and execute for owner, current user, group and others.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
    } else if (kind == "symlink") {
        const QString elsewhere = m_world->env.path("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        // Makes "installers" a link that leads to "elsewhere". If the lobby followed it, the copy
        // would appear there, which the checks at the end look for.
        QVERIFY(QFile::link(elsewhere, folder));
    } else {
        QFile file(folder);
        // Opening for writing is enough to create an empty file under the folder's name.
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
    QVERIFY(download->reason().contains("folder"));
    QVERIFY(!QFile::exists(m_world->env.path("elsewhere/dicenooksetup.sh")));
    // Removes a link or a plain file and fails on a real folder, which the next line then takes.
    // The link has to go first: a recursive removal through it would empty "elsewhere" and hide a
    // stray copy from the last check.
    QFile::remove(folder);
    QDir(folder).removeRecursively();
    QVERIFY(QDir(m_world->env.path("elsewhere")).isEmpty());
}

// With m_startWorks false the start is still recorded but reported as failed. One entry in
// m_started therefore means that the check passed and the start was tried once, without a retry.
void TestInstalls::installerThatCannotStart()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    serveSigned(installerBytes());
    m_startWorks = false;
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    QTRY_COMPARE(download->infolabel3->text(), errorShown);
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(download->reason(), QString("The installer could not be started."));
    QVERIFY(download->isVisible());
}

void TestInstalls::realInstallerRuns()
{
    // The copy that is started can really run: it is a whole file, executable, and closed.
    Shell::setStarterForTesting({});
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    const QString record = m_world->env.path("home/installer-ran.txt");
    // A record left from an earlier run would satisfy the wait below before the script has run.
    QFile::remove(record);
    // The script writes its arguments to a ".part" file and renames it when done. The record thus
    // appears complete, and the test, which waits only for it to exist, cannot read half a line.
    const QByteArray script = "#!/bin/sh\necho \"$@\" > \"" + record.toUtf8() + ".part\"\nmv \"" +
                              record.toUtf8() + ".part\" \"" + record.toUtf8() + "\"\n";
    serveSigned(script);
    Tdownload *download = openDicenook(w);
    QVERIFY(download);
    download->getbutton->click();
    QTRY_VERIFY(!download->isVisible());
    QTRY_VERIFY(QFile::exists(record));
    QFile ran(record);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    // echo joins the three arguments with single spaces and ends with a line feed, so this also
    // shows that they arrived separate, whole and in order.
    QCOMPARE(ran.readAll(), QByteArray("/SP- /silent /noicons\n"));
}

// ---- web pages ----

void TestInstalls::gameDescriptionPage_data()
{
    // The page is built from the room's name: a ladder ending, in capitals or not, and a leading
    // "ADULT" are dropped, and the rest in small letters names both folder and file.
    // "GlimmixDRALLADDER" gives "/glimmix/glimmix.html". "SLOW" is no such ending and stays:
    // "DicenookSLOW" gives "/dicenookslow/dicenookslow.html".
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

void TestInstalls::gameDescriptionPage()
{
    QFETCH(QString, room);
    QFETCH(QString, page);
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w));
    w.lobby.state().selectedroom = room;
    QAction *item = childNamed<QAction>(w.lobby, "ViewGameDescription1");
    // The item stays enabled without a selected room too; triggering it then opens no page.
    QVERIFY(item->isEnabled());
    item->trigger();
    QCOMPARE(m_opened, page.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(site() + page)});
}

void TestInstalls::ladderAndCommunityPages()
{
    LoggedInWindow w(m_world->server);
    const LobbyUi &ui = widgetsOf(w.lobby);
    QVERIFY(ui.menu_ladder->isEnabled());
    ui.menu_ladder->trigger();
    QCOMPARE(m_opened, QList<QUrl>{QUrl(site() + "/lobby/ladder.shtml")});
    // Opened pages add up in the list, so the first one has to go before the second is compared.
    m_opened.clear();
    ui.Image9->click();
    QCOMPARE(m_opened, QList<QUrl>{QUrl("http://community.example.net/zorvik")});
}

QTEST_MAIN(TestInstalls)
#include "tst_installs.moc"
