#pragma once

#include "LobbySubsystem.h"

#include "HttpDownload.h"

class GamesCatalogue;
class Tdownload;

// Game downloads: the download window opened from the download menu (and by hosting and
// joining when a game is missing or outdated), the transfer of the installer, its signature
// check and its start; and the links to the maker's web pages.
class Downloads : public LobbySubsystem
{
    Q_OBJECT
public:
    Downloads(const LobbyContext &context, GamesCatalogue &catalogue);
    ~Downloads() override;

    // The window the program made in its order; made when first needed otherwise.
    void attachWindow(Tdownload *download);
    Tdownload *downloadWindow();

    // Opens the download of the download menu's entry entryName ("get_" + the game's name);
    // false when it was refused (a game to come, a download running, no such entry).
    bool downloadpopup(const QString &entryName);
    // Updates a game on its own: a note in the room chat, then its download at once.
    void autoupdate(const QString &gameName);
    void getbuttonClick();
    void abortbuttonClick();
    void ViewGameDescription1Click();
    void LearnMoreAboutLadderGames1Click();
    void Image9Click();

    // A download runs: from getbuttonClick until its installer has started or it ended.
    bool isDownloading() const { return m_running; }
    // The installer's address the window would fetch.
    const QString &url() const { return m_url; }
    // 1 while a download runs or after it completed, 2 after an abort or an HTTP error, 0
    // before the first.
    int outcome() const { return m_outcome; }

    // The maker's web site with the HTTP scheme and no trailing "/".
    static QString siteAddress();

private:
    void HttpCli1HeaderData();
    void HttpCli1DocBegin();
    void HttpCli1DocData(qint64 received, qint64 total);
    void HttpCli1Finished(HttpDownload::Outcome outcome, int status, const QString &error);
    void install();
    // Checks the downloaded installer's signature and writes the checked bytes to a file of
    // the installers folder; that file's path, or empty with *reason set.
    QString verifiedInstaller(QString *reason);
    void finishRun();

    GamesCatalogue &catalogue;
    Tdownload *m_window = nullptr;
    HttpDownload *HttpCli1 = nullptr;
    QString m_url;
    QString m_fileName;
    QString m_target;
    bool m_running = false;
    int m_outcome = 0;
};
