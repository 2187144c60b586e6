#pragma once

#include <QStringList>

#include <memory>

class TOptions;
class Tlobby;

// The program's windows, created in their fixed order: the main window first (its creation
// touches no other window), then the others, which are only shown and hidden from then on.
class LobbyProgram
{
public:
    LobbyProgram();
    ~LobbyProgram();

    Tlobby &lobby() { return *m_lobby; }
    TOptions &options() { return *m_options; }
    // Object names of the windows in the order they were created.
    const QStringList &creationOrder() const { return m_order; }

private:
    QStringList m_order;
    std::unique_ptr<Tlobby> m_lobby;
    TOptions *m_options = nullptr; // owned by the main window
};
