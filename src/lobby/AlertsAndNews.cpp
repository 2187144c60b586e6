// Enter alerts, the news panel and tournament announcements.
#include "AlertsAndNews.h"

#include "ChatText.h"
#include "ChatView.h"
#include "LobbyPictures.h"
#include "LobbyState.h"
#include "LobbyUi.h"
#include "NoticeText.h"
#include "NoticeWindows.h"
#include "QuarnConnection.h"
#include "SettingsStore.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int newsFrameMs = 75;
}

AlertsAndNews::AlertsAndNews(const LobbyContext &context) : LobbySubsystem(context)
{
    ui.menu_alertlist->setEnabled(true);
    connect(ui.menu_alertlist, &QAction::triggered, this, &AlertsAndNews::ViewAlertList1Click);
    for (QWidget *alert :
         {static_cast<QWidget *>(ui.checkbox_alert), static_cast<QWidget *>(ui.Label6)})
        alert->setEnabled(true);
    // A click on the box toggles it first; a click on the label leaves it as it is.
    connect(ui.checkbox_alert, &QCheckBox::clicked, this, &AlertsAndNews::Label6Click);
    new EventHook(ui.Label6, QEvent::MouseButtonRelease, [this](QEvent *) {
        Label6Click();
        return true;
    });

    // The news panel's indicator turns while there is unread news.
    newsAnimation = new QTimer(this);
    newsAnimation->setObjectName(QStringLiteral("newsAnimation"));
    newsAnimation->setInterval(newsFrameMs);
    connect(newsAnimation, &QTimer::timeout, this, [this] {
        // The frame number lives in a property of the label. Unset it reads as 0, so the first
        // tick shows frame 1, and after a stop the turning goes on from the frame it had reached.
        const int frame =
            (ui.animated_news->property("frame").toInt() + 1) % LobbyPictures::newsFrameCount;
        ui.animated_news->setProperty("frame", frame);
        ui.animated_news->setPixmap(LobbyPictures::newsFrame(frame).pixmap(24, 24));
    });
    connect(quarn, &TQuarnConnection::OnNews, this, &AlertsAndNews::quarnNews);

    // The announcement form floats over the right-hand area.
    auto *formLayout = new QVBoxLayout(ui.panel_create);
    formLayout->setContentsMargins(0, 0, 0, 0);
    // The form is made without a parent; adding it to the panel's layout makes the panel its
    // owner. The panel's size is adjusted after that, so that it fits the form.
    announcementform = new AnnouncementForm;
    formLayout->addWidget(announcementform);
    ui.panel_create->adjustSize();
    ui.panel_create->hide();
    panel_createDrag = new PanelDrag(
        ui.panel_create, ui.panel_rightside,
        {ui.panel_create, announcementform, announcementform->Image1, announcementform->Label4});
    ui.button_createannounce->setEnabled(true);
    connect(ui.button_createannounce, &QToolButton::clicked, this,
            &AlertsAndNews::image_createannouncementClick);
    connect(announcementform->button_create, &QToolButton::clicked, this,
            &AlertsAndNews::button_createClick);
    connect(announcementform->button_createclose, &QToolButton::clicked, this,
            &AlertsAndNews::button_createcloseClick);
}

// A window passed in is taken in place of the one held, and a null argument makes one only if none
// is held yet. The signals are connected in the same step, so a later call with two nulls changes
// nothing and connects nothing twice.
void AlertsAndNews::attachWindows(Tenteredalert *entered, Talerts *alertList)
{
    if (!enteredalert || entered) {
        enteredalert = entered ? entered : new Tenteredalert(window);
        connect(enteredalert, &Tenteredalert::stopRequested, this, [this](const QString &room) {
            // Both steps are needed: entries already queued for the room would still be shown
            // after it leaves the watched list.
            Talerts::dropQueued(state.enteredAlerts, room);
            Talerts::unwatch(state.watchedrooms, room);
            if (alerts)
                alerts->refresh();
        });
    }
    if (!alerts || alertList) {
        alerts =
            alertList ? alertList : new Talerts(state.watchedrooms, state.enteredAlerts, window);
        // The window starts with the rooms collected so far; later ones reach it through
        // addAlertsGame.
        for (const QString &room : std::as_const(state.alertsgames))
            alerts->addgame(room);
        // The room page's box follows the list while the user is in a watched room.
        connect(alerts, &Talerts::watchedChanged, this, [this] {
            // setChecked does not emit clicked, so this does not run Label6Click and start another
            // refresh. Room names are compared without regard to case.
            ui.checkbox_alert->setChecked(
                state.watchedrooms.contains(state.currentRoom, Qt::CaseInsensitive));
        });
    }
}

Talerts *AlertsAndNews::alertsWindow()
{
    // Makes whichever of the two windows is missing, not just this one.
    if (!alerts)
        attachWindows(nullptr, nullptr);
    return alerts;
}

Tenteredalert *AlertsAndNews::enteredAlertWindow()
{
    if (!enteredalert)
        attachWindows(nullptr, nullptr);
    return enteredalert;
}

void AlertsAndNews::addAlertsGame(const QString &name)
{
    // With no window yet, nothing is done with the name here; a window made later takes its rooms
    // from state.alertsgames.
    if (alerts)
        alerts->addgame(name);
}

// ---- enter alerts ----

void AlertsAndNews::Label6Click()
{
    const QString room = state.currentRoom;
    // The room is taken out in either case and put back if the box is ticked, so a repeated call
    // does not list it twice.
    Talerts::unwatch(state.watchedrooms, room);
    if (ui.checkbox_alert->isChecked())
        Talerts::watch(state.watchedrooms, room);
    if (alerts)
        alerts->refresh();
}

void AlertsAndNews::ViewAlertList1Click()
{
    Talerts *list = alertsWindow();
    WindowPlacement::keepOnScreenOf(list, window);
    list->show();
    list->raise();
    list->activateWindow();
}

void AlertsAndNews::showenteredalert()
{
    // One call shows one entry and leaves the rest queued, so the next entry needs another call.
    // An empty queue leaves the window as it is.
    if (state.enteredAlerts.isEmpty())
        return;
    Tenteredalert *shown = enteredAlertWindow();
    const QString entry = state.enteredAlerts.takeFirst();
    // "x+y" passes x and y on; value() gives an empty string where the plus is missing, and parts
    // after a second plus are ignored.
    const QStringList parts = entry.split(QLatin1Char('+'));
    shown->showAlert(parts.value(0), parts.value(1));
    WindowPlacement::keepOnScreenOf(shown, window);
    shown->show();
    shown->raise();
    shown->activateWindow();
}

// ---- news ----

void AlertsAndNews::quarnNews(const QString &Text)
{
    const News news = splitNews(Text);
    ui.memo_news->clearChat();
    // The stored id has to be read before writeNews replaces it below. With 12 stored, news 13
    // starts the indicator and the sound; when 13 comes again it counts as read. If either id is
    // empty, the indicator and the colour stay as they are.
    const QString stored = readNews(state.inifilepath);
    if (!stored.isEmpty() && !news.id.isEmpty()) {
        if (stored != news.id) {
            ui.animated_news->show();
            newsAnimation->start();
            playsounds(QStringLiteral("news"));
        } else {
            // Already read: the text goes maroon for the rest of the run.
            QPalette colours = ui.memo_news->palette();
            colours.setColor(QPalette::Text, QColor(0x80, 0, 0));
            ui.memo_news->setPalette(colours);
            newsAnimation->stop();
            ui.animated_news->hide();
        }
    }
    for (const QString &line : news.lines)
        ui.memo_news->appendTextLine(line);
    // Filling the view may leave it at the end, so it is put back to the first line.
    ui.memo_news->moveCursor(QTextCursor::Start);
    ui.memo_news->ensureCursorVisible();
    ui.panel_news->show();
    ui.panel_news->raise();
    try {
        writeNews(state.inifilepath, news.id);
    } catch (const std::exception &) {
        // Shown again as new next time; nothing else depends on the stored id.
    }
}

void AlertsAndNews::stopNewsAnimation()
{
    newsAnimation->stop();
    ui.animated_news->hide();
}

void AlertsAndNews::hideNews()
{
    ui.panel_news->hide();
}

// ---- tournament announcements ----

void AlertsAndNews::image_createannouncementClick()
{
    // Without a connection the form stays closed, as the announcement could not be sent.
    if (!quarn->Active())
        return;
    ui.panel_create->show();
    ui.panel_create->raise();
    announcementform->edit_tourneyname->setFocus();
}

void AlertsAndNews::button_createClick()
{
    // The form's fields become text, the text a payload in the user's action colour, and that goes
    // out lobby-wide.
    quarn->SendGhat(
        chatPayload(announcementText(announcementform->fields()), state.options.actioncolor));
    ui.panel_create->hide();
}

void AlertsAndNews::button_createcloseClick()
{
    ui.panel_create->hide();
}

void AlertsAndNews::FlatButton2Click()
{
    announcementform->FlatButton2Click();
}

void AlertsAndNews::showannouncement(const QString &sender, const QString &body, quint32 color)
{
    for (const QString &line : announcementLines(sender, body))
        ui.addlinetotchat(line, color);
    // The lines above go to the chat with the alert off too. The option adds the sound, and a
    // yellow border on the button while tourneyTabFlag is 0; with the flag set the sound still
    // plays.
    const bool alertOn = state.options.tourneyalert1;
    if (alertOn && state.tourneyTabFlag == 0)
        ui.button_tourney->setStyleSheet(
            QStringLiteral("QToolButton { border: 1px solid #FFFF00; }"));
    if (alertOn)
        playsounds(QStringLiteral("tourney"));
}
