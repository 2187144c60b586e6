/*
 * Builds the windows that show a received private message, take one being written, and keep the
 * log. They send nothing themselves: Reply, Send and the place at closing go out as signals.
 * Received windows enter a shared list when shown and leave it when closed; the Close button of a
 * received window and any close of a writing window use that list to bring another received
 * message forward. Both kinds of message window free themselves on close, while the log window
 * stays.
 */
#include "MessageWindows.h"

#include "ChatColor.h"
#include "ChatText.h"
#include "ChatView.h"
#include "MessageText.h"
#include "PrivateProfile.h"
#include "Prompts.h"
#include "RtfWriter.h"
#include "ShownText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

QToolButton *pictureButton(const QString &name, const QString &what, const QIcon &icon,
                           QWidget *parent)
{
    // Without a parent the button has no owner until a layout takes it in; the callers here rely
    // on that.
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setAccessibleName(what);
    button->setToolTip(what);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

namespace {
QIcon standard(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Received windows in the order they were last shown, most recent last: the window order
// the players see, which the application's own list of windows does not keep.
QList<QPointer<Tprivatemessagefrom>> &shownOrder()
{
    // The entries are guarded pointers: a window deleted without a close event becomes null here
    // instead of dangling.
    static QList<QPointer<Tprivatemessagefrom>> order;
    return order;
}

// The received window standing directly above the closing one takes the foreground, as the
// players expect after answering a message.
void raiseNextWindow(QWidget *closing)
{
    QList<QPointer<Tprivatemessagefrom>> &order = shownOrder();
    order.removeAll(nullptr);
    // Walks from the window shown last to the one shown first. With A, B and C shown in that order
    // and C closing, B comes up; if B is hidden, A does. With no other window visible nothing
    // happens.
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        Tprivatemessagefrom *w = *it;
        // The Close button calls this before close(), so the closing window is still listed and
        // visible and has to be passed over.
        if (w != closing && w->isVisible()) {
            w->raise();
            w->activateWindow();
            return;
        }
    }
}
} // namespace

// ---- received message ----

Tprivatemessagefrom::Tprivatemessagefrom(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // The window is freed through deleteLater, so a handler may still use its members after
    // close() until control returns to the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Private Message "));
    resize(390, 240);
    auto *v = new QVBoxLayout(this);
    auto *from = new QHBoxLayout;
    from->addWidget(new QLabel(QStringLiteral("From:")));
    label_name = new QLabel;
    label_name->setObjectName(QStringLiteral("label_name"));
    label_name->setTextFormat(Qt::PlainText);
    QFont bold = label_name->font();
    bold.setBold(true);
    label_name->setFont(bold);
    from->addWidget(label_name, 1);
    v->addLayout(from);
    memo_message = new ChatView(ChatViewKind::Message);
    memo_message->setObjectName(QStringLiteral("memo_message"));
    memo_message->setAccessibleName(QStringLiteral("Message"));
    memo_message->installEventFilter(this);
    v->addWidget(memo_message, 1);
    auto *buttons = new QHBoxLayout;
    button_reply = pictureButton(QStringLiteral("button_reply"), QStringLiteral("Reply"),
                                 standard(QStyle::SP_ArrowBack));
    button_close = pictureButton(QStringLiteral("button_close"), QStringLiteral("Close"),
                                 standard(QStyle::SP_DialogCloseButton));
    buttons->addStretch(1);
    buttons->addWidget(button_reply);
    buttons->addWidget(button_close);
    v->addLayout(buttons);
    connect(button_reply, &QToolButton::clicked, this, &Tprivatemessagefrom::button_replyClick);
    connect(button_close, &QToolButton::clicked, this, [this] {
        // Reply leaves this step out, so that no other received message is put over the answer;
        // Tprivatemessageto does it when it closes.
        raiseNextWindow(this);
        close();
    });
}

QStringList Tprivatemessagefrom::loadmessage(const QString &sender, const QString &message)
{
    // The name is kept as received for the reply; the label gets the one-line form.
    m_sender = sender;
    label_name->setText(shownLine(sender));
    const ReceivedPm pm = splitReceivedPm(message);
    const QString heading = pmReceivedHeading(pm.time, sender);
    // The heading has no name part: the colon of the time would make "At 10:" bold.
    memo_message->appendRegularLine(heading, chatNavy);
    // The leading blank goes into a copy, for display only. Lines "Hi" and "there" appear as " Hi"
    // and "there" under the heading, while the log gets the heading, "Hi" and "there".
    QStringList shown = pm.lines;
    shown.first().prepend(QLatin1Char(' '));
    memo_message->appendRegularLines(shown, chatNavy);
    memo_message->moveCursor(QTextCursor::Start);
    return QStringList{heading} + pm.lines;
}

void Tprivatemessagefrom::button_replyClick()
{
    emit replyRequested(m_sender);
    close();
}

bool Tprivatemessagefrom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == memo_message && event->type() == QEvent::KeyPress &&
        isEnter(static_cast<QKeyEvent *>(event))) {
        button_replyClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Tprivatemessagefrom::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Removing first moves a window that is shown again to the end of the list and keeps it from
    // being entered twice.
    shownOrder().removeAll(this);
    shownOrder().append(this);
}

void Tprivatemessagefrom::closeEvent(QCloseEvent *event)
{
    // The window leaves the list before the signal goes out, so a handler that closes other
    // message windows cannot have this one raised again.
    shownOrder().removeAll(this);
    emit closedAt(pos());
    QWidget::closeEvent(event);
}

// ---- message to send ----

Tprivatemessageto::Tprivatemessageto(const QString &recipient, bool enterSends, QWidget *parent)
    : QWidget(parent, Qt::Window), m_recipient(recipient)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Private Message to ") + recipient);
    resize(390, 240);
    auto *v = new QVBoxLayout(this);
    auto *to = new QHBoxLayout;
    to->addWidget(new QLabel(QStringLiteral("To:")));
    label_name = new QLabel(recipient);
    label_name->setObjectName(QStringLiteral("label_name"));
    label_name->setTextFormat(Qt::PlainText);
    QFont bold = label_name->font();
    bold.setBold(true);
    label_name->setFont(bold);
    to->addWidget(label_name, 1);
    v->addLayout(to);
    memo_message = new QPlainTextEdit;
    memo_message->setObjectName(QStringLiteral("memo_message"));
    memo_message->setAccessibleName(QStringLiteral("Message to ") + recipient);
    memo_message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the check box and buttons instead of entering a tab character.
    memo_message->setTabChangesFocus(true);
    memo_message->installEventFilter(this);
    v->addWidget(memo_message, 1);
    auto *buttons = new QHBoxLayout;
    sendonenter = new QCheckBox(QStringLiteral("Enter Sends PM"));
    sendonenter->setObjectName(QStringLiteral("sendonenter"));
    sendonenter->setChecked(enterSends);
    button_send = pictureButton(QStringLiteral("button_send"), QStringLiteral("Send"),
                                standard(QStyle::SP_DialogOkButton));
    button_cancel = pictureButton(QStringLiteral("button_cancel"), QStringLiteral("Cancel"),
                                  standard(QStyle::SP_DialogCancelButton));
    buttons->addWidget(sendonenter);
    buttons->addStretch(1);
    buttons->addWidget(button_send);
    buttons->addWidget(button_cancel);
    v->addLayout(buttons);
    connect(button_send, &QToolButton::clicked, this, &Tprivatemessageto::button_sendClick);
    connect(button_cancel, &QToolButton::clicked, this, &QWidget::close);
}

void Tprivatemessageto::button_sendClick()
{
    // An empty memo closes the window without sending. Otherwise each line break cuts: "Hi", a
    // break and "there" give two lines, and a break at the very end gives an empty last line. Text
    // of blanks alone is still sent.
    const QString text = memo_message->toPlainText();
    if (!text.isEmpty())
        emit sendRequested(m_recipient, text.split(QLatin1Char('\n')));
    close();
}

void Tprivatemessageto::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    memo_message->setFocus();
}

bool Tprivatemessageto::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed before sendonenter is created, and events already reach the memo
    // while the constructor runs. Testing for a key press first keeps those from reading the unset
    // pointer.
    if (watched == memo_message && event->type() == QEvent::KeyPress && sendonenter->isChecked()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Shift+Enter falls through to the memo and starts a new line, as plain Enter does with
        // the box unchecked. An Enter that sends is swallowed, so it adds no line break.
        if (isEnter(key) && !(key->modifiers() & Qt::ShiftModifier)) {
            button_sendClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tprivatemessageto::closeEvent(QCloseEvent *event)
{
    // Sending, cancelling and closing by the frame all pass here, so the place and the check box
    // state are reported even when no message was sent.
    emit closedAt(pos(), sendonenter->isChecked());
    raiseNextWindow(this);
    QWidget::closeEvent(event);
}

// ---- log ----

Tchatlog::Tchatlog(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("chatlog"));
    setWindowTitle(QStringLiteral("Vid Urovu - Private Message Logs"));
    resize(480, 360);
    auto *v = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Private Message Logs"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    heading->setFont(f);
    v->addWidget(heading);
    log = new ChatView(ChatViewKind::MessageLog);
    log->setObjectName(QStringLiteral("log"));
    log->setAccessibleName(QStringLiteral("Private Message Logs"));
    v->addWidget(log, 1);
    auto *buttons = new QHBoxLayout;
    button_savelog =
        pictureButton(QStringLiteral("button_savelog"), QStringLiteral("Save the log to a file"),
                      standard(QStyle::SP_DialogSaveButton));
    button_close = pictureButton(QStringLiteral("button_close"), QStringLiteral("Close"),
                                 standard(QStyle::SP_DialogCloseButton));
    buttons->addStretch(1);
    buttons->addWidget(button_savelog);
    buttons->addWidget(button_close);
    v->addLayout(buttons);
    connect(button_savelog, &QToolButton::clicked, this, &Tchatlog::button_savelogClick);
    // Hiding keeps the lines gathered so far. Closing by the frame does the same, since this
    // window does not set WA_DeleteOnClose.
    connect(button_close, &QToolButton::clicked, this, &QWidget::hide);
    // The proposed name is turned into a path in the user's home folder, where the dialog then
    // opens.
    askSavePath = [](QWidget *parent, const QString &title, const QString &proposed) {
        return QFileDialog::getSaveFileName(parent, title, QDir::home().filePath(proposed));
    };
}

void Tchatlog::addlinetolog(const QString &line, quint32 color, bool logOn)
{
    log->appendLogLine(line, color, logOn);
}

void Tchatlog::button_savelogClick()
{
    const QString path = askSavePath(this, QStringLiteral("Save Private Message Log"),
                                     pmLogFileName(QDateTime::currentDateTime()));
    if (path.isEmpty())
        return;
    // As the settings file is written: a full disk leaves no cut-off log in place of a file
    // the user had, and says so.
    QString reason;
    // The view is turned into RTF whatever extension the chosen path has. Both values go into one
    // arg() call, which replaces the markers in a single pass; in two calls a path containing "%2"
    // would have the reason inserted into it.
    if (!writeWholeFile(path, chatViewToRtf(*log), &reason))
        Prompts::showMessage(this, QStringLiteral("Unable to write to %1: %2. The log was not "
                                                  "saved; it stays open here.")
                                       .arg(path, reason));
}
