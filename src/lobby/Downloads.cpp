// Game downloads: the download window, the transfer of a game's installer, its signature
// check and its start; and the maker's web pages the menus open.
#include "Downloads.h"

#include "AppPaths.h"
#include "DownloadMenu.h"
#include "DownloadWindow.h"
#include "GamesCatalogue.h"
#include "LobbyConfig.h"
#include "LobbyState.h"
#include "LobbyUi.h"
#include "Prompts.h"
#include "Shell.h"
#include "VerifiedInstaller.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// The data folder holds the lobby's own files and folders as well as the downloads: a
// download must never replace one of those (and be deleted with the downloads at close).
bool takenByTheLobby(const QString &fileName, const QString &target)
{
    // Names are compared without regard to case, because on a file system that ignores case
    // "Registry.INI" would overwrite "registry.ini" just the same.
    const QString own[] = {QFileInfo(AppPaths::settingsFile()).fileName(),
                           QStringLiteral("registry.ini")};
    for (const QString &name : own)
        if (fileName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    // A link is refused by itself, since exists() follows it and says false when its end is
    // missing. A folder in the way is refused too. An ordinary file passes, so fetching the same
    // installer again may replace the earlier copy.
    const QFileInfo existing(target);
    return existing.isSymLink() || (existing.exists() && !existing.isFile());
}

} // namespace

// The transfer object is made at once and serves one download after another. The window may come
// later, so its buttons are connected in attachWindow instead of here.
Downloads::Downloads(const LobbyContext &context, GamesCatalogue &catalogue)
    : LobbySubsystem(context), catalogue(catalogue)
{
    HttpCli1 = new HttpDownload(this);
    HttpCli1->setObjectName(QStringLiteral("HttpCli1"));
    connect(HttpCli1, &HttpDownload::headerLine, this, &Downloads::HttpCli1HeaderData);
    connect(HttpCli1, &HttpDownload::bodyStarted, this, &Downloads::HttpCli1DocBegin);
    connect(HttpCli1, &HttpDownload::progress, this, &Downloads::HttpCli1DocData);
    connect(HttpCli1, &HttpDownload::finished, this, &Downloads::HttpCli1Finished);

    // The menu sends the bare name, while downloadpopup cuts off everything up to the first "_".
    // The prefix added here is what gets cut, so a name with its own "_" survives: "get_my_game"
    // becomes "my_game".
    connect(catalogue.downloadMenu(), &DownloadMenu::entryChosen, this,
            [this](const QString &name) { downloadpopup(QStringLiteral("get_") + name); });
    connect(ui.menu_ladder, &QAction::triggered, this, &Downloads::LearnMoreAboutLadderGames1Click);
    connect(ui.Image9, &QToolButton::clicked, this, &Downloads::Image9Click);
}

Downloads::~Downloads()
{
    // A transfer still running ends with the lobby, and its end reaches no window.
    disconnect(HttpCli1, nullptr, this, nullptr);
    // Deleted here rather than left to the QObject parent, whose clean-up runs only after this
    // class's own members are gone.
    delete HttpCli1;
}

void Downloads::attachWindow(Tdownload *download)
{
    // The first window stays for good. Taking a second one, or the same one twice, would connect
    // the buttons again and handle a click twice.
    if (m_window || !download)
        return;
    m_window = download;
    connect(m_window->getbutton, &QPushButton::clicked, this, &Downloads::getbuttonClick);
    connect(m_window->abortbutton, &QPushButton::clicked, this, &Downloads::abortbuttonClick);
}

Tdownload *Downloads::downloadWindow()
{
    if (!m_window)
        attachWindow(new Tdownload(window));
    return m_window;
}

QString Downloads::siteAddress()
{
    return LobbyConfig::instance().siteAddress();
}

// The refusals come before anything is changed. m_url in particular must stay as it is while a
// download runs, because verifiedInstaller reads it again after the transfer.
bool Downloads::downloadpopup(const QString &entryName)
{
    // Without a "_" indexOf gives -1, so mid(0) keeps the whole name.
    const QString name = entryName.mid(entryName.indexOf(QLatin1Char('_')) + 1);
    const QAction *entry = catalogue.downloadMenu()->entry(name);
    if (!entry)
        return false; // the catalogue names no such game: nothing to fetch
    const QString installerPath = DownloadMenu::installerPathOf(entry);
    // The marker counts anywhere in the path, in lower case only.
    if (installerPath.contains(QLatin1String("test"))) {
        Prompts::showMessage(window, QStringLiteral("Stay Tuned, this Game is coming soon!"));
        return false;
    }
    if (m_running) {
        Prompts::showMessage(window,
                             QStringLiteral("You are currently downloading a game. Please try "
                                            "again after the download and installation is "
                                            "complete."));
        return false;
    }
    Tdownload *download = downloadWindow();
    download->label_gamename->setText(name);
    download->label_gamename2->setText(name);
    // One "/" between the site and the path, whether or not the catalogue's path starts
    // with one: servers that refuse empty path segments take the address either way.
    QString path = installerPath;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    m_url = siteAddress() + QLatin1Char('/') + path;
    WindowPlacement::keepOnScreenOf(download, window);
    download->show();
    download->raise();
    download->activateWindow();
    return true;
}

void Downloads::autoupdate(const QString &gameName)
{
    ui.addlinetochat(QStringLiteral(":") + gameName.toUpper() +
                         QStringLiteral(" is Automatically Updating. You will have to restart the "
                                        "game after update is finished.:"),
                     0x0000FF);
    // Only a true result means that m_url now belongs to this game. After a refusal it may still
    // hold the address of an earlier download, which must not be fetched in its place.
    if (downloadpopup(QStringLiteral("get_") + gameName))
        getbuttonClick();
}

// Works on the address downloadpopup left in m_url: takes the file name from it, checks where it
// would be saved, and starts the transfer. The rest happens in the HttpCli1 handlers.
void Downloads::getbuttonClick()
{
    if (m_running)
        return; // one transfer at a time
    Tdownload *download = downloadWindow();
    // From here on each way out has to clear the flag, or no further download could start: the two
    // refusals do it themselves, a failed start goes through finishRun, and a started transfer
    // ends in HttpCli1Finished.
    m_running = true;
    m_outcome = 1;
    download->setReason({});
    // An address ending in "/games/chess.exe" gives "chess.exe"; one ending in "/games/" gives an
    // empty name, refused below.
    m_fileName = m_url.mid(m_url.lastIndexOf(QLatin1Char('/')) + 1);
    download->infolabel2->setText(m_fileName);
    // An address ending in "/" names a folder, not a file: nothing could be saved or run.
    if (m_fileName.isEmpty() || m_fileName == QLatin1String(".") ||
        m_fileName == QLatin1String("..") || m_fileName.contains(QChar(0))) {
        // The buttons have not been touched yet, so clearing the flag is enough here and in the
        // next refusal.
        download->infolabel3->setText(QStringLiteral("The installer's address names no file."));
        m_running = false;
        return;
    }
    const QString folder = AppPaths::dataFolder();
    QDir().mkpath(folder);
    m_target = folder + QLatin1Char('/') + m_fileName;
    // This check has to come before the path enters state.downloaded: a listed file is treated as
    // a download, and one of the lobby's own must not get there.
    if (takenByTheLobby(m_fileName, m_target)) {
        download->infolabel3->setText(
            QStringLiteral("The installer's name is taken by one of the lobby's own files."));
        m_running = false;
        return;
    }
    // Listed before the first byte arrives, so a transfer that breaks off leaves its partial file
    // on the list too. A repeated download of the same file adds no second entry.
    if (!state.downloaded.contains(m_target))
        state.downloaded << m_target;
    download->getbutton->setEnabled(false);
    download->abortbutton->setEnabled(true);
    download->infolabel->setText(QStringLiteral("Loading"));
    download->resetProgress();
    if (!HttpCli1->start(QUrl(m_url), m_target)) {
        // The buttons and the flag are put back before the message appears, so the window is ready
        // for another try.
        finishRun();
        Prompts::showMessage(download, QStringLiteral("The installer could not be saved as ") +
                                           QDir::toNativeSeparators(m_target) +
                                           QStringLiteral("."));
    }
}

void Downloads::abortbuttonClick()
{
    Tdownload *download = downloadWindow();
    // The texts go first, so the transfer's end ("Download Aborted") has the last word
    // however soon it comes.
    download->infolabel->setText(QStringLiteral("Download has been aborted."));
    m_outcome = 2;
    download->infolabel3->setText(QStringLiteral("Download Aborted"));
    // The flag and the buttons are left alone here. HttpCli1Finished resets them when the transfer
    // reports its end, so a new download cannot start before the old one is over.
    if (HttpCli1->isRunning())
        HttpCli1->abort();
}

void Downloads::HttpCli1HeaderData()
{
    QLabel *infolabel = downloadWindow()->infolabel;
    // Adds one dot per header line as a sign of life: after three lines "Loading" reads
    // "Loading...".
    infolabel->setText(infolabel->text() + QLatin1Char('.'));
}

void Downloads::HttpCli1DocBegin()
{
    downloadWindow()->infolabel3->setText(QStringLiteral("Downloading: ") + m_fileName);
}

void Downloads::HttpCli1DocData(qint64 received, qint64 total)
{
    Tdownload *download = downloadWindow();
    download->infolabel->setText(QString::number(received) + QStringLiteral(" bytes"));
    download->setProgress(received, total);
}

void Downloads::HttpCli1Finished(HttpDownload::Outcome outcome, int, const QString &error)
{
    Tdownload *download = downloadWindow();
    bool completed = false;
    switch (outcome) {
    case HttpDownload::Outcome::Success:
        // The size is read from the saved file, not from the last progress report.
        download->infolabel->setText(QStringLiteral("Received ") +
                                     QString::number(QFileInfo(m_target).size()) +
                                     QStringLiteral(" bytes"));
        // One of one fills the bar, whatever totals were reported on the way.
        download->setProgress(1, 1);
        completed = true;
        break;
    case HttpDownload::Outcome::HttpError:
    case HttpDownload::Outcome::Aborted:
        download->infolabel->setText(QStringLiteral("Download Aborted"));
        m_outcome = 2;
        break;
    case HttpDownload::Outcome::Failed:
        Prompts::showMessage(download, error.isEmpty()
                                           ? QStringLiteral("The download of the installer failed.")
                                           : error);
        break;
    }
    download->getbutton->setEnabled(true);
    download->abortbutton->setEnabled(false);
    // m_running stays true until install() returns, although the button is enabled already. A
    // click in between is ignored by getbuttonClick, and downloadpopup cannot swap m_url under the
    // signature check.
    if (completed)
        install();
    m_running = false;
}

// Ends a run whose transfer never started; a started one is wound up by HttpCli1Finished.
void Downloads::finishRun()
{
    Tdownload *download = downloadWindow();
    download->getbutton->setEnabled(true);
    download->abortbutton->setEnabled(false);
    m_running = false;
}

void Downloads::install()
{
    Tdownload *download = downloadWindow();
    download->infolabel3->setText(QStringLiteral("Installing"));
    // One text serves both failures: verifiedInstaller fills it when it returns no path, and a
    // failed start fills it below. If it is still empty afterwards, the installer has started.
    QString reason;
    const QString installer = verifiedInstaller(&reason);
    // The program started is the file verifiedInstaller returned, not the download at m_target, so
    // what runs is what was checked. Without a path nothing is started.
    if (!installer.isEmpty() &&
        !Shell::startProgram(installer, {QStringLiteral("/SP-"), QStringLiteral("/silent"),
                                         QStringLiteral("/noicons")}))
        reason = QStringLiteral("The installer could not be started.");
    if (!reason.isEmpty()) {
        download->infolabel3->setText(QStringLiteral("An Error has Occurred."));
        download->setReason(reason);
        return;
    }
    // The window closes only on success; after an error it stays open to show the reason.
    download->close();
}

QString Downloads::verifiedInstaller(QString *reason)
{
    const QString path = VerifiedInstaller::make(m_url, m_target, m_fileName,
                                                 LobbyConfig::instance().publisherKey, reason);
    // The checked copy is a file besides the download, so it goes on the same list, once per path.
    if (!path.isEmpty() && !state.downloaded.contains(path))
        state.downloaded << path;
    return path;
}

void Downloads::ViewGameDescription1Click()
{
    if (state.selectedroom.isEmpty())
        return;
    QString name = state.selectedroom;
    const QString upper = name.toUpper();
    qsizetype at = upper.indexOf(QLatin1String("VORNLADDER"));
    if (at < 0)
        at = upper.indexOf(QLatin1String("DRALLADDER"));
    // A ladder mark drops itself and all that follows, while "ADULT" is cut out alone:
    // "ChessVornladder2" becomes "chess", "ChessAdult2" becomes "chess2". The result names both
    // the folder and the page, as in "/chess/chess.html".
    if (at >= 0) {
        name.truncate(at);
    } else {
        at = upper.indexOf(QLatin1String("ADULT"));
        if (at >= 0)
            name.remove(at, 5);
    }
    name = name.toLower();
    Shell::openLink(siteAddress() + QLatin1Char('/') + name + QLatin1Char('/') + name +
                    QStringLiteral(".html"));
}

void Downloads::LearnMoreAboutLadderGames1Click()
{
    Shell::openLink(siteAddress() + QStringLiteral("/lobby/ladder.shtml"));
}

void Downloads::Image9Click()
{
    Shell::openLink(LobbyConfig::instance().community);
}
