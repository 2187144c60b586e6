/*
 * Keeps a button's icon, tooltip and spoken description in step with one colour value. Both ways
 * to pick a colour, the drop-down palette and the full dialog it can hand over to, end in
 * setColor, which stores the value, redraws the button and then signals the change.
 */
#include "ColorButton.h"

#include "ColorPalette.h"
#include "ColorText.h"
#include "ColorValue.h"
#include "PaintedIcon.h"

#include <QColorDialog>
#include <QPainter>

ColorButton::ColorButton(const QString &componentName, const QString &caption, QWidget *parent)
    : QPushButton(caption, parent), m_palette(new ColorPalette(this))
{
    setObjectName(componentName);
    setAutoDefault(false);
    setIconSize(QSize(22, 16));
    setAccessibleName(caption.simplified().remove(QLatin1Char('&')));
    connect(this, &QPushButton::clicked, this, &ColorButton::showPalette);
    connect(m_palette, &ColorPalette::colorChosen, this, &ColorButton::setColor);
    connect(m_palette, &ColorPalette::otherRequested, this, &ColorButton::showColorDialog);
    setColor(m_color); // draws the icon and the descriptions
}

void ColorButton::setColor(quint32 color)
{
    // Compared before m_color is overwritten. The icon and texts are rebuilt either way, so the
    // constructor can draw the button by setting the colour it already holds, without a signal.
    const bool changed = color != m_color;
    m_color = color;
    setIcon(paintedIcon([shown = colorFromValue(color)](QPainter &painter) {
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.0));
        painter.setBrush(shown);
        painter.drawRoundedRect(QRectF(1.5, 4.5, 21.0, 15.0), 2.0, 2.0);
    }));

    // A colour outside the palette gives index 20, the array's size, and is described by its value
    // as text.
    const auto index = std::find(ColorPalette::colors.begin(), ColorPalette::colors.end(), color) -
                       ColorPalette::colors.begin();
    const QString described = index < qsizetype(ColorPalette::colors.size())
                                  ? ColorPalette::colorName(int(index))
                                  : colorToText(color);
    setAccessibleDescription(tr("Current colour: %1").arg(described));
    setToolTip(tr("%1: %2. Click to choose another colour.").arg(accessibleName(), described));
    if (changed)
        emit colorChanged(color);
}

void ColorButton::showPalette()
{
    m_palette->popup(mapToGlobal(rect().bottomLeft()), m_color);
}

void ColorButton::showColorDialog()
{
    // Deletes itself on closing, so each opening makes a new dialog that starts from the colour
    // held now.
    auto *dialog = new QColorDialog(colorFromValue(m_color), window());
    dialog->setObjectName(QStringLiteral("colordialog"));
    dialog->setWindowTitle(accessibleName());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this,
            [this](const QColor &chosen) { setColor(valueFromColor(chosen)); });
    // Not exec(): the lobby keeps running while the dialog is up.
    dialog->open();
}
