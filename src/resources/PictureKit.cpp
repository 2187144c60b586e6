/*
 * Supplies the shared shapes from which pictures are put together: pens and shaded brushes,
 * letters made of strokes, stars, card suits, an envelope and a computer. The path functions only
 * return geometry, which the caller fills or strokes, while the functions that take a painter draw
 * at once and put its state back afterwards. Positions and sizes are in the painter's current
 * coordinates, so a scale set beforehand applies to the shapes and their pens alike. The one thing
 * kept between calls is the table of parsed letter shapes.
 */
#include "PictureKit.h"

#include <QHash>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace pictures {

QPen roundPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Both factors are percentages as QColor takes them: 100 leaves the colour alone, lighter 150
// makes the top half as bright again. The gradient is fixed to the coordinates of over, not to the
// shape being filled, so pass the shape's own box; beyond it the end colours simply continue.
QBrush shaded(const QColor &color, const QRectF &over, int lighter, int darker)
{
    QLinearGradient gradient(over.topLeft(), over.bottomLeft());
    gradient.setColorAt(0, color.lighter(lighter));
    gradient.setColorAt(1, color.darker(darker));
    return gradient;
}

namespace {

// Glyphs on a grid 4 wide and 6 high: polylines separated by ';', points by spaces.
const char *glyph(QChar c)
{
    // Characters outside Latin-1 convert to 0 and so reach the default, as do spaces and
    // lower-case letters; the caller converts to upper case first. y grows downwards, with 0 at
    // the top of the letter.
    switch (c.toLatin1()) {
    case 'A':
        return "0,6 0,2 2,0 4,2 4,6;0,3.6 4,3.6";
    case 'B':
        return "0,3 3,3 4,4 4,5 3,6 0,6 0,0 3,0 4,1 4,2 3,3";
    case 'C':
        return "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5";
    case 'D':
        return "0,0 0,6 2.4,6 4,4.4 4,1.6 2.4,0 0,0";
    case 'E':
        return "4,0 0,0 0,6 4,6;0,3 3,3";
    case 'F':
        return "4,0 0,0 0,6;0,3 3,3";
    case 'G':
        return "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,3.4 2.4,3.4";
    case 'H':
        return "0,0 0,6;4,0 4,6;0,3 4,3";
    case 'I':
        return "1,0 3,0;2,0 2,6;1,6 3,6";
    case 'J':
        return "4,0 4,5 3,6 1,6 0,5";
    case 'K':
        return "0,0 0,6;4,0 0,4;1.5,2.6 4,6";
    case 'L':
        return "0,0 0,6 4,6";
    case 'M':
        return "0,6 0,0 2,3 4,0 4,6";
    case 'N':
        return "0,6 0,0 4,6 4,0";
    case 'O':
        return "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0";
    case 'P':
        return "0,6 0,0 3,0 4,1 4,2 3,3 0,3";
    case 'Q':
        return "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0;2.6,4.4 4,6";
    case 'R':
        return "0,6 0,0 3,0 4,1 4,2 3,3 0,3;2,3 4,6";
    case 'S':
        return "4,1 3,0 1,0 0,1 0,2 1,3 3,3 4,4 4,5 3,6 1,6 0,5";
    case 'T':
        return "0,0 4,0;2,0 2,6";
    case 'U':
        return "0,0 0,5 1,6 3,6 4,5 4,0";
    case 'V':
        return "0,0 2,6 4,0";
    case 'W':
        return "0,0 1,6 2,2.5 3,6 4,0";
    case 'X':
        return "0,0 4,6;4,0 0,6";
    case 'Y':
        return "0,0 2,3 4,0;2,3 2,6";
    case 'Z':
        return "0,0 4,0 0,6 4,6";
    case '0':
        return "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0";
    case '1':
        return "0.8,1.2 2.2,0 2.2,6;0.8,6 3.6,6";
    case '2':
        return "0,1 1,0 3,0 4,1 4,2 0,6 4,6";
    case '3':
        return "0,1 1,0 3,0 4,1 4,2 3,3 4,4 4,5 3,6 1,6 0,5;1.4,3 3,3";
    case '4':
        return "3,6 3,0 0,4 4,4";
    case '5':
        return "4,0 0,0 0,3 3,3 4,4 4,5 3,6 1,6 0,5";
    case '6':
        return "3.6,0 1,0 0,1 0,5 1,6 3,6 4,5 4,4 3,3 0,3";
    case '7':
        return "0,0 4,0 1.4,6";
    case '8':
        return "1,3 0,2 0,1 1,0 3,0 4,1 4,2 3,3 1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3";
    case '9':
        return "0.4,6 3,6 4,5 4,1 3,0 1,0 0,1 0,2 1,3 4,3";
    case '?':
        return "0,1 1,0 3,0 4,1 4,2 2,3.4 2,4.4;2,5.8 2,6";
    case '!':
        return "2,0 2,4.2;2,5.8 2,6";
    default:
        return "";
    }
}

// Parses a description once per character and keeps the path. Entries are stored under the
// character as given, so 'a' and 'A' have separate entries with the same shape. A character
// without a glyph gets an empty path, which draws nothing.
QPainterPath glyphPath(QChar c)
{
    static QHash<QChar, QPainterPath> paths;
    auto found = paths.constFind(c);
    if (found != paths.constEnd())
        return *found;
    QPainterPath path;
    const QString description = QString::fromLatin1(glyph(c.toUpper()));
    for (const QString &line : description.split(u';', Qt::SkipEmptyParts)) {
        const QStringList points = line.split(u' ', Qt::SkipEmptyParts);
        for (int i = 0; i < points.size(); ++i) {
            const QStringList xy = points[i].split(u',');
            const QPointF point(xy[0].toDouble(), xy[1].toDouble());
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
    }
    paths.insert(c, path);
    return path;
}

} // namespace

// Centres the text on center, with height measured between the middles of the outermost strokes;
// the pen reaches half its width beyond that. A character without a glyph leaves a gap of normal
// width.
void drawStrokeText(QPainter &painter, const QString &text, const QPointF &center, qreal height,
                    const QColor &color, qreal penWidth)
{
    if (text.isEmpty())
        return;
    const qreal unit = height / 6.0;
    // A letter is 4 units wide and followed by a gap of 1.4; the width leaves out the gap after
    // the last letter. Two letters of height 12 have unit 2, advance 10.8 and width 18.8, so
    // centred on x = 50 they start at 40.6 and 51.4 and end at 59.4.
    const qreal advance = 5.4 * unit;
    const qreal width = advance * text.size() - 1.4 * unit;
    painter.save();
    painter.setPen(roundPen(color, penWidth));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < text.size(); ++i) {
        QTransform place;
        place.translate(center.x() - width / 2 + i * advance, center.y() - height / 2);
        place.scale(unit, unit);
        // The path is transformed rather than the painter, so that penWidth does not grow with the
        // letter size. Points are scaled first and then moved, although translate() is called
        // first.
        painter.drawPath(place.map(glyphPath(text[i])));
    }
    painter.restore();
}

// Alternates outer and inner corners, 180 / points degrees apart. As y points down, angles run
// clockwise from the right, and a turn of -90 puts the first tip at the top: with five points the
// corners follow at -90 (outer), -54 (inner), -18 (outer). Zero points give an empty path.
QPainterPath starPath(const QPointF &center, qreal outer, qreal inner, int points,
                      qreal turnDegrees)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const qreal radius = i % 2 ? inner : outer;
        const qreal angle = (turnDegrees + i * 180.0 / points) * M_PI / 180.0;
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

QPainterPath suitPath(int suit, const QRectF &box)
{
    // Drawn in a unit box, then fitted.
    QPainterPath path;
    // Suits repeat every four, so 7 is a diamond like 3. suitColor() uses the same numbering, and
    // the two must change together.
    switch (suit % 4) {
    case 0: // heart
        path.moveTo(0.5, 1.0);
        path.cubicTo(0.15, 0.7, -0.05, 0.45, 0.05, 0.22);
        path.cubicTo(0.15, 0.0, 0.45, 0.0, 0.5, 0.25);
        path.cubicTo(0.55, 0.0, 0.85, 0.0, 0.95, 0.22);
        path.cubicTo(1.05, 0.45, 0.85, 0.7, 0.5, 1.0);
        break;
    case 1: // spade
        path.moveTo(0.5, 0.0);
        path.cubicTo(0.3, 0.25, -0.05, 0.4, 0.05, 0.66);
        path.cubicTo(0.12, 0.85, 0.38, 0.82, 0.46, 0.68);
        path.lineTo(0.36, 1.0);
        path.lineTo(0.64, 1.0);
        path.lineTo(0.54, 0.68);
        path.cubicTo(0.62, 0.82, 0.88, 0.85, 0.95, 0.66);
        path.cubicTo(1.05, 0.4, 0.7, 0.25, 0.5, 0.0);
        break;
    case 2: // club
        path.addEllipse(QPointF(0.5, 0.25), 0.23, 0.23);
        path.addEllipse(QPointF(0.24, 0.6), 0.23, 0.23);
        path.addEllipse(QPointF(0.76, 0.6), 0.23, 0.23);
        path.moveTo(0.45, 0.5);
        path.lineTo(0.34, 1.0);
        path.lineTo(0.66, 1.0);
        path.lineTo(0.55, 0.5);
        path.closeSubpath();
        // The top circle overlaps both lower ones: their centres are about 0.44 apart and the
        // radii add up to 0.46. The default odd-even rule would leave holes where they cross.
        path.setFillRule(Qt::WindingFill);
        break;
    default: // diamond
        path.moveTo(0.5, 0.0);
        path.lineTo(0.9, 0.5);
        path.lineTo(0.5, 1.0);
        path.lineTo(0.1, 0.5);
        path.closeSubpath();
        break;
    }
    // Width and height are scaled separately, so a box that is not square stretches the suit.
    QTransform fit;
    fit.translate(box.left(), box.top());
    fit.scale(box.width(), box.height());
    return fit.map(path);
}

QColor suitColor(int suit)
{
    // Four colours, as on card tables online: at 16 pixels a black club and a black spade
    // are hard to tell apart, a green club is not.
    switch (suit % 4) {
    case 0:
        return QColor(0xd0, 0x1c, 0x24);
    case 1:
        return QColor(0x1a, 0x1a, 0x22);
    case 2:
        return QColor(0x18, 0x88, 0x2c);
    default:
        return QColor(0x1c, 0x4c, 0xc8);
    }
}

// Outlines are centred on the edges, so they stick out of box by half the pen width. The pen is a
// fourteenth of the height but at least 0.8, which keeps small envelopes readable.
void drawEnvelope(QPainter &painter, const QRectF &box, bool open, const QColor &paper,
                  const QColor &line)
{
    painter.save();
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal x = box.left();
    const qreal y = box.top();
    const qreal penWidth = qMax(0.8, h / 14.0);
    painter.setPen(roundPen(line, penWidth));
    if (open) {
        // The flap stands up behind a letter that sticks out of the pocket.
        const qreal pocketTop = y + h * 0.38;
        QPainterPath flap;
        flap.moveTo(x, pocketTop);
        flap.lineTo(x + w / 2, y);
        flap.lineTo(x + w, pocketTop);
        flap.closeSubpath();
        // The order gives the depth: flap, then letter, then pocket over the letter's lower part.
        painter.setBrush(paper.darker(112));
        painter.drawPath(flap);
        // The letter ends at 0.74 of the height, just below the pocket's notch at 0.72, so its
        // bottom edge stays hidden. Its two lines, at about 0.32 and 0.45, remain visible above
        // the notch.
        const QRectF letter(x + w * 0.16, y + h * 0.14, w * 0.68, h * 0.6);
        painter.setBrush(Qt::white);
        painter.drawRect(letter);
        painter.setPen(roundPen(QColor(0x5a, 0x7d, 0xb8), penWidth * 0.8));
        for (int i = 0; i < 2; ++i) {
            const qreal ly = letter.top() + letter.height() * (0.3 + 0.22 * i);
            painter.drawLine(QPointF(letter.left() + w * 0.1, ly),
                             QPointF(letter.right() - w * 0.1, ly));
        }
        // The letter's lines changed the pen, so the outline pen has to be set again for the
        // pocket.
        painter.setPen(roundPen(line, penWidth));
        QPainterPath pocket;
        pocket.moveTo(x, pocketTop);
        pocket.lineTo(x + w / 2, y + h * 0.72);
        pocket.lineTo(x + w, pocketTop);
        pocket.lineTo(x + w, y + h);
        pocket.lineTo(x, y + h);
        pocket.closeSubpath();
        painter.setBrush(paper);
        painter.drawPath(pocket);
    } else {
        painter.setBrush(paper);
        painter.drawRect(QRectF(x, y + h * 0.1, w, h * 0.9));
        QPainterPath flap;
        flap.moveTo(x, y + h * 0.1);
        flap.lineTo(x + w / 2, y + h * 0.62);
        flap.lineTo(x + w, y + h * 0.1);
        painter.setBrush(paper.darker(108));
        // The flap is left open on purpose of its outline: the brush fills it as if closed, but
        // the pen follows only the two slanting sides. The top edge comes from the rectangle.
        painter.drawPath(flap);
    }
    painter.restore();
}

void drawComputer(QPainter &painter, const QRectF &box, const QColor &screen)
{
    painter.save();
    const QColor casing(0x4a, 0x50, 0x5c);
    // Screen, neck and foot take 0.72, 0.14 and 0.14 of the height, which fills the box exactly:
    // at height 20 the neck runs from 14.4 to 17.2 and the foot from there to 20.
    const qreal screenHeight = box.height() * 0.72;
    const QRectF monitor(box.left(), box.top(), box.width(), screenHeight);
    painter.setPen(roundPen(casing.darker(140), 1.0));
    painter.setBrush(shaded(casing, monitor, 150, 110));
    painter.drawRoundedRect(monitor, 1.5, 1.5);
    // The frame and the text lines have fixed sizes and do not shrink with the box. The glass
    // loses 3.6 in each direction, and the second line ends 4.5 below its top, so the box must
    // leave room for that.
    const QRectF glass = monitor.adjusted(1.8, 1.8, -1.8, -1.8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shaded(screen, glass, 150, 115));
    painter.drawRect(glass);
    // Two lines of "text" on the screen.
    painter.setBrush(QColor(255, 255, 255, 170));
    painter.drawRect(QRectF(glass.left() + 1.5, glass.top() + 1.5, glass.width() * 0.55, 1.0));
    painter.drawRect(QRectF(glass.left() + 1.5, glass.top() + 3.5, glass.width() * 0.35, 1.0));
    // Neck and foot.
    const qreal middle = box.center().x();
    // The neck is still drawn without a pen; the foot comes after it, so its outline covers the
    // joint.
    painter.setBrush(casing.darker(110));
    painter.drawRect(QRectF(middle - 1.5, monitor.bottom(), 3, box.height() * 0.14));
    painter.setPen(roundPen(casing.darker(140), 0.8));
    painter.setBrush(casing);
    painter.drawRoundedRect(QRectF(middle - box.width() * 0.3, box.bottom() - box.height() * 0.14,
                                   box.width() * 0.6, box.height() * 0.14),
                            1, 1);
    painter.restore();
}

} // namespace pictures
