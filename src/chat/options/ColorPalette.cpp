/*
 * A popup grid of fixed colours with a button below it for any other colour. The constructor
 * builds one swatch per array entry, and popup() marks and focuses the right one each time it
 * opens. A choice hides the palette and then leaves it by signal. The same index links a colour,
 * its name, its swatch and its grid cell, and the event filter does its arrow key arithmetic on
 * that index too.
 */
#include "ColorPalette.h"

#include "ColorValue.h"
#include "PaintedIcon.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Red is the low byte: 0x8080FF is red FF, green 80, blue 80, the entry named Salmon. A change of
// order here needs the same change in colorName's list.
const std::array<quint32, ColorPalette::columns *ColorPalette::rows> ColorPalette::colors = {
    0x000000, 0x8080FF, 0x00BF00, 0xC08080, 0xBFD7BF, 0x8000FF, 0x00007F,
    0x007F00, 0xCC0000, 0xEFBF9F, 0xBFBFBF, 0x00DDDD, 0xC6C600, 0xC10D9D,
    0x006CD9, 0x7F7F7F, 0x007F7F, 0x7F7F00, 0x7F007F, 0x0052A4,
};

QString ColorPalette::colorName(int index)
{
    static const char *const names[] = {
        QT_TR_NOOP("Black"),      QT_TR_NOOP("Salmon"),     QT_TR_NOOP("Green"),
        QT_TR_NOOP("Slate Blue"), QT_TR_NOOP("Pale Green"), QT_TR_NOOP("Rose"),
        QT_TR_NOOP("Maroon"),     QT_TR_NOOP("Dark Green"), QT_TR_NOOP("Blue"),
        QT_TR_NOOP("Sky Blue"),   QT_TR_NOOP("Silver"),     QT_TR_NOOP("Yellow"),
        QT_TR_NOOP("Turquoise"),  QT_TR_NOOP("Violet"),     QT_TR_NOOP("Orange"),
        QT_TR_NOOP("Gray"),       QT_TR_NOOP("Olive"),      QT_TR_NOOP("Teal"),
        QT_TR_NOOP("Purple"),     QT_TR_NOOP("Brown"),
    };
    // Catches a colour added without a name, or the reverse; it cannot catch two lists in
    // different order.
    static_assert(std::size(names) == std::tuple_size_v<decltype(colors)>);
    return index >= 0 && index < int(std::size(names)) ? tr(names[index]) : QString();
}

namespace {

QIcon swatchIcon(quint32 value)
{
    return paintedIcon([value](QPainter &painter) {
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.0));
        painter.setBrush(colorFromValue(value));
        painter.drawRect(QRectF(2.5, 2.5, 19.0, 19.0));
    });
}

} // namespace

ColorPalette::ColorPalette(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_WindowPropagation);
    setAccessibleName(tr("Colours"));

    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    for (int i = 0; i < int(colors.size()); ++i) {
        auto *swatch = new QToolButton(this);
        swatch->setObjectName(QStringLiteral("swatch_%1").arg(i));
        // Carries the raw value on the widget, so it can be read without knowing the swatch's
        // index.
        swatch->setProperty("colorValue", colors[i]);
        swatch->setIcon(swatchIcon(colors[i]));
        swatch->setIconSize(QSize(20, 20));
        swatch->setAutoRaise(true);
        // Checked marks the colour the button holds now.
        swatch->setCheckable(true);
        swatch->setFocusPolicy(Qt::StrongFocus);
        const QColor shown = colorFromValue(colors[i]);
        swatch->setAccessibleName(colorName(i));
        swatch->setToolTip(QStringLiteral("%1 (%2)").arg(colorName(i), shown.name().toUpper()));
        swatch->installEventFilter(this);
        // Hides first, so the popup is already gone when a receiver reacts, for example by opening
        // a dialog. Clicking also flips the swatch's check mark, which popup() sets afresh at the
        // next opening.
        connect(swatch, &QToolButton::clicked, this, [this, i] {
            hide();
            emit colorChosen(colors[i]);
        });
        grid->addWidget(swatch, i / columns, i % columns);
        m_swatches.append(swatch);
    }

    m_other = new QPushButton(tr("&Other"), this);
    m_other->setObjectName(QStringLiteral("button_other"));
    m_other->setToolTip(tr("Choose any colour in the full colour dialog"));
    m_other->setAutoDefault(false);
    // The filter is needed here too, or the arrow keys could not lead from this button back into
    // the grid.
    m_other->installEventFilter(this);
    connect(m_other, &QPushButton::clicked, this, [this] {
        hide();
        emit otherRequested();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(grid);
    layout->addWidget(m_other);
}

void ColorPalette::popup(const QPoint &globalPos, quint32 current)
{
    adjustSize();
    move(globalPos);
    show();
    // A colour not in the palette gives index 20, which unchecks every swatch in the loop; focus
    // then falls back to the first swatch.
    qsizetype index = std::find(colors.begin(), colors.end(), current) - colors.begin();
    for (qsizetype i = 0; i < m_swatches.size(); ++i)
        m_swatches[i]->setChecked(i == index);
    if (index >= qsizetype(colors.size()))
        index = 0;
    m_swatches[index]->setFocus(Qt::PopupFocusReason);
}

bool ColorPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    auto *button = qobject_cast<QAbstractButton *>(watched);
    // Enter and Return become a click here; Space goes on to the button's own handling.
    if (button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        button->click();
        return true;
    }

    // Arrow keys walk the grid; below the last row lies "Other".
    const int index = m_swatches.indexOf(button);
    const int count = int(m_swatches.size());
    // "Other" counts as position 20, one past the last swatch, so Left from it gives 19.
    const int current = index >= 0 ? index : count;
    int next = current;
    switch (key) {
    case Qt::Key_Left:
        next = current - 1;
        break;
    case Qt::Key_Right:
        next = current + 1;
        break;
    case Qt::Key_Up:
        // From "Other", Up goes to 20 - 4 = 16, the first swatch of the bottom row. Elsewhere it
        // is one row back: 6 becomes 2, and 2 becomes -2, which moves nothing below.
        next = current == count ? count - columns : current - columns;
        break;
    case Qt::Key_Down:
        next = current + columns;
        break;
    default:
        return QFrame::eventFilter(watched, event);
    }
    if (next >= count)
        m_other->setFocus(Qt::TabFocusReason);
    else if (next >= 0)
        m_swatches[next]->setFocus(Qt::TabFocusReason);
    // The key is used up even when focus stays put, so the button does not act on it as well.
    return true;
}
