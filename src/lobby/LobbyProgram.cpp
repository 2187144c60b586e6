#include "LobbyProgram.h"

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
}

LobbyProgram::~LobbyProgram() = default;
