#pragma once

#include <QEvent>
#include <QFrame>
#include <QPoint>
#include <QSet>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
struct AnnouncementFields;

// "Enter Alerts": the rooms watched for players entering, and every room to pick from. The
// watched list and the queue of entered alerts belong to the main window.
class Talerts : public QWidget
{
    Q_OBJECT
public:
    Talerts(QStringList &watched, QStringList &queue, QWidget *parent = nullptr);

    void addgame(const QString &name);
    // Puts a room on the watched list once, keeping it sorted.
    static void watch(QStringList &watched, const QString &room);
    static void unwatch(QStringList &watched, const QString &room);
    // Drops every queued alert that names the room.
    static void dropQueued(QStringList &queue, const QString &room);

    QListWidget *listbox_enteralerts;
    QListWidget *listbox_allgames;
    QToolButton *button_removeall;
    QToolButton *button_done;

    void listbox_allgamesMouseUp(QListWidgetItem *item);
    void listbox_enteralertsMouseUp(QListWidgetItem *item);
    void button_removeallClick();
    void refresh();

signals:
    void watchedChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList &m_watched;
    QStringList &m_queue;
    QSet<QString> m_allgames; // the names listbox_allgames holds
};

// "Enter Alert": one player who entered a watched room.
class Tenteredalert : public QWidget
{
    Q_OBJECT
public:
    explicit Tenteredalert(QWidget *parent = nullptr);

    // Shows the player and the room, each as one line.
    void showAlert(const QString &room, const QString &name);

    QLabel *label_iname;
    QLabel *label_igame;
    QPushButton *button_leavegameroom;
    QPushButton *button_okalert;

signals:
    void stopRequested(const QString &room);

private:
    QString m_room; // as received, for the stop
};

// The tournament announcement editor.
class AnnouncementForm : public QFrame
{
    Q_OBJECT
public:
    explicit AnnouncementForm(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Label4;
    QLineEdit *edit_tourneyname;
    QLineEdit *edit_gamename;
    QLineEdit *edit_location;
    QComboBox *combo_hour;
    QComboBox *combo_min;
    QComboBox *combo_time;
    QComboBox *combo_checkin;
    QLineEdit *edit_comments;
    QPushButton *FlatButton2;
    QToolButton *button_createclose;
    QToolButton *button_create;

    AnnouncementFields fields() const;
    void FlatButton2Click();
};

// Lets the user drag a floating panel by its surface and title, inside an area.
class PanelDrag : public QObject
{
public:
    PanelDrag(QWidget *panel, QWidget *area, const QList<QWidget *> &handles);

    // The drag itself, also for tests: press, move and release at global positions.
    void press(const QPoint &global);
    void moveTo(const QPoint &global);
    void release(const QPoint &global);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_panel;
    QWidget *m_area;
    QWidget *m_grabbed = nullptr;
    bool m_dragging = false;
    QPoint m_last;
};

// Key events of a line input handed to the lobby before the input sees them: return true to
// consume the key.
class KeyHook : public QObject
{
public:
    KeyHook(QObject *target, std::function<bool(QKeyEvent *)> onKey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool(QKeyEvent *)> m_onKey;
};

// Any one kind of event of a widget handed to a function: return true to consume it.
class EventHook : public QObject
{
public:
    EventHook(QObject *target, QEvent::Type type, std::function<bool(QEvent *)> onEvent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QEvent::Type m_type;
    std::function<bool(QEvent *)> m_onEvent;
};
