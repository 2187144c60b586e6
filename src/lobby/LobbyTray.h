#pragma once

#include "LobbySubsystem.h"
#include "TrayBlink.h"

class QSystemTrayIcon;
class QTimer;

// The tray icon with its hint and blinking, and the animated mail button of the top strip:
// both show waiting private messages and enter alerts.
class LobbyTray : public LobbySubsystem
{
    Q_OBJECT
public:
    explicit LobbyTray(const LobbyContext &context);

    // One step of the half-second timer.
    void step();
    void systrayiconClick();
    void button_mailMouseUp();
    void hide();

    const TrayState &trayState() const { return m_tray; }
    QSystemTrayIcon *icon() const { return systrayicon; }

signals:
    void enteredAlertsRequested();
    void waitingMessageRequested(int index);
    void mainWindowRequested();

private:
    void applyTray();

    QSystemTrayIcon *systrayicon = nullptr;
    TrayState m_tray;
    QTimer *m_mailAnimation = nullptr;
    int m_mailFrame = 0;
};
