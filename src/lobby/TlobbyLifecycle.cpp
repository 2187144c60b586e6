// The main window's life: creation, showing, activation, the half-second timer, the tab
// buttons and closing.
#include "ChatInput.h"
#include "ChatView.h"
#include "EntryListView.h"
#include "LobbyConfig.h"
#include "LobbyTray.h"
#include "LobbyUi.h"
#include "LoginFlow.h"
#include "NamedLock.h"
#include "Optionsform.h"
#include "PrivateMessages.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "SettingsStore.h"
#include "Sounds.h"
#include "Tlobby.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

void Tlobby::FormCreate()
{
    // 1. The settings file.
    try {
        m_state.inifilepath = getinifile();
    } catch (const std::exception &error) {
        Prompts::showMessage(this, QString::fromUtf8(error.what()));
        m_state.inifilepath = AppPaths::settingsFile();
    }
    m_sounds = new Sounds(this);
    // 2. Mark that the lobby runs, for the life of the process.
    m_lobbyLock = std::make_unique<NamedLock>(QStringLiteral("lobby"));
    // 3. QRandomGenerator::global() is seeded by the system.
    // 4. The tray icon comes with the subsystems.
    // 5. Activation of the program's windows (see onFocusWindowChanged).
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &Tlobby::onFocusWindowChanged);
    // 6. and 7. The connection's handlers come with the subsystems.
    // 8. The game link comes with hosting.
    // 9. and 10. belong to assisted hosting and the featured game.

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &Tlobby::Timer1Timer);
}

// ---- showing and placing ----

void Tlobby::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void Tlobby::FormShow()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1024, 768);
    const QRect defaults = WindowPlacement::defaultBounds(screenSize);
    move(defaults.topLeft());
    resize(defaults.size());

    const WindowLayout layout = readLayout(m_state.inifilepath);
    applyLayout(layout);

    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    const int fx = qMax(0, (frame.width() - inner.width()) / 2);
    const int fy = qMax(0, (frame.height() - inner.height()) / 2);
    if (WindowPlacement::isOffScreen(QRect(layout.left, layout.top, layout.width, layout.height),
                                     screenSize, fx, fy)) {
        move(defaults.topLeft());
        resize(defaults.size());
    }
    // Showing the window at start-up makes it the program's active window, also where no
    // window manager hands out the focus.
    QTimer::singleShot(0, this, [this] {
        if (!m_activatedOnce)
            onFocusWindowChanged(windowHandle());
    });
}

void Tlobby::applyLayout(const WindowLayout &layout)
{
    LobbyUi &ui = *m_ui;
    move(layout.left, layout.top);
    // The stored size is the whole window's, as the stored place is.
    resize(WindowPlacement::clientSizeForFrame(QSize(layout.width, layout.height),
                                               frameGeometry(), geometry()));
    const QList<int> heights = ui.Splitter2->sizes();
    const int total = heights.value(0) + heights.value(1);
    const int top = qMax(77, layout.panelTop);
    ui.Splitter2->setSizes({top, qMax(60, total > top ? total - top : 60)});
    const QList<int> widths = ui.Splitter1->sizes();
    const int all = widths.value(0) + widths.value(1);
    const int left = qMax(232, layout.panelLeftside1);
    ui.Splitter1->setSizes({left, qMax(1, all > left ? all - left : 1)});
    ui.panel_create->move(layout.panelCreateLeft, layout.panelCreateTop);
}

WindowLayout Tlobby::currentLayout() const
{
    const LobbyUi &ui = *m_ui;
    WindowLayout layout;
    const QRect frame = frameGeometry();
    layout.left = frame.left();
    layout.top = frame.top();
    layout.width = frame.width();
    layout.height = frame.height();
    layout.panelTop = ui.panel_top->height();
    layout.panelLeftside1 = ui.panel_leftside1->width();
    layout.panelCreateTop = ui.panel_create->y();
    layout.panelCreateLeft = ui.panel_create->x();
    return layout;
}

// ---- activation ----

void Tlobby::onFocusWindowChanged(QWindow *now)
{
    // The window counts as activated when it takes over from another window of this program
    // (a closed dialog or message box) or at start-up, not when the user comes back from
    // another program. A closed box is usually destroyed before the main window hears that
    // it has the focus again, the focus passing through "none" in between: what counts is
    // that another window of the program had the focus last, not that it still exists.
    if (now && now != windowHandle())
        m_otherWindowHadFocus = true;
    const bool fromOwnWindow = now && now == windowHandle() && m_otherWindowHadFocus;
    if (now == windowHandle())
        m_otherWindowHadFocus = false;
    const bool programActivated = m_lastFocusWindow == nullptr && now != nullptr;
    m_lastFocusWindow = now;
    // Coming back to the program on the newest message window brings the main window back
    // with it, unless the user minimised it.
    if (programActivated && !m_state.minimizedtotray) {
        const QList<QPointer<QWidget>> &messages = m_privateMessages->windows();
        for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
            if (!*it)
                continue;
            if ((*it)->windowHandle() == now)
                showNormal();
            break;
        }
    }
    if (!now || now != windowHandle())
        return;
    if (!fromOwnWindow && m_activatedOnce)
        return;
    m_activatedOnce = true;
    repaint();
    if (!quarn->Active())
        QTimer::singleShot(0, this, [this] {
            if (!quarn->Active())
                m_loginFlow->activatedWhileDisconnected();
        });
}

void Tlobby::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        m_state.minimizedtotray = windowState() & Qt::WindowMinimized;
    }
    QMainWindow::changeEvent(event);
}

// ---- the half-second timer ----

void Tlobby::Timer1Timer()
{
    if (!quarn->Active())
        return;
    m_chatInput->chatspamstep();
    m_tray->step();
    m_state.joiningsubject = false;
}

// ---- tab buttons and menu commands ----

void Tlobby::button_gameslistClick()
{
    m_ui->button_gameslist->setChecked(true);
    m_ui->topPages->setCurrentWidget(m_ui->panel_gameslist);
    m_ui->image_select->show();
    m_state.tourneyTabFlag = 0;
}

void Tlobby::button_alertsClick()
{
    m_ui->button_alerts->setChecked(true);
    m_ui->image_select->hide();
    m_ui->topPages->setCurrentWidget(m_ui->panel_alerts);
    m_state.tourneyTabFlag = 0;
}

void Tlobby::button_tourneyClick()
{
    m_ui->button_tourney->setChecked(true);
    m_ui->topPages->setCurrentWidget(m_ui->panel_tourney);
    m_ui->image_select->hide();
    m_ui->button_tourney->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid navy; }"));
    m_state.tourneyTabFlag = 1;
}

void Tlobby::button_lobbylistClick()
{
    m_ui->button_lobbylist->setChecked(true);
    m_ui->bottomPages->setCurrentWidget(m_ui->panel_lobbylist);
    m_ui->label_playerslist->setText(
        QStringLiteral("Players Online(%1)").arg(m_ui->lbnames->count()));
}

void Tlobby::button_FriendslistClick()
{
    m_ui->button_Friendslist->setChecked(true);
    m_ui->bottomPages->setCurrentWidget(m_ui->panel_friendslist);
    m_ui->label_friendslist->setText(
        QStringLiteral("Friends List(%1)").arg(m_ui->listbox_friends->count()));
}

void Tlobby::button_ignorelistClick()
{
    m_ui->button_ignorelist->setChecked(true);
    m_ui->bottomPages->setCurrentWidget(m_ui->panel_ignorelist);
    m_ui->label_ignorelist->setText(
        QStringLiteral("Ignored List(%1)").arg(m_ui->listbox_ignored->count()));
}

void Tlobby::ViewWelcomingMessage1Click()
{
    m_ui->rightPages->setCurrentWidget(m_ui->panel_beginning);
    m_ui->panel_beginning->show();
}

void Tlobby::OtherOptions1Click()
{
    if (!quarn->Active()) {
        Prompts::showMessage(
            this,
            QStringLiteral("In order to use this feature you must be connected to Vid Urovu."));
        return;
    }
    if (m_options) {
        WindowPlacement::keepOnScreenOf(m_options, this);
        m_options->show();
        m_options->raise();
        m_options->activateWindow();
    }
}

void Tlobby::ClearGameRoomChat1Click()
{
    m_ui->mainchat_gameroom->clearChat();
    m_ui->listbox_alerts->clearChat();
}

// ---- closing ----

void Tlobby::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    if (quarn->Active())
        quarn->setActive(false);
    try {
        writeClosingSettings(m_state.inifilepath, currentLayout(), m_state.pmPositions,
                             m_state.expandedflags);
    } catch (const std::exception &error) {
        Prompts::showMessage(this, QString::fromUtf8(error.what()));
    }
    for (const QString &path : std::as_const(m_state.downloaded))
        if (QFile::exists(path))
            QFile::remove(path);
    m_tray->hide();
    event->accept();
    emit closed();
}
