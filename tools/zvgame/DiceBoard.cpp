/*
 * Paints a scoreboard from a list of rounds that grows as the match goes on. setNames() and
 * addRound() only store what they are given and ask for a repaint; paintEvent() rebuilds the whole
 * picture from the stored names and rolls, winner colours included. sizeHint() and paintEvent()
 * work from the same layout constants, so a change to the arrangement in one has to be matched in
 * the other. paintDieFace() knows nothing of the board and draws one die into the rectangle it
 * gets.
 */
#include "DiceBoard.h"

#include <QPainter>

#include <array>

namespace {

// The rounds shown at once; older ones scroll off to the left.
constexpr int shownRounds = 8;
constexpr int dieSize = 44;
constexpr int gap = 10;
constexpr int nameWidth = 110;
constexpr int numberHeight = 18;

const QColor winnerFace(0xF5, 0xD7, 0x6E);
const QColor loserFace(Qt::white);
const QColor drawFace(0xDC, 0xDC, 0xDC);

// Pip places on a 3 x 3 grid (column, row), per face value.
const std::array<QList<QPoint>, 7> pipPlaces = {{
    {},
    {{1, 1}},
    {{0, 0}, {2, 2}},
    {{0, 0}, {1, 1}, {2, 2}},
    {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
    {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
    {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}},
}};

} // namespace

void paintDieFace(QPainter &painter, const QRectF &rect, int value, const QColor &face)
{
    // Pen, brush and antialiasing are changed below; restore() gives the caller its own back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal corner = rect.width() * 0.18;
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    painter.setBrush(face);
    // The 1.5 wide outline reaches 0.75 beyond its path, so an inset of 1 keeps it inside rect.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), corner, corner);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x20, 0x20));
    const qreal pip = rect.width() * 0.09;
    const qreal step = rect.width() * 0.25;
    // Any other value leaves the face blank and never indexes pipPlaces.
    if (value >= 1 && value <= 6) {
        for (const QPoint &place : pipPlaces[size_t(value)]) {
            // Grid places 0, 1, 2 fall at a quarter, half and three quarters of the width: on a 44
            // wide die, 11, 22 and 33.
            const QPointF centre(rect.left() + step * (place.x() + 1),
                                 rect.top() + step * (place.y() + 1));
            painter.drawEllipse(centre, pip, pip);
        }
    }
    painter.restore();
}

DiceBoard::DiceBoard(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(sizeHint());
}

void DiceBoard::setNames(const QString &host, const QString &joiner)
{
    m_host = host;
    m_joiner = joiner;
    update();
}

void DiceBoard::addRound(int hostRoll, int joinerRoll)
{
    m_rounds.append({hostRoll, joinerRoll});
    update();
}

QSize DiceBoard::sizeHint() const
{
    // Works out to 110 + 8 * 54 + 10 = 552 wide and 18 + 2 * 54 + 10 = 136 high.
    return {nameWidth + shownRounds * (dieSize + gap) + gap,
            numberHeight + 2 * (dieSize + gap) + gap};
}

void DiceBoard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x2E, 0x6B, 0x3F)); // the table's felt

    // The rows start at 28 and 82, so the lower one ends at 126, one gap above the bottom edge.
    const int rowTop[2] = {numberHeight + gap, numberHeight + 2 * gap + dieSize};
    painter.setPen(Qt::white);
    const QString names[2] = {m_host, m_joiner};
    for (int row = 0; row < 2; ++row) {
        const QRect box(gap, rowTop[row], nameWidth - 2 * gap, dieSize);
        painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(names[row], Qt::ElideRight, box.width()));
    }

    // With 10 rounds stored, first is 2 and the columns are numbered 3 to 10; up to 8 rounds it
    // stays 0.
    const qsizetype first = qMax<qsizetype>(0, m_rounds.size() - shownRounds);
    for (qsizetype i = first; i < m_rounds.size(); ++i) {
        const Round &round = m_rounds[i];
        const int left = nameWidth + int(i - first) * (dieSize + gap);
        painter.setPen(Qt::white);
        painter.drawText(QRect(left, 0, dieSize, numberHeight + gap / 2), Qt::AlignCenter,
                         QString::number(i + 1));
        const QColor hostFace = round.hostRoll > round.joinerRoll   ? winnerFace
                                : round.hostRoll < round.joinerRoll ? loserFace
                                                                    : drawFace;
        const QColor joinerFace = round.joinerRoll > round.hostRoll   ? winnerFace
                                  : round.joinerRoll < round.hostRoll ? loserFace
                                                                      : drawFace;
        paintDieFace(painter, QRectF(left, rowTop[0], dieSize, dieSize), round.hostRoll, hostFace);
        paintDieFace(painter, QRectF(left, rowTop[1], dieSize, dieSize), round.joinerRoll,
                     joinerFace);
    }
}
