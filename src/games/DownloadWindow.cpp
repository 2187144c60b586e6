/*
 * Lays out the download tool window and gives its owner a few methods for the parts that need more
 * than setting a text. The constructor stacks the title, warning, status line, progress row,
 * failure reason and buttons, then leaves the bar at zero. The progress bar switches between
 * percentage and busy display through its range alone. Each show event sizes the window to its
 * contents and centres it again.
 */
#include "DownloadWindow.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {

// The label is made without a parent; adding it to the window's layout makes the window its owner.
// Plain text keeps a name with markup characters from being read as rich text.
QLabel *label(const char *name, const QString &text, QBoxLayout *into)
{
    auto *made = new QLabel(text);
    made->setObjectName(QLatin1String(name));
    made->setTextFormat(Qt::PlainText);
    made->setAlignment(Qt::AlignCenter);
    into->addWidget(made);
    return made;
}

} // namespace

Tdownload::Tdownload(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("download"));
    setWindowTitle(QStringLiteral("Download Zorvik Games"));
    auto *v = new QVBoxLayout(this);

    label_gamename = label("label_gamename", QStringLiteral("Game Name"), v);
    QFont big = label_gamename->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    label_gamename->setFont(big);

    // The warning, four stacked lines with the game's name in the second.
    Label1 = label("Label1", QStringLiteral("Please Make Sure"), v);
    label_gamename2 = label("label_gamename2", QStringLiteral("The Game"), v);
    Label2 = label("Label2", QStringLiteral("IS CLOSED"), v);
    Label3 = label("Label3", QStringLiteral("Before Proceeding!!"), v);
    QFont warning = Label1->font();
    warning.setBold(true);
    for (QLabel *line : {Label1, label_gamename2, Label2, Label3}) {
        line->setFont(warning);
        line->setStyleSheet(QStringLiteral("color: #B00000;"));
    }
    v->addSpacing(6);

    infolabel3 = label("infolabel3", QStringLiteral(" "), v);
    auto *progressRow = new QHBoxLayout;
    progressbar = new QProgressBar;
    progressbar->setObjectName(QStringLiteral("progressbar"));
    progressbar->setAccessibleName(QStringLiteral("Download progress"));
    progressbar->setTextVisible(false);
    progressRow->addWidget(progressbar, 1);
    infolabel = new QLabel;
    infolabel->setObjectName(QStringLiteral("infolabel"));
    infolabel->setTextFormat(Qt::PlainText);
    // The reserved width keeps the bar from changing length while short progress texts change.
    infolabel->setMinimumWidth(110);
    progressRow->addWidget(infolabel);
    v->addLayout(progressRow);
    // This must come after progressbar is created, since it uses the pointer.
    resetProgress();

    infolabel2 = label("infolabel2", QStringLiteral("Game Name"), v);
    infolabel2->hide();
    label_reason = label("label_reason", QString(), v);
    label_reason->setWordWrap(true);
    label_reason->hide();

    auto *buttons = new QHBoxLayout;
    getbutton = new QPushButton(QStringLiteral("Download And Install Now"));
    getbutton->setObjectName(QStringLiteral("getbutton"));
    getbutton->setDefault(true);
    abortbutton = new QPushButton(QStringLiteral("Stop Download"));
    abortbutton->setObjectName(QStringLiteral("abortbutton"));
    // There is nothing to stop yet; the code that runs the transfer has to enable this button.
    abortbutton->setEnabled(false);
    buttons->addWidget(getbutton);
    buttons->addWidget(abortbutton);
    v->addLayout(buttons);
    setMinimumWidth(320);
}

void Tdownload::setProgress(qint64 received, qint64 total)
{
    if (total > 0) {
        // The range is set each time because an earlier call with an unknown size may have left
        // the bar busy.
        progressbar->setRange(0, 100);
        // Multiplying before dividing keeps the integer result useful: 512 of 2048 gives 25, where
        // dividing first would give 0. The bounds hold the value at 100 if more arrives than was
        // announced.
        progressbar->setValue(int(qBound(qint64(0), received * 100 / total, qint64(100))));
    } else {
        // An equal minimum and maximum of 0 is how QProgressBar shows a busy bar.
        progressbar->setRange(0, 0);
    }
}

void Tdownload::resetProgress()
{
    // Restoring the range first also ends a busy display.
    progressbar->setRange(0, 100);
    progressbar->setValue(0);
}

void Tdownload::setReason(const QString &reason)
{
    label_reason->setText(reason);
    label_reason->setVisible(!reason.isEmpty());
    // The status line carries the same reason as its tooltip, so an empty reason clears both
    // places.
    infolabel3->setToolTip(reason);
}

QString Tdownload::reason() const
{
    return label_reason->text();
}

void Tdownload::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centred on the main window, or on the screen without one.
    adjustSize();
    // The frame is read after adjustSize so that the centring uses the new size. It includes the
    // window's borders, and move() also places the frame's corner, so the two agree.
    QRect frame = frameGeometry();
    if (const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr)
        frame.moveCenter(owner->frameGeometry().center());
    else if (const QScreen *shown = screen())
        frame.moveCenter(shown->availableGeometry().center());
    move(frame.topLeft());
}
