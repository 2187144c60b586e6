#pragma once

#include <QObject>
#include <QString>

class QWidget;
class Sounds;
class TQuarnConnection;
struct LobbyState;
struct LobbyUi;

// What the main window hands every subsystem it creates: itself (the parent of boxes and
// menus), the connection, the shared state, its widgets and the sounds.
struct LobbyContext
{
    QWidget *window = nullptr;
    TQuarnConnection *quarn = nullptr;
    LobbyState *state = nullptr;
    LobbyUi *ui = nullptr;
    Sounds *sounds = nullptr;
};

// The common base of the lobby's subsystems: a QObject owned by the main window, with the
// context at hand under short names.
class LobbySubsystem : public QObject
{
    Q_OBJECT
public:
    explicit LobbySubsystem(const LobbyContext &context);

protected:
    void playsounds(const QString &name) const;

    QWidget *const window;
    TQuarnConnection *const quarn;
    LobbyState &state;
    LobbyUi &ui;
    Sounds *const sounds;
};
