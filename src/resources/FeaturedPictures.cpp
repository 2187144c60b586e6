// The featured-game pictures of the game page (200 x 100) and the community banner.
//
// Each featured picture is a scene of its game's kind over a banner with the game's title.
// Fifteen kinds of scene are dealt out in turn, so the pictures of neighbouring days differ in
// kind; each kind has four variants that differ in layout and colour, and a generator seeded by
// the index places the pieces, so every picture is its own and the same on every run.
#include "PictureDrawing.h"
#include "PictureKit.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <tuple>
#include <vector>

namespace pictures {

namespace {

// A picture's index splits into kind = index % 15 and variant = index / 15, so 60 pictures give
// variants 0 to 3. The per-variant colour tables below have four entries for that reason; a larger
// featuredCount would need a fifth.
constexpr int kindCount = 15;
constexpr int featuredCount = 60;
// The scene takes the upper 78 units and the banner the lower 22. Many scenes use y = 39, the
// middle of the stage, as a fixed number, so a change of this height has to be carried into them.
const QRectF stage(0, 0, 200, 78);
const QRectF banner(0, 78, 200, 22);

// The titles of the featured games, in the order of their descriptions
// (src/games/FeaturedGames.cpp).
const char *const titles[featuredCount] = {
    "GLIMMIX",     "DICENOOK",  "SPADEWORK",  "ROOKERY",     "BONECHAIN",  "MARBLERUN", "HEXFALL",
    "STARLANE",    "CROWNJUMP", "MAZEWRIGHT", "SLIDEWISE",   "PITSTOP",    "BULLSEYE",  "BROADSIDE",
    "STONEFIELD",  "TULLOP",    "ROLLSTORM",  "HEARTSONG",   "KNIGHTFALL", "DOUBLESIX", "ROLLAWAY",
    "HIVEMIND",    "ROCKETRUN", "KINGROW",    "LABYRINTH",   "GRIDLOCK",   "GRANDPRIX", "QUIVER",
    "SEAWOLF",     "ENCLOSURE", "WORDWHIRL",  "PIPWHIST",    "TRUMPET",    "PAWNSTORM", "BONEYARD",
    "TUMBLEDOWN",  "HONEYCOMB", "NEBULA",     "JUMPLINE",    "MINOTAUR",   "FIFTEEN",   "DRAGSTRIP",
    "DOUBLETOP",   "CONVOY",    "TERRITORY",  "LETTERGROVE", "ZAPDICE",    "CLUBHOUSE", "CHECKMATE",
    "SPINNER",     "AGGIES",    "HEXAGONY",   "ECHO",        "DRAUGHTS",   "HEDGEROW",  "TILT",
    "PHOTOFINISH", "LONGSHOT",  "ADMIRAL",    "CAPTURE",
};

const QColor ivory(0xf8, 0xf4, 0xe6);
const QColor ink(0x20, 0x20, 0x28);

// A small linear congruential generator: the same pieces in the same places every run.
class Dealer
{
public:
    // The multiplication spreads neighbouring seeds over the 32-bit range, and the first step is
    // thrown away so that no scene sees the bare seed. Unsigned arithmetic wraps, so overflow is
    // well defined here.
    explicit Dealer(int seed) : m_state(quint32(seed) * 2654435761u + 0x9e3779b9u) { next(); }
    quint32 next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after a few steps; with this odd factor and odd
        // addend the lowest one simply alternates. Dropping eight bits leaves values from 0 to
        // 16777215.
        return m_state >> 8;
    }
    // Gives 0 to n - 1. n must be positive, since 0 would be a division by zero.
    int below(int n) { return int(next() % quint32(n)); }
    // Works in 10000 steps and never reaches high: between(-5, 5) runs from -5 to 4.999, and a
    // remainder of 5000 gives 0.
    qreal between(qreal low, qreal high) { return low + (high - low) * (next() % 10000) / 10000.0; }

private:
    // Each draw advances this, and the scenes take the Dealer by reference, so one sequence runs
    // through a whole picture. Adding or removing a draw in a scene moves the pieces drawn after
    // it.
    quint32 m_state;
};

// Covers the whole stage, so each scene calls it before its pieces.
void backdrop(QPainter &painter, const QColor &top, const QColor &bottom)
{
    QLinearGradient gradient(stage.topLeft(), stage.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(stage, gradient);
}

// Leaves its own pen and brush on the painter. A caller that draws on afterwards sets new ones or
// gets this outline and fill.
void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color,
                 qreal penWidth = 1.0)
{
    painter.setPen(roundPen(color.darker(180), penWidth));
    painter.setBrush(shaded(color, rect, 125, 110));
    painter.drawRoundedRect(rect, radius, radius);
}

void ball(QPainter &painter, const QPointF &center, qreal radius, const QColor &color)
{
    // The highlight sits up and to the left of the centre. The lower right edge is about 1.5 radii
    // away from it, beyond the gradient's 1.3, so that edge has the full dark colour.
    QRadialGradient gradient(center - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
    gradient.setColorAt(0, color.lighter(175));
    gradient.setColorAt(0.5, color);
    gradient.setColorAt(1, color.darker(160));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(center, radius, radius);
}

void pips(QPainter &painter, const QRectF &box, int value, const QColor &color)
{
    // places[value] lists the spots of a 3 x 3 grid counted row by row: 0 is top left, 4 the
    // middle, 8 bottom right. The value must be 0 to 6; 0 draws nothing, which blank domino halves
    // rely on.
    static const std::array<std::array<int, 6>, 7> places{
        {{}, {4}, {2, 6}, {2, 4, 6}, {0, 2, 6, 8}, {0, 2, 4, 6, 8}, {0, 2, 3, 5, 6, 8}}};
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal radius = box.width() * 0.1;
    for (int i = 0; i < value; ++i) {
        // The remainder is the column and the quotient the row, at 0.22, 0.50 and 0.78 of the box.
        // Place 6 has column 0 and row 2, so it lands at (0.22, 0.78), bottom left.
        const int place = places[size_t(value)][size_t(i)];
        const QPointF at(box.left() + box.width() * (0.22 + 0.28 * (place % 3)),
                         box.top() + box.height() * (0.22 + 0.28 * (place / 3)));
        painter.drawEllipse(at, radius, radius);
    }
}

void die(QPainter &painter, const QPointF &center, qreal side, qreal angle, int value,
         const QColor &body, const QColor &pip)
{
    painter.save();
    // With the origin moved to the die's centre the rotation turns it in place, and box, shadow
    // and pips can use unrotated coordinates. save and restore keep this from reaching the next
    // piece.
    painter.translate(center);
    painter.rotate(angle);
    const QRectF box(-side / 2, -side / 2, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    // The shadow goes first so that the body covers all but its edge. Its offset is turned along
    // with the die.
    painter.drawRoundedRect(box.translated(2, 3), side * 0.2, side * 0.2);
    fillRounded(painter, box, side * 0.2, body);
    pips(painter, box, value, pip);
    painter.restore();
}

// 0: letter tiles spelling the title.
void drawTiles(QPainter &painter, int variant, const QString &word, Dealer &dealer)
{
    static const QColor backs[] = {QColor(0x10, 0x5e, 0x66), QColor(0x5a, 0x25, 0x5e),
                                   QColor(0x1c, 0x2c, 0x6a), QColor(0x2c, 0x5c, 0x2a)};
    backdrop(painter, backs[variant].lighter(130), backs[variant].darker(130));
    // Eight tiles are the most that fit: 7 steps of 23 plus one side of 20 make 181 of the 200
    // units, while nine would need 204. "WORDWHIRL" therefore shows as "WORDWHIR".
    const QString letters = word.left(8);
    const qreal side = 20;
    auto tile = [&](const QPointF &center, QChar letter, qreal angle) {
        painter.save();
        painter.translate(center);
        painter.rotate(angle);
        const QRectF box(-side / 2, -side / 2, side, side);
        fillRounded(painter, box, 3, QColor(0xf1, 0xdc, 0xa8));
        drawStrokeText(painter, QString(letter), QPointF(-1, 0), 11, ink, 1.6);
        // The small number in the corner, 1 to 9, is a fresh draw for each tile, so the same
        // letter can carry different numbers. In the scattered variant it is drawn after the
        // tile's place and angle.
        drawStrokeText(painter, QString::number(1 + dealer.below(9)), QPointF(6.5, 6.5), 4, ink,
                       0.8);
        painter.restore();
    };
    const int n = int(letters.size());
    const qreal step = side + 3;
    // The centre of the first tile, chosen so that the row is centred on x = 100: seven letters
    // give 100 - 23 * 3 = 31, and the last tile stands at 169.
    const qreal left = 100 - step * (n - 1) / 2;
    for (int i = 0; i < n; ++i) {
        QPointF at;
        qreal angle = 0;
        switch (variant) {
        case 0: // on a rack
            at = QPointF(left + i * step, 34);
            break;
        case 1: // an arc
            // The height falls with the square of the distance from the middle. With six letters
            // the outer tiles are 2.5 steps out, so they sit 5.6 units below y = 24 and are tilted
            // by 15 degrees either way.
            at = QPointF(left + i * step, 24 + 0.9 * std::pow(i - (n - 1) / 2.0, 2));
            angle = (i - (n - 1) / 2.0) * 6;
            break;
        case 2: // a staircase
            // Eight tiles end at y = 14 + 49 = 63, so with half a side of 10 the lowest still ends
            // above the stage's bottom at 78.
            at = QPointF(left + i * step, 14 + i * 7);
            break;
        default: // scattered as if just drawn from the bag
            at = QPointF(left + i * step + dealer.between(-3, 3), 39 + dealer.between(-16, 16));
            angle = dealer.between(-25, 25);
            break;
        }
        tile(at, letters[i], angle);
    }
    if (variant == 0) {
        // The rack starts 16 units before the first tile's centre, 6 beyond its edge, and ends as
        // far past the last; its top at 47 lies just below the tiles, which end at 44.
        const QRectF rack(left - 16, 47, step * (n - 1) + 32, 10);
        fillRounded(painter, rack, 2, QColor(0x9a, 0x62, 0x2c));
    }
}

// 1: dice on felt.
void drawDice(QPainter &painter, int variant, Dealer &dealer)
{
    static const QColor felts[] = {QColor(0x1f, 0x7a, 0x3a), QColor(0x8a, 0x1c, 0x24),
                                   QColor(0x1e, 0x4e, 0x9a), QColor(0x55, 0x2a, 0x80)};
    static const std::array<std::pair<QColor, QColor>, 4> bodies{
        std::pair{ivory, ink}, std::pair{QColor(0xd0, 0x24, 0x2c), Qt::white},
        std::pair{QColor(0x24, 0x5c, 0xc8), Qt::white}, std::pair{QColor(0xf2, 0xc2, 0x1a), ink}};
    backdrop(painter, felts[variant].lighter(120), felts[variant].darker(140));
    // The dice shrink as their number grows: variant 0 has three with a side of 30 in slots of
    // 66.7 units, variant 3 six with a side of 22.5 in slots of 33.3.
    const int count = 3 + variant;
    const qreal slot = 200.0 / count;
    for (int i = 0; i < count; ++i) {
        // Adding the variant starts the cycle of the four colour pairs at another one each time,
        // so neighbouring dice differ and each variant leads with its own colour.
        const auto &[body, pip] = bodies[size_t((i + variant) % 4)];
        const qreal side = 30 - variant * 2.5;
        die(painter,
            QPointF(slot * (i + 0.5) + dealer.between(-5, 5), 39 + dealer.between(-14, 14)), side,
            dealer.between(-30, 30), 1 + dealer.below(6), body, pip);
    }
}

// 2: a fan of playing cards.
void drawCards(QPainter &painter, int variant, Dealer &dealer)
{
    static const QColor felts[] = {QColor(0x17, 0x6a, 0x40), QColor(0x6a, 0x18, 0x30),
                                   QColor(0x2a, 0x3a, 0x7a), QColor(0x4a, 0x5a, 0x24)};
    static const char *ranks[] = {"A", "K", "Q", "J", "10", "9", "8", "7"};
    backdrop(painter, felts[variant].lighter(125), felts[variant].darker(135));
    const int count = 3 + variant;
    // The cards turn about a point below the stage. Unturned, a card spans 112 to 64 units above
    // it, which is y 8 to 56, so the fan opens upwards and its hub stays out of sight.
    const QPointF pivot(100, 120);
    for (int i = 0; i < count; ++i) {
        painter.save();
        painter.translate(pivot);
        // The angles are centred on the upright. The step narrows as cards are added, yet the
        // whole fan widens: three cards stand 19.3 degrees apart and reach 19.3 to each side, six
        // stand 12.7 apart and reach 31.7.
        painter.rotate((i - (count - 1) / 2.0) * (40.0 / count + 6));
        const QRectF card(-17, -112, 34, 48);
        painter.setPen(roundPen(QColor(0x70, 0x70, 0x70), 0.8));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card, 3, 3);
        // Hearts lead in the second variant, clubs in the last.
        const int suit = variant == 1   ? (i % 3 == 0 ? 0 : dealer.below(4))
                         : variant == 3 ? (i % 2 ? 2 : dealer.below(4))
                                        : dealer.below(4);
        const QColor color = suitColor(suit);
        // The bound of 8 is the number of ranks above and has to follow that list. Rank and suit
        // are drawn afresh for each card.
        drawStrokeText(painter, QString::fromLatin1(ranks[dealer.below(8)]),
                       QPointF(card.left() + 8, card.top() + 8), 7, color, 1.2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(
            suitPath(suit, QRectF(card.center().x() - 8, card.center().y() - 6, 16, 18)));
        painter.restore();
    }
}

void boardSquares(QPainter &painter, const QRectF &board, int cells, const QColor &light,
                  const QColor &dark)
{
    // The cell size comes from the width alone, so the board has to be square. The top left cell
    // is light, and squares whose row and column add up to an odd number are dark.
    const qreal cell = board.width() / cells;
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < cells; ++row)
        for (int column = 0; column < cells; ++column) {
            painter.setBrush((row + column) % 2 ? dark : light);
            painter.drawRect(
                QRectF(board.left() + column * cell, board.top() + row * cell, cell, cell));
        }
    painter.setPen(roundPen(dark.darker(170), 1.2));
    // Without this the frame's rectangle would be filled with the last square's colour and hide
    // the board.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(board);
}

// A chess man standing on base: 0 pawn, 1 rook, 2 bishop, 3 queen, 4 king.
void chessman(QPainter &painter, int kind, const QPointF &base, qreal height, const QColor &color)
{
    // The figure is built from foot, tapering body and head, and united after each step into one
    // path, so that a single outline runs round the whole and no seams show between the parts. All
    // measures are shares of the height, which lets one drawing serve every size.
    const qreal w = height * 0.55;
    QPainterPath path;
    path.addRoundedRect(QRectF(base.x() - w / 2, base.y() - height * 0.14, w, height * 0.14), 2, 2);
    QPainterPath body;
    body.moveTo(base.x() - w * 0.32, base.y() - height * 0.14);
    body.lineTo(base.x() - w * 0.18, base.y() - height * 0.62);
    body.lineTo(base.x() + w * 0.18, base.y() - height * 0.62);
    body.lineTo(base.x() + w * 0.32, base.y() - height * 0.14);
    body.closeSubpath();
    path = path.united(body);
    // The centre of the head, 72% of the height above the base. The body ends at 62%, so the heads
    // reach down to it or overlap it.
    const QPointF top(base.x(), base.y() - height * 0.72);
    QPainterPath head;
    switch (kind) {
    case 0:
        head.addEllipse(top, w * 0.3, w * 0.3);
        break;
    case 1:
        head.addRect(QRectF(top.x() - w * 0.34, top.y() - height * 0.16, w * 0.68, height * 0.26));
        // Cuts a slot into the middle of the rook's upper edge, which leaves two battlements. It
        // starts 1% of the height above the edge so that no sliver of it remains.
        head = head.subtracted([&] {
            QPainterPath notch;
            notch.addRect(
                QRectF(top.x() - w * 0.08, top.y() - height * 0.17, w * 0.16, height * 0.08));
            return notch;
        }());
        break;
    case 2:
        head.addEllipse(QPointF(top.x(), top.y() - height * 0.04), w * 0.24, height * 0.16);
        head.addEllipse(QPointF(top.x(), top.y() - height * 0.24), w * 0.07, w * 0.07);
        break;
    case 3:
        head = starPath(QPointF(top.x(), top.y() - height * 0.04), w * 0.42, w * 0.2, 5);
        break;
    default:
        head.addEllipse(QPointF(top.x(), top.y()), w * 0.28, height * 0.1);
        head.addRect(QRectF(top.x() - w * 0.05, top.y() - height * 0.3, w * 0.1, height * 0.24));
        head.addRect(QRectF(top.x() - w * 0.18, top.y() - height * 0.24, w * 0.36, height * 0.08));
        break;
    }
    path = path.united(head);
    // The outline contrasts with the man: dark grey round a light one and light grey round a dark
    // one, which keeps the dark men visible on the dark backdrop.
    painter.setPen(roundPen(
        color.lightness() > 128 ? QColor(0x50, 0x50, 0x50) : QColor(0xd0, 0xd0, 0xd0), 1.0));
    painter.setBrush(shaded(color, path.boundingRect(), 130, 115));
    painter.drawPath(path);
}

// 3: a chess board with men, and large men beside it.
void drawChess(QPainter &painter, int variant, Dealer &dealer)
{
    static const std::array<std::pair<QColor, QColor>, 4> boards{
        std::pair{QColor(0xee, 0xd8, 0xb0), QColor(0xa4, 0x70, 0x44)},
        std::pair{QColor(0xe8, 0xea, 0xd0), QColor(0x5a, 0x8a, 0x50)},
        std::pair{QColor(0xdc, 0xe4, 0xf0), QColor(0x50, 0x6c, 0x9c)},
        std::pair{QColor(0xf0, 0xe0, 0xe0), QColor(0x8c, 0x44, 0x4c)}};
    backdrop(painter, QColor(0x3c, 0x2c, 0x20), QColor(0x1c, 0x12, 0x0c));
    const auto &[light, dark] = boards[size_t(variant)];
    // Even variants have the board on the left, from x = 12 to 76, odd ones on the right, from 124
    // to 188. The large men below use the same test to take the other side, so the two have to
    // change together.
    const QRectF board(variant % 2 ? 124 : 12, 7, 64, 64);
    boardSquares(painter, board, 8, light, dark);
    for (int i = 0; i < 6 + variant * 2; ++i) {
        // A random square's centre: the board's 64 units make cells of 8, so column 3 lies at 3.5
        // * 8 = 28 from its left edge.
        const QPointF at(board.left() + (dealer.below(8) + 0.5) * 8,
                         board.top() + (dealer.below(8) + 0.5) * 8);
        ball(painter, at, 2.8, i % 2 ? QColor(0x20, 0x20, 0x20) : QColor(0xf4, 0xf4, 0xf4));
    }
    // The big men: the game's own piece in front.
    static const std::array<std::array<int, 3>, 4> men{
        {{1, 4, 0}, {2, 3, 4}, {0, 0, 0}, {4, 3, 1}}};
    // The men stand at 16, 46 and 76 units from here. With the board on the right the last one is
    // at x = 98 and its foot ends near 112, clear of the board at 124.
    const qreal left = variant % 2 ? 22 : 100;
    // The middle man is the tallest at 62 units and stands 4 lower, which puts him in front; the
    // others are 50. The third is dark, as the opponent.
    for (int i = 0; i < 3; ++i)
        chessman(painter, men[size_t(variant)][size_t(i)],
                 QPointF(left + 16 + i * 30, 72 - (i == 1 ? 0 : 4)), i == 1 ? 62 : 50,
                 i == 2 ? QColor(0x28, 0x28, 0x30) : QColor(0xf2, 0xee, 0xe2));
}

void domino(QPainter &painter, const QPointF &center, bool upright, int a, int b,
            const QColor &body, const QColor &pip)
{
    // The long side must stay twice the short one: each half is then a square of 17, the shape
    // over which pips spreads its grid.
    const qreal longSide = 34, shortSide = 17;
    const QRectF box =
        upright
            ? QRectF(center.x() - shortSide / 2, center.y() - longSide / 2, shortSide, longSide)
            : QRectF(center.x() - longSide / 2, center.y() - shortSide / 2, longSide, shortSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    painter.drawRoundedRect(box.translated(2, 2), 3, 3);
    fillRounded(painter, box, 3, body);
    painter.setPen(roundPen(pip, 1));
    const QRectF first = upright ? QRectF(box.left(), box.top(), shortSide, shortSide)
                                 : QRectF(box.left(), box.top(), shortSide, shortSide);
    // The first half, with a, is the upper or left one; the second, with b, lies one short side
    // further down or to the right.
    const QRectF second = upright ? first.translated(0, shortSide) : first.translated(shortSide, 0);
    if (upright)
        painter.drawLine(QPointF(box.left() + 3, box.center().y()),
                         QPointF(box.right() - 3, box.center().y()));
    else
        painter.drawLine(QPointF(box.center().x(), box.top() + 3),
                         QPointF(box.center().x(), box.bottom() - 3));
    pips(painter, first, a, pip);
    pips(painter, second, b, pip);
}

// 4: a chain of dominoes.
void drawDominoes(QPainter &painter, int variant, Dealer &dealer)
{
    static const QColor tables[] = {QColor(0x2a, 0x6a, 0x5a), QColor(0x7a, 0x4a, 0x22),
                                    QColor(0x33, 0x33, 0x44), QColor(0x6c, 0x2a, 0x4c)};
    backdrop(painter, tables[variant].lighter(130), tables[variant].darker(130));
    const bool black = variant % 2;
    const QColor body = black ? QColor(0x22, 0x22, 0x26) : ivory;
    const QColor pip = black ? Qt::white : ink;
    // The number at the open end of the chain. Each tile's first half repeats it and its second
    // half becomes the new one; variant 1 starts from 6.
    int open = variant == 1 ? 6 : dealer.below(7);
    const int count = variant == 0 ? 4 : 5;
    // The 184 units between margins of 8 are shared out evenly. Five tiles get 36.8 each, which
    // leaves 2.8 between lying tiles of 34; four get 46.
    const qreal step = 184.0 / count;
    for (int i = 0; i < count; ++i) {
        // The last variant forces its second tile to be a double, so that picture has at least
        // one.
        const int next = (variant == 3 && i == 1) ? open : dealer.below(7);
        // A tile with equal halves is stood across the chain, as doubles are laid in the game.
        const bool doubleTile = next == open;
        // Variant 2 steps between y = 28 and y = 50; the others keep to the middle of the stage.
        const qreal y = variant == 2 ? 28 + (i % 2) * 22 : 39;
        domino(painter, QPointF(8 + step * (i + 0.5), y), doubleTile || (variant == 3 && i == 1),
               open, next, body, pip);
        // Passes the number on: with open 6 and next 2 this tile is 6|2 and the one after it
        // starts with 2.
        open = next;
    }
}

// 5: marbles on a sloping track.
void drawMarbles(QPainter &painter, int variant, Dealer &dealer)
{
    static const QColor backs[] = {QColor(0x8c, 0xc8, 0xe8), QColor(0xe0, 0xc8, 0x98),
                                   QColor(0xb8, 0xa0, 0xd8), QColor(0x98, 0xd0, 0x98)};
    static const QColor colors[] = {QColor(0xe0, 0x30, 0x30), QColor(0x30, 0x70, 0xe0),
                                    QColor(0x20, 0xa0, 0x40), QColor(0xf0, 0xb0, 0x10),
                                    QColor(0x90, 0x30, 0xc0), QColor(0x10, 0xb0, 0xb0)};
    backdrop(painter, backs[variant].lighter(115), backs[variant].darker(115));
    // These two variants have no track. They draw their ring and 10 or 12 marbles, the first of
    // them larger, and return early.
    if (variant == 1 || variant == 3) {
        // A ring in the dust (or a tower of cups) with marbles in and around it.
        painter.setPen(roundPen(QColor(0x70, 0x50, 0x30), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(100, 40), 70, 30);
        for (int i = 0; i < 9 + variant; ++i)
            ball(painter, QPointF(100 + dealer.between(-55, 55), 40 + dealer.between(-20, 20)),
                 5 + (i == 0 ? 3 : 0), colors[size_t(dealer.below(6))]);
        return;
    }
    // A zigzag track down the picture.
    const int turns = variant == 0 ? 3 : 4;
    // The track starts at the top left and changes sides with each leg, always ending 60 units
    // lower: three legs drop 20 each and end on the right, four drop 15 each and end on the left.
    QPainterPath track;
    track.moveTo(10, 10);
    for (int i = 1; i <= turns; ++i)
        track.lineTo(i % 2 ? 190 : 10, 10 + i * (60.0 / turns));
    // The path is stroked twice, dark at 6 units and then light at 3, which leaves a dark rim of
    // 1.5 on either side.
    painter.setPen(roundPen(QColor(0x6a, 0x4a, 0x2a), 6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(track);
    painter.setPen(roundPen(QColor(0xc8, 0xa0, 0x70), 3));
    painter.drawPath(track);
    for (int i = 0; i < 6; ++i) {
        // The position is a share of the track's length and has to stay between 0 and 1. The last
        // marble starts at 0.83 and moves less than 0.05 further; two neighbours stay at least 0.1
        // apart.
        const qreal at = 0.08 + i * 0.15 + dealer.between(0, 0.05);
        // Lifting the centre by 6 units sets a marble of radius 5.5 on top of the track instead of
        // in its middle.
        ball(painter, track.pointAtPercent(at) - QPointF(0, 6), 5.5,
             colors[size_t((i + variant) % 6)]);
    }
}

QPainterPath hexagon(const QPointF &center, qreal radius)
{
    QPainterPath path;
    for (int i = 0; i < 6; ++i) {
        // Corners at -30, 30, 90 degrees and so on put a point at the top and the bottom and make
        // the sides upright. The hexagon is then sqrt(3) radii wide, the spacing drawHexes uses.
        const qreal angle = (60.0 * i - 30) * M_PI / 180;
        const QPointF point(center.x() + radius * std::cos(angle),
                            center.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// 6: a field of hexagons.
void drawHexes(QPainter &painter, int variant, Dealer &dealer)
{
    static const std::array<std::array<QColor, 3>, 4> palettes{
        {{QColor(0xe8, 0x40, 0x40), QColor(0x40, 0x90, 0xe8), QColor(0xf0, 0xc0, 0x20)},
         {QColor(0x40, 0xc0, 0x60), QColor(0x30, 0x90, 0x40), QColor(0xa0, 0xe0, 0x60)},
         {QColor(0xf0, 0xb0, 0x20), QColor(0xe0, 0x90, 0x10), QColor(0xf8, 0xd8, 0x60)},
         {QColor(0xc0, 0x40, 0xc0), QColor(0x30, 0xb0, 0xc0), QColor(0xe0, 0x70, 0x30)}}};
    backdrop(painter, QColor(0x28, 0x28, 0x3a), QColor(0x10, 0x10, 0x1a));
    const qreal radius = variant == 2 ? 9 : 8;
    // Centres lie one hexagon's width apart in a row, and rows 1.5 radii apart, because the points
    // of one row reach between those of the next. A radius of 8 gives 13.9 and 12.
    const qreal dx = radius * std::sqrt(3.0), dy = radius * 1.5;
    // Rows and columns run past the stage so that no gap shows at its edges; the clip set in
    // drawFeaturedPicture cuts off the surplus.
    for (int row = 0; row * dy < 84; ++row)
        for (int column = -1; column * dx < 210; ++column) {
            // Odd rows are shifted by half a cell, which makes the rows interlock.
            const QPointF center(column * dx + (row % 2) * dx / 2, row * dy);
            bool lit;
            switch (variant) {
            case 0: // a well filling from the bottom
                // The limit is drawn per cell, 3 to 5, which frays the surface: rows 0 to 2 are
                // empty, about a third of row 3 and two thirds of row 4 are lit, and from row 5
                // down all are.
                lit = row >= 3 + dealer.below(3);
                break;
            case 2: // a honeycomb: every cell filled
                lit = true;
                break;
            default:
                // About two cells in three are lit.
                lit = dealer.below(3) > 0;
            }
            // One unit less than the spacing assumes, so that a dark gap stays between neighbours.
            const QPainterPath cell = hexagon(center, radius - 1);
            if (lit) {
                const QColor color = palettes[size_t(variant)][size_t(dealer.below(3))];
                painter.setPen(roundPen(color.darker(170), 1));
                painter.setBrush(shaded(color, cell.boundingRect(), 140, 110));
            } else {
                painter.setPen(roundPen(QColor(0x50, 0x50, 0x68), 1));
                painter.setBrush(Qt::NoBrush);
            }
            painter.drawPath(cell);
        }
}

// 7: deep space.
void drawSpace(QPainter &painter, int variant, Dealer &dealer)
{
    static const QColor skies[] = {QColor(0x10, 0x14, 0x40), QColor(0x06, 0x06, 0x18),
                                   QColor(0x30, 0x10, 0x40), QColor(0x04, 0x20, 0x2c)};
    backdrop(painter, skies[variant].lighter(140), skies[variant]);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        // The opacity varies from 120 to 254, which makes some stars look fainter than others.
        painter.setBrush(QColor(255, 255, 255, 120 + dealer.below(135)));
        const qreal r = dealer.between(0.4, 1.3);
        painter.drawEllipse(QPointF(dealer.between(0, 200), dealer.between(0, 78)), r, r);
    }
    if (variant == 2) { // clouds of dust
        for (int i = 0; i < 5; ++i) {
            const QPointF at(dealer.between(30, 170), dealer.between(15, 60));
            // The outer colour has an opacity of 0, so the cloud fades out towards its sides
            // instead of ending in a rim.
            QRadialGradient cloud(at, 30);
            cloud.setColorAt(0, QColor(0xe0, 0x60, 0xc0, 140));
            cloud.setColorAt(1, QColor(0x60, 0x20, 0xa0, 0));
            painter.setBrush(cloud);
            painter.drawEllipse(at, 30, 22);
        }
    }
    // Variant 1 has its planet on the right, the others on the left. The rocket further down
    // stands on the opposite side, and its position has to follow any change here.
    const QPointF planet(variant == 1 ? 160 : 50, variant == 3 ? 52 : 36);
    ball(painter, planet, variant == 3 ? 16 : 22,
         variant == 0   ? QColor(0xd0, 0x80, 0x40)
         : variant == 1 ? QColor(0xa0, 0xa8, 0xb0)
                        : QColor(0x40, 0x90, 0xd0));
    if (variant == 0) {
        painter.setPen(roundPen(QColor(0xf0, 0xd0, 0x90), 2));
        painter.setBrush(Qt::NoBrush);
        // Drawn after the planet, so the flat ring of 34 by 8 crosses in front of it and sticks
        // out 12 units on either side.
        painter.drawEllipse(planet, 34, 8);
    }
    if (variant == 3) { // echoes going out
        painter.setBrush(Qt::NoBrush);
        for (int i = 1; i <= 4; ++i) {
            painter.setPen(roundPen(QColor(0x60, 0xf0, 0xe0, 220 - i * 40), 1.5));
            // drawArc counts in sixteenths of a degree, anticlockwise from the right. From -60
            // over 120 degrees the arcs open to the right, with radii 14, 28, 42 and 56 about
            // (130, 30), and the opacity falls from 180 to 60.
            painter.drawArc(QRectF(130 - i * 14, 30 - i * 14, i * 28, i * 28), -60 * 16, 120 * 16);
        }
        ball(painter, QPointF(130, 30), 4, QColor(0x60, 0xf0, 0xe0));
        // The echo picture has no rocket.
        return;
    }
    // A rocket with its flame.
    painter.save();
    // From here the rocket is drawn about its own origin with the nose at y = -18 and the tail at
    // 12. Positive angles turn clockwise, so it leans left in variant 1 and right in the others.
    painter.translate(variant == 1 ? 60 : 140, 40);
    painter.rotate(variant == 1 ? -30 : 35);
    QPainterPath flame;
    flame.moveTo(-5, 12);
    // The control point at 30 pulls the curve down to y = 21, halfway between it and the tail. The
    // body is drawn later.
    flame.quadTo(0, 30, 5, 12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0x90, 0x20));
    painter.drawPath(flame);
    QPainterPath body;
    body.moveTo(0, -18);
    // This curve runs down the right side and the one below returns up the left with mirrored
    // points; a change to one needs the same change in the other.
    body.cubicTo(8, -10, 7, 6, 6, 12);
    body.lineTo(-6, 12);
    body.cubicTo(-7, 6, -8, -10, 0, -18);
    painter.setPen(roundPen(QColor(0x50, 0x50, 0x60), 0.8));
    painter.setBrush(shaded(QColor(0xe8, 0xe8, 0xf0), body.boundingRect(), 110, 120));
    painter.drawPath(body);
    painter.setBrush(QColor(0xd0, 0x30, 0x30));
    painter.drawEllipse(QPointF(0, -4), 3, 3);
    painter.restore();
}

// 8: checkers.
void drawCheckers(QPainter &painter, int variant, Dealer &dealer)
{
    static const std::array<std::array<QColor, 4>, 4> sets{
        {{QColor(0xf0, 0xe0, 0xc0), QColor(0x30, 0x30, 0x30), QColor(0xd0, 0x20, 0x20),
          QColor(0x20, 0x20, 0x20)},
         {QColor(0xe0, 0xf0, 0xe0), QColor(0x30, 0x60, 0x30), QColor(0xf0, 0xf0, 0xf0),
          QColor(0xb0, 0x20, 0x20)},
         {QColor(0xf0, 0xe8, 0xd0), QColor(0x90, 0x60, 0x30), QColor(0xf8, 0xf0, 0xe0),
          QColor(0x40, 0x20, 0x10)},
         {QColor(0xe8, 0xe0, 0xf0), QColor(0x50, 0x40, 0x70), QColor(0xf0, 0xc0, 0x20),
          QColor(0x20, 0x60, 0xc0)}}};
    // In each set the entries are light square, dark square, the pieces of the upper half and
    // those of the lower half.
    const auto &colors = sets[size_t(variant)];
    backdrop(painter, QColor(0x50, 0x38, 0x28), QColor(0x28, 0x18, 0x10));
    // The last variant has a 10 x 10 board. The board keeps its 70 units, so its cells shrink from
    // 8.75 to 7, and the pieces scale with them.
    const int cells = variant == 3 ? 10 : 8;
    const qreal cell = 70.0 / cells;
    const QRectF board(65, 4, 70, 70);
    boardSquares(painter, board, cells, colors[0], colors[1]);
    for (int row = 0; row < cells; ++row)
        for (int column = 0; column < cells; ++column) {
            // Pieces stand on dark squares alone, those with an odd sum, and about one in three
            // gets a piece. The test order matters: a light square stops it before the dealer is
            // asked, so it uses up no draw.
            if ((row + column) % 2 == 0 || dealer.below(3) != 0)
                continue;
            const QColor color = row < cells / 2 ? colors[2] : colors[3];
            const QPointF at(board.left() + (column + 0.5) * cell,
                             board.top() + (row + 0.5) * cell);
            ball(painter, at, cell * 0.4, color);
        }
    // Pieces waiting beside the board, the front one crowned.
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 3 + variant; ++i) {
            // The pile zigzags between two columns 18 units apart and rises by 10 per piece. The
            // tallest has six pieces and ends at y = 12, so with a radius of 9 it stays inside the
            // stage.
            const QPointF at(side ? 165 + (i % 2) * 18 : 18 + (i % 2) * 18, 62 - i * 10);
            ball(painter, at, 9, colors[size_t(2 + side)]);
            // This is the last piece of the pile; nothing in the pile is drawn after it, so its
            // star stays uncovered.
            if (i == 2 + variant) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0xf8, 0xd0, 0x30));
                painter.drawPath(starPath(at, 6, 2.8, 5));
            }
        }
}

// 9: a maze, carved by a walk from the top left.
void drawMaze(QPainter &painter, int variant, Dealer &dealer)
{
    static const std::array<std::pair<QColor, QColor>, 4> looks{
        std::pair{QColor(0xf4, 0xf0, 0xe0), QColor(0x30, 0x30, 0x60)},
        std::pair{QColor(0xe8, 0xd8, 0xb0), QColor(0x6a, 0x40, 0x20)},
        std::pair{QColor(0x30, 0x10, 0x10), QColor(0xe0, 0x90, 0x40)},
        std::pair{QColor(0x9c, 0xc8, 0x70), QColor(0x1c, 0x5a, 0x1c)}};
    const auto &[floor, wall] = looks[size_t(variant)];
    backdrop(painter, floor, floor.darker(110));
    // The mazes grow from 14 x 6 to 23 x 9 cells with the variant.
    const int columns = 14 + variant * 3, rows = 6 + variant;
    // The smaller quotient keeps the cells square and the maze inside 188 by 70 units: 14 x 6
    // cells allow 13.4 across but 11.7 down, so 11.7 is used.
    const qreal cell = std::min(188.0 / columns, 70.0 / rows);
    const QPointF origin(100 - cell * columns / 2, 39 - cell * rows / 2);
    // Walls: right and bottom of each cell; a depth-first walk opens them.
    std::vector<char> right(size_t(columns * rows), 1), down(size_t(columns * rows), 1),
        seen(size_t(columns * rows), 0);
    // Cells are numbered row by row, y * columns + x. The stack holds the way from the first cell
    // to the current one, so that the walk can go back along it.
    std::vector<int> stack{0};
    seen[0] = 1;
    // Each cell is marked and pushed once, and is popped when it has no unseen neighbour left, so
    // the loop ends with all cells visited. A wall is opened only towards an unseen cell, which
    // leaves exactly one way between two cells.
    while (!stack.empty()) {
        const int at = stack.back();
        const int x = at % columns, y = at / columns;
        int options[4];
        int n = 0;
        // The bound on x is needed besides the mark: in the first column, at - 1 would be the last
        // cell of the row above.
        if (x > 0 && !seen[size_t(at - 1)])
            options[n++] = at - 1;
        if (x < columns - 1 && !seen[size_t(at + 1)])
            options[n++] = at + 1;
        if (y > 0 && !seen[size_t(at - columns)])
            options[n++] = at - columns;
        if (y < rows - 1 && !seen[size_t(at + columns)])
            options[n++] = at + columns;
        // A dead end goes back one cell. This has to come before the draw, because below(0) would
        // divide by zero.
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const int next = options[dealer.below(n)];
        // A wall is stored with the cell to its left or above it, so a step left or up clears the
        // neighbour's entry. With 14 columns, going from cell 15 to 14 clears right[14], and going
        // from 15 to 1 clears down[1].
        if (next == at + 1)
            right[size_t(at)] = 0;
        else if (next == at - 1)
            right[size_t(next)] = 0;
        else if (next == at + columns)
            down[size_t(at)] = 0;
        else
            down[size_t(next)] = 0;
        seen[size_t(next)] = 1;
        stack.push_back(next);
    }
    painter.setPen(roundPen(wall, variant == 3 ? 2.6 : 1.6));
    painter.drawLine(origin, origin + QPointF(cell * columns, 0));
    // The left border starts one cell down, which leaves the entrance open beside the first cell.
    // The right and bottom borders need no lines of their own: the walk never opens the outer
    // walls, so the loop below draws them.
    painter.drawLine(origin + QPointF(0, cell), origin + QPointF(0, cell * rows));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const QPointF corner = origin + QPointF((x + 1) * cell, (y + 1) * cell);
            // Leaving out the right wall of the last cell makes the exit.
            if (right[size_t(y * columns + x)] && !(x == columns - 1 && y == rows - 1))
                painter.drawLine(corner - QPointF(0, cell), corner);
            if (down[size_t(y * columns + x)])
                painter.drawLine(corner - QPointF(cell, 0), corner);
        }
    // The red ball marks the start at the entrance and the yellow one the goal at the exit.
    ball(painter, origin + QPointF(cell / 2, cell / 2), cell * 0.32, QColor(0xe0, 0x30, 0x30));
    ball(painter, origin + QPointF(cell * (columns - 0.5), cell * (rows - 0.5)), cell * 0.32,
         QColor(0xf0, 0xc0, 0x20));
}

// 10: sliding tiles, or cars in a jam.
void drawSliding(QPainter &painter, int variant, Dealer &dealer)
{
    static const QColor frames[] = {QColor(0x60, 0x40, 0x20), QColor(0x50, 0x50, 0x58),
                                    QColor(0x20, 0x40, 0x70), QColor(0x70, 0x20, 0x40)};
    backdrop(painter, frames[variant].lighter(160), frames[variant].lighter(120));
    if (variant == 1) { // the jam: a 6 x 6 car park
        const qreal cell = 11.5;
        const QRectF park(65, 4, cell * 6, cell * 6);
        fillRounded(painter, park.adjusted(-3, -3, 3, 3), 3, QColor(0x80, 0x80, 0x88));
        painter.setPen(roundPen(QColor(0xa0, 0xa0, 0xa8), 0.6));
        for (int i = 1; i < 6; ++i) {
            painter.drawLine(QPointF(park.left() + i * cell, park.top()),
                             QPointF(park.left() + i * cell, park.bottom()));
            painter.drawLine(QPointF(park.left(), park.top() + i * cell),
                             QPointF(park.right(), park.top() + i * cell));
        }
        // There is no red among these colours, so the red car drawn last stands out.
        static const QColor cars[] = {QColor(0x30, 0x80, 0xe0), QColor(0x30, 0xb0, 0x50),
                                      QColor(0xf0, 0xb0, 0x20), QColor(0x90, 0x40, 0xc0)};
        const struct
        {
            // Position and size in cells of the car park. The cars must not share a cell, and
            // columns 1 and 2 of row 2 have to stay free for the red car; the car at column 3
            // blocks its way to the right.
            int x, y, w, h;
        } parked[] = {{0, 0, 1, 2}, {1, 0, 2, 1}, {3, 1, 1, 3}, {5, 0, 1, 3},
                      {0, 3, 1, 2}, {1, 4, 3, 1}, {4, 4, 2, 1}, {2, 5, 2, 1}};
        for (size_t i = 0; i < std::size(parked); ++i) {
            const auto &p = parked[i];
            // Each car is drawn one unit inside its cells on every side, which keeps neighbours
            // two units apart. Its colour is its number plus a draw, wrapped to the four entries.
            fillRounded(painter,
                        QRectF(park.left() + p.x * cell + 1, park.top() + p.y * cell + 1,
                               p.w * cell - 2, p.h * cell - 2),
                        3, cars[(i + size_t(dealer.below(4))) % 4]);
        }
        fillRounded(
            painter,
            QRectF(park.left() + 1 + cell, park.top() + 2 * cell + 1, 2 * cell - 2, cell - 2), 3,
            QColor(0xe0, 0x20, 0x20));
        return;
    }
    // Variant 0 is a 3 x 3 puzzle with eight tiles, the two others that get here are 4 x 4 with
    // fifteen. The tray keeps its 68 units, so the cells are 22.7 or 17 wide.
    const int n = variant == 0 ? 3 : 4;
    const qreal cell = 68.0 / n;
    const QRectF tray(66, 5, 68, 68);
    fillRounded(painter, tray.adjusted(-3, -3, 3, 3), 4, frames[variant]);
    QList<int> order;
    for (int i = 0; i < n * n; ++i)
        order << i;
    // Shuffles from the end: each place swaps with itself or an earlier one. The bound i + 1
    // includes the place itself, so that a number can also stay where it is.
    for (int i = int(order.size()) - 1; i > 0; --i)
        std::swap(order[i], order[dealer.below(i + 1)]);
    for (int i = 0; i < n * n; ++i) {
        // Number 0 stands for the gap, wherever the shuffle has put it.
        if (order[i] == 0)
            continue;
        QRectF box(tray.left() + (i % n) * cell + 1, tray.top() + (i / n) * cell + 1, cell - 2,
                   cell - 2);
        if (variant == 3) { // picture pieces sliding into place at an angle
            painter.save();
            painter.translate(box.center());
            painter.rotate(dealer.between(-12, 12));
            // The painter's origin is now the tile's centre, so the box is moved there as well.
            // The translation above has to read the centre first.
            box.moveCenter(QPointF());
            // The colour depends on the tile's number and not on its place: numbers 1 to 15 give
            // hues from 22 to 330, each a different one.
            fillRounded(painter, box, 2, QColor::fromHsv((order[i] * 22) % 360, 150, 230));
            painter.restore();
            continue;
        }
        fillRounded(painter, box, 2, QColor(0xf0, 0xe6, 0xd0));
        drawStrokeText(painter, QString::number(order[i]), box.center(), cell * 0.45, ink, 1.4);
    }
}

// 11: racing cars.
void drawRace(QPainter &painter, int variant, Dealer &dealer)
{
    static const QColor cars[] = {QColor(0xe0, 0x20, 0x20), QColor(0x20, 0x60, 0xe0),
                                  QColor(0xf0, 0xc0, 0x10), QColor(0x20, 0xa0, 0x40)};
    backdrop(painter, QColor(0x60, 0xb0, 0x50), QColor(0x38, 0x80, 0x30));
    // Draws a car about its centre with the nose to the right; the angle then turns it clockwise.
    // The wheels go first, so that the body covers their inner edges.
    auto car = [&](const QPointF &at, qreal angle, const QColor &color) {
        painter.save();
        painter.translate(at);
        painter.rotate(angle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        for (const qreal x : {-6.0, 6.0})
            for (const qreal y : {-6.0, 6.0})
                painter.drawRoundedRect(QRectF(x - 2.5, y - 1.8, 5, 3.6), 1, 1);
        fillRounded(painter, QRectF(-10, -5, 20, 10), 4, color);
        // The window lies ahead of the centre, which shows the driving direction. The pen is still
        // the one fillRounded set, so it gets the same outline as the body.
        painter.setBrush(QColor(0x90, 0xd0, 0xf0));
        painter.drawRoundedRect(QRectF(0, -3, 4, 6), 1, 1);
        painter.restore();
    };
    auto checkered = [&](const QRectF &area, qreal square) {
        painter.setPen(Qt::NoPen);
        // Squares are added while their upper left corner is inside the area: 8 by 16 units with
        // squares of 4 give two columns and four rows, starting with white.
        for (int row = 0; row * square < area.height(); ++row)
            for (int column = 0; column * square < area.width(); ++column) {
                painter.setBrush((row + column) % 2 ? ink : Qt::white);
                painter.drawRect(QRectF(area.left() + column * square, area.top() + row * square,
                                        square, square));
            }
    };
    if (variant == 2 || variant == 3) { // a straight strip to a finish line
        painter.fillRect(QRectF(0, 14, 200, 50), QColor(0x50, 0x50, 0x58));
        painter.setPen(QPen(Qt::white, 1.5, Qt::DashLine));
        painter.drawLine(QPointF(0, 39), QPointF(200, 39));
        // The finish line has to agree with the cars' places below. In variant 2 it is far ahead
        // of them; in variant 3 it is at x = 120, and the noses, 10 units ahead of the centres,
        // end between 114 and 122.
        checkered(QRectF(variant == 2 ? 180 : 120, 14, 8, 50), 4);
        const int count = variant == 2 ? 2 : 4;
        for (int i = 0; i < count; ++i) {
            // The road from y = 14 to 64 is split evenly and each car keeps to the middle of its
            // lane: two cars drive at 26.5 and 51.5.
            const qreal lane = 14 + 50.0 / count * (i + 0.5);
            const qreal x = variant == 2 ? 40 + dealer.between(0, 40) : 108 + dealer.between(-4, 4);
            car(QPointF(x, lane), 0, cars[size_t(i)]);
        }
        return;
    }
    QPainterPath track;
    // A corner radius of 27, half the height, turns the two ends into half circles. The path is
    // the middle of the road; the wide pen makes the asphalt and the thin dashed one the centre
    // line.
    track.addRoundedRect(QRectF(20, 12, 160, 54), 27, 27);
    painter.setPen(QPen(QColor(0x50, 0x50, 0x58), 16));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(track);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawPath(track);
    // The upper straight runs at y = 12 with a width of 16, so this line from y = 4 to 20 crosses
    // exactly the asphalt.
    checkered(QRectF(96, 4, 8, 16), 4);
    const int count = variant == 0 ? 2 : 4;
    for (int i = 0; i < count; ++i) {
        // A share of the way round. Even the fourth car stays below 0.36, well inside the 0 to 1
        // that pointAtPercent takes.
        const qreal at = 0.05 + i * 0.09 + dealer.between(0, 0.04);
        // angleAtPercent counts anticlockwise and rotate clockwise, hence the minus, without which
        // the cars would turn the wrong way in the bends.
        car(track.pointAtPercent(at), -track.angleAtPercent(at), cars[size_t((i + variant) % 4)]);
    }
    if (variant == 0) { // the pit lane
        // The lane lies inside the loop, whose asphalt leaves y = 20 to 58 free there.
        painter.fillRect(QRectF(60, 34, 80, 10), QColor(0x90, 0x90, 0x98));
        car(QPointF(100, 39), 0, cars[1]);
    }
}

// 12: a target with darts or arrows in it.
void drawTarget(QPainter &painter, int variant, Dealer &dealer)
{
    static const QColor walls[] = {QColor(0x40, 0x30, 0x28), QColor(0x70, 0xa8, 0xd8),
                                   QColor(0x2c, 0x3c, 0x2c), QColor(0x90, 0xc0, 0xe0)};
    backdrop(painter, walls[variant].lighter(120), walls[variant].darker(120));
    // In variant 3 the target is small and to the right, which leaves the left half to the wind
    // lines, from x = 20 to 90.
    const QPointF center(variant == 3 ? 150 : 100, 39);
    const qreal radius = variant == 3 ? 18 : 34;
    if (variant == 1 || variant == 3) { // archery rings
        static const QColor rings[] = {Qt::white, ink, QColor(0x30, 0x70, 0xe0),
                                       QColor(0xe0, 0x30, 0x30), QColor(0xf8, 0xd0, 0x20)};
        for (int i = 0; i < 5; ++i) {
            painter.setPen(roundPen(QColor(0x60, 0x60, 0x60), 0.5));
            painter.setBrush(rings[i]);
            // The discs are drawn from the largest to the smallest, each covering the middle of
            // the one before. With radius 34 they measure 34, 27.2, 20.4, 13.6 and 6.8; the other
            // order would leave just the outer one visible.
            const qreal r = radius * (5 - i) / 5.0;
            painter.drawEllipse(center, r, r);
        }
    } else { // a dartboard
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(center, radius, radius);
        // Twenty sectors of 18 degrees. Starting 9 degrees early centres sector 0 on the right and
        // sector 5, from 81 to 99 degrees, on the top.
        for (int i = 0; i < 20; ++i) {
            // Outer and inner edge as shares of the radius, and whether the band is one of the
            // narrow scoring rings: the doubles at 0.78 to 0.86 and the triples at 0.47 to 0.54.
            // Beyond 0.86 the black disc stays visible as a rim.
            for (const auto &[outer, inner, ring] :
                 {std::tuple{0.86, 0.78, true}, std::tuple{0.78, 0.54, false},
                  std::tuple{0.54, 0.47, true}, std::tuple{0.47, 0.1, false}}) {
                QPainterPath slice;
                slice.moveTo(center);
                slice.arcTo(QRectF(center.x() - radius * outer, center.y() - radius * outer,
                                   2 * radius * outer, 2 * radius * outer),
                            i * 18 - 9, 18);
                slice.closeSubpath();
                QPainterPath hole;
                hole.addEllipse(center, radius * inner, radius * inner);
                painter.setBrush(ring
                                     ? (i % 2 ? QColor(0x20, 0x90, 0x40) : QColor(0xd0, 0x20, 0x20))
                                     : (i % 2 ? QColor(0xf0, 0xe0, 0xc0) : ink));
                // The slice reaches to the centre; taking the inner circle away leaves the band
                // alone, so the bands do not cover each other.
                painter.drawPath(slice.subtracted(hole));
            }
        }
        painter.setBrush(QColor(0x20, 0x90, 0x40));
        painter.drawEllipse(center, radius * 0.1, radius * 0.1);
        painter.setBrush(QColor(0xd0, 0x20, 0x20));
        painter.drawEllipse(center, radius * 0.05, radius * 0.05);
    }
    // Three darts or arrows; the doubles variant clusters them at the top.
    for (int i = 0; i < 3; ++i) {
        // y grows downwards, so -90 degrees points up. The spread of 8 degrees stays within the
        // top sector, which reaches 9 to each side, and a distance of 0.82 is the middle of the
        // doubles ring.
        const qreal angle = variant == 2 ? -90 + dealer.between(-8, 8) : dealer.between(0, 360);
        const qreal distance = variant == 2 ? radius * 0.82 : dealer.between(0, radius * 0.7);
        const QPointF tip = center + QPointF(std::cos(angle * M_PI / 180) * distance,
                                             std::sin(angle * M_PI / 180) * distance);
        // Arrows trail far to the upper left, darts a short way to the lower right. The tip is the
        // exact hit, and the flight is drawn at the tail.
        const QPointF tail = tip + QPointF(variant == 1 || variant == 3 ? -26 : 14,
                                           variant == 1 || variant == 3 ? -8 : 12);
        painter.setPen(roundPen(QColor(0x80, 0x60, 0x40), 1.6));
        painter.drawLine(tip, tail);
        painter.setPen(Qt::NoPen);
        painter.setBrush(i == 0 ? QColor(0xe0, 0x30, 0x30) : QColor(0x30, 0xa0, 0xe0));
        painter.drawEllipse(tail, 3, 2);
    }
    if (variant == 3) { // the wind
        for (int i = 0; i < 3; ++i) {
            painter.setPen(roundPen(QColor(255, 255, 255, 200), 1.2));
            const qreal y = 18 + i * 20;
            QPainterPath gust;
            gust.moveTo(20, y);
            gust.cubicTo(40, y - 6, 60, y + 6, 90, y);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(gust);
        }
    }
}

// 13: ships on a sea grid.
void drawFleet(QPainter &painter, int variant, Dealer &dealer)
{
    static const QColor seas[] = {QColor(0x20, 0x60, 0xa0), QColor(0x10, 0x30, 0x50),
                                  QColor(0x20, 0x80, 0x90), QColor(0x28, 0x48, 0x80)};
    backdrop(painter, seas[variant].lighter(130), seas[variant].darker(120));
    // The grid, the ships and the marks all count in cells of 10 units: 20 columns across the
    // stage and seven full rows.
    const qreal cell = 10;
    painter.setPen(roundPen(QColor(255, 255, 255, 60), 0.6));
    for (qreal x = 0; x <= 200; x += cell)
        painter.drawLine(QPointF(x, 0), QPointF(x, 78));
    for (qreal y = 0; y <= 78; y += cell)
        painter.drawLine(QPointF(0, y), QPointF(200, y));
    auto ship = [&](int column, int row, int length, bool submarine) {
        // The hull stays inside its cells with 1 unit free at either end and 2 above and below: a
        // ship of length 3 is 28 by 6 units.
        const QRectF hull(column * cell + 1, row * cell + 2, length * cell - 2, cell - 4);
        QPainterPath path;
        path.moveTo(hull.left(), hull.top());
        path.lineTo(hull.right() - 4, hull.top());
        // The point in the middle of the right side is the bow, so the ships head to the right.
        path.lineTo(hull.right(), hull.center().y());
        path.lineTo(hull.right() - 4, hull.bottom());
        path.lineTo(hull.left() + 2, hull.bottom());
        path.closeSubpath();
        painter.setPen(roundPen(QColor(0x30, 0x30, 0x38), 0.8));
        painter.setBrush(
            shaded(submarine ? QColor(0x40, 0x48, 0x40) : QColor(0x90, 0x98, 0xa0), hull));
        painter.drawPath(path);
        painter.setBrush(QColor(0x60, 0x68, 0x70));
        painter.drawRect(QRectF(hull.center().x() - 3, hull.top() - (submarine ? 4 : 3), 6, 3));
    };
    const int ships = 3 + variant;
    // There are at most six ships for seven rows, so the integer division gives each its own row
    // and they cannot overlap: three ships get rows 1, 3 and 5. The furthest column is 13 and the
    // greatest length 5, which ends inside the 20 columns.
    for (int i = 0; i < ships; ++i)
        ship(dealer.below(14), 1 + (i * 7) / ships, 2 + dealer.below(variant == 3 ? 4 : 3),
             variant == 1);
    for (int i = 0; i < 8; ++i) {
        const QPointF at((dealer.below(20) + 0.5) * cell, (dealer.below(7) + 0.5) * cell);
        // Numbers 0, 3 and 6 become crosses and the other five dots, each centred in a cell.
        if (i % 3 == 0) { // hits
            painter.setPen(roundPen(QColor(0xf0, 0x40, 0x20), 2));
            painter.drawLine(at - QPointF(3, 3), at + QPointF(3, 3));
            painter.drawLine(at - QPointF(3, -3), at + QPointF(3, -3));
        } else { // misses
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 200));
            painter.drawEllipse(at, 2, 2);
        }
    }
    if (variant == 2) { // a mine
        painter.setPen(roundPen(ink, 1.2));
        const QPointF mine(170, 60);
        // Each line runs through the centre, so four of them, 45 degrees apart, make eight spikes.
        // The ball covers the inner 5 units and leaves 3 of each showing.
        for (int i = 0; i < 4; ++i) {
            const qreal a = i * 45 * M_PI / 180;
            painter.drawLine(mine - QPointF(std::cos(a) * 8, std::sin(a) * 8),
                             mine + QPointF(std::cos(a) * 8, std::sin(a) * 8));
        }
        ball(painter, mine, 5, QColor(0x30, 0x30, 0x30));
    }
}

// 14: stones on a grid board.
void drawStones(QPainter &painter, int variant, Dealer &dealer)
{
    static const QColor woods[] = {QColor(0xdc, 0xb0, 0x68), QColor(0xe8, 0xc8, 0x88),
                                   QColor(0xc8, 0x98, 0x58), QColor(0xd8, 0xb8, 0x80)};
    backdrop(painter, QColor(0x50, 0x40, 0x30), QColor(0x30, 0x24, 0x18));
    // Variants 0 to 3 have 9, 7, 9 and 13 lines each way.
    const int lines = variant == 1 ? 7 : variant == 3 ? 13 : 9;
    const QRectF board(61, 0, 78, 78);
    fillRounded(painter, board, 2, woods[variant]);
    const qreal step = 70.0 / (lines - 1);
    const QPointF origin(board.left() + 4, board.top() + 4);
    painter.setPen(roundPen(QColor(0x40, 0x30, 0x20), 0.7));
    for (int i = 0; i < lines; ++i) {
        painter.drawLine(origin + QPointF(i * step, 0), origin + QPointF(i * step, 70));
        painter.drawLine(origin + QPointF(0, i * step), origin + QPointF(70, i * step));
    }
    const int stones = 8 + variant * 6;
    for (int i = 0; i < stones; ++i) {
        // Stones are set on the crossings and not in the squares, so the bound is the number of
        // lines.
        const QPointF at = origin + QPointF(dealer.below(lines) * step, dealer.below(lines) * step);
        // At 0.46 of a step, two stones on neighbouring crossings keep a small gap. The colours
        // alternate, starting with dark.
        ball(painter, at, step * 0.46, i % 2 ? QColor(0xf4, 0xf4, 0xf0) : QColor(0x22, 0x22, 0x26));
    }
    // The bowls of stones beside the board.
    for (int side = 0; side < 2; ++side) {
        // The bowls reach 22 units to either side, from 8 to 52 and from 148 to 192, clear of the
        // board between 61 and 139. Dark stones are on the left and light ones on the right.
        const QPointF bowl(side ? 170 : 30, 50);
        fillRounded(painter, QRectF(bowl.x() - 22, bowl.y() - 12, 44, 26), 12,
                    QColor(0x80, 0x50, 0x30));
        for (int i = 0; i < 5; ++i)
            ball(painter, bowl + QPointF(-12 + i * 6, -6 + (i % 2) * 3), 5,
                 side ? QColor(0xf4, 0xf4, 0xf0) : QColor(0x22, 0x22, 0x26));
    }
}

void drawBanner(QPainter &painter, int kind, const QString &title)
{
    // The hue follows the kind: 15 kinds at 24 degrees apart run from 0 to 336 without a repeat.
    // The four variants of a kind share their banner colour.
    const QColor color = QColor::fromHsv((kind * 24) % 360, 170, 90);
    QLinearGradient gradient(banner.topLeft(), banner.bottomLeft());
    gradient.setColorAt(0, color.lighter(130));
    gradient.setColorAt(1, color.darker(130));
    painter.fillRect(banner, gradient);
    painter.setPen(roundPen(color.lighter(170), 1));
    painter.drawLine(banner.topLeft(), banner.topRight());
    // Titles of ten or more letters, such as "LETTERGROVE", are set smaller to fit the banner's
    // width.
    const qreal height = title.size() > 9 ? 10 : 12;
    // A translucent copy, one unit lower and to the right, goes first as a shadow; its slightly
    // thicker strokes keep it visible behind the title.
    drawStrokeText(painter, title, banner.center() + QPointF(1, 1), height, QColor(0, 0, 0, 120),
                   2);
    drawStrokeText(painter, title, banner.center(), height, QColor(0xff, 0xf4, 0xd0), 1.8);
}

} // namespace

// Splits the index into kind and variant, draws the scene clipped to the stage and then the
// banner. The index must be 0 to 59, as it is used unchecked: 47 gives kind 2 and variant 3, the
// card scene above the title "CLUBHOUSE".
void drawFeaturedPicture(QPainter &painter, int index)
{
    const int kind = index % kindCount;
    const int variant = index / kindCount;
    const QString title = QString::fromLatin1(titles[index]);
    // The seed comes from the index alone, so a picture does not depend on which ones were drawn
    // before it.
    Dealer dealer(index + 1);
    painter.save();
    // Keeps pieces that overrun the scene, such as the outer hexagons, off the banner's area. It
    // is set after save, so that restore lifts it again.
    painter.setClipRect(stage);
    // The order of the cases is tied to the title list: every fifteenth title belongs to the same
    // scene, so moving a case means moving its titles too.
    switch (kind) {
    case 0:
        drawTiles(painter, variant, title, dealer);
        break;
    case 1:
        drawDice(painter, variant, dealer);
        break;
    case 2:
        drawCards(painter, variant, dealer);
        break;
    case 3:
        drawChess(painter, variant, dealer);
        break;
    case 4:
        drawDominoes(painter, variant, dealer);
        break;
    case 5:
        drawMarbles(painter, variant, dealer);
        break;
    case 6:
        drawHexes(painter, variant, dealer);
        break;
    case 7:
        drawSpace(painter, variant, dealer);
        break;
    case 8:
        drawCheckers(painter, variant, dealer);
        break;
    case 9:
        drawMaze(painter, variant, dealer);
        break;
    case 10:
        drawSliding(painter, variant, dealer);
        break;
    case 11:
        drawRace(painter, variant, dealer);
        break;
    case 12:
        drawTarget(painter, variant, dealer);
        break;
    case 13:
        drawFleet(painter, variant, dealer);
        break;
    default:
        drawStones(painter, variant, dealer);
        break;
    }
    // This has to come before the banner, which lies wholly outside the clip and would not show
    // otherwise.
    painter.restore();
    drawBanner(painter, kind, title);
}

void drawCommunityPicture(QPainter &painter)
{
    // The half unit on each side lets the outline, one unit wide, fall wholly inside an area of 88
    // by 32.
    const QRectF box(0.5, 0.5, 87, 31);
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, QColor(0x3a, 0x7a, 0xd8));
    gradient.setColorAt(1, QColor(0x1a, 0x3a, 0x80));
    painter.setPen(roundPen(QColor(0x10, 0x20, 0x50), 1));
    painter.setBrush(gradient);
    painter.drawRoundedRect(box, 4, 4);
    // Three people side by side.
    static const QColor shirts[] = {QColor(0xf0, 0xb0, 0x20), QColor(0xe0, 0x40, 0x40),
                                    QColor(0x40, 0xc0, 0x60)};
    for (int i = 0; i < 3; ++i) {
        const qreal x = 9 + i * 8;
        // The middle figure stands 3 units higher than the two beside it.
        const qreal lift = i == 1 ? 3 : 0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(shirts[i]);
        // The upper half of an ellipse, closed by a straight lower edge, makes the shoulders. They
        // are 12 units wide at a spacing of 8, so each figure overlaps the one to its left.
        painter.drawChord(QRectF(x - 6, 19 - lift, 12, 16), 0, 180 * 16);
        painter.setBrush(QColor(0xf4, 0xd0, 0xa8));
        painter.drawEllipse(QPointF(x, 14 - lift), 3.6, 3.6);
    }
    drawStrokeText(painter, QStringLiteral("ZORVIK"), QPointF(59, 10), 8, Qt::white, 1.3);
    drawStrokeText(painter, QStringLiteral("COMMUNITY"), QPointF(59, 22), 5.6,
                   QColor(0xff, 0xe0, 0x80), 1.0);
}

} // namespace pictures
