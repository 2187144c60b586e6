#pragma once

#include "LobbySettings.h"
#include "LobbyState.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class AlertsAndNews;
class ChatInput;
class Downloads;
class FeaturedGame;
class FriendsAndIgnore;
class Help;
class Hosting;
class Invitations;
class Relay;
class GamesCatalogue;
class LobbyTray;
class LoginFlow;
class NamedLock;
class PlayerLists;
class PrivateMessages;
class QTimer;
class QWindow;
class RoomsTree;
class SelfUpdate;
class Sounds;
class TOptions;
class TQuarnConnection;
class Talerts;
class Tchatlog;
class Tenteredalert;
struct LobbyUi;

// The main window. It builds the window (menus, pages, layout), creates the connection and
// one object per subsystem, and connects them; the subsystems own their state and their
// widgets' behaviour and share only the small LobbyState. What is left here is the window's
// own life: showing and placing it, activation, the half-second timer, the tab buttons and
// closing.
class Tlobby : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tlobby(QWidget *parent = nullptr);
    ~Tlobby() override;

    TQuarnConnection &connection() const { return *quarn; }
    LobbyState &state() { return m_state; }
    const LobbyState &state() const { return m_state; }
    Sounds &sounds() const { return *m_sounds; }

    LoginFlow &loginFlow() const { return *m_loginFlow; }
    PlayerLists &playerLists() const { return *m_playerLists; }
    FriendsAndIgnore &friendsAndIgnore() const { return *m_friendsAndIgnore; }
    RoomsTree &roomsTree() const { return *m_roomsTree; }
    GamesCatalogue &gamesCatalogue() const { return *m_gamesCatalogue; }
    ChatInput &chatInput() const { return *m_chatInput; }
    PrivateMessages &privateMessages() const { return *m_privateMessages; }
    AlertsAndNews &alertsAndNews() const { return *m_alertsAndNews; }
    LobbyTray &tray() const { return *m_tray; }
    Hosting &hosting() const { return *m_hosting; }
    Invitations &invitations() const { return *m_invitations; }
    Relay &relay() const { return *m_relay; }
    Downloads &downloads() const { return *m_downloads; }
    FeaturedGame &featuredGame() const { return *m_featuredGame; }
    Help &help() const { return *m_help; }
    SelfUpdate &selfUpdate() const { return *m_selfUpdate; }

    // The Options window and the long-lived chat windows the program makes in its order.
    void attachOptions(TOptions *options);
    void attachChatWindows(Tchatlog *log, Tenteredalert *entered, Talerts *alertList);
    TOptions *optionsWindow() const { return m_options; }

    // The layout as it stands, for the close-time write, and putting one in place.
    WindowLayout currentLayout() const;
    void applyLayout(const WindowLayout &layout);

    // Steps of the program, exposed for the program and tests.
    void FormShow();
    void Timer1Timer();
    QTimer *halfSecondTimer() const { return Timer1; }
    int tourneyTabFlag() const { return m_state.tourneyTabFlag; }

signals:
    // The window was closed and its close-time work is done: the program ends.
    void closed();

public slots:
    void button_gameslistClick();
    void button_alertsClick();
    void button_tourneyClick();
    void button_lobbylistClick();
    void button_FriendslistClick();
    void button_ignorelistClick();
    void ViewWelcomingMessage1Click();
    void OtherOptions1Click();
    void ClearGameRoomChat1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormCreate();
    void createSubsystems();
    void wireSubsystems();
    void wireWindow();
    void onFocusWindowChanged(QWindow *now);

    std::unique_ptr<LobbyUi> m_ui;
    LobbyState m_state;
    TQuarnConnection *quarn = nullptr;
    Sounds *m_sounds = nullptr;
    TOptions *m_options = nullptr; // created after the main window, handed over by the program
    LoginFlow *m_loginFlow = nullptr;
    FriendsAndIgnore *m_friendsAndIgnore = nullptr;
    RoomsTree *m_roomsTree = nullptr;
    PlayerLists *m_playerLists = nullptr;
    GamesCatalogue *m_gamesCatalogue = nullptr;
    ChatInput *m_chatInput = nullptr;
    PrivateMessages *m_privateMessages = nullptr;
    AlertsAndNews *m_alertsAndNews = nullptr;
    LobbyTray *m_tray = nullptr;
    Hosting *m_hosting = nullptr;
    Invitations *m_invitations = nullptr;
    Relay *m_relay = nullptr;
    Downloads *m_downloads = nullptr;
    FeaturedGame *m_featuredGame = nullptr;
    Help *m_help = nullptr;
    SelfUpdate *m_selfUpdate = nullptr;

    QTimer *Timer1 = nullptr;
    std::unique_ptr<NamedLock> m_lobbyLock;
    bool m_shownOnce = false;
    bool m_activatedOnce = false;
    QPointer<QWindow> m_lastFocusWindow;
    bool m_otherWindowHadFocus = false; // since the main window last had the focus
};
