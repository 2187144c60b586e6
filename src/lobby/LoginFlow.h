#pragma once

#include "LobbySettings.h"
#include "LobbySubsystem.h"
#include "QuarnUser.h"

#include <functional>

class TfrmConnectionInfo;

// Connecting: the login window, remembering the name and password, opening the connection,
// the server's answers to a login, and resetting the window when the connection ends.
class LoginFlow : public LobbySubsystem
{
    Q_OBJECT
public:
    explicit LoginFlow(const LobbyContext &context);

    void showloginbox();
    void button_connectClick();
    void button_disconnectClick();
    void SetEnabledButtons();
    void quarnConnected();
    void quarnLoginSuccess(const TQuarnUser &AUser);
    void quarnLoginFailed(const QString &Text);
    void quarnNewSuccess(const QString &Text);
    void quarnDisconnected();
    void quarnServerError(const QString &Text);
    void quarnShout(const QString &Text);
    void quarnfinished(const QString &Text);
    void quarnUserInfo(const TQuarnUser &AUser);
    void disconnected();
    // The main window became the active window while the connection is not active.
    void activatedWhileDisconnected();
    // The Options window's profile button: the own record, to edit.
    void requestOwnProfile();

    static QString resolveip(const QString &host);
    static QString getipnumber();

    // The login window is shown modally; tests replace how it is run.
    std::function<int(TfrmConnectionInfo &)> runLoginWindow;
    // The profile window likewise: (record, editable) -> saved.
    std::function<bool(TQuarnUser &, bool)> runProfileDialog;

    const QString &loginName() const { return LoginName; }

signals:
    // The login window opens with no saved name: the welcome page is shown.
    void welcomeRequested();
    // The server accepted the login: the window shows the lobby's first pages.
    void loggedIn();
    // The settings file was read after a login (not when it could not be read); the shared
    // fields are set already, each subsystem takes the rest.
    void settingsLoaded(const LobbySettings &settings);
    // The connection ended; every subsystem empties what came from the server.
    void wasDisconnected();
    // The lists that belong to an account are emptied before the next login.
    void accountListsCleared();

private:
    QString LoginName;
    QString LoginPassword;
    bool NewAccountPending = false;
    TQuarnUser NewAccountUser;
    bool m_loginWindowOpen = false;
    bool m_loginDeclined = false;
};
