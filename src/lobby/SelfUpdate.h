#pragma once

#include "LobbySubsystem.h"

class GamesCatalogue;

// The lobby keeping itself up to date: the version check on each catalogue's "vers:" line, the
// update panel on the welcome page, "Download Lobby", and replacing itself through the updater
// program it carries inside.
class SelfUpdate : public LobbySubsystem
{
    Q_OBJECT
public:
    SelfUpdate(const LobbyContext &context, GamesCatalogue &catalogue);

    // The newest lobby version a catalogue names (only its first 20 characters count).
    void versionCheck(const QString &newestVersion);
    // Writes the updater beside the program, starts it and closes the window.
    void autoupdatelobby();
    // Writes the embedded resource of that type and name to fileName, replacing any file
    // there, as a program only the user can change. False, with *error saying why, when it
    // cannot.
    static bool ExtractRes(const QString &resourceType, const QString &resourceName,
                           const QString &fileName, QString *error = nullptr);

    void DownloadLobby1Click();
    void button_downloadlobbyClick();
    void button_closedownloadlobbyClick();

    // The folder the updater is written to: the running program's, unless set.
    QString programFolder() const;
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

    static QString updaterFileName() { return QStringLiteral("updater.exe"); }
    // Where the update panel's button sends the browser.
    static QString installerAddress();

private:
    void showUpdatePanel();

    QString m_programFolder;
};
