#include "LobbyProgram.h"

#include "MessageWindows.h"
#include "NoticeWindows.h"
#include "InvitationWindow.h"
#include "Invitations.h"
#include "Optionsform.h"
#include "Tlobby.h"

LobbyProgram::LobbyProgram()
{
    m_lobby = std::make_unique<Tlobby>();
    m_order << m_lobby->objectName();
    // The windows of the help, the login (made for each attempt), the about box, the game
    // list, the invitations, the downloads, the message log and the alerts join this list as
    // they are built; the Options window stands in its place among them.
    m_options = new TOptions(m_lobby.get());
    m_options->setObjectName(QStringLiteral("Options"));
    m_order << m_options->objectName();
    m_lobby->attachOptions(m_options);
    auto *invited = new TInvited(m_lobby.get());
    m_order << invited->objectName();
    m_lobby->invitations().attachWindow(invited);
    // The message log, the entered-alert window and the alert list, in that order.
    auto *chatlog = new Tchatlog(m_lobby.get());
    m_order << chatlog->objectName();
    auto *entered = new Tenteredalert(m_lobby.get());
    m_order << entered->objectName();
    auto *alertList =
        new Talerts(m_lobby->state().watchedrooms, m_lobby->state().enteredAlerts, m_lobby.get());
    m_order << alertList->objectName();
    m_lobby->attachChatWindows(chatlog, entered, alertList);
}

LobbyProgram::~LobbyProgram() = default;
