#pragma once

#include <QFrame>
#include <QList>

#include <array>

class QAbstractButton;
class QPushButton;

// The palette the colour buttons drop down: 20 colours in 4 columns and 5 rows, and a button
// "&Other" for the full colour dialog. Arrow keys move between the colours; Enter, Return or
// Space picks one; Escape closes it.
class ColorPalette : public QFrame
{
    Q_OBJECT
public:
    static constexpr int columns = 4;
    static constexpr int rows = 5;
    // Row by row, as 0x00BBGGRR values.
    static const std::array<quint32, columns * rows> colors;
    // The names the colours are announced by, in the same order.
    static QString colorName(int index);

    explicit ColorPalette(QWidget *parent = nullptr);

    // Shows the palette with its top left at globalPos and focus on the current colour, if it
    // is one of the twenty.
    void popup(const QPoint &globalPos, quint32 current);

    const QList<QAbstractButton *> &swatches() const { return m_swatches; }
    QPushButton *otherButton() const { return m_other; }

signals:
    void colorChosen(quint32 color);
    void otherRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QAbstractButton *> m_swatches;
    QPushButton *m_other;
};
