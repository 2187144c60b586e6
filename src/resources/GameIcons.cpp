// The rooms-tree and menu icons: a category folder, a player, then one icon per game.
//
// Game icons come from families of game things (dice, cards, letter tiles, chess men, boards,
// symbols, ...), each family with its own variants. The families are dealt out in turn, so
// that games next to each other in the catalogue get different kinds of icon.
#include "PictureDrawing.h"
#include "PictureKit.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace pictures {

namespace {

// Colours used by more than one drawer, apart from darkLine, which serves the white knight's eye
// alone. The pictures are laid out in a square 16 units wide and high, with y growing downwards
// and the middle at (8, 8), so new shapes should keep to 0 to 16 both ways.
const QColor ivory(0xf8, 0xf4, 0xe6);
const QColor darkLine(0x30, 0x30, 0x38);
const QColor gold(0xf5, 0xc2, 0x18);

// Fills and outlines a path in one step, taking both tones from a single colour. The pen and brush
// stay set on the painter afterwards, so a caller that goes on drawing must choose its own, unless
// it wants to go on with these.
void fillPath(QPainter &painter, const QPainterPath &path, const QColor &color,
              qreal penWidth = 0.8)
{
    // The outline is centred on the path, so half its width falls outside: at the default 0.8 a
    // shape grows by 0.4 on each side. Shapes that go near 0 or 16 need that margin.
    painter.setPen(roundPen(color.darker(170), penWidth));
    // The shading is spread over the path's own bounding box, so a small part gets its full range
    // of tones, just as a large one does.
    painter.setBrush(shaded(color, path.boundingRect(), 130, 112));
    painter.drawPath(path);
}

// Goes through fillPath rather than drawing the rectangle directly, so that boxes get the same
// outline and shading as the free shapes. It leaves the same pen and brush behind.
void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color,
                 qreal penWidth = 0.8)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    fillPath(painter, path, color, penWidth);
}

// Builds a closed outline from corner points, so callers don't repeat the first point. The result
// has Qt's default odd-even fill rule; a caller that adds overlapping shapes to it must set the
// winding rule itself, as drawChessPiece does.
QPainterPath polygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // addPolygon leaves the outline open. Without this the fill would look the same, but the pen
    // would leave out the edge from the last point back to the first.
    path.closeSubpath();
    return path;
}

// Pip places of a die face or a domino half on a 3 x 3 grid (row, column).
std::vector<std::pair<int, int>> pipPlaces(int value)
{
    switch (value) {
    case 0:
        return {};
    case 1:
        return {{1, 1}};
    case 2:
        return {{0, 2}, {2, 0}};
    case 3:
        return {{0, 2}, {1, 1}, {2, 0}};
    case 4:
        return {{0, 0}, {0, 2}, {2, 0}, {2, 2}};
    case 5:
        return {{0, 0}, {0, 2}, {1, 1}, {2, 0}, {2, 2}};
    // Takes 6, and also whatever value has no case of its own, so a wrong value shows as six pips
    // instead of failing.
    default:
        return {{0, 0}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 2}};
    }
}

// Turns the grid places of pipPlaces into points inside the box. The radius is given in picture
// units and isn't scaled to the box, so each caller must pick one that suits the distance between
// its pips.
void drawPips(QPainter &painter, const QRectF &box, int value, const QColor &color, qreal radius)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const auto &[row, column] : pipPlaces(value)) {
        // The three rows and columns lie at 0.22, 0.50 and 0.78 of the box, so the pattern is
        // centred. In a die 13 wide starting at 1.5 the columns fall at 4.36, 8 and 11.64.
        const QPointF at(box.left() + box.width() * (0.22 + 0.28 * column),
                         box.top() + box.height() * (0.22 + 0.28 * row));
        painter.drawEllipse(at, radius, radius);
    }
}

// The corner and pip sizes follow the width of the box, so the large single die and the smaller
// dice of a pair keep the same look: 13 wide gives pips of radius 1.495, 9.6 wide gives 1.104.
void drawDieFace(QPainter &painter, const QRectF &box, int value, const QColor &body,
                 const QColor &pip)
{
    fillRounded(painter, box, box.width() * 0.2, body);
    drawPips(painter, box, value, pip, box.width() * 0.115);
}

// 18: one die showing 1 to 6, in white, red and blue.
void drawDie(QPainter &painter, int variant)
{
    static const std::array<std::pair<QColor, QColor>, 3> colors{
        std::pair{ivory, QColor(0x20, 0x20, 0x28)}, std::pair{QColor(0xd0, 0x24, 0x2c), Qt::white},
        std::pair{QColor(0x24, 0x5c, 0xc8), Qt::white}};
    // The variant is split in two: the quotient by 6 picks the colour and the remainder the face.
    // Variant 8 gives colour 1, red, and face 8 % 6 + 1 = 3. The three colours allow variants 0 to
    // 17.
    const auto &[body, pip] = colors[variant / 6];
    drawDieFace(painter, QRectF(1.5, 1.5, 13, 13), variant % 6 + 1, body, pip);
}

// 6: a pair of dice.
void drawDicePair(QPainter &painter, int variant)
{
    // Indexed directly by the variant, so the number of pairs must match the count in the families
    // table. Even variants are ivory and odd ones red.
    static const std::array<std::pair<int, int>, 6> pairs{std::pair{1, 2}, {3, 4}, {5, 6},
                                                          {6, 6},          {2, 5}, {4, 1}};
    const QColor body = variant % 2 ? QColor(0xe8, 0x3a, 0x30) : ivory;
    const QColor pip = variant % 2 ? Qt::white : QColor(0x20, 0x20, 0x28);
    drawDieFace(painter, QRectF(0.8, 5.6, 9.6, 9.6), pairs[variant].first, body, pip);
    // Drawn second so that it lies on top. The two boxes share the square from 5.6 to 10.4 both
    // ways, and there the upper right part of the first die is covered.
    drawDieFace(painter, QRectF(5.6, 0.8, 9.6, 9.6), pairs[variant].second, body, pip);
}

// 20: a playing card, five ranks in four suits.
void drawCard(QPainter &painter, int variant)
{
    static const char *ranks[] = {"A", "K", "Q", "J", "7"};
    // The suit changes fastest and the rank every four variants: variant 9 is rank 9 / 4 = 2, the
    // queen, in suit 9 % 4 = 1. Adding a rank means adding four to the family's count.
    const int suit = variant % 4;
    const QColor color = suitColor(suit);
    fillRounded(painter, QRectF(2.5, 0.8, 11, 14.4), 1.6, Qt::white, 0.7);
    // The rank goes in the upper left and the suit, below, in the lower right, since the card is
    // too narrow to hold both side by side at a readable size.
    drawStrokeText(painter, QString::fromLatin1(ranks[variant / 4]), QPointF(5.6, 4.0), 4.4, color,
                   1.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(suitPath(suit, QRectF(6.4, 6.6, 6.2, 7.2)));
}

// 4: a fan of three cards.
void drawCardFan(QPainter &painter, int variant)
{
    // Draws the cards from left to right at -24, 0 and 24 degrees. The last one lies on top, so it
    // is the one shown face up, and the two under it show their backs.
    for (int i = 0; i < 3; ++i) {
        painter.save();
        // Moving to (8, 15), turning and moving back makes the turn happen about that point, near
        // the bottom edge. The cards then spread at the top and stay together at the bottom; a
        // plain rotate would swing them round the corner of the picture.
        painter.translate(8, 15);
        painter.rotate(-24 + 24 * i);
        painter.translate(-8, -15);
        fillRounded(painter, QRectF(4.2, 1.8, 7.6, 11.6), 1.2,
                    i == 2 ? Qt::white : QColor(0x2c, 0x5a, 0xb0), 0.6);
        // The frame on a card back. The brush left by fillRounded is still set, so drawRect also
        // fills the inside again with the card's own shading and the frame alone stands out.
        if (i < 2) {
            painter.setPen(roundPen(QColor(255, 255, 255, 140), 0.5));
            painter.drawRect(QRectF(5.2, 2.8, 5.6, 9.6));
        }
        // Undoes the turn before the next card. Without it the angles would add up from card to
        // card.
        painter.restore();
    }
    // Repeats the turn of the top card, so the suit sits straight on its face. The 24 here must
    // stay equal to the angle of the last card in the loop.
    painter.save();
    painter.translate(8, 15);
    painter.rotate(24);
    painter.translate(-8, -15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(suitColor(variant));
    painter.drawPath(suitPath(variant, QRectF(5.6, 4.4, 4.8, 5.6)));
    painter.restore();
}

// 26: a wooden letter tile with the letter's score.
void drawLetterTile(QPainter &painter, int variant)
{
    // One digit for each letter, in alphabetical order and indexed by the variant: variant 9 is J
    // and reads the 8. A score of two characters would shift the scores of the letters after it.
    static const char scores[] = "13321424185131139111144849";
    fillRounded(painter, QRectF(1.2, 1.2, 13.6, 13.6), 2.0, QColor(0xec, 0xcf, 0x8e));
    const QColor brown(0x4a, 0x2c, 0x10);
    // The letter is placed a little up and left of the middle to leave the lower right corner free
    // for the score.
    drawStrokeText(painter, QString(QChar(u'A' + variant)), QPointF(6.9, 7.2), 8.0, brown, 1.5);
    drawStrokeText(painter, QString(QChar(scores[variant])), QPointF(12.3, 11.9), 3.4, brown, 0.8);
}

// 12: the six chess men, white and black.
void drawChessPiece(QPainter &painter, int variant)
{
    // The first six variants are white and the next six black, in the same order of pieces.
    // Variant 10 is a black piece of kind 10 % 6 = 4, the knight.
    const bool black = variant >= 6;
    const QColor body = black ? QColor(0x34, 0x34, 0x3c) : QColor(0xf6, 0xf0, 0xe2);
    QPainterPath piece;
    switch (variant % 6) {
    case 0: // king
        piece.moveTo(4.4, 12.6);
        piece.cubicTo(2.6, 8.2, 5.0, 5.4, 8, 6.6);
        piece.cubicTo(11.0, 5.4, 13.4, 8.2, 11.6, 12.6);
        piece.closeSubpath();
        // The cross is two plain bars that run into each other and down into the body. They may
        // overlap freely, because the parts are merged after the switch.
        piece.addRect(QRectF(7.2, 1.0, 1.6, 5.0));
        piece.addRect(QRectF(5.8, 2.2, 4.4, 1.5));
        break;
    case 1: // queen
        piece = polygonPath({{4.4, 12.6},
                             {2.8, 4.6},
                             {5.8, 8.0},
                             {8, 3.4},
                             {10.2, 8.0},
                             {13.2, 4.6},
                             {11.6, 12.6}});
        // The three balls overlap the points of the crown just enough to join them when the parts
        // are merged.
        piece.addEllipse(QPointF(2.8, 4.0), 1.1, 1.1);
        piece.addEllipse(QPointF(8, 2.6), 1.1, 1.1);
        piece.addEllipse(QPointF(13.2, 4.0), 1.1, 1.1);
        break;
    case 2: // rook
        piece = polygonPath({{4.0, 1.8},
                             {5.6, 1.8},
                             {5.6, 3.4},
                             {7.2, 3.4},
                             {7.2, 1.8},
                             {8.8, 1.8},
                             {8.8, 3.4},
                             {10.4, 3.4},
                             {10.4, 1.8},
                             {12.0, 1.8},
                             {12.0, 5.6},
                             {10.8, 5.6},
                             {11.2, 12.6},
                             {4.8, 12.6},
                             {5.2, 5.6},
                             {4.0, 5.6}});
        break;
    case 3: // bishop
        piece.moveTo(8, 1.8);
        piece.cubicTo(11.6, 4.4, 11.2, 8.4, 8.9, 9.2);
        piece.lineTo(10.8, 12.6);
        piece.lineTo(5.2, 12.6);
        piece.lineTo(7.1, 9.2);
        piece.cubicTo(4.8, 8.4, 4.4, 4.4, 8, 1.8);
        // The ball reaches down to 2.4 and so overlaps the tip at 1.8, which joins it to the body.
        piece.addEllipse(QPointF(8, 1.4), 1.0, 1.0);
        break;
    case 4: // knight
        piece.moveTo(4.4, 12.6);
        piece.lineTo(5.6, 9.0);
        piece.cubicTo(4.2, 8.4, 2.8, 7.6, 3.2, 6.2);
        piece.lineTo(6.6, 3.4);
        piece.lineTo(7.0, 1.4);
        piece.lineTo(8.6, 2.8);
        piece.cubicTo(12.2, 3.4, 12.8, 7.4, 11.8, 12.6);
        piece.closeSubpath();
        break;
    default: // pawn
        piece = polygonPath({{6.4, 7.0}, {9.6, 7.0}, {11.2, 12.6}, {4.8, 12.6}});
        piece.addEllipse(QPointF(8, 4.8), 2.5, 2.5);
        break;
    }
    // The foot shared by all six pieces. Its top at 12.4 lies above the bodies' lower edge at
    // 12.6, and this overlap of 0.2 is what lets the merge turn body and foot into one shape.
    piece.addRoundedRect(QRectF(3.4, 12.4, 9.2, 2.6), 0.8, 0.8);
    // Set after the switch, because several cases replace the whole path and its fill rule with
    // it, and before simplified(), which works by the rule in force. Under the default odd-even
    // rule the overlaps would become holes. The winding rule needs the parts to run the same way
    // round; the outlines above run clockwise, as Qt's own rectangles and ellipses do.
    piece.setFillRule(Qt::WindingFill);
    // Merges the parts into one outline. Otherwise the pen would also draw the edges where the
    // parts cross inside the piece.
    piece = piece.simplified();
    painter.setPen(roundPen(black ? QColor(0x0c, 0x0c, 0x10) : QColor(0x40, 0x3a, 0x30), 0.9));
    painter.setBrush(shaded(body, piece.boundingRect(), black ? 170 : 105, 110));
    painter.drawPath(piece);
    // The knight alone gets an eye, in a tone that contrasts with the body. It is drawn after the
    // body, as it would be hidden under it.
    if (variant % 6 == 4) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(black ? QColor(0xe0, 0xe0, 0xe0) : darkLine);
        painter.drawEllipse(QPointF(7.2, 4.8), 0.6, 0.6);
    }
}

// 8: draughts men in four colours, plain and crowned.
void drawCheckersPiece(QPainter &painter, int variant)
{
    static const std::array<QColor, 4> colors{QColor(0xcc, 0x22, 0x22), QColor(0x2a, 0x2a, 0x30),
                                              QColor(0xee, 0xe8, 0xd8), QColor(0x2c, 0x8a, 0x3c)};
    // The colour repeats every four variants, and from variant 4 on the same colours come back
    // crowned: variant 5 is the crowned form of variant 1.
    const QColor color = colors[variant % 4];
    // Two men stacked make a king; show the stack from the side.
    const bool king = variant >= 4;
    // The upper face starts higher for a king, which needs room for a second man below it. A plain
    // man covers 5 to 11.6 and a stacked pair 3 to 12.6, leaving both near the middle.
    const qreal top = king ? 3.0 : 5.0;
    // Runs from the lower man to the upper one, so that the upper one covers the face of the
    // lower. A king draws layer 1 at y = 6 and then layer 0 at y = 3; a plain man draws layer 0
    // alone.
    for (int layer = king ? 1 : 0; layer >= 0; --layer) {
        const qreal y = top + layer * 3.0;
        painter.setPen(roundPen(color.darker(190), 0.8));
        painter.setBrush(color.darker(125));
        // The side of the man, drawn before the face so that the ellipse hides its upper edge and
        // just the rim below remains in sight.
        painter.drawRoundedRect(QRectF(1.2, y + 2.4, 13.6, 4.2), 3, 2);
        painter.setBrush(shaded(color, QRectF(1.2, y, 13.6, 6), 130, 105));
        painter.drawEllipse(QRectF(1.2, y, 13.6, 5.6));
    }
    painter.setPen(
        roundPen(color.lightnessF() > 0.6 ? color.darker(140) : color.lighter(160), 0.6));
    // The groove must not be filled, or it would flatten the shading of the face. Its pen is
    // darker than a light man and lighter than a dark one, so that it shows on both.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(3.6, top + 1.1, 8.8, 3.4));
    if (king) {
        painter.setPen(roundPen(QColor(0x90, 0x60, 0x00), 0.5));
        painter.setBrush(gold);
        // The crown is placed relative to the upper face. With top at 3.0 its middle point reaches
        // 0.4, close to the edge of the picture, so a king can't be moved up much further.
        painter.drawPath(polygonPath({{5.6, top + 3.4},
                                      {5.2, top - 1.8},
                                      {6.8, top + 0.2},
                                      {8, top - 2.6},
                                      {9.2, top + 0.2},
                                      {10.8, top - 1.8},
                                      {10.4, top + 3.4}}));
    }
}

// 15: pool balls 1 to 15; 9 and up are striped.
void drawBilliardBall(QPainter &painter, int variant)
{
    static const std::array<QColor, 8> colors{QColor(0xf2, 0xc8, 0x10), QColor(0x1c, 0x4c, 0xc0),
                                              QColor(0xd4, 0x1c, 0x1c), QColor(0x6a, 0x2c, 0xa0),
                                              QColor(0xf0, 0x78, 0x10), QColor(0x1c, 0x8c, 0x3c),
                                              QColor(0x8a, 0x1c, 0x24), QColor(0x18, 0x18, 0x1c)};
    const int number = variant + 1;
    // Balls 1 to 8 take the eight colours in order, and from 9 on they start again: ball 9 has the
    // colour of ball 1 and ball 15 that of ball 7.
    const QColor color = colors[(number - 1) % 8];
    const bool striped = number > 8;
    QPainterPath ball;
    ball.addEllipse(QPointF(8, 8), 7, 7);
    painter.setPen(roundPen(QColor(0x20, 0x20, 0x24), 0.8));
    painter.setBrush(striped ? QColor(0xf8, 0xf8, 0xf4) : color);
    painter.drawPath(ball);
    if (striped) {
        painter.save();
        // The band is a plain rectangle wider than the ball, and the clip gives it round ends. The
        // clip is held between save and restore, so that the number disc and later drawing aren't
        // cut by it.
        painter.setClipPath(ball);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRect(QRectF(0, 3.8, 16, 8.4));
        painter.restore();
        painter.setPen(roundPen(QColor(0x20, 0x20, 0x24), 0.8));
        painter.setBrush(Qt::NoBrush);
        // The band has painted over the inner half of the outline where it meets the edge, so the
        // outline is drawn once more on top, without a fill.
        painter.drawPath(ball);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(8, 8), 3.5, 3.5);
    const QString text = QString::number(number);
    // The numbers 10 to 15 are written smaller and with a thinner pen, to fit two digits in the
    // same white disc of radius 3.5.
    drawStrokeText(painter, text, QPointF(8, 8), text.size() > 1 ? 3.2 : 3.8, Qt::black,
                   text.size() > 1 ? 0.75 : 0.9);
}

// 21: dominoes in seven colours, three of each: two upright and one lying, the two upright
// ones far apart in pips so that they differ even at 16 pixels.
void drawDomino(QPainter &painter, int variant)
{
    static const std::array<std::pair<QColor, QColor>, 7> colors{
        std::pair{ivory, QColor(0x20, 0x20, 0x28)},
        std::pair{QColor(0x22, 0x22, 0x28), Qt::white},
        std::pair{QColor(0xc8, 0x24, 0x24), Qt::white},
        std::pair{QColor(0x24, 0x54, 0xc0), Qt::white},
        std::pair{QColor(0x22, 0x8a, 0x3c), Qt::white},
        std::pair{QColor(0xf0, 0xc8, 0x30), QColor(0x30, 0x20, 0x10)},
        std::pair{QColor(0x7a, 0x3c, 0xb0), Qt::white}};
    // Rows go with the colours above and columns with the remainder of the variant, the middle
    // column being the lying piece. Some pairs of pips occur twice, such as 1-2 and 2-1, but then
    // in different colours.
    static const std::array<std::array<std::pair<int, int>, 3>, 7> pips{{
        {{{1, 2}, {3, 3}, {6, 5}}},
        {{{2, 2}, {4, 1}, {5, 6}}},
        {{{1, 1}, {5, 2}, {6, 6}}},
        {{{3, 1}, {2, 6}, {4, 5}}},
        {{{2, 1}, {6, 3}, {5, 5}}},
        {{{1, 3}, {4, 4}, {6, 4}}},
        {{{3, 2}, {1, 5}, {4, 6}}},
    }};
    // The variant is split as colour and piece: variant 7 is colour 7 / 3 = 2, red, and piece 7 %
    // 3 = 1, the lying 5-2.
    const auto &[face, pip] = colors[variant / 3];
    const auto [a, b] = pips[variant / 3][variant % 3];
    const bool lying = variant % 3 == 1;
    const QRectF body = lying ? QRectF(0.6, 3.8, 14.8, 8.4) : QRectF(3.8, 0.6, 8.4, 14.8);
    fillRounded(painter, body, 1.6, face);
    QRectF first = body;
    QRectF second = body;
    if (lying) {
        first.setWidth(body.width() / 2);
        // setLeft moves the left edge and keeps the right one, so this is the right half. In the
        // lying body from 0.6 to 15.4 the halves meet at 8, where the dividing line is drawn. The
        // upright case does the same with top and bottom.
        second.setLeft(body.center().x());
    } else {
        first.setHeight(body.height() / 2);
        second.setTop(body.center().y());
    }
    painter.setPen(roundPen(pip, 0.6));
    if (lying)
        painter.drawLine(QPointF(8, body.top() + 1.2), QPointF(8, body.bottom() - 1.2));
    else
        painter.drawLine(QPointF(body.left() + 1.2, 8), QPointF(body.right() - 1.2, 8));
    // The radius is close to its limit. The shorter side of a half is 7.4, so neighbouring pips
    // are 0.28 * 7.4 = 2.07 apart while each is 1.9 across; a radius above about 1.03 would make
    // them touch.
    drawPips(painter, first, a, pip, 0.95);
    drawPips(painter, second, b, pip, 0.95);
}

// A round man or stone for the boards. The outline is chosen by lightness: grey around a light
// stone, so that it keeps an edge on a light board, and black around a dark one. Pen and brush
// stay changed, so a caller must set its own before it draws more lines.
void drawStone(QPainter &painter, const QPointF &at, qreal radius, const QColor &color)
{
    painter.setPen(roundPen(color.lightnessF() > 0.5 ? QColor(0x60, 0x60, 0x60) : Qt::black, 0.5));
    painter.setBrush(color);
    painter.drawEllipse(at, radius, radius);
}

// 15: game boards.
void drawBoard(QPainter &painter, int variant)
{
    const QRectF square(1, 1, 14, 14);
    // Each case is a picture of its own with its own pens and brushes. The last board, variant 14,
    // is the default, so a new case also has to be reflected in the family's count.
    switch (variant) {
    case 0:   // chess board
    case 1: { // draughts board with men
        const QColor light = variant == 0 ? QColor(0xf0, 0xd9, 0xb5) : QColor(0xf0, 0xf0, 0xe8);
        const QColor dark = variant == 0 ? QColor(0xa0, 0x6a, 0x3c) : QColor(0xc0, 0x28, 0x28);
        painter.setPen(Qt::NoPen);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // Four by four squares of 3.5 fill the board from 1 to 15. The sum of row and
                // column decides the colour, so the upper left square, 0 + 0, is light.
                painter.setBrush((r + c) % 2 ? dark : light);
                painter.drawRect(QRectF(1 + c * 3.5, 1 + r * 3.5, 3.5, 3.5));
            }
        if (variant == 1) {
            // The men stand in the middle of dark squares: (6.25, 2.75) is row 0, column 1, and
            // (9.75, 13.25) is row 3, column 2, both with an odd sum.
            drawStone(painter, QPointF(6.25, 2.75), 1.4, QColor(0x20, 0x20, 0x24));
            drawStone(painter, QPointF(9.75, 13.25), 1.4, QColor(0xf4, 0xf4, 0xf0));
        }
        painter.setPen(roundPen(QColor(0x40, 0x2a, 0x18), 0.8));
        painter.setBrush(Qt::NoBrush);
        // The frame comes last, since the squares reach to the very edge of the board and would
        // cover the inner half of its line.
        painter.drawRect(square);
        break;
    }
    case 2: { // go
        fillRounded(painter, square, 0.8, QColor(0xe0, 0xb0, 0x60));
        painter.setPen(roundPen(QColor(0x40, 0x2c, 0x10), 0.5));
        // Five lines each way from 3 to 13, 2.5 apart. The stones below lie on the crossings, not
        // in the cells, so their coordinates have to be of the form 3 + i * 2.5.
        for (int i = 0; i < 5; ++i) {
            painter.drawLine(QPointF(3 + i * 2.5, 3), QPointF(3 + i * 2.5, 13));
            painter.drawLine(QPointF(3, 3 + i * 2.5), QPointF(13, 3 + i * 2.5));
        }
        drawStone(painter, QPointF(5.5, 5.5), 1.2, Qt::black);
        drawStone(painter, QPointF(8, 8), 1.2, Qt::white);
        drawStone(painter, QPointF(10.5, 8), 1.2, Qt::black);
        drawStone(painter, QPointF(8, 10.5), 1.2, Qt::white);
        break;
    }
    case 3: { // noughts and crosses
        painter.setPen(roundPen(QColor(0x30, 0x30, 0x38), 1.2));
        painter.drawLine(QPointF(5.7, 1.5), QPointF(5.7, 14.5));
        painter.drawLine(QPointF(10.3, 1.5), QPointF(10.3, 14.5));
        painter.drawLine(QPointF(1.5, 5.7), QPointF(14.5, 5.7));
        painter.drawLine(QPointF(1.5, 10.3), QPointF(14.5, 10.3));
        painter.setPen(roundPen(QColor(0xd0, 0x20, 0x20), 1.1));
        // The marks sit in cells bounded by the lines at 5.7 and 10.3: crosses in the upper left
        // and lower right, noughts in the middle and upper right.
        painter.drawLine(QPointF(2.2, 2.2), QPointF(4.4, 4.4));
        painter.drawLine(QPointF(4.4, 2.2), QPointF(2.2, 4.4));
        painter.drawLine(QPointF(11.6, 11.6), QPointF(13.8, 13.8));
        painter.drawLine(QPointF(13.8, 11.6), QPointF(11.6, 13.8));
        painter.setPen(roundPen(QColor(0x20, 0x50, 0xd0), 1.1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(8, 8), 1.4, 1.4);
        painter.drawEllipse(QPointF(12.7, 3.3), 1.3, 1.3);
        break;
    }
    case 4: { // four in a row
        fillRounded(painter, QRectF(1, 2, 14, 12), 1.2, QColor(0x20, 0x50, 0xc8));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                QColor hole = Qt::white;
                // The bottom row holds red, yellow, red and an empty hole. The one other disc, in
                // the row above, is at column 1, so it rests on the yellow one and nothing hangs
                // in the air.
                if (r == 2 && c < 3)
                    hole = c % 2 ? QColor(0xf2, 0xd0, 0x18) : QColor(0xd8, 0x20, 0x20);
                if (r == 1 && c == 1)
                    hole = QColor(0xd8, 0x20, 0x20);
                painter.setPen(Qt::NoPen);
                painter.setBrush(hole);
                painter.drawEllipse(QPointF(3.2 + c * 3.2, 4.7 + r * 3.3), 1.25, 1.25);
            }
        break;
    }
    case 5: { // backgammon
        fillRounded(painter, square, 0.8, QColor(0x8a, 0x5a, 0x2c));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xf0, 0xe0, 0xb8));
        painter.drawRect(QRectF(2, 2, 12, 12));
        // Four points of width 3 fill the inner field from 2 to 14. Upper and lower points in the
        // same column get opposite colours, and their tips at 7.4 and 8.6 leave a strip of 1.2
        // between them.
        for (int i = 0; i < 4; ++i) {
            painter.setBrush(i % 2 ? QColor(0x30, 0x30, 0x30) : QColor(0xc0, 0x30, 0x24));
            const qreal x = 2 + i * 3;
            painter.drawPath(polygonPath({{x, 2}, {x + 3, 2}, {x + 1.5, 7.4}}));
            painter.setBrush(i % 2 ? QColor(0xc0, 0x30, 0x24) : QColor(0x30, 0x30, 0x30));
            painter.drawPath(polygonPath({{x, 14}, {x + 3, 14}, {x + 1.5, 8.6}}));
        }
        // The men are centred on points: 3.5 is the middle of the first one, 2 + 1.5, and 12.5
        // that of the last, 2 + 9 + 1.5.
        drawStone(painter, QPointF(3.5, 12.6), 1.3, Qt::white);
        drawStone(painter, QPointF(12.5, 3.4), 1.3, QColor(0x30, 0x20, 0x18));
        break;
    }
    case 6: { // reversi
        fillRounded(painter, square, 0.6, QColor(0x1e, 0x8a, 0x3c));
        painter.setPen(roundPen(QColor(0x0c, 0x40, 0x18), 0.5));
        for (int i = 1; i < 4; ++i) {
            painter.drawLine(QPointF(1 + i * 3.5, 1), QPointF(1 + i * 3.5, 15));
            painter.drawLine(QPointF(1, 1 + i * 3.5), QPointF(15, 1 + i * 3.5));
        }
        // The four middle cells of the 4 by 4 grid, with equal colours on the diagonals. A cell's
        // middle is at 1 + 3.5 * (column + 0.5), so columns 1 and 2 give 6.25 and 9.75.
        drawStone(painter, QPointF(6.25, 6.25), 1.4, Qt::white);
        drawStone(painter, QPointF(9.75, 9.75), 1.4, Qt::white);
        drawStone(painter, QPointF(9.75, 6.25), 1.4, Qt::black);
        drawStone(painter, QPointF(6.25, 9.75), 1.4, Qt::black);
        break;
    }
    case 7: { // mancala
        QPainterPath board;
        board.addRoundedRect(QRectF(0.6, 3.4, 14.8, 9.2), 4, 4);
        fillPath(painter, board, QColor(0xa8, 0x6c, 0x34));
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0x5c, 0x34, 0x14));
                const QPointF at(4.8 + c * 3.2, 5.9 + r * 4.2);
                painter.drawEllipse(at, 1.3, 1.3);
                painter.setBrush(QColor(0x60, 0xc0, 0xe0));
                painter.drawEllipse(at + QPointF(0.2, 0.2), 0.5, 0.5);
            }
        // The loop ends with the brush of the small stones, so the pit colour has to be set again
        // for the two long stores at the ends.
        painter.setBrush(QColor(0x5c, 0x34, 0x14));
        painter.drawEllipse(QRectF(1.6, 5.0, 1.8, 6.0));
        painter.drawEllipse(QRectF(12.6, 5.0, 1.8, 6.0));
        break;
    }
    case 8: { // mill
        painter.setPen(roundPen(QColor(0x30, 0x28, 0x20), 0.8));
        painter.setBrush(QColor(0xf0, 0xdc, 0xaa));
        painter.drawRect(QRectF(1.5, 1.5, 13, 13));
        // The outer square is the filled board; the inner two are just lines on it.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(4.2, 4.2, 7.6, 7.6));
        painter.drawRect(QRectF(6.6, 6.6, 2.8, 2.8));
        // The four links stop at the edges of the inner square, 6.6 and 9.4, so its inside stays
        // empty. Stones are placed on corners and on the crossings with these links.
        painter.drawLine(QPointF(8, 1.5), QPointF(8, 6.6));
        painter.drawLine(QPointF(8, 9.4), QPointF(8, 14.5));
        painter.drawLine(QPointF(1.5, 8), QPointF(6.6, 8));
        painter.drawLine(QPointF(9.4, 8), QPointF(14.5, 8));
        drawStone(painter, QPointF(1.5, 1.5), 1.3, Qt::black);
        drawStone(painter, QPointF(11.8, 11.8), 1.3, Qt::white);
        drawStone(painter, QPointF(8, 4.2), 1.3, Qt::white);
        break;
    }
    case 9: { // star of holes
        fillPath(painter, starPath(QPointF(8, 8), 7.6, 4.2, 6), QColor(0xe8, 0xc8, 0x90));
        const std::array<QColor, 3> marbles{QColor(0xd0, 0x20, 0x20), QColor(0x20, 0x80, 0x30),
                                            QColor(0x20, 0x50, 0xd0)};
        for (int i = 0; i < 6; ++i) {
            // Starts at -90 degrees, which is straight up because y grows downwards, and goes
            // round in steps of 60, one hole for each arm. The standard functions need radians.
            const qreal angle = (-90 + i * 60) * M_PI / 180;
            painter.setPen(Qt::NoPen);
            // Holes 0, 2 and 4 hold the marbles 0, 1 and 2, and the odd ones stay empty, so no two
            // marbles are neighbours.
            painter.setBrush(i % 2 ? QColor(0x80, 0x60, 0x30) : marbles[i / 2]);
            painter.drawEllipse(QPointF(8 + 5.0 * std::cos(angle), 8 + 5.0 * std::sin(angle)), 1.0,
                                1.0);
        }
        painter.setBrush(QColor(0x80, 0x60, 0x30));
        painter.drawEllipse(QPointF(8, 8), 1.0, 1.0);
        break;
    }
    case 10: { // snakes and ladders
        painter.setPen(Qt::NoPen);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                painter.setBrush((r + c) % 2 ? QColor(0xf8, 0xe8, 0x90) : QColor(0x90, 0xd0, 0xf0));
                painter.drawRect(QRectF(1 + c * 3.5, 1 + r * 3.5, 3.5, 3.5));
            }
        painter.setPen(roundPen(QColor(0x80, 0x4c, 0x1c), 0.8));
        painter.drawLine(QPointF(2.6, 14), QPointF(6.4, 3));
        painter.drawLine(QPointF(4.6, 14.6), QPointF(8.4, 3.6));
        for (int i = 1; i < 4; ++i) {
            // The 4.0 makes this a real division; with whole numbers the rungs would all fall on t
            // = 0. The rails run side by side, both going 3.8 across and 11 up, so one t gives
            // both ends of a rung: t = 0.5 joins (4.5, 8.5) to (6.5, 9.1).
            const qreal t = i / 4.0;
            painter.drawLine(QPointF(2.6 + 3.8 * t, 14 - 11 * t),
                             QPointF(4.6 + 3.8 * t, 14.6 - 11 * t));
        }
        QPainterPath snake;
        snake.moveTo(12.6, 2.6);
        snake.cubicTo(8.0, 5.0, 15.4, 9.0, 10.6, 13.6);
        painter.setPen(roundPen(QColor(0x20, 0x90, 0x30), 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(snake);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x20, 0x90, 0x30));
        painter.drawEllipse(QPointF(12.8, 2.6), 1.4, 1.1);
        break;
    }
    case 11: { // hex tiles
        const std::array<QColor, 3> lands{QColor(0x4c, 0xa0, 0x3c), QColor(0xe8, 0xc0, 0x40),
                                          QColor(0xb0, 0x5a, 0x30)};
        // Two tiles above and one below, halfway between them at x = 8, so that the three fit into
        // one another.
        const std::array<QPointF, 3> centers{QPointF(5.0, 5.2), QPointF(11.0, 5.2),
                                             QPointF(8.0, 10.6)};
        for (int i = 0; i < 3; ++i)
            fillPath(painter, starPath(centers[i], 3.6, 3.6, 3, -90), lands[i], 0.6);
        break;
    }
    case 12: { // maze
        fillRounded(painter, square, 0.6, QColor(0xf4, 0xf4, 0xf8), 0.6);
        painter.setPen(roundPen(QColor(0x40, 0x30, 0x90), 1.1));
        painter.drawPolyline(QPolygonF{{3, 1.5}, {3, 12}, {7, 12}});
        painter.drawPolyline(QPolygonF{{6, 3.5}, {13, 3.5}, {13, 14.5}});
        // A pocket open at the top, in which the red ball below lies.
        painter.drawPolyline(QPolygonF{{6, 6.5}, {6, 9}, {10, 9}, {10, 6.5}});
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xe0, 0x30, 0x30));
        painter.drawEllipse(QPointF(8, 7.3), 0.9, 0.9);
        break;
    }
    case 13: { // number grid
        fillRounded(painter, square, 0.4, Qt::white, 0.6);
        painter.setPen(roundPen(QColor(0xb0, 0xb0, 0xb8), 0.4));
        for (int i = 1; i < 6; ++i) {
            // The middle line, at 1 + 3 * 14 / 6 = 8, is left out here and drawn after the loop
            // with a thicker, darker pen, as the border between the blocks.
            if (i == 3)
                continue;
            painter.drawLine(QPointF(1 + i * 14.0 / 6, 1), QPointF(1 + i * 14.0 / 6, 15));
            painter.drawLine(QPointF(1, 1 + i * 14.0 / 6), QPointF(15, 1 + i * 14.0 / 6));
        }
        painter.setPen(roundPen(QColor(0x20, 0x20, 0x28), 0.9));
        painter.drawLine(QPointF(8, 1), QPointF(8, 15));
        painter.drawLine(QPointF(1, 8), QPointF(15, 8));
        drawStrokeText(painter, QStringLiteral("5"), QPointF(4.5, 4.5), 4.0,
                       QColor(0x20, 0x40, 0xb0), 0.8);
        drawStrokeText(painter, QStringLiteral("3"), QPointF(11.5, 11.5), 4.0,
                       QColor(0x20, 0x40, 0xb0), 0.8);
        break;
    }
    default: { // sea battle
        fillRounded(painter, square, 0.4, QColor(0x40, 0x90, 0xd8), 0.6);
        painter.setPen(roundPen(QColor(0x90, 0xc8, 0xf0), 0.4));
        for (int i = 1; i < 5; ++i) {
            painter.drawLine(QPointF(1 + i * 2.8, 1), QPointF(1 + i * 2.8, 15));
            painter.drawLine(QPointF(1, 1 + i * 2.8), QPointF(15, 1 + i * 2.8));
        }
        fillRounded(painter, QRectF(2.2, 4.9, 9.6, 2.0), 1.0, QColor(0x80, 0x84, 0x90), 0.5);
        painter.setPen(roundPen(QColor(0xe0, 0x20, 0x20), 1.1));
        painter.drawLine(QPointF(10.4, 10.4), QPointF(13.2, 13.2));
        painter.drawLine(QPointF(13.2, 10.4), QPointF(10.4, 13.2));
        break;
    }
    }
}

void drawMahjongTile(QPainter &painter)
{
    // The green back is drawn first and the ivory face over it, moved 1.2 left and 1.0 up, so that
    // a strip of the back shows at the right and bottom. The middle of the face is (7.5, 7.5), and
    // the marks must be centred on that, not on (8, 8).
    fillRounded(painter, QRectF(3.4, 1.6, 10.6, 13.8), 1.4, QColor(0x2c, 0x8a, 0x5c), 0.6);
    fillRounded(painter, QRectF(2.2, 0.6, 10.6, 13.8), 1.4, ivory, 0.6);
}

// Places of 1 to 9 marks on a tile, in a 3-column grid.
std::vector<QPointF> tilePlaces(int count)
{
    static const std::array<std::vector<std::pair<int, int>>, 9> layouts{{
        {{1, 1}},
        {{0, 1}, {2, 1}},
        {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {0, 2}, {2, 0}, {2, 2}},
        {{0, 0}, {0, 2}, {1, 1}, {2, 0}, {2, 2}},
        {{0, 0}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 2}},
        {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {2, 0}, {2, 1}, {2, 2}},
        {{0, 0}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}},
        {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}},
    }};
    std::vector<QPointF> places;
    // The count must be from 1 to 9, as it indexes the table without a check. Columns fall at 4.6,
    // 7.5 and 10.4 and rows at 3.5, 7.5 and 11.5, so place (1, 1) is the middle of the face.
    for (const auto &[row, column] : layouts[count - 1])
        places.emplace_back(4.6 + column * 2.9, 3.5 + row * 4.0);
    return places;
}

// 9: tiles of one to nine circles.
void drawDotsTile(QPainter &painter, int variant)
{
    drawMahjongTile(painter);
    const std::array<QColor, 3> colors{QColor(0x20, 0x50, 0xb8), QColor(0xc8, 0x20, 0x20),
                                       QColor(0x20, 0x8a, 0x40)};
    int i = 0;
    for (const QPointF &at : tilePlaces(variant + 1)) {
        // The index steps on within this line, so the fill colour below, taken at i + 1, lies two
        // places after the edge colour. The first mark has edge 0, blue, and a fill from 2, light
        // green. Edge and fill therefore differ for each mark.
        painter.setPen(roundPen(colors[i++ % 3], 0.5));
        painter.setBrush(QColor(0xff, 0xff, 0xff, 0));
        // A single mark is drawn large, as there is nothing beside it. With more marks the radius
        // has to stay below half the column distance of 2.9.
        const qreal radius = variant == 0 ? 2.8 : 1.15;
        painter.setBrush(colors[(i + 1) % 3].lighter(160));
        painter.drawEllipse(variant == 0 ? QPointF(7.5, 7.5) : at, radius, radius);
    }
}

// 9: tiles of one to nine bamboo sticks, in rows: the fewer the rows, the longer the sticks.
void drawBambooTile(QPainter &painter, int variant)
{
    // The sticks in each row, from top to bottom. The numbers in entry n must add up to n + 1:
    // entry 7 is 3 + 2 + 3 = 8 sticks.
    static const std::array<std::vector<int>, 9> rows{
        {{1}, {2}, {3}, {2, 2}, {3, 2}, {3, 3}, {2, 3, 2}, {3, 2, 3}, {3, 3, 3}}};
    drawMahjongTile(painter);
    const QColor green(0x1e, 0x8a, 0x40);
    const QColor red(0xc8, 0x20, 0x20);
    const std::vector<int> &layout = rows[variant];
    // The rows share a height of 12, so one row gets 12, two get 6 and three get 4 each.
    const qreal height = 12.0 / layout.size();
    for (size_t r = 0; r < layout.size(); ++r) {
        for (int c = 0; c < layout[r]; ++c) {
            // Centres the row on x = 7.5 whatever its number of sticks: three stand at 4.5, 7.5
            // and 10.5, two at 6 and 9. The 2.0 matters, since whole-number division would push an
            // even row off centre.
            const QPointF center(7.5 + (c - (layout[r] - 1) / 2.0) * 3.0, 1.6 + height * (r + 0.5));
            // The middle stick of an odd count is red.
            const bool middle =
                layout.size() % 2 && r == layout.size() / 2 && layout[r] % 2 && c == layout[r] / 2;
            const QColor color = middle && variant > 0 ? red : green;
            // Leaves room between rows. The lengths come out as 10.4 for one row, 3.2 for two and
            // 1.2 for three, so a fourth row of height 3 would leave almost nothing.
            const qreal length = layout.size() == 1 ? height - 1.6 : height - 2.8;
            painter.setPen(roundPen(color, variant == 0 ? 2.4 : 1.4));
            painter.drawLine(center - QPointF(0, length / 2), center + QPointF(0, length / 2));
            // The knot across the stick, drawn lighter and after the stick so that it lies on top.
            painter.setPen(roundPen(color.lighter(170), 0.4));
            painter.drawLine(center - QPointF(0.7, 0), center + QPointF(0.7, 0));
        }
    }
}

// 4: the four suits on their own.
void drawSuitIcon(QPainter &painter, int variant)
{
    const QPainterPath suit = suitPath(variant, QRectF(1.5, 1.2, 13, 13.6));
    const QColor color = suitColor(variant);
    painter.setPen(roundPen(color.darker(180), 0.8));
    // A suit colour close to black is replaced by a dark grey for the body alone. The outline
    // still comes from the suit's own colour, so its edge can be told from the fill.
    painter.setBrush(shaded(color.lightnessF() < 0.2 ? QColor(0x40, 0x40, 0x4c) : color,
                            suit.boundingRect(), 140, 105));
    painter.drawPath(suit);
}

// 8: poker chips.
void drawChip(QPainter &painter, int variant)
{
    static const std::array<QColor, 8> colors{QColor(0xc8, 0x1c, 0x24), QColor(0x1c, 0x4c, 0xc0),
                                              QColor(0x1c, 0x8c, 0x3c), QColor(0x24, 0x24, 0x2a),
                                              QColor(0x6c, 0x2c, 0xa8), QColor(0xec, 0x7a, 0x10),
                                              QColor(0x10, 0x8c, 0x90), QColor(0xe0, 0x4c, 0x90)};
    const QColor color = colors[variant];
    painter.setPen(roundPen(color.darker(170), 0.8));
    painter.setBrush(color);
    painter.drawEllipse(QPointF(8, 8), 7, 7);
    painter.setPen(roundPen(Qt::white, 1.8));
    for (int i = 0; i < 6; ++i) {
        // The six edge marks stand 60 degrees apart, the first at 30, so none falls exactly to the
        // left or right. They run from radius 5.2 to 6.6 and so stay inside the rim at 7.
        const qreal angle = (i * 60 + 30) * M_PI / 180;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(QPointF(8, 8) + direction * 5.2, QPointF(8, 8) + direction * 6.6);
    }
    painter.setPen(QPen(QColor(255, 255, 255, 200), 0.6, Qt::DashLine));
    painter.setBrush(color.lighter(115));
    painter.drawEllipse(QPointF(8, 8), 4.0, 4.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(starPath(QPointF(8, 8.2), 2.2, 0.9, 5));
}

// 7: the seven four-square pieces of the falling-blocks games.
void drawTetromino(QPainter &painter, int variant)
{
    // Each shape is four rows of four squares, separated by commas, with 1 for a filled square.
    // Both loops below read rows 0 to 3 and columns 0 to 3 of it, so a shorter row or a missing
    // one would be read past its end.
    static const std::array<std::pair<const char *, QColor>, 7> shapes{
        std::pair{"0010,0010,0010,0010", QColor(0x20, 0xc0, 0xe0)},
        std::pair{"0000,0110,0110,0000", QColor(0xf0, 0xd0, 0x20)},
        std::pair{"0000,1110,0100,0000", QColor(0xa0, 0x40, 0xd0)},
        std::pair{"0000,0110,1100,0000", QColor(0x40, 0xc0, 0x40)},
        std::pair{"0000,1100,0110,0000", QColor(0xe0, 0x30, 0x30)},
        std::pair{"0100,0100,1100,0000", QColor(0x30, 0x50, 0xe0)},
        std::pair{"0100,0100,0110,0000", QColor(0xf0, 0x90, 0x20)}};
    const auto &[pattern, color] = shapes[variant];
    const QStringList rows = QString::fromLatin1(pattern).split(u',');
    // Centre the piece on its own squares.
    int left = 4, right = -1, top = 4, bottom = -1;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (rows[r][c] == u'1') {
                left = qMin(left, c);
                right = qMax(right, c);
                top = qMin(top, r);
                bottom = qMax(bottom, r);
            }
    const qreal block = 3.6;
    // Moves the piece so that its filled part, not the 4 by 4 grid, is centred on (8, 8). The long
    // piece fills column 2 and rows 0 to 3: x is 8 - 1.8 - 7.2 = -1, y is 8 - 7.2 = 0.8. Its
    // squares then span 6.2 to 9.8 across and 0.8 to 15.2 down.
    const QPointF origin(8 - (right - left + 1) * block / 2 - left * block,
                         8 - (bottom - top + 1) * block / 2 - top * block);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            if (rows[r][c] != u'1')
                continue;
            const QRectF square(origin.x() + c * block, origin.y() + r * block, block, block);
            painter.setPen(roundPen(color.darker(170), 0.5));
            painter.setBrush(color);
            painter.drawRect(square);
            // A light line just inside the upper edge of each square gives it a raised look. The
            // pen is set anew for each square because the outline needs the dark one.
            painter.setPen(roundPen(color.lighter(150), 0.5));
            painter.drawLine(square.topLeft() + QPointF(0.6, 0.6),
                             square.topRight() + QPointF(-0.6, 0.6));
        }
}

// 6: jigsaw pieces.
void drawPuzzlePiece(QPainter &painter, int variant)
{
    static const std::array<QColor, 6> colors{QColor(0xe0, 0x40, 0x30), QColor(0x30, 0x80, 0xe0),
                                              QColor(0x40, 0xb0, 0x40), QColor(0xf0, 0xb0, 0x20),
                                              QColor(0x90, 0x50, 0xd0), QColor(0x20, 0xb0, 0xb0)};
    QPainterPath piece;
    piece.addRect(QRectF(2.0, 4.0, 10.0, 10.0));
    piece.addEllipse(QPointF(7.0, 3.0), 2.2, 2.2);
    piece.addEllipse(QPointF(13.0, 9.0), 2.2, 2.2);
    QPainterPath hole;
    hole.addEllipse(QPointF(2.4, 9.0), 2.0, 2.0);
    piece = piece.united(QPainterPath()).subtracted(hole);
    piece.setFillRule(Qt::WindingFill);
    piece = piece.simplified();
    if (variant % 2) {
        // Every other one is turned, so two pieces of similar colour still differ.
        piece = QTransform().translate(16, 0).scale(-1, 1).map(piece);
    }
    fillPath(painter, piece, colors[variant]);
}

// 29: symbols of games.
void drawSymbol(QPainter &painter, int variant)
{
    // One case for each symbol, with the last one, variant 28, as the default. Parts are painted
    // from back to front, so the order of the calls within a case decides what hides what.
    switch (variant) {
    case 0: // star
        fillPath(painter, starPath(QPointF(8, 8.6), 7.4, 3.0, 5), gold);
        break;
    case 1: { // crown
        QPainterPath crown = polygonPath(
            {{2, 13}, {1.2, 4.4}, {5, 8.4}, {8, 2.6}, {11, 8.4}, {14.8, 4.4}, {14, 13}});
        fillPath(painter, crown, gold);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd0, 0x20, 0x40));
        painter.drawEllipse(QPointF(8, 10.2), 1.4, 1.4);
        painter.setBrush(QColor(0x20, 0x60, 0xd0));
        painter.drawEllipse(QPointF(4.4, 10.6), 0.9, 0.9);
        painter.drawEllipse(QPointF(11.6, 10.6), 0.9, 0.9);
        break;
    }
    case 2: { // sword
        painter.save();
        // The sword is described upright around the origin, with its tip at (0, -9.2), and then
        // turned 45 degrees clockwise about the middle of the picture. The tip lands near (14.5,
        // 1.5). Without the shift to (8, 8) it would turn about the picture's corner.
        painter.translate(8, 8);
        painter.rotate(45);
        fillPath(painter, polygonPath({{-1.2, -7.6}, {0, -9.2}, {1.2, -7.6}, {1.2, 3}, {-1.2, 3}}),
                 QColor(0xd0, 0xd8, 0xe4), 0.6);
        fillRounded(painter, QRectF(-3.8, 3, 7.6, 1.6), 0.6, gold, 0.5);
        fillRounded(painter, QRectF(-0.9, 4.6, 1.8, 3.6), 0.4, QColor(0x7a, 0x44, 0x18), 0.5);
        painter.restore();
        break;
    }
    case 3: { // shield
        QPainterPath shield;
        shield.moveTo(2, 2);
        shield.lineTo(14, 2);
        shield.cubicTo(14, 9, 12, 12.6, 8, 15);
        shield.cubicTo(4, 12.6, 2, 9, 2, 2);
        fillPath(painter, shield, QColor(0x20, 0x50, 0xb0));
        painter.setPen(roundPen(gold, 1.6));
        painter.drawLine(QPointF(8, 3), QPointF(8, 13.4));
        painter.drawLine(QPointF(3, 6.4), QPointF(13, 6.4));
        break;
    }
    case 4: { // anchor
        const QColor navy(0x1c, 0x34, 0x78);
        painter.setPen(roundPen(navy, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(8, 2.8), 1.5, 1.5);
        painter.drawLine(QPointF(8, 4.3), QPointF(8, 14.2));
        painter.drawLine(QPointF(5, 6.6), QPointF(11, 6.6));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right. From 200
        // over 140 degrees the arc passes 270, the lowest point, and so forms the curved bottom of
        // the anchor.
        painter.drawArc(QRectF(2.4, 5.4, 11.2, 9.0), 200 * 16, 140 * 16);
        painter.drawPolyline(QPolygonF{{1.8, 9.0}, {2.4, 11.4}, {4.4, 10.6}});
        painter.drawPolyline(QPolygonF{{14.2, 9.0}, {13.6, 11.4}, {11.6, 10.6}});
        break;
    }
    case 5: { // rocket
        painter.save();
        // Drawn upright around the origin and turned, like the sword. Flame and fins come before
        // the body, which then covers the places where they join it.
        painter.translate(8, 8);
        painter.rotate(45);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xff, 0x90, 0x10));
        painter.drawPath(polygonPath({{-2, 4.6}, {0, 8.6}, {2, 4.6}}));
        fillPath(painter, polygonPath({{-2.4, 2}, {-4.4, 5.4}, {-1.6, 4.4}}),
                 QColor(0xd0, 0x20, 0x20), 0.5);
        fillPath(painter, polygonPath({{2.4, 2}, {4.4, 5.4}, {1.6, 4.4}}), QColor(0xd0, 0x20, 0x20),
                 0.5);
        QPainterPath body;
        body.moveTo(0, -7.6);
        body.cubicTo(3.6, -4.4, 2.6, 2, 2.2, 4.6);
        body.lineTo(-2.2, 4.6);
        body.cubicTo(-2.6, 2, -3.6, -4.4, 0, -7.6);
        fillPath(painter, body, QColor(0xe8, 0xec, 0xf2), 0.6);
        painter.setPen(roundPen(QColor(0x20, 0x40, 0x80), 0.5));
        painter.setBrush(QColor(0x60, 0xb0, 0xf0));
        painter.drawEllipse(QPointF(0, -2.4), 1.2, 1.2);
        painter.restore();
        break;
    }
    case 6: { // flag
        painter.setPen(roundPen(QColor(0x50, 0x40, 0x30), 1.2));
        painter.drawLine(QPointF(3, 1.4), QPointF(3, 15));
        QPainterPath flag;
        flag.moveTo(3.6, 2);
        flag.cubicTo(7, 0.4, 9, 3.6, 14.4, 2.2);
        flag.lineTo(14.4, 8.8);
        flag.cubicTo(9, 10.2, 7, 7, 3.6, 8.6);
        flag.closeSubpath();
        fillPath(painter, flag, QColor(0xd8, 0x24, 0x24), 0.6);
        break;
    }
    case 7: { // key
        painter.setPen(roundPen(QColor(0x90, 0x64, 0x00), 0.8));
        painter.setBrush(gold);
        QPainterPath key;
        key.addEllipse(QPointF(4.6, 8), 3.4, 3.4);
        key.addRect(QRectF(7.4, 7.0, 7.4, 2.0));
        key.addRect(QRectF(11.0, 9.0, 1.4, 2.4));
        key.addRect(QRectF(13.4, 9.0, 1.4, 3.0));
        // The ring, shaft and teeth overlap or touch, so they are merged under the winding rule
        // first. The hole is cut out afterwards, as merging it along with the rest would fill it
        // in.
        key.setFillRule(Qt::WindingFill);
        key = key.simplified();
        QPainterPath hole;
        hole.addEllipse(QPointF(4.2, 8), 1.3, 1.3);
        painter.drawPath(key.subtracted(hole));
        break;
    }
    case 8: { // gem
        const QColor cyan(0x30, 0xb8, 0xe8);
        fillPath(painter, polygonPath({{4, 2.6}, {12, 2.6}, {15, 6.2}, {8, 14.6}, {1, 6.2}}), cyan);
        painter.setPen(roundPen(cyan.darker(150), 0.5));
        // The facets are polylines, which are never filled, so the brush left by fillPath does no
        // harm here. The side facets meet at the lowest point of the gem.
        painter.drawPolyline(QPolygonF{{1, 6.2}, {15, 6.2}});
        painter.drawPolyline(QPolygonF{{4, 2.6}, {5.4, 6.2}, {8, 14.6}, {10.6, 6.2}, {12, 2.6}});
        painter.drawPolyline(QPolygonF{{5.4, 6.2}, {8, 2.6}, {10.6, 6.2}});
        break;
    }
    case 9: { // coin
        painter.setPen(roundPen(QColor(0x90, 0x64, 0x00), 0.8));
        painter.setBrush(shaded(gold, QRectF(1, 1, 14, 14), 130, 110));
        painter.drawEllipse(QPointF(8, 8), 6.8, 6.8);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(8, 8), 5.0, 5.0);
        drawStrokeText(painter, QStringLiteral("1"), QPointF(8.2, 8), 5.4, QColor(0x90, 0x64, 0x00),
                       1.1);
        break;
    }
    case 10: { // bomb
        painter.setPen(roundPen(QColor(0x80, 0x60, 0x40), 1.0));
        painter.drawLine(QPointF(11.0, 4.6), QPointF(13.0, 2.6));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xff, 0xa0, 0x10));
        painter.drawPath(starPath(QPointF(13.6, 2.0), 2.2, 0.8, 6));
        painter.setPen(roundPen(Qt::black, 0.6));
        // The ball and its cap come after the fuse and spark, so the lower end of the fuse
        // disappears behind the cap.
        painter.setBrush(QColor(0x26, 0x26, 0x2e));
        painter.drawEllipse(QPointF(7, 9.4), 5.6, 5.6);
        painter.drawRect(QRectF(9.0, 3.6, 2.6, 2.4));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 150));
        painter.drawEllipse(QPointF(5.0, 7.2), 1.3, 1.0);
        break;
    }
    case 11: // lightning
        fillPath(
            painter,
            polygonPath({{9.6, 0.8}, {3.0, 9.2}, {7.4, 9.2}, {5.6, 15.2}, {13.0, 6.2}, {8.6, 6.2}}),
            QColor(0xf8, 0xd0, 0x20));
        break;
    case 12: { // moon and stars
        QPainterPath moon;
        moon.addEllipse(QPointF(7, 8.4), 6.2, 6.2);
        QPainterPath bite;
        bite.addEllipse(QPointF(10.2, 6.2), 5.2, 5.2);
        // The crescent is one disc cut out of another. The cutting disc lies to the upper right,
        // which opens the moon that way and leaves the gap where the two small stars are drawn.
        fillPath(painter, moon.subtracted(bite), QColor(0xf0, 0xe0, 0x80));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xf0, 0xc0, 0x20));
        painter.drawPath(starPath(QPointF(12.6, 10.6), 2.0, 0.8, 4));
        painter.drawPath(starPath(QPointF(11.4, 3.0), 1.5, 0.6, 4));
        break;
    }
    case 13: { // sun
        painter.setPen(roundPen(QColor(0xf0, 0x90, 0x10), 1.2));
        for (int i = 0; i < 8; ++i) {
            const qreal angle = i * M_PI / 4;
            const QPointF direction(std::cos(angle), std::sin(angle));
            // Eight rays, one every 45 degrees, from radius 5.4 to 7.2. The disc ends at 4.2, so a
            // gap remains between it and the rays.
            painter.drawLine(QPointF(8, 8) + direction * 5.4, QPointF(8, 8) + direction * 7.2);
        }
        painter.setPen(roundPen(QColor(0xd0, 0x70, 0x00), 0.7));
        painter.setBrush(QColor(0xff, 0xc8, 0x20));
        painter.drawEllipse(QPointF(8, 8), 4.2, 4.2);
        break;
    }
    case 14: { // skull
        QPainterPath skull;
        skull.addEllipse(QPointF(8, 6.6), 5.6, 5.4);
        skull.addRoundedRect(QRectF(4.6, 9.0, 6.8, 5.4), 1.2, 1.2);
        skull.setFillRule(Qt::WindingFill);
        // Head and jaw are merged before they are filled, so that no line runs across the face
        // where they overlap.
        fillPath(painter, skull.simplified(), QColor(0xf4, 0xf0, 0xe8));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x20, 0x20, 0x24));
        painter.drawEllipse(QPointF(5.8, 7.0), 1.6, 1.8);
        painter.drawEllipse(QPointF(10.2, 7.0), 1.6, 1.8);
        painter.drawPath(polygonPath({{8, 9.2}, {7.0, 11.0}, {9.0, 11.0}}));
        painter.setPen(roundPen(QColor(0x20, 0x20, 0x24), 0.6));
        painter.drawLine(QPointF(6.8, 12.4), QPointF(6.8, 14.2));
        painter.drawLine(QPointF(9.2, 12.4), QPointF(9.2, 14.2));
        break;
    }
    case 15: { // ghost
        QPainterPath ghost;
        ghost.moveTo(2.2, 15);
        ghost.lineTo(2.2, 7.4);
        // The control points lie above the picture, but the curve itself doesn't go that far:
        // halfway it is at 0.25 * 7.4 - 0.75 * 0.4 = 1.55.
        ghost.cubicTo(2.2, -0.4, 13.8, -0.4, 13.8, 7.4);
        ghost.lineTo(13.8, 15);
        ghost.lineTo(11.8, 13.0);
        ghost.lineTo(9.9, 15);
        ghost.lineTo(8, 13.0);
        ghost.lineTo(6.1, 15);
        ghost.lineTo(4.2, 13.0);
        ghost.closeSubpath();
        fillPath(painter, ghost, QColor(0xf0, 0x70, 0xc0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(5.8, 6.8), 1.8, 2.0);
        painter.drawEllipse(QPointF(10.4, 6.8), 1.8, 2.0);
        painter.setBrush(QColor(0x20, 0x30, 0xa0));
        // The pupils are set off from the middle of the eyes by the same amount, 0.6 to the right
        // and 0.4 down, so that both look the same way.
        painter.drawEllipse(QPointF(6.4, 7.2), 0.9, 1.0);
        painter.drawEllipse(QPointF(11.0, 7.2), 0.9, 1.0);
        break;
    }
    case 16: { // fir tree
        fillRounded(painter, QRectF(6.8, 12, 2.4, 3.4), 0.3, QColor(0x7a, 0x4a, 0x1c), 0.5);
        fillPath(painter, polygonPath({{8, 0.8}, {13.6, 12.6}, {2.4, 12.6}}),
                 QColor(0x20, 0x8a, 0x3a));
        painter.setPen(roundPen(QColor(0x0c, 0x50, 0x1c), 0.6));
        painter.drawLine(QPointF(5.6, 6.8), QPointF(10.4, 6.8));
        painter.drawLine(QPointF(4.4, 9.6), QPointF(11.6, 9.6));
        break;
    }
    case 17: { // fish
        QPainterPath fish;
        fish.moveTo(1.2, 8);
        fish.cubicTo(4, 2.2, 10, 2.6, 12.4, 8);
        fish.cubicTo(10, 13.4, 4, 13.8, 1.2, 8);
        // Starts the tail as a second shape inside the body, which ends at 12.4, so the two
        // overlap. It runs clockwise like the body; the other way round, the overlap would cancel
        // out under the winding rule.
        fish.moveTo(11.6, 8);
        fish.lineTo(15.2, 4.2);
        fish.lineTo(15.2, 11.8);
        fish.closeSubpath();
        fish.setFillRule(Qt::WindingFill);
        fillPath(painter, fish.simplified(), QColor(0xf4, 0x80, 0x20));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPointF(4.4, 7.2), 0.9, 0.9);
        painter.setPen(roundPen(QColor(0xb0, 0x50, 0x00), 0.6));
        // From -70 over 140 degrees the arc stands around the rightmost point of its box and
        // bulges towards the tail.
        painter.drawArc(QRectF(6.0, 5.0, 3.0, 6.0), -70 * 16, 140 * 16);
        break;
    }
    case 18: { // car
        QPainterPath car;
        car.moveTo(0.8, 11.6);
        car.lineTo(0.8, 8.2);
        car.lineTo(3.4, 7.6);
        car.lineTo(5.4, 4.2);
        car.lineTo(10.8, 4.2);
        car.lineTo(13.0, 7.6);
        car.lineTo(15.2, 8.2);
        car.lineTo(15.2, 11.6);
        car.closeSubpath();
        fillPath(painter, car, QColor(0xd8, 0x20, 0x20));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xb0, 0xe0, 0xff));
        painter.drawPath(polygonPath({{4.6, 7.6}, {6.0, 5.2}, {7.6, 5.2}, {7.6, 7.6}}));
        painter.drawPath(polygonPath({{8.6, 7.6}, {8.6, 5.2}, {10.2, 5.2}, {11.6, 7.6}}));
        painter.setPen(roundPen(Qt::black, 0.6));
        painter.setBrush(QColor(0x30, 0x30, 0x36));
        painter.drawEllipse(QPointF(4.2, 11.8), 1.9, 1.9);
        painter.drawEllipse(QPointF(11.8, 11.8), 1.9, 1.9);
        painter.setBrush(QColor(0xc0, 0xc0, 0xc8));
        painter.drawEllipse(QPointF(4.2, 11.8), 0.7, 0.7);
        painter.drawEllipse(QPointF(11.8, 11.8), 0.7, 0.7);
        break;
    }
    case 19: { // football
        painter.setPen(roundPen(QColor(0x20, 0x20, 0x24), 0.8));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(8, 8), 7, 7);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x20, 0x20, 0x24));
        painter.drawPath(starPath(QPointF(8, 8), 2.6, 2.6, 5, -90));
        QPainterPath ball;
        ball.addEllipse(QPointF(8, 8), 7, 7);
        painter.save();
        // The outer patches are centred at 7.2, just beyond the ball's edge at 7, and the clip
        // cuts off what sticks out. Restoring the painter after the loop ends the clip.
        painter.setClipPath(ball);
        for (int i = 0; i < 5; ++i) {
            const qreal angle = (-90 + 72 * i) * M_PI / 180;
            const QPointF at(8 + 7.2 * std::cos(angle), 8 + 7.2 * std::sin(angle));
            painter.drawPath(starPath(at, 2.2, 2.2, 5, -90 + 72 * i + 36));
            painter.setPen(roundPen(QColor(0x20, 0x20, 0x24), 0.6));
            painter.drawLine(QPointF(8 + 2.6 * std::cos(angle), 8 + 2.6 * std::sin(angle)),
                             QPointF(8 + 5.2 * std::cos(angle), 8 + 5.2 * std::sin(angle)));
            // The seam needed a pen. It is taken away again here so that the next patch is drawn
            // without an outline, like the first.
            painter.setPen(Qt::NoPen);
        }
        painter.restore();
        break;
    }
    case 20: { // dart board
        const std::array<QColor, 4> rings{QColor(0x20, 0x20, 0x24), QColor(0xf0, 0xe8, 0xd0),
                                          QColor(0xd0, 0x20, 0x20), QColor(0x20, 0x90, 0x40)};
        // From the largest disc to the smallest, with radii 7.2, 5.4, 3.6 and 1.8, so that each
        // leaves a ring of the one before in sight. In the other order the first disc drawn last
        // would cover the rest. Just the outermost gets an outline.
        for (int i = 0; i < 4; ++i) {
            painter.setPen(i == 0 ? roundPen(Qt::black, 0.6) : QPen(Qt::NoPen));
            painter.setBrush(rings[i]);
            painter.drawEllipse(QPointF(8, 8), 7.2 - i * 1.8, 7.2 - i * 1.8);
        }
        painter.setBrush(QColor(0xd0, 0x20, 0x20));
        painter.drawEllipse(QPointF(8, 8), 0.9, 0.9);
        break;
    }
    case 21: { // roulette wheel
        painter.setPen(roundPen(QColor(0x50, 0x30, 0x10), 0.8));
        painter.setBrush(QColor(0x8a, 0x5a, 0x2c));
        painter.drawEllipse(QPointF(8, 8), 7.2, 7.2);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 12; ++i) {
            painter.setBrush(i == 0
                                 ? QColor(0x20, 0x90, 0x40)
                                 : (i % 2 ? QColor(0xd0, 0x20, 0x20) : QColor(0x20, 0x20, 0x24)));
            // Twelve sectors of 30 degrees, given in sixteenths of a degree. The first is green
            // and the others alternate, odd red and even black; as 11 is odd, red and black never
            // meet their own colour where the circle closes.
            painter.drawPie(QRectF(2, 2, 12, 12), i * 30 * 16, 30 * 16);
        }
        painter.setBrush(QColor(0xd8, 0xb0, 0x50));
        painter.drawEllipse(QPointF(8, 8), 2.8, 2.8);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(11.4, 4.0), 0.9, 0.9);
        break;
    }
    case 22: { // lucky seven
        fillRounded(painter, QRectF(1.2, 1.2, 13.6, 13.6), 2.4, QColor(0xf8, 0xd0, 0x30));
        drawStrokeText(painter, QStringLiteral("7"), QPointF(8.4, 8), 9.4, QColor(0xd0, 0x10, 0x20),
                       2.0);
        break;
    }
    case 23: { // trophy
        painter.setPen(roundPen(QColor(0x90, 0x64, 0x00), 1.0));
        painter.setBrush(Qt::NoBrush);
        // The left handle runs from the top over the left side to the bottom, and the right one
        // from the bottom over the right side to the top. They are drawn before the cup, whose
        // body covers their inner ends.
        painter.drawArc(QRectF(1.0, 2.4, 5.0, 5.6), 90 * 16, 180 * 16);
        painter.drawArc(QRectF(10.0, 2.4, 5.0, 5.6), -90 * 16, 180 * 16);
        QPainterPath cup;
        cup.moveTo(3.4, 1.6);
        cup.lineTo(12.6, 1.6);
        cup.cubicTo(12.6, 7.4, 10.6, 9.4, 8.8, 9.8);
        cup.lineTo(9.4, 12.4);
        cup.lineTo(6.6, 12.4);
        cup.lineTo(7.2, 9.8);
        cup.cubicTo(5.4, 9.4, 3.4, 7.4, 3.4, 1.6);
        fillPath(painter, cup, gold);
        fillRounded(painter, QRectF(4.2, 12.4, 7.6, 2.8), 0.6, QColor(0x6a, 0x44, 0x20), 0.6);
        break;
    }
    case 24: { // hourglass
        fillRounded(painter, QRectF(3, 0.8, 10, 1.8), 0.5, QColor(0x7a, 0x4a, 0x1c), 0.5);
        fillRounded(painter, QRectF(3, 13.4, 10, 1.8), 0.5, QColor(0x7a, 0x4a, 0x1c), 0.5);
        QPainterPath glass =
            polygonPath({{4.2, 2.6}, {11.8, 2.6}, {8.8, 8}, {11.8, 13.4}, {4.2, 13.4}, {7.2, 8}});
        painter.setPen(roundPen(QColor(0x60, 0x80, 0xa0), 0.6));
        painter.setBrush(QColor(0xe0, 0xf0, 0xff));
        painter.drawPath(glass);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xe8, 0xb0, 0x40));
        painter.drawPath(polygonPath({{5.4, 4.6}, {10.6, 4.6}, {8.4, 7.8}, {7.6, 7.8}}));
        painter.drawPath(polygonPath({{8, 10.2}, {11.0, 13.2}, {5.0, 13.2}}));
        break;
    }
    case 25: { // bell
        QPainterPath bell;
        bell.moveTo(1.8, 12.4);
        bell.cubicTo(4.0, 10.6, 3.4, 2.4, 8, 2.4);
        bell.cubicTo(12.6, 2.4, 12.0, 10.6, 14.2, 12.4);
        bell.closeSubpath();
        fillPath(painter, bell, gold);
        painter.setPen(roundPen(QColor(0x90, 0x64, 0x00), 0.8));
        // Clapper and knob share one darker gold, so they stand out against the bell, on top of
        // which they are drawn.
        painter.setBrush(gold.darker(120));
        painter.drawEllipse(QPointF(8, 13.6), 1.6, 1.4);
        painter.drawEllipse(QPointF(8, 1.6), 1.0, 1.0);
        break;
    }
    case 26: { // question in a speech bubble
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(0.8, 0.8, 14.4, 11.0), 4, 4);
        bubble.moveTo(3.6, 11.0);
        bubble.lineTo(2.6, 15.2);
        bubble.lineTo(7.4, 11.0);
        bubble.setFillRule(Qt::WindingFill);
        fillPath(painter, bubble.simplified(), QColor(0x40, 0x90, 0xe0));
        drawStrokeText(painter, QStringLiteral("?"), QPointF(8, 6.3), 7.0, Qt::white, 1.5);
        break;
    }
    case 27: { // globe
        QPainterPath globe;
        globe.addEllipse(QPointF(8, 8), 7, 7);
        fillPath(painter, globe, QColor(0x30, 0x80, 0xe0));
        painter.save();
        // Keeps the land, the meridian and the equator within the disc, including the ends of the
        // lines, which reach its edge exactly. The restore below ends the clip.
        painter.setClipPath(globe);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x40, 0xb0, 0x40));
        painter.drawEllipse(QPointF(5.0, 5.4), 3.2, 2.4);
        painter.drawEllipse(QPointF(10.6, 10.6), 2.8, 3.6);
        painter.drawEllipse(QPointF(4.4, 11.4), 1.4, 1.2);
        painter.setPen(roundPen(QColor(255, 255, 255, 150), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(8, 8), 3.2, 7);
        painter.drawLine(QPointF(1, 8), QPointF(15, 8));
        painter.restore();
        break;
    }
    // Also takes variant 28, the last of this family. The gate needs no closing line, since it has
    // no pen and a fill closes the shape by itself.
    default: { // castle
        const QColor stone(0x9a, 0x9c, 0xa8);
        QPainterPath castle = polygonPath({{1.4, 15},
                                           {1.4, 3},
                                           {3.0, 3},
                                           {3.0, 4.4},
                                           {4.4, 4.4},
                                           {4.4, 3},
                                           {6.0, 3},
                                           {6.0, 7},
                                           {10.0, 7},
                                           {10.0, 3},
                                           {11.6, 3},
                                           {11.6, 4.4},
                                           {13.0, 4.4},
                                           {13.0, 3},
                                           {14.6, 3},
                                           {14.6, 15}});
        fillPath(painter, castle, stone);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x40, 0x30, 0x20));
        QPainterPath gate;
        gate.moveTo(6.2, 15);
        gate.lineTo(6.2, 11.4);
        gate.cubicTo(6.2, 9.0, 9.8, 9.0, 9.8, 11.4);
        gate.lineTo(9.8, 15);
        painter.drawPath(gate);
        painter.setPen(roundPen(QColor(0x50, 0x40, 0x30), 0.6));
        painter.drawLine(QPointF(8, 7), QPointF(8, 1.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd8, 0x20, 0x20));
        painter.drawPath(polygonPath({{8.2, 1.0}, {11.4, 2.0}, {8.2, 3.0}}));
        break;
    }
    }
}

// One kind of icon: a drawer and the number of different pictures it can make. The drawer is
// called with variants from 0 up to count - 1 and doesn't check them, though several index tables
// with them, so the count must never exceed what the drawer can handle.
struct Family
{
    int count;
    void (*draw)(QPainter &, int);
};

// The order here decides which game gets which icon, since gameOrder deals the families out in
// this order. Moving, adding or resizing a family shifts the icons of many games, not just its
// own.
constexpr std::array<Family, 17> families{{
    {18, drawDie},
    {6, drawDicePair},
    {20, drawCard},
    {4, drawCardFan},
    {26, drawLetterTile},
    {12, drawChessPiece},
    {8, drawCheckersPiece},
    {15, drawBilliardBall},
    {21, drawDomino},
    {15, drawBoard},
    {9, drawDotsTile},
    {9, drawBambooTile},
    {4, drawSuitIcon},
    {8, drawChip},
    {7, drawTetromino},
    {6, drawPuzzlePiece},
    {29, drawSymbol},
}};

// Adds up the counts at compile time, so that the check below can use it. gameOrder uses the same
// sum to know when it has dealt everything.
constexpr int familyTotal()
{
    int total = 0;
    for (const Family &family : families)
        total += family.count;
    return total;
}
// Stops the build when the counts no longer add up to the number of games. It checks the sum
// alone: taking one from a family and adding it to another passes, even if the second has no
// picture for it.
static_assert(familyTotal() == 217, "one icon for each game of the list");

// The families dealt out in turn: game N gets the next unused variant of the next family.
const std::vector<std::pair<int, int>> &gameOrder()
{
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid and later calls just look it up.
    static const std::vector<std::pair<int, int>> order = [] {
        std::vector<std::pair<int, int>> dealt;
        // In each round every family that still has a variant with that number gives it away.
        // Rounds 0 to 3 deal all 17 families; from round 4 the two families of four drop out, and
        // so on. By round 26 just drawSymbol is left, so the last three entries are its variants
        // 26 to 28. The loop ends because the size reaches exactly the sum of the counts.
        for (int round = 0; dealt.size() < size_t(familyTotal()); ++round)
            for (size_t f = 0; f < families.size(); ++f)
                if (round < families[f].count)
                    dealt.emplace_back(int(f), round);
        return dealt;
    }();
    return order;
}

void drawFolder(QPainter &painter)
{
    const QColor yellow(0xf0, 0xc0, 0x40);
    QPainterPath back;
    back.moveTo(1, 13.8);
    back.lineTo(1, 2.6);
    back.lineTo(5.6, 2.6);
    back.lineTo(7.0, 4.2);
    back.lineTo(15, 4.2);
    back.lineTo(15, 13.8);
    back.closeSubpath();
    // The back with its tab is drawn first and in a darker tone, so that its upper edge shows
    // behind the front, which starts lower, at 6.6.
    fillPath(painter, back, yellow.darker(112));
    QPainterPath front = polygonPath({{1, 13.8}, {2.6, 6.6}, {15.6, 6.6}, {15, 13.8}});
    fillPath(painter, front, yellow);
}

void drawPlayer(QPainter &painter)
{
    const QColor blue(0x30, 0x78, 0xd0);
    QPainterPath body;
    body.moveTo(2.4, 15.2);
    body.cubicTo(2.4, 10.4, 5.2, 9.4, 8, 9.4);
    body.cubicTo(10.8, 9.4, 13.6, 10.4, 13.6, 15.2);
    body.closeSubpath();
    fillPath(painter, body, blue);
    // The head is built on the spot, as fillPath takes a path and not an ellipse. It ends at 8.8,
    // just above the shoulders at 9.4.
    fillPath(
        painter,
        [] {
            QPainterPath head;
            head.addEllipse(QPointF(8, 5.2), 3.4, 3.6);
            return head;
        }(),
        QColor(0xf4, 0xc8, 0x98));
}

} // namespace

// The entry point for drawing one icon, by its place in the list. It neither scales nor clears:
// the caller's transform must map the 16 by 16 square to the wanted size. Pen and brush may be
// left changed, so a caller that needs its own should save the painter first.
void drawGameIcon(QPainter &painter, int index)
{
    if (index == 0) {
        drawFolder(painter);
        return;
    }
    if (index == 1) {
        drawPlayer(painter);
        return;
    }
    // The first two indices are taken by the folder and the player, so games start at 2 and the
    // valid range ends at 218. The lookup isn't checked, so a negative index or one past the end
    // must not get here. Index 2 is entry 0, a white die showing 1; index 19 is entry 17, the
    // start of the second round, and so the same die showing 2.
    const auto &[family, variant] = gameOrder()[index - 2];
    families[family].draw(painter, variant);
}

} // namespace pictures
