/*
 * Builds the lobby's alert windows and its announcement form, along with the event filters that
 * drag panels and intercept keys or other events. The alert list edits two lists it holds by
 * reference, redraws itself from them and then signals the change. The entered alert remembers its
 * room and hands it back when the user stops alerts for it. The form only collects text, which
 * fields() returns for announcementText to join. The filters are children of the object they
 * serve, so they go when it goes.
 */
#include "NoticeWindows.h"

#include "LobbyPictures.h"
#include "MessageWindows.h"
#include "NoticeText.h"
#include "ShownText.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Plain text matters because some of these labels show room and player names that came from
// elsewhere; markup in a name must appear as typed instead of being rendered.
QLabel *boldLabel(const QString &text, int extraPoints = 0)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + extraPoints);
    label->setFont(f);
    return label;
}

// Watched rooms are compared without regard to case, so "Chess" and "chess" count as one room.
bool sameRoom(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A room's item shows its name as one line and keeps it as received, for what is done with it.
void addRoomItem(QListWidget *list, const QString &room)
{
    auto *item = new QListWidgetItem(shownLine(room));
    item->setData(Qt::UserRole, room);
    list->addItem(item);
}

// Reads the stored name, not the item's text, which shownLine may have cut or blanked and which
// then would no longer match the room.
QString roomOf(const QListWidgetItem *item)
{
    return item->data(Qt::UserRole).toString();
}
} // namespace

// ---- alert list ----

Talerts::Talerts(QStringList &watched, QStringList &queue, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_watched(watched), m_queue(queue)
{
    // Both lists are held by reference: they must outlive this window, and a change made here is
    // at once a change to the owner's lists.
    setObjectName(QStringLiteral("alerts"));
    setWindowTitle(QStringLiteral("Enter Alerts"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(boldLabel(QStringLiteral("Alert Options"), 2));
    auto *columns = new QHBoxLayout;
    auto column = [columns](const QString &title, const QString &hint, QListWidget *list) {
        auto *c = new QVBoxLayout;
        c->addWidget(boldLabel(title));
        c->addWidget(new QLabel(hint));
        c->addWidget(list, 1);
        columns->addLayout(c);
    };
    listbox_enteralerts = new QListWidget;
    listbox_enteralerts->setObjectName(QStringLiteral("listbox_enteralerts"));
    listbox_enteralerts->setAccessibleName(QStringLiteral("Alert list"));
    listbox_allgames = new QListWidget;
    listbox_allgames->setObjectName(QStringLiteral("listbox_allgames"));
    listbox_allgames->setAccessibleName(QStringLiteral("All game lobbies"));
    // The widget sorts as items arrive, so addgame can append in whatever order the rooms come.
    listbox_allgames->setSortingEnabled(true);
    column(QStringLiteral("ALERT LIST"),
           QStringLiteral("(click game name to remove from alert list)"), listbox_enteralerts);
    column(QStringLiteral("ALL GAME LOBBIES"),
           QStringLiteral("(click game name to add to alert list)"), listbox_allgames);
    v->addLayout(columns, 1);
    auto *buttons = new QHBoxLayout;
    button_removeall =
        pictureButton(QStringLiteral("button_removeall"), QStringLiteral("Remove all alerts"),
                      QApplication::style()->standardIcon(QStyle::SP_TrashIcon));
    button_done = pictureButton(QStringLiteral("button_done"), QStringLiteral("Done"),
                                QApplication::style()->standardIcon(QStyle::SP_DialogOkButton));
    buttons->addStretch(1);
    buttons->addWidget(button_removeall);
    buttons->addWidget(button_done);
    v->addLayout(buttons);
    // A click lands on an item or nowhere; Enter on the current item does the same.
    connect(listbox_allgames, &QListWidget::itemClicked, this, &Talerts::listbox_allgamesMouseUp);
    // Where the style activates items on a single click, one click sends both signals; watch still
    // leaves a single entry.
    connect(listbox_allgames, &QListWidget::itemActivated, this, &Talerts::listbox_allgamesMouseUp);
    connect(listbox_enteralerts, &QListWidget::itemClicked, this,
            &Talerts::listbox_enteralertsMouseUp);
    connect(listbox_enteralerts, &QListWidget::itemActivated, this,
            &Talerts::listbox_enteralertsMouseUp);
    connect(button_removeall, &QToolButton::clicked, this, &Talerts::button_removeallClick);
    connect(button_done, &QToolButton::clicked, this, &QWidget::close);
    resize(440, 340);
}

// The set and the list box must be filled together, or a room would be skipped or shown twice.
// Names are compared exactly here, so two spellings that differ in case get a row each.
void Talerts::addgame(const QString &name)
{
    // A set rather than a search of the list: the catalogue hands every room on.
    if (m_allgames.contains(name))
        return;
    m_allgames.insert(name);
    addRoomItem(listbox_allgames, name);
}

void Talerts::watch(QStringList &watched, const QString &room)
{
    // Removing first keeps a room from being listed twice and lets the new spelling win: watching
    // "Chess" while "chess" is listed leaves only "Chess".
    unwatch(watched, room);
    // The binary search needs a list already sorted by this same case-insensitive order. Filling
    // the list in another order would put new rooms in the wrong place.
    const auto at = std::lower_bound(
        watched.begin(), watched.end(), room,
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    watched.insert(at, room);
}

void Talerts::unwatch(QStringList &watched, const QString &room)
{
    // Removes each entry that matches, whatever its case, and does nothing if the room is not
    // listed.
    watched.removeIf([&room](const QString &w) { return sameRoom(w, room); });
}

void Talerts::dropQueued(QStringList &queue, const QString &room)
{
    queue.removeIf([&room](const QString &entry) { return entry.contains(room); });
}

void Talerts::listbox_allgamesMouseUp(QListWidgetItem *item)
{
    if (!item)
        return;
    watch(m_watched, roomOf(item));
    // The box is redrawn before the signal, so whoever handles watchedChanged finds the list and
    // the display in agreement.
    refresh();
    emit watchedChanged();
}

void Talerts::listbox_enteralertsMouseUp(QListWidgetItem *item)
{
    if (!item)
        return;
    // The name is copied out before refresh, which deletes the item it is read from.
    const QString room = roomOf(item);
    dropQueued(m_queue, room);
    unwatch(m_watched, room);
    refresh();
    emit watchedChanged();
}

void Talerts::button_removeallClick()
{
    // The queue is emptied as well, so alerts already waiting do not turn up after their rooms
    // have been removed.
    m_queue.clear();
    m_watched.clear();
    refresh();
    emit watchedChanged();
}

void Talerts::refresh()
{
    // Clearing deletes the items, so no item pointer may be used after a refresh. This box is not
    // sorted by the widget; its order is that of the watched list.
    listbox_enteralerts->clear();
    for (const QString &room : std::as_const(m_watched))
        addRoomItem(listbox_enteralerts, room);
}

void Talerts::showEvent(QShowEvent *event)
{
    // The static watch and unwatch can change the list without touching this window, so it is
    // rebuilt whenever it is shown.
    refresh();
    QWidget::showEvent(event);
}

// ---- entered alert ----

Tenteredalert::Tenteredalert(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("enteredalert"));
    setWindowTitle(QStringLiteral("Enter Alert"));
    auto *v = new QVBoxLayout(this);
    // Both name labels start empty; showAlert has to be called to fill them.
    label_iname = boldLabel(QString());
    label_iname->setObjectName(QStringLiteral("label_iname"));
    label_iname->setAlignment(Qt::AlignCenter);
    v->addWidget(label_iname);
    auto *entered = new QLabel(QStringLiteral("entered"));
    entered->setAlignment(Qt::AlignCenter);
    v->addWidget(entered);
    label_igame = boldLabel(QString(), 6);
    label_igame->setObjectName(QStringLiteral("label_igame"));
    label_igame->setAlignment(Qt::AlignCenter);
    v->addWidget(label_igame);
    auto *stop = new QHBoxLayout;
    button_leavegameroom = new QPushButton(QStringLiteral("Stop"));
    button_leavegameroom->setObjectName(QStringLiteral("button_leavegameroom"));
    button_leavegameroom->setAccessibleName(
        QStringLiteral("Stop showing alerts for this game lobby"));
    button_leavegameroom->setToolTip(QStringLiteral("Stop showing alerts for this game lobby"));
    stop->addWidget(button_leavegameroom);
    stop->addWidget(new QLabel(QStringLiteral("showing alerts for this game lobby")), 1);
    v->addLayout(stop);
    button_okalert = new QPushButton(QStringLiteral("OK"));
    button_okalert->setObjectName(QStringLiteral("button_okalert"));
    button_okalert->setDefault(true);
    v->addWidget(button_okalert, 0, Qt::AlignCenter);
    // Sends the room name as received, not the label's text, which may be shortened. The signal
    // goes out before the window closes.
    connect(button_leavegameroom, &QPushButton::clicked, this, [this] {
        emit stopRequested(m_room);
        close();
    });
    connect(button_okalert, &QPushButton::clicked, this, &QWidget::close);
}

void Tenteredalert::showAlert(const QString &room, const QString &name)
{
    // The room is stored along with the labels so that Stop acts on the lobby the window is
    // showing. A second call replaces the first alert.
    m_room = room;
    label_igame->setText(shownLine(room));
    label_iname->setText(shownLine(name));
}

// ---- announcement form ----

AnnouncementForm::AnnouncementForm(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("announcementform"));
    setFrameShape(QFrame::Box);
    // A child widget does not paint its own background by default; without this, whatever lies
    // under the form would show through.
    setAutoFillBackground(true);
    auto *v = new QVBoxLayout(this);
    auto *title = new QHBoxLayout;
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(LobbyPictures::announcePicture().pixmap(20, 20));
    Label4 = boldLabel(QStringLiteral("TOURNAMENT ANNOUNCEMENT"), 1);
    Label4->setObjectName(QStringLiteral("Label4"));
    // This only changes the pointer's shape. Moving the form takes a PanelDrag with this label
    // among its handles.
    Label4->setCursor(Qt::SizeAllCursor);
    title->addWidget(Image1);
    title->addWidget(Label4, 1);
    button_createclose = pictureButton(
        QStringLiteral("button_createclose"), QStringLiteral("Close the announcement form"),
        QApplication::style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    title->addWidget(button_createclose);
    v->addLayout(title);

    auto *form = new QFormLayout;
    auto line = [](const char *name, int limit, const QString &what) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(limit);
        edit->setAccessibleName(what);
        edit->setToolTip(what);
        return edit;
    };
    auto combo = [](const char *name, const QStringList &items, const QString &initial,
                    const QString &what) {
        auto *box = new QComboBox;
        box->setObjectName(QLatin1String(name));
        // Being editable, the box accepts typed text beyond its items, so a reader of fields()
        // cannot count on one of the listed values. It also lets setCurrentText put in text that
        // is not an item.
        box->setEditable(true);
        box->addItems(items);
        box->setCurrentText(initial);
        box->setAccessibleName(what);
        box->setToolTip(what);
        return box;
    };
    edit_tourneyname = line("edit_tourneyname", 100, QStringLiteral("Tourney Name"));
    edit_gamename = line("edit_gamename", 100, QStringLiteral("Game Name"));
    edit_location = line("edit_location", 100, QStringLiteral("Location"));
    edit_comments = line("edit_comments", 200, QStringLiteral("Special Comments"));
    QStringList hours;
    for (int h = 12; h >= 1; --h)
        hours << QString::number(h);
    combo_hour = combo("combo_hour", hours, QStringLiteral("8"), QStringLiteral("Start hour"));
    // The colon belongs to the minutes: "8", ":00" and "pm" are joined without anything between
    // them and give "8:00pm".
    combo_min = combo("combo_min", {":00", ":15", ":30", ":45"}, QStringLiteral(":00"),
                      QStringLiteral("Start minutes"));
    combo_time =
        combo("combo_time", {"am", "pm"}, QStringLiteral("pm"), QStringLiteral("am or pm"));
    // announcementText compares this with "Yes" exactly; "No" or typed text such as "yes" is
    // announced as not open.
    combo_checkin = combo("combo_checkin", {"Yes", "No"}, QStringLiteral("Yes"),
                          QStringLiteral("Check In Open?"));
    form->addRow(QStringLiteral("Tourney Name:"), edit_tourneyname);
    form->addRow(QStringLiteral("Game Name:"), edit_gamename);
    form->addRow(QStringLiteral("Location:"), edit_location);
    auto *start = new QHBoxLayout;
    start->addWidget(combo_hour);
    start->addWidget(combo_min);
    start->addWidget(combo_time);
    form->addRow(QStringLiteral("Start Time:"), start);
    form->addRow(QStringLiteral("Check In Open?"), combo_checkin);
    form->addRow(QStringLiteral("Special Comments:"), edit_comments);
    v->addLayout(form);

    auto *buttons = new QHBoxLayout;
    FlatButton2 = new QPushButton(QStringLiteral("Clear"));
    FlatButton2->setObjectName(QStringLiteral("FlatButton2"));
    button_create =
        pictureButton(QStringLiteral("button_create"), QStringLiteral("Send the announcement"),
                      LobbyPictures::announcePicture());
    buttons->addWidget(FlatButton2);
    buttons->addStretch(1);
    buttons->addWidget(button_create);
    v->addLayout(buttons);
    // Clear is the only button connected here. The send and close buttons are public members and
    // get their actions from outside.
    connect(FlatButton2, &QPushButton::clicked, this, &AnnouncementForm::FlatButton2Click);
}

AnnouncementFields AnnouncementForm::fields() const
{
    // The values are matched to AnnouncementFields by position. All are strings, so swapping two
    // here, or reordering the struct, would still compile and would announce the wrong fields.
    return {edit_tourneyname->text(),     edit_gamename->text(),    edit_location->text(),
            combo_hour->currentText(),    combo_min->currentText(), combo_time->currentText(),
            combo_checkin->currentText(), edit_comments->text()};
}

void AnnouncementForm::FlatButton2Click()
{
    edit_tourneyname->clear();
    edit_gamename->clear();
    edit_location->clear();
    edit_comments->clear();
    // These defaults repeat the constructor's initial values; change both together, or a cleared
    // form will differ from a new one.
    combo_hour->setCurrentText(QStringLiteral("8"));
    combo_min->setCurrentText(QStringLiteral(":00"));
    combo_time->setCurrentText(QStringLiteral("pm"));
    combo_checkin->setCurrentText(QStringLiteral("Yes"));
}

// ---- dragging ----

PanelDrag::PanelDrag(QWidget *panel, QWidget *area, const QList<QWidget *> &handles)
    : QObject(panel), m_panel(panel), m_area(area)
{
    // Only the handles are filtered, so the panel's other widgets keep their mouse events. The
    // panel is the parent of this object; the area is merely pointed to and must live as long as
    // drags can happen.
    for (QWidget *handle : handles)
        handle->installEventFilter(this);
}

// Positions are global because the panel moves under the pointer, which would shift widget
// coordinates with each step.
void PanelDrag::press(const QPoint &global)
{
    m_dragging = true;
    m_last = global;
}

void PanelDrag::moveTo(const QPoint &global)
{
    if (!m_dragging)
        return;
    // Moves by the distance since the last position: from (100, 100) to (110, 95) the panel goes
    // 10 right and 5 up. Nothing limits it to the area until the release.
    m_panel->move(m_panel->pos() + (global - m_last));
    m_last = global;
}

void PanelDrag::release(const QPoint &global)
{
    if (!m_dragging)
        return;
    // The last stretch is applied while m_dragging is still true, since moveTo ignores calls
    // outside a drag. Only then is the final position clamped.
    moveTo(global);
    m_dragging = false;
    // The clamp compares the panel's position with the area's size, so both must be measured from
    // the same top left corner.
    m_panel->move(clampPanel(m_panel->pos(), m_panel->size(), m_area->size()));
}

bool PanelDrag::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (widget) {
            // The grab keeps moves and the release coming to this handle even when the pointer
            // leaves it. The widget is remembered so that the release frees the same one.
            widget->grabMouse();
            m_grabbed = widget;
        }
        press(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseMove:
        // Without a drag, moves and releases are passed on, so hovering over a handle works as
        // usual.
        if (!m_dragging)
            return false;
        moveTo(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_dragging)
            return false;
        if (m_grabbed) {
            // Until this call all mouse input goes to the handle, so the grab is given up before
            // the drag is finished.
            m_grabbed->releaseMouse();
            m_grabbed = nullptr;
        }
        release(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    default:
        return false;
    }
}

// ---- key hook ----

KeyHook::KeyHook(QObject *target, std::function<bool(QKeyEvent *)> onKey)
    : QObject(target), m_onKey(std::move(onKey))
{
    // The hook is a child of the target and lives as long as it does, so whatever the function
    // captures must remain valid for that time.
    target->installEventFilter(this);
}

bool KeyHook::eventFilter(QObject *, QEvent *event)
{
    // Only presses are offered to the function, whose answer decides whether the target still gets
    // the key. Key releases and all other events pass through.
    if (event->type() == QEvent::KeyPress)
        return m_onKey(static_cast<QKeyEvent *>(event));
    return false;
}

EventHook::EventHook(QObject *target, QEvent::Type type, std::function<bool(QEvent *)> onEvent)
    : QObject(target), m_type(type), m_onEvent(std::move(onEvent))
{
    target->installEventFilter(this);
}

bool EventHook::eventFilter(QObject *, QEvent *event)
{
    // The function is called only for the chosen type and may therefore cast the event to the
    // matching class; for other types the result is false and the event goes on.
    return event->type() == m_type && m_onEvent(event);
}
