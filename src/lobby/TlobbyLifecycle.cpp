// The main window's life: creation, showing, activation, the half-second timer, the tray
// icon, the tab buttons and closing.
#include "ChatView.h"
#include "LobbyConfig.h"
#include "LobbyPictures.h"
#include "Optionsform.h"
#include "Prompts.h"
#include "SettingsStore.h"
#include "Sounds.h"
#include "Tlobby.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

void Tlobby::FormCreate()
{
    // 1. The settings file.
    try {
        inifilepath = getinifile();
    } catch (const std::exception &error) {
        Prompts::showMessage(this, QString::fromUtf8(error.what()));
        inifilepath = AppPaths::settingsFile();
    }
    sounds = new Sounds(this);
    // 2. Mark that the lobby runs, for the life of the process.
    m_lobbyLock = std::make_unique<NamedLock>(QStringLiteral("lobby"));
    // 3. QRandomGenerator::global() is seeded by the system.
    // 4. The tray icon.
    systrayicon = new QSystemTrayIcon(this);
    applyTray();
    connect(systrayicon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    systrayiconClick();
            });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        systrayicon->show();
    // 5. Activation of the program's windows (see onFocusWindowChanged).
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &Tlobby::onFocusWindowChanged);
    // 6. and 7.
    connect(quarn, &TQuarnConnection::OnConnected, this, &Tlobby::SetEnabledButtons);
    wireConnection();
    SetEnabledButtons();
    ChatSpamCount = 0;
    // 8. The game link: the games connect here while they run.
    Sock11 = new QTcpServer(this);
    Sock11->setObjectName(QStringLiteral("Sock11"));
    if (!Sock11->listen(QHostAddress::LocalHost, LobbyConfig::instance().gameLinkPort)) {
        // Shown once the event loop runs, so that creation goes on and the box has a parent.
        QTimer::singleShot(0, this, [this] {
            Prompts::showMessage(this,
                                 QStringLiteral("Check to make sure there is only one Lobby open"));
        });
    }
    // 9. and 10. belong to assisted hosting and the featured game.

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &Tlobby::Timer1Timer);
}

void Tlobby::SetEnabledButtons()
{
    const bool active = quarn->Active();
    button_disconnect->setEnabled(active);
    menu_disconnect->setEnabled(active);
    button_connect->setEnabled(!active);
    menu_connect->setEnabled(!active);
    button_download->setEnabled(active);
}

void Tlobby::playsounds(const QString &name)
{
    sounds->playsounds(name);
}

void Tlobby::addlinetochat(const QString &line, quint32 color)
{
    mainchat_gameroom->appendNamedLine(line, color);
}

void Tlobby::addlinetoalerts(const QString &line, quint32 color)
{
    listbox_alerts->appendNamedLine(line, color);
}

void Tlobby::addlinetotchat(const QString &line, quint32 color)
{
    tourneychat->appendRegularLine(line, color);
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

    const WindowLayout layout = readLayout(inifilepath);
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
    move(layout.left, layout.top);
    resize(layout.width, layout.height);
    const QList<int> heights = Splitter2->sizes();
    const int total = heights.value(0) + heights.value(1);
    const int top = qMax(77, layout.panelTop);
    Splitter2->setSizes({top, qMax(60, total > top ? total - top : 60)});
    const QList<int> widths = Splitter1->sizes();
    const int all = widths.value(0) + widths.value(1);
    const int left = qMax(232, layout.panelLeftside1);
    Splitter1->setSizes({left, qMax(1, all > left ? all - left : 1)});
    panel_create->move(layout.panelCreateLeft, layout.panelCreateTop);
}

WindowLayout Tlobby::currentLayout() const
{
    WindowLayout layout;
    const QRect frame = frameGeometry();
    layout.left = frame.left();
    layout.top = frame.top();
    layout.width = width();
    layout.height = height();
    layout.panelTop = panel_top->height();
    layout.panelLeftside1 = panel_leftside1->width();
    layout.panelCreateTop = panel_create->y();
    layout.panelCreateLeft = panel_create->x();
    return layout;
}

// ---- activation ----

void Tlobby::onFocusWindowChanged(QWindow *now)
{
    // The window counts as activated when it takes over from another window of this program
    // (a closed dialog or message box) or at start-up, not when the user comes back from
    // another program.
    const bool fromOwnWindow = m_lastFocusWindow != nullptr && m_lastFocusWindow != now;
    m_lastFocusWindow = now;
    if (!now || now != windowHandle())
        return;
    if (!fromOwnWindow && m_activatedOnce)
        return;
    m_activatedOnce = true;
    repaint();
    if (!quarn->Active() && onActivatedWhileDisconnected)
        QTimer::singleShot(0, this, [this] {
            if (!quarn->Active() && onActivatedWhileDisconnected)
                onActivatedWhileDisconnected();
        });
}

void Tlobby::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        minimizedtotray = windowState() & Qt::WindowMinimized;
    }
    QMainWindow::changeEvent(event);
}

// ---- timer and tray ----

void Tlobby::Timer1Timer()
{
    if (!quarn->Active())
        return;
    chatspamstep();

    const bool pmAlert = !Options || Options->tag(QStringLiteral("image_pmalert1")) == 1;
    const QString firstFrom =
        listbox_messagefrom->count() > 0 ? listbox_messagefrom->item(0)->text() : QString();
    const TrayState before = m_tray;
    m_tray = nextTrayState(m_tray, listbox_alertfrom->count() > 0, firstFrom, pmAlert);
    if (!(m_tray == before))
        applyTray();
    joiningsubject = false;
}

void Tlobby::applyTray()
{
    systrayicon->setIcon(LobbyPictures::sysIcon(m_tray.blink));
    systrayicon->setToolTip(m_tray.hint);
    if (m_tray.mailButtonShown) {
        button_mail->show();
        if (!m_mailAnimation->isActive())
            m_mailAnimation->start();
    } else {
        button_mail->hide();
        m_mailAnimation->stop();
    }
}

void Tlobby::systrayiconClick()
{
    if (m_tray.hint == QLatin1String("Entered Alert") && showEnteredAlerts) {
        showEnteredAlerts();
        return;
    }
    button_mailMouseUp();
}

// The waiting message whose sender the tray names, else the main window.
void Tlobby::button_mailMouseUp()
{
    const auto waiting = listbox_messagefrom->findItems(m_tray.hint, Qt::MatchExactly);
    if (!waiting.isEmpty() && showWaitingMessage) {
        showWaitingMessage(listbox_messagefrom->row(waiting.first()));
        return;
    }
    showNormal();
    raise();
    activateWindow();
}

// ---- tab buttons and menu commands ----

int Tlobby::tourneyTabFlag() const
{
    return m_tourneyFlag;
}

void Tlobby::button_gameslistClick()
{
    button_gameslist->setChecked(true);
    topPages->setCurrentWidget(panel_gameslist);
    image_select->show();
    m_tourneyFlag = 0;
}

void Tlobby::button_alertsClick()
{
    button_alerts->setChecked(true);
    image_select->hide();
    topPages->setCurrentWidget(panel_alerts);
    m_tourneyFlag = 0;
}

void Tlobby::button_tourneyClick()
{
    button_tourney->setChecked(true);
    topPages->setCurrentWidget(panel_tourney);
    image_select->hide();
    button_tourney->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid navy; }"));
    m_tourneyFlag = 1;
}

void Tlobby::button_lobbylistClick()
{
    button_lobbylist->setChecked(true);
    bottomPages->setCurrentWidget(panel_lobbylist);
    label_playerslist->setText(QStringLiteral("Players Online(%1)").arg(lbnames->count()));
}

void Tlobby::button_FriendslistClick()
{
    button_Friendslist->setChecked(true);
    bottomPages->setCurrentWidget(panel_friendslist);
    label_friendslist->setText(QStringLiteral("Friends List(%1)").arg(listbox_friends->count()));
}

void Tlobby::button_ignorelistClick()
{
    button_ignorelist->setChecked(true);
    bottomPages->setCurrentWidget(panel_ignorelist);
    label_ignorelist->setText(QStringLiteral("Ignored List(%1)").arg(listbox_ignored->count()));
}

void Tlobby::ViewWelcomingMessage1Click()
{
    rightPages->setCurrentWidget(panel_beginning);
    panel_beginning->show();
}

void Tlobby::OtherOptions1Click()
{
    if (!quarn->Active()) {
        Prompts::showMessage(
            this,
            QStringLiteral("In order to use this feature you must be connected to Vid Urovu."));
        return;
    }
    if (Options) {
        Options->show();
        Options->raise();
        Options->activateWindow();
    }
}

void Tlobby::ClearGameRoomChat1Click()
{
    mainchat_gameroom->clearChat();
    listbox_alerts->clearChat();
}

// ---- closing ----

void Tlobby::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    if (quarn->Active())
        quarn->setActive(false);
    try {
        writeClosingSettings(inifilepath, currentLayout(), pmPositions, expandedflags);
    } catch (const std::exception &error) {
        Prompts::showMessage(this, QString::fromUtf8(error.what()));
    }
    for (int i = 0; i < listbox_downloaded->count(); ++i) {
        const QString path = listbox_downloaded->item(i)->text();
        if (QFile::exists(path))
            QFile::remove(path);
    }
    systrayicon->hide();
    event->accept();
}
