/*
 * Keeps the tray icon and the mail button in line with waiting messages and enter alerts. Each
 * step() derives the next TrayState from the shared state and redraws only on a change. A click
 * reads the hint of that state to choose which signal to emit; opening the window is left to the
 * receiver.
 */
#include "LobbyTray.h"

#include "LobbyPictures.h"
#include "LobbyState.h"
#include "LobbyUi.h"

#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

LobbyTray::LobbyTray(const LobbyContext &context) : LobbySubsystem(context)
{
    m_mailAnimation = new QTimer(this);
    m_mailAnimation->setInterval(300);
    connect(m_mailAnimation, &QTimer::timeout, this, [this] {
        // Alternates the two pictures: 1 - 0 gives 1, then 1 - 1 gives 0.
        m_mailFrame = 1 - m_mailFrame;
        ui.button_mail->setIcon(LobbyPictures::mailFrame(m_mailFrame));
    });
    connect(ui.button_mail, &QToolButton::released, this, &LobbyTray::button_mailMouseUp);
    // The mail button comes and goes; its place stays so the buttons beside it do not move.
    QSizePolicy mailPolicy = ui.button_mail->sizePolicy();
    mailPolicy.setRetainSizeWhenHidden(true);
    ui.button_mail->setSizePolicy(mailPolicy);

    systrayicon = new QSystemTrayIcon(this);
    systrayicon->setObjectName(QStringLiteral("systrayicon"));
    // Sets the icon before show(), since a tray icon without a picture has nothing to display.
    applyTray();
    connect(systrayicon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    systrayiconClick();
            });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        systrayicon->show();
}

void LobbyTray::step()
{
    const QString firstFrom =
        state.waitingMessages.isEmpty() ? QString() : state.waitingMessages.first().from;
    const TrayState before = m_tray;
    m_tray = nextTrayState(m_tray, !state.enteredAlerts.isEmpty(), firstFrom,
                           state.options.pmalert1);
    if (!(m_tray == before))
        applyTray();
}

void LobbyTray::applyTray()
{
    systrayicon->setIcon(LobbyPictures::sysIcon(m_tray.blink));
    systrayicon->setToolTip(m_tray.hint);
    if (m_tray.mailButtonShown) {
        ui.button_mail->show();
        // A change of hint or blink comes here with the button already up; starting the running
        // timer again would put off its next frame.
        if (!m_mailAnimation->isActive())
            m_mailAnimation->start();
    } else {
        ui.button_mail->hide();
        m_mailAnimation->stop();
    }
}

void LobbyTray::systrayiconClick()
{
    if (m_tray.hint == QLatin1String("Entered Alert")) {
        emit enteredAlertsRequested();
        return;
    }
    button_mailMouseUp();
}

// The waiting message whose sender the tray names, else the main window.
void LobbyTray::button_mailMouseUp()
{
    // The hint doubles as the search key; when it names no waiting sender the result is -1 and the
    // main window is asked for.
    const int waiting = state.waitingMessageFrom(m_tray.hint, Qt::CaseSensitive);
    if (waiting >= 0) {
        emit waitingMessageRequested(waiting);
        return;
    }
    emit mainWindowRequested();
}

void LobbyTray::hide()
{
    systrayicon->hide();
}
