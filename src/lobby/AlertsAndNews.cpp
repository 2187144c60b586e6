// Enter alerts, the news panel and tournament announcements.
#include "ChatText.h"
#include "ChatView.h"
#include "LobbyPictures.h"
#include "MessageWindows.h"
#include "NoticeText.h"
#include "NoticeWindows.h"
#include "Optionsform.h"
#include "SettingsStore.h"
#include "Tlobby.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int newsFrameMs = 75;
}

void Tlobby::attachChatWindows(Tchatlog *log, Tenteredalert *entered, Talerts *alertList)
{
    chatlog = log ? log : (chatlog ? chatlog : new Tchatlog(this));
    if (!enteredalert || entered) {
        enteredalert = entered ? entered : new Tenteredalert(this);
        connect(enteredalert, &Tenteredalert::stopRequested, this, [this](const QString &room) {
            Talerts::dropQueued(*listbox_alertfrom, room);
            Talerts::unwatch(watchedrooms, room);
            if (alerts)
                alerts->refresh();
        });
    }
    if (!alerts || alertList) {
        alerts = alertList ? alertList : new Talerts(watchedrooms, *listbox_alertfrom, this);
        for (const QString &room : std::as_const(alertsgames))
            alerts->addgame(room);
        connect(this, &Tlobby::alertsGameAdded, alerts, &Talerts::addgame);
        // The room page's box follows the list while the user is in a watched room.
        connect(alerts, &Talerts::watchedChanged, this, [this] {
            checkbox_alert->setChecked(
                watchedrooms.contains(label_gamename->text(), Qt::CaseInsensitive));
        });
    }
}

void Tlobby::setupNotices()
{
    menu_alertlist->setEnabled(true);
    connect(menu_alertlist, &QAction::triggered, this, &Tlobby::ViewAlertList1Click);
    for (QWidget *alert : {static_cast<QWidget *>(checkbox_alert), static_cast<QWidget *>(Label6)})
        alert->setEnabled(true);
    // A click on the box toggles it first; a click on the label leaves it as it is.
    connect(checkbox_alert, &QCheckBox::clicked, this, &Tlobby::Label6Click);
    new EventHook(Label6, QEvent::MouseButtonRelease, [this](QEvent *) {
        Label6Click();
        return true;
    });
    showEnteredAlerts = [this] { showenteredalert(); };

    // The news panel's title with its indicator.
    auto *title = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("CURRENT NEWS"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    title->addWidget(caption, 1);
    animated_news = new QLabel;
    animated_news->setObjectName(QStringLiteral("animated_news"));
    animated_news->setAccessibleName(QStringLiteral("New news"));
    animated_news->setToolTip(QStringLiteral("New news"));
    animated_news->setPixmap(LobbyPictures::newsFrame(0).pixmap(24, 24));
    animated_news->setProperty("frame", 0);
    animated_news->hide();
    title->addWidget(animated_news);
    if (auto *column = qobject_cast<QVBoxLayout *>(panel_news->layout()))
        column->insertLayout(0, title);
    newsAnimation = new QTimer(this);
    newsAnimation->setObjectName(QStringLiteral("newsAnimation"));
    newsAnimation->setInterval(newsFrameMs);
    connect(newsAnimation, &QTimer::timeout, this, [this] {
        const int frame =
            (animated_news->property("frame").toInt() + 1) % LobbyPictures::newsFrameCount;
        animated_news->setProperty("frame", frame);
        animated_news->setPixmap(LobbyPictures::newsFrame(frame).pixmap(24, 24));
    });
    connect(quarn, &TQuarnConnection::OnNews, this, &Tlobby::quarnNews);

    // The announcement form floats over the right-hand area.
    auto *formLayout = new QVBoxLayout(panel_create);
    formLayout->setContentsMargins(0, 0, 0, 0);
    announcementform = new AnnouncementForm;
    formLayout->addWidget(announcementform);
    panel_create->adjustSize();
    panel_create->hide();
    panel_createDrag = new PanelDrag(
        panel_create, panel_rightside,
        {panel_create, announcementform, announcementform->Image1, announcementform->Label4});
    button_createannounce->setEnabled(true);
    connect(button_createannounce, &QToolButton::clicked, this,
            &Tlobby::image_createannouncementClick);
    connect(announcementform->button_create, &QToolButton::clicked, this,
            &Tlobby::button_createClick);
    connect(announcementform->button_createclose, &QToolButton::clicked, this,
            &Tlobby::button_createcloseClick);
}

// ---- enter alerts ----

void Tlobby::Label6Click()
{
    const QString room = label_gamename->text();
    Talerts::unwatch(watchedrooms, room);
    if (checkbox_alert->isChecked())
        Talerts::watch(watchedrooms, room);
    if (alerts)
        alerts->refresh();
}

void Tlobby::ViewAlertList1Click()
{
    if (!alerts)
        attachChatWindows(chatlog, enteredalert, nullptr);
    alerts->show();
    alerts->raise();
    alerts->activateWindow();
}

void Tlobby::showenteredalert()
{
    if (listbox_alertfrom->count() == 0)
        return;
    if (!enteredalert)
        attachChatWindows(chatlog, nullptr, alerts);
    const QString entry = listbox_alertfrom->item(0)->text();
    delete listbox_alertfrom->takeItem(0);
    const QStringList parts = entry.split(QLatin1Char('+'));
    enteredalert->label_igame->setText(parts.value(0));
    enteredalert->label_iname->setText(parts.value(1));
    enteredalert->show();
    enteredalert->raise();
    enteredalert->activateWindow();
}

// ---- news ----

void Tlobby::quarnNews(const QString &Text)
{
    const News news = splitNews(Text);
    memo_news->clearChat();
    const QString stored = readNews(inifilepath);
    if (!stored.isEmpty() && !news.id.isEmpty()) {
        if (stored != news.id) {
            animated_news->show();
            newsAnimation->start();
            playsounds(QStringLiteral("news"));
        } else {
            // Already read: the text goes maroon for the rest of the run.
            QPalette colours = memo_news->palette();
            colours.setColor(QPalette::Text, QColor(0x80, 0, 0));
            memo_news->setPalette(colours);
            newsAnimation->stop();
            animated_news->hide();
        }
    }
    for (const QString &line : news.lines)
        memo_news->appendTextLine(line);
    memo_news->moveCursor(QTextCursor::Start);
    memo_news->ensureCursorVisible();
    panel_news->show();
    panel_news->raise();
    try {
        writeNews(inifilepath, news.id);
    } catch (const std::exception &) {
        // Shown again as new next time; nothing else depends on the stored id.
    }
}

// ---- tournament announcements ----

void Tlobby::image_createannouncementClick()
{
    if (!quarn->Active())
        return;
    panel_create->show();
    panel_create->raise();
    announcementform->edit_tourneyname->setFocus();
}

void Tlobby::button_createClick()
{
    quarn->SendGhat(chatPayload(announcementText(announcementform->fields()),
                                Options ? Options->actionColor() : 0));
    panel_create->hide();
}

void Tlobby::button_createcloseClick()
{
    panel_create->hide();
}

void Tlobby::FlatButton2Click()
{
    announcementform->FlatButton2Click();
}

void Tlobby::showannouncement(const QString &sender, const QString &body, quint32 color)
{
    for (const QString &line : announcementLines(sender, body))
        addlinetotchat(line, color);
    const bool alertOn = Options && Options->tourneyalert1();
    if (alertOn && tourneyTabFlag() == 0)
        button_tourney->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #FFFF00; }"));
    if (alertOn)
        playsounds(QStringLiteral("tourney"));
}
