#include "LobbyProgram.h"

#include "Downloads.h"
#include "DownloadWindow.h"
#include "Help.h"
#include "HelpWindows.h"
#include "MessageWindows.h"
#include "NoticeWindows.h"
#include "InvitationWindow.h"
#include "Invitations.h"
#include "Optionsform.h"
#include "Tlobby.h"

#include <QCoreApplication>

LobbyProgram::LobbyProgram()
{
    m_lobby = std::make_unique<Tlobby>();
    m_order << m_lobby->objectName();
    // The help window, then (the login window being made for each attempt) the about box.
    auto *help = new Thelp(m_lobby.get());
    m_order << help->objectName();
    auto *about = new TAbout(m_lobby.get());
    m_order << about->objectName();
    m_lobby->help().attachWindows(help, about);
    // The Options window, the invitation and the download window.
    m_options = new TOptions(m_lobby.get());
    m_options->setObjectName(QStringLiteral("Options"));
    m_order << m_options->objectName();
    m_lobby->attachOptions(m_options);
    auto *invited = new TInvited(m_lobby.get());
    m_order << invited->objectName();
    m_lobby->invitations().attachWindow(invited);
    auto *download = new Tdownload(m_lobby.get());
    m_order << download->objectName();
    m_lobby->downloads().attachWindow(download);
    // The message log, the entered-alert window and the alert list, in that order.
    auto *chatlog = new Tchatlog(m_lobby.get());
    m_order << chatlog->objectName();
    auto *entered = new Tenteredalert(m_lobby.get());
    m_order << entered->objectName();
    auto *alertList =
        new Talerts(m_lobby->state().watchedrooms, m_lobby->state().enteredAlerts, m_lobby.get());
    m_order << alertList->objectName();
    m_lobby->attachChatWindows(chatlog, entered, alertList);

    // Closing the main window ends the program, whatever other top-level windows are still
    // open (message windows have no parent, so they would keep it running).
    QObject::connect(m_lobby.get(), &Tlobby::closed, qApp, &QCoreApplication::quit);
}

LobbyProgram::~LobbyProgram() = default;
