/*
 * Compares the version a catalogue announces with the running one and leads the user to an update.
 * Depending on the verdict and the options it does nothing, shows the update panel, or asks and
 * then runs the embedded updater: the updater is extracted beside the program and started, and the
 * window closes. The menu item takes the same route after its own question, whereas the panel's
 * button opens the installer's address in the browser and closes the window.
 */
#include "SelfUpdate.h"

#include "DownloadMenu.h"
#include "Downloads.h"
#include "GameVersions.h"
#include "GamesCatalogue.h"
#include "HelpWindows.h"
#include "LobbyState.h"
#include "LobbyUi.h"
#include "PrivateProfile.h"
#include "Prompts.h"
#include "Shell.h"

#include <QToolButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

namespace {

const QString updateQuestion =
    QStringLiteral("Vid Urovu needs to be updated. It will close and install the new version. "
                   "Would you like to proceed with the update?");
const QString downloadQuestion =
    QStringLiteral("You have choosen to download Vid Urovu. Vid Urovu will close and download "
                   "will begin. Would you like to proceed?");

// A catalogue names at most this much of a version.
constexpr qsizetype newestVersionLength = 20;

} // namespace

SelfUpdate::SelfUpdate(const LobbyContext &context, GamesCatalogue &catalogue)
    : LobbySubsystem(context)
{
    // The catalogue's download menu has to exist by now, since its action is enabled and connected
    // here.
    connect(&catalogue, &GamesCatalogue::lobbyVersionAnnounced, this, &SelfUpdate::versionCheck);
    QAction *downloadLobby = catalogue.downloadMenu()->DownloadLobby1;
    downloadLobby->setEnabled(true);
    connect(downloadLobby, &QAction::triggered, this, &SelfUpdate::DownloadLobby1Click);
    connect(ui.button_downloadlobby, &QAbstractButton::clicked, this,
            &SelfUpdate::button_downloadlobbyClick);
    connect(ui.button_closedownloadlobby, &QAbstractButton::clicked, this,
            &SelfUpdate::button_closedownloadlobbyClick);
}

void SelfUpdate::versionCheck(const QString &newestVersion)
{
    // Cut before comparing, so that an overlong announcement is judged by its first 20 characters.
    const QString newest = newestVersion.left(newestVersionLength);
    switch (lobbyUpdateVerdict(TAbout::version(), newest)) {
    case LobbyUpdateVerdict::Current:
        return;
    case LobbyUpdateVerdict::NotANumber:
        // A version that cannot be compared as a number gets the panel without a question, as it
        // does not show that an update is needed.
        showUpdatePanel();
        return;
    case LobbyUpdateVerdict::Newer:
        break;
    }
    // With automatic updates switched off, a newer version is only pointed out by the panel, and
    // the user is not interrupted by a question.
    if (!state.options.updates) {
        showUpdatePanel();
        return;
    }
    if (Prompts::askYesNo(window, updateQuestion)) {
        autoupdatelobby();
        return;
    }
    // Reached only when the user declined: the news gives way to the panel, which still offers the
    // download.
    ui.panel_news->hide();
    showUpdatePanel();
}

void SelfUpdate::showUpdatePanel()
{
    ui.panel_downloadlobby->show();
    // Showing alone keeps the stacking order, so the panel is raised above any sibling that would
    // cover it.
    ui.panel_downloadlobby->raise();
}

void SelfUpdate::autoupdatelobby()
{
    const QString path = QDir(programFolder()).filePath(updaterFileName());
    QString error;
    // On failure nothing is started and the window stays open, so the lobby can still be used.
    if (!ExtractRes(QStringLiteral("EXEFILE"), QStringLiteral("UPDATEFILE"), path, &error)) {
        Prompts::showMessage(window, error);
        return;
    }
    // The updater takes over from here; whether it started or not, the lobby closes so that
    // its program file can be replaced.
    Shell::startProgram(path, {});
    window->close();
}

bool SelfUpdate::ExtractRes(const QString &resourceType, const QString &resourceName,
                            const QString &fileName, QString *error)
{
    // Returns false so that each failing step can report and leave in one statement; a null error
    // pointer is allowed and drops the reason. Both texts go into one arg call, so a "%2" inside
    // the path is not taken for a placeholder.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("The updater could not be written to %1: %2")
                         .arg(QDir::toNativeSeparators(fileName), why);
        return false;
    };
    // Builds a Qt resource path from type and name: "EXEFILE" and "UPDATEFILE" give
    // ":/EXEFILE/UPDATEFILE".
    QFile resource(QStringLiteral(":/") + resourceType + QLatin1Char('/') + resourceName);
    if (!resource.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("this build of Vid Urovu carries no updater."));
    // The resource is opened and read before the old copy is removed, so a build without an
    // updater leaves the existing file alone.
    const QByteArray bytes = resource.readAll();

    if (QFile::exists(fileName) && !QFile::remove(fileName))
        return fail(QStringLiteral("the old copy could not be removed."));
    // Written whole or not at all: a half-written updater must never be started.
    QString reason;
    if (!writeWholeFile(fileName, bytes, &reason))
        return fail(reason);
    // A newly written file need not be executable on Unix-like systems, so the execute bits are
    // set explicitly; without them the start would fail.
    if (!QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther))
        return fail(QStringLiteral("it could not be made a program."));
    return true;
}

void SelfUpdate::DownloadLobby1Click()
{
    // No version check here: agreeing runs the updater even if the lobby is current.
    if (Prompts::askYesNo(window, downloadQuestion))
        autoupdatelobby();
}

QString SelfUpdate::installerAddress()
{
    return Downloads::siteAddress() + QStringLiteral("/lobby/zvlsetup.exe");
}

void SelfUpdate::button_downloadlobbyClick()
{
    Shell::openLink(installerAddress());
    window->close();
}

void SelfUpdate::button_closedownloadlobbyClick()
{
    ui.panel_downloadlobby->hide();
}

QString SelfUpdate::programFolder() const
{
    // The override is looked up at each call, so a folder set later applies to the next update.
    return m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
}
