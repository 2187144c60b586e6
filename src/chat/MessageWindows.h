#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>

class ChatView;
class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

// A picture button: no caption, so it carries an accessible name and a tooltip.
QToolButton *pictureButton(const QString &name, const QString &what, const QIcon &icon,
                           QWidget *parent = nullptr);

// One received private message, in a top-level window of its own; freed when closed.
class Tprivatemessagefrom : public QWidget
{
    Q_OBJECT
public:
    explicit Tprivatemessagefrom(QWidget *parent = nullptr);

    // Fills the window; returns the log's lines: the heading, then the message's lines.
    QStringList loadmessage(const QString &sender, const QString &message);
    QString sender() const { return m_sender; }

    QLabel *label_name;
    ChatView *memo_message;
    QToolButton *button_reply;
    QToolButton *button_close;

signals:
    void replyRequested(const QString &sender);
    // Any close: where the next received message opens.
    void closedAt(const QPoint &topLeft);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void button_replyClick();
    QString m_sender;
};

// A message being written to one player, in a top-level window of its own.
class Tprivatemessageto : public QWidget
{
    Q_OBJECT
public:
    Tprivatemessageto(const QString &recipient, bool enterSends, QWidget *parent = nullptr);

    QString recipient() const { return m_recipient; }

    QLabel *label_name;
    QPlainTextEdit *memo_message;
    QToolButton *button_send;
    QToolButton *button_cancel;
    QCheckBox *sendonenter;

    void button_sendClick();

signals:
    // The memo's lines; emitted once, just before the window closes.
    void sendRequested(const QString &recipient, const QStringList &lines);
    void closedAt(const QPoint &topLeft, bool enterSends);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_recipient;
};

// The private-message log: kept while the program runs, saved on request.
class Tchatlog : public QWidget
{
    Q_OBJECT
public:
    explicit Tchatlog(QWidget *parent = nullptr);

    ChatView *log;
    QToolButton *button_savelog;
    QToolButton *button_close;

    void addlinetolog(const QString &line, quint32 color, bool logOn);
    void button_savelogClick();

    // The save dialog: (title, proposed name) -> chosen path, empty when cancelled. Tests
    // answer it.
    std::function<QString(QWidget *, const QString &, const QString &)> askSavePath;
};
