#pragma once

#include <QPushButton>

class ColorPalette;

// A button that shows a chosen colour and drops down the colour palette. The value is read when
// needed; picking a colour only changes what the button holds and shows.
class ColorButton : public QPushButton
{
    Q_OBJECT
public:
    ColorButton(const QString &componentName, const QString &caption, QWidget *parent = nullptr);

    // A 0x00BBGGRR value, kept exactly as set (system colours included).
    quint32 color() const { return m_color; }
    void setColor(quint32 color);

    ColorPalette *palettePopup() const { return m_palette; }

signals:
    void colorChanged(quint32 color);

private:
    void showPalette();
    void showColorDialog();

    quint32 m_color = 0;
    ColorPalette *m_palette;
};
