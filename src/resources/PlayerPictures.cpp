// The players' pictures: faces with hair, expressions and hats, 20 x 20.
//
// Picture 0 is the "no picture" silhouette. The next ones are plain faces (hair only); after
// them every hat comes round in turn, each time in another colour, on faces whose skin, shape,
// hair and expression are picked from the index. Every index has its own combination.
#include "PictureDrawing.h"
#include "PictureKit.h"

#include <QPainter>

#include <array>

namespace pictures {

namespace {

// Must stay a whole multiple of hairStyles if the styles are to appear equally often: 21 / 7 gives
// three rounds, so indexes 1 to 21 show every style three times. The first hat is at index 22, and
// changing this number shifts all the hatted pictures.
constexpr int plainFaces = 21;
// Equals the number of HairStyle values, because lookFor stores a remainder of 0 to 6 straight
// into hairStyle.
constexpr int hairStyles = 7;
// Equals the number of branches in drawFace's switch: cases 0 to 8, with 9 landing in its default.
// A further expression needs its own case as well as a higher count here.
constexpr int expressions = 10;

// The order decides which index wears what, since lookFor takes the hat as a remainder. Inserting
// or moving an entry changes the pictures of existing indexes. A new entry also needs a case in
// drawHat, or the face is left bare.
enum Hat
{
    Cap,
    TopHat,
    Crown,
    Beanie,
    Cowboy,
    Wizard,
    HardHat,
    PartyHat,
    Headband,
    Bowler,
    Chef,
    Pirate,
    Viking,
    Beret,
    Mortarboard,
    Headphones,
    NightCap,
    Propeller,
    Bow,
    // Has to stay last: its value, 19, is the number of hats above it and the length of one round
    // in lookFor.
    HatCount
};

// Plain faces go through all of these in order. Hatted faces get only ShortHair, LongHair or
// Curly.
enum HairStyle
{
    ShortHair,
    LongHair,
    Spiky,
    Curly,
    Bald,
    Mohawk,
    Bun
};

// The tables are indexed modulo their own size, so adding a colour cannot cause an index past the
// end, but it does change which colours existing pictures get.
const std::array<QColor, 6> skins{QColor(0xfa, 0xdc, 0xbc), QColor(0xf1, 0xc2, 0x92),
                                  QColor(0xdc, 0xa2, 0x68), QColor(0xb5, 0x78, 0x48),
                                  QColor(0x8c, 0x56, 0x32), QColor(0x5e, 0x3a, 0x22)};
const std::array<QColor, 6> hairColors{QColor(0x2a, 0x1e, 0x18), QColor(0x70, 0x40, 0x1c),
                                       QColor(0xe6, 0xbe, 0x4c), QColor(0xc0, 0x4a, 0x1a),
                                       QColor(0xa8, 0xa8, 0xae), QColor(0x4a, 0x2e, 0x1a)};
// Two entries are also used by position: the Propeller hat compares its colour with entry 8 and
// falls back on entry 1, so reordering this table affects that hat.
const std::array<QColor, 10> hatColors{QColor(0xd3, 0x2f, 0x2f), QColor(0x1e, 0x5f, 0xc8),
                                       QColor(0x2e, 0x9a, 0x3a), QColor(0x7b, 0x3f, 0xb0),
                                       QColor(0xf0, 0x7c, 0x12), QColor(0x33, 0x36, 0x3d),
                                       QColor(0x11, 0x90, 0x8e), QColor(0xe0, 0x55, 0x9a),
                                       QColor(0xf2, 0xc2, 0x1a), QColor(0x8a, 0x5a, 0x2c)};
const std::array<QColor, 8> shirts{QColor(0x3a, 0x6e, 0xc4), QColor(0xc4, 0x3a, 0x3a),
                                   QColor(0x3a, 0x9a, 0x5a), QColor(0xe8, 0xa0, 0x20),
                                   QColor(0x6a, 0x4a, 0xa8), QColor(0x2a, 0x9a, 0xa8),
                                   QColor(0x50, 0x50, 0x58), QColor(0xd8, 0x6a, 0xa0)};

const QColor ink(0x2a, 0x1c, 0x18);
const QColor lips(0x9a, 0x2a, 0x26);

// The complete recipe for one face. lookFor fills it from the index alone and the drawing
// functions only read it, so the same index gives the same face each time.
struct Look
{
    int shape = 0;
    QColor skin;
    int expression = 0;
    int hairStyle = ShortHair;
    QColor hair;
    // -1 means bareheaded; drawPlayerPicture calls drawHat only for 0 and above.
    int hat = -1;
    QColor hatColor;
    QColor shirt;
};

// Scrambles the index so neighbouring pictures do not share a face.
quint32 mix(quint32 value)
{
    // Each step can be undone (a shifted xor, or a product with an odd number modulo 2^32), so two
    // different inputs cannot end in the same result. The type has to be unsigned: the products
    // rely on wrapping round, and the right shifts on bringing in zeros.
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

// Expects an index of 1 or more; 0 is dealt with by drawPlayerPicture. Choices that must differ
// between pictures come from counting, and the rest from separate bit ranges of the scrambled
// index.
Look lookFor(int index)
{
    const quint32 h = mix(quint32(index) + 0x9e3779b9U);
    Look look;
    // Kept only by hatted faces; the plain branch below replaces it.
    look.hair = hairColors[(h >> 4) % hairColors.size()];
    look.shape = (h >> 12) % 3;
    if (index <= plainFaces) {
        // The plain faces go through the hair styles, each time with other skin and hair.
        const int round = (index - 1) / hairStyles;
        // Index 10, for example, gives round 1 and style 2 (Spiky), then skin (2 + 2) % 6 = 4,
        // hair (1 + 4) % 6 = 5 and shirt 10 % 8 = 2. For one style the three rounds move the skin
        // by two entries and the hair by one, so both differ each time.
        look.hairStyle = (index - 1) % hairStyles;
        look.skin = skins[(round * 2 + look.hairStyle) % skins.size()];
        look.hair = hairColors[(round + look.hairStyle * 2) % hairColors.size()];
        look.shirt = shirts[index % shirts.size()];
        // Plain faces stay with the first three expressions: smile, grin and calm.
        look.expression = (h >> 16) % 3;
        return look;
    }
    // Each time a hat comes round, its colour, the skin, the shirt and the expression all
    // move on by different steps, so two wearers of one hat differ in at least three of them.
    const int k = index - plainFaces - 1;
    // Index 50 gives k = 28, so round 1 and hat 9 (Bowler). Its hat colour is (1 + 27) % 10 = 8,
    // skin (1 + 9) % 6 = 4, shirt (3 + 9) % 8 = 4 and expression (1 + 63) % 10 = 4, the wink.
    const int round = k / HatCount;
    look.hat = k % HatCount;
    // The colour moves on by one each round, so one hat shows all ten colours over ten rounds, or
    // 190 indexes, before its colours start again.
    look.hatColor = hatColors[(round + look.hat * 3) % hatColors.size()];
    look.skin = skins[(round + look.hat) % skins.size()];
    look.shirt = shirts[(round * 3 + look.hat) % shirts.size()];
    look.expression = (round + look.hat * 7) % expressions;
    // A Bow always goes with long hair; another hat gets it when the hash bits divide by three.
    // Headband and Beret then have this choice replaced by curly or short hair.
    look.hairStyle = (look.hat == Bow || (h >> 20) % 3 == 0) ? LongHair : ShortHair;
    if (look.hat == Headband || look.hat == Beret)
        look.hairStyle = (h >> 20) % 2 ? Curly : ShortHair;
    return look;
}

// The three outlines share nearly the same centre, around (10, 10.8), and differ by about half a
// unit at the sides. That lets eyes, mouth, hair and hats use fixed coordinates whatever the
// shape.
QPainterPath headPath(int shape)
{
    QPainterPath path;
    switch (shape) {
    case 0:
        path.addEllipse(QPointF(10, 10.8), 5.3, 5.6);
        break;
    case 1:
        path.addEllipse(QPointF(10, 10.8), 4.8, 5.9);
        break;
    default:
        path.addRoundedRect(QRectF(4.6, 5.3, 10.8, 11.1), 4.2, 4.2);
        break;
    }
    return path;
}

// Drawn first, so the chin, which reaches at least y 16.4, covers the top of the shoulders at
// 15.6. The lower edge lies at 20.5, just outside the 20-unit picture, which keeps its outline out
// of sight.
void drawShoulders(QPainter &painter, const QColor &shirt)
{
    QPainterPath body;
    body.moveTo(2.2, 20.5);
    body.cubicTo(2.2, 16.6, 6, 15.6, 10, 15.6);
    body.cubicTo(14, 15.6, 17.8, 16.6, 17.8, 20.5);
    body.closeSubpath();
    painter.setPen(roundPen(shirt.darker(150), 0.8));
    painter.setBrush(shaded(shirt, QRectF(2, 15.5, 16, 5), 125, 110));
    painter.drawPath(body);
}

// The back part of long hair, from x 3.6 to 16.4. It is wider than every head shape, so a rim
// stays visible on both sides once the face is painted over it. It has to come after the shoulders
// to fall across them.
void drawHairBehind(QPainter &painter, const Look &look)
{
    if (look.hairStyle != LongHair)
        return;
    painter.setPen(roundPen(look.hair.darker(140), 0.7));
    painter.setBrush(look.hair);
    painter.drawRoundedRect(QRectF(3.6, 5.0, 12.8, 12.4), 4.5, 4.5);
}

// The part of the hair in front of the head. Each style builds one path, and the shared call at
// the end paints it with the pen and brush set here; an unknown style leaves the path empty.
void drawHairOnTop(QPainter &painter, const Look &look)
{
    painter.setPen(roundPen(look.hair.darker(140), 0.6));
    painter.setBrush(look.hair);
    QPainterPath hair;
    switch (look.hairStyle) {
    // The same cap serves both styles, since the length of LongHair comes from drawHairBehind. The
    // path goes over the top of the head and returns along the hairline, leaving the forehead
    // free.
    case ShortHair:
    case LongHair:
        hair.moveTo(4.6, 10.2);
        hair.cubicTo(4.0, 3.2, 16.0, 3.2, 15.4, 10.2);
        hair.lineTo(14.6, 8.0);
        hair.quadTo(10, 6.6, 5.4, 8.0);
        hair.closeSubpath();
        break;
    case Spiky:
        hair.moveTo(4.7, 9.4);
        for (const QPointF &p :
             {QPointF(4.0, 5.2), QPointF(6.0, 5.6), QPointF(6.4, 2.6), QPointF(8.4, 4.6),
              QPointF(10.0, 1.8), QPointF(11.6, 4.6), QPointF(13.6, 2.6), QPointF(14.0, 5.6),
              QPointF(16.0, 5.2), QPointF(15.3, 9.4), QPointF(14.2, 7.6), QPointF(5.8, 7.6)})
            hair.lineTo(p);
        hair.closeSubpath();
        break;
    case Curly:
        for (const QPointF &p :
             {QPointF(5.0, 8.6), QPointF(5.4, 6.0), QPointF(7.4, 4.4), QPointF(10.0, 3.8),
              QPointF(12.6, 4.4), QPointF(14.6, 6.0), QPointF(15.0, 8.6)})
            hair.addEllipse(p, 1.9, 1.9);
        // The circles overlap, and the default odd-even rule would leave holes where two of them
        // meet. The winding rule must be set before simplified(), which then merges them into one
        // shape, so the pen follows the outer edge and not every circle.
        hair.setFillRule(Qt::WindingFill);
        hair = hair.simplified();
        break;
    // Only a tuft above each ear position; the top of the head stays skin.
    case Bald:
        hair.addEllipse(QPointF(4.9, 9.6), 1.0, 1.6);
        hair.addEllipse(QPointF(15.1, 9.6), 1.0, 1.6);
        break;
    case Mohawk:
        hair.moveTo(8.8, 7.2);
        hair.lineTo(8.6, 3.0);
        hair.quadTo(10, 0.6, 11.4, 3.0);
        hair.lineTo(11.2, 7.2);
        hair.closeSubpath();
        break;
    case Bun:
        // The knot ends at y 5.0 and the cap below it peaks at 5.25. The 0.6 wide outlines of both
        // bridge that gap.
        hair.addEllipse(QPointF(10, 3.0), 2.3, 2.0);
        hair.moveTo(4.6, 10.2);
        hair.cubicTo(4.0, 3.6, 16.0, 3.6, 15.4, 10.2);
        hair.lineTo(14.6, 8.2);
        hair.quadTo(10, 6.4, 5.4, 8.2);
        hair.closeSubpath();
        hair.setFillRule(Qt::WindingFill);
        hair = hair.simplified();
        break;
    }
    painter.drawPath(hair);
}

// The width is half the mouth, measured from the middle at x 10, so the default runs from 8 to 12.
// The curve passes halfway to its control point, so its lowest point is y 14.15 for any width.
void drawSmile(QPainter &painter, qreal width = 2.0)
{
    QPainterPath smile;
    smile.moveTo(10 - width, 13.1);
    smile.quadTo(10, 15.2, 10 + width, 13.1);
    painter.setPen(roundPen(lips, 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(smile);
}

// Left means left in the picture. On return the painter has no pen and an ink brush, so a caller
// that draws a line next must set its own pen.
void drawEyes(QPainter &painter, bool winkLeft = false)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    if (winkLeft) {
        painter.setPen(roundPen(ink, 0.7));
        painter.setBrush(Qt::NoBrush);
        QPainterPath wink;
        wink.moveTo(7.0, 10.5);
        wink.quadTo(7.9, 9.6, 8.8, 10.5);
        painter.drawPath(wink);
        // Back to filling without an outline, because the right eye below is drawn the same way
        // with or without a wink.
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
    } else {
        painter.drawEllipse(QPointF(7.9, 10.2), 0.85, 0.95);
    }
    painter.drawEllipse(QPointF(12.1, 10.2), 0.85, 0.95);
}

// Works from back to front: head, hair, nose, then the expression. The features come after the
// hair so that no fringe can cover them, and each one sets the pen and brush it needs.
void drawFace(QPainter &painter, const Look &look)
{
    painter.setPen(roundPen(look.skin.darker(150), 0.7));
    painter.setBrush(look.skin);
    painter.drawPath(headPath(look.shape));
    drawHairOnTop(painter, look);

    // A hint of a nose.
    painter.setPen(roundPen(look.skin.darker(135), 0.6));
    painter.drawLine(QPointF(10.1, 11.0), QPointF(9.7, 12.0));

    switch (look.expression) {
    case 0: // smile
        drawEyes(painter);
        drawSmile(painter);
        break;
    case 1: { // grin
        drawEyes(painter);
        QPainterPath mouth;
        mouth.moveTo(7.6, 12.7);
        mouth.cubicTo(7.8, 15.9, 12.2, 15.9, 12.4, 12.7);
        mouth.closeSubpath();
        painter.setPen(roundPen(lips.darker(130), 0.5));
        painter.setBrush(lips);
        painter.drawPath(mouth);
        // The teeth go over the mouth already painted, as a strip just below its upper edge.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(8.0, 12.8, 4.0, 0.8));
        break;
    }
    case 2: // calm
        drawEyes(painter);
        painter.setPen(roundPen(lips, 0.8));
        painter.drawLine(QPointF(8.6, 13.6), QPointF(11.4, 13.6));
        break;
    case 3: // surprised, brows up
        drawEyes(painter);
        painter.setPen(roundPen(look.hair.darker(110), 0.6));
        painter.drawLine(QPointF(7.0, 8.3), QPointF(8.8, 8.0));
        painter.drawLine(QPointF(11.2, 8.0), QPointF(13.0, 8.3));
        painter.setPen(Qt::NoPen);
        painter.setBrush(lips);
        painter.drawEllipse(QPointF(10, 14.0), 0.9, 1.2);
        break;
    case 4: // wink
        drawEyes(painter, true);
        drawSmile(painter, 2.2);
        break;
    // No eyes are drawn here, as the lenses are opaque. The two half-transparent rectangles are
    // reflections and have to follow the lenses.
    case 5: { // sunglasses
        painter.setPen(roundPen(Qt::black, 0.6));
        painter.setBrush(QColor(0x18, 0x18, 0x20));
        painter.drawRoundedRect(QRectF(6.2, 9.2, 3.4, 2.3), 0.9, 0.9);
        painter.drawRoundedRect(QRectF(10.4, 9.2, 3.4, 2.3), 0.9, 0.9);
        painter.drawLine(QPointF(9.6, 9.8), QPointF(10.4, 9.8));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 120));
        painter.drawRect(QRectF(6.8, 9.6, 1.0, 0.6));
        painter.drawRect(QRectF(11.0, 9.6, 1.0, 0.6));
        drawSmile(painter, 1.8);
        break;
    }
    case 6: // glasses
        drawEyes(painter);
        painter.setPen(roundPen(QColor(0x30, 0x30, 0x38), 0.6));
        // Without this the eyes' ink brush would still be active and fill the lenses.
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(7.9, 10.2), 1.75, 1.6);
        painter.drawEllipse(QPointF(12.1, 10.2), 1.75, 1.6);
        painter.drawLine(QPointF(9.6, 10.0), QPointF(10.4, 10.0));
        drawSmile(painter, 1.5);
        break;
    // The curve runs out to the right tip and back through the left one, mirrored about x 10. It
    // stands in for the mouth, so no smile is drawn.
    case 7: { // moustache
        drawEyes(painter);
        QPainterPath moustache;
        moustache.moveTo(10, 12.4);
        moustache.cubicTo(11.4, 11.8, 13.0, 12.2, 13.2, 13.6);
        moustache.cubicTo(12.2, 13.0, 11.0, 13.4, 10, 13.1);
        moustache.cubicTo(9.0, 13.4, 7.8, 13.0, 6.8, 13.6);
        moustache.cubicTo(7.0, 12.2, 8.6, 11.8, 10, 12.4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.hair);
        painter.drawPath(moustache);
        break;
    }
    case 8: // rosy cheeks and a wide smile
        drawEyes(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xf0, 0x60, 0x70, 110));
        painter.drawEllipse(QPointF(6.6, 12.4), 1.3, 0.9);
        painter.drawEllipse(QPointF(13.4, 12.4), 1.3, 0.9);
        drawSmile(painter, 2.5);
        break;
    // Takes value 9, the last one lookFor can produce. The beard covers the mouth area, so the
    // mouth is added afterwards as a line lighter than the skin.
    default: { // beard
        drawEyes(painter);
        QPainterPath beard;
        beard.moveTo(4.9, 10.6);
        beard.cubicTo(5.0, 17.6, 15.0, 17.6, 15.1, 10.6);
        beard.lineTo(14.2, 12.0);
        beard.quadTo(10, 11.4, 5.8, 12.0);
        beard.closeSubpath();
        painter.setPen(roundPen(look.hair.darker(140), 0.5));
        painter.setBrush(look.hair);
        painter.drawPath(beard);
        painter.setPen(roundPen(look.skin.lighter(110), 0.8));
        painter.drawLine(QPointF(8.8, 13.9), QPointF(11.2, 13.9));
        break;
    }
    }
}

QPainterPath dome(qreal left, qreal right, qreal bottom, qreal height)
{
    QPainterPath path;
    path.moveTo(left, bottom);
    path.cubicTo(left, bottom - height, right, bottom - height, right, bottom);
    path.closeSubpath();
    return path;
}

// Stretches the gradient over the shape's own bounds, so a narrow brim gets the full range from
// light to dark just as a tall crown does. The pen and brush stay set afterwards.
void fillOutlined(QPainter &painter, const QPainterPath &path, const QColor &color,
                  qreal penWidth = 0.7)
{
    painter.setPen(roundPen(color.darker(165), penWidth));
    painter.setBrush(shaded(color, path.boundingRect(), 130, 112));
    painter.drawPath(path);
}

// Mind the last argument: here it is the corner radius, while in the path version it is the pen
// width. Rectangles always get the default 0.7 outline.
void fillOutlined(QPainter &painter, const QRectF &rect, const QColor &color, qreal radius = 0.8)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    fillOutlined(painter, path, color);
}

// Every hat is placed in picture coordinates to sit on the shared head position, and later parts
// cover the joins of earlier ones. The colour is usually the main one, but Crown, Chef and Viking
// have fixed main colours and use it for jewels or bands. An unknown value draws nothing.
void drawHat(QPainter &painter, int hat, const QColor &c)
{
    const QColor white(0xf6, 0xf6, 0xf2);
    const QColor gold(0xf5, 0xc4, 0x10);
    switch (hat) {
    case Cap:
        fillOutlined(painter, dome(4.4, 15.6, 8.0, 7.6), c);
        fillOutlined(painter, QRectF(10.8, 6.9, 8.4, 1.8), c.darker(120), 0.9);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.lighter(140));
        painter.drawEllipse(QPointF(10, 2.5), 0.8, 0.7);
        break;
    case TopHat: {
        fillOutlined(painter, QRectF(6.0, 0.6, 8.0, 6.6), c, 0.5);
        painter.setPen(Qt::NoPen);
        // Keeps the band visible on any hat. The colour 0x33363d has a lightness of about 0.22, so
        // it gets the red band; the red 0xd32f2f, at about 0.51, gets the dark one.
        painter.setBrush(c.lightnessF() < 0.35 ? QColor(0xc8, 0x30, 0x30)
                                               : QColor(0x26, 0x26, 0x2c));
        // Set in by 0.35 on each side, half the 0.7 outline, so the band meets the hat's outline
        // without painting over it.
        painter.drawRect(QRectF(6.35, 4.6, 7.3, 1.4));
        fillOutlined(painter, QRectF(3.4, 6.5, 13.2, 1.8), c.darker(115), 0.9);
        break;
    }
    case Crown: {
        QPainterPath crown;
        crown.moveTo(4.6, 7.8);
        for (const QPointF &p : {QPointF(4.2, 2.6), QPointF(7.2, 5.0), QPointF(10.0, 1.0),
                                 QPointF(12.8, 5.0), QPointF(15.8, 2.6), QPointF(15.4, 7.8)})
            crown.lineTo(p);
        crown.closeSubpath();
        painter.setPen(roundPen(QColor(0x96, 0x66, 0x00), 0.7));
        painter.setBrush(shaded(gold, crown.boundingRect(), 135, 110));
        painter.drawPath(crown);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        painter.drawEllipse(QPointF(10, 5.9), 1.2, 1.2);
        painter.drawEllipse(QPointF(6.6, 6.5), 0.7, 0.7);
        painter.drawEllipse(QPointF(13.4, 6.5), 0.7, 0.7);
        break;
    }
    case Beanie:
        fillOutlined(painter, dome(4.2, 15.8, 8.4, 8.4), c);
        fillOutlined(painter, QRectF(4.0, 6.4, 12.0, 2.4), c.darker(125), 1.0);
        painter.setPen(roundPen(c.darker(160), 0.4));
        // Seven ribs, at 5.5, 7.0 and so on to 14.5, all within the fold that runs from x 4 to 16.
        for (qreal x = 5.5; x < 15; x += 1.5)
            painter.drawLine(QPointF(x, 6.8), QPointF(x, 8.4));
        painter.setPen(roundPen(c.lighter(110), 0.5));
        painter.setBrush(c.lighter(150));
        painter.drawEllipse(QPointF(10, 2.0), 1.7, 1.6);
        break;
    case Cowboy: {
        QPainterPath top;
        top.moveTo(6.0, 6.6);
        top.lineTo(6.4, 2.0);
        top.quadTo(8.2, 1.2, 10, 2.6);
        top.quadTo(11.8, 1.2, 13.6, 2.0);
        top.lineTo(14.0, 6.6);
        top.closeSubpath();
        fillOutlined(painter, top, c);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.darker(160));
        painter.drawRect(QRectF(6.2, 5.0, 7.6, 1.2));
        QPainterPath brim;
        brim.moveTo(0.6, 4.8);
        brim.quadTo(2.0, 8.4, 10, 8.4);
        brim.quadTo(18.0, 8.4, 19.4, 4.8);
        brim.quadTo(17.0, 6.6, 10, 6.6);
        brim.quadTo(3.0, 6.6, 0.6, 4.8);
        fillOutlined(painter, brim, c.darker(110));
        break;
    }
    case Wizard: {
        QPainterPath cone;
        cone.moveTo(4.4, 7.4);
        cone.quadTo(9.6, 4.6, 14.2, -0.2);
        cone.quadTo(12.6, 4.0, 15.6, 7.4);
        cone.closeSubpath();
        fillOutlined(painter, cone, c);
        QPainterPath brim;
        brim.addEllipse(QRectF(2.4, 6.2, 15.2, 2.6));
        fillOutlined(painter, brim, c.darker(115));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xff, 0xe0, 0x40));
        painter.drawPath(starPath(QPointF(10.6, 4.6), 1.7, 0.7, 5));
        break;
    }
    case HardHat:
        fillOutlined(painter, dome(4.2, 15.8, 7.8, 7.4), c);
        painter.setPen(roundPen(c.lighter(135), 1.0));
        painter.drawLine(QPointF(10, 2.5), QPointF(10, 7.0));
        fillOutlined(painter, QRectF(2.6, 6.9, 14.8, 1.7), c.darker(110), 0.8);
        break;
    case PartyHat: {
        QPainterPath cone;
        cone.moveTo(5.8, 7.4);
        cone.lineTo(14.2, 7.4);
        cone.lineTo(10, -0.2);
        cone.closeSubpath();
        fillOutlined(painter, cone, c);
        // The stripes run past both sides of the cone and are cut to it by the clip. Restoring
        // before the pompom matters, as the pompom sticks out of the cone and would be cut too.
        painter.save();
        painter.setClipPath(cone);
        painter.setPen(roundPen(white, 1.0));
        painter.drawLine(QPointF(5, 4.2), QPointF(15, 6.8));
        painter.drawLine(QPointF(5, 0.6), QPointF(15, 3.2));
        painter.restore();
        painter.setPen(Qt::NoPen);
        painter.setBrush(gold);
        painter.drawEllipse(QPointF(10, 0.6), 1.2, 1.2);
        break;
    }
    case Headband:
        fillOutlined(painter, QRectF(4.3, 6.4, 11.4, 2.0), c, 0.6);
        painter.setPen(roundPen(c.darker(120), 1.1));
        painter.drawLine(QPointF(15.4, 7.4), QPointF(18.4, 9.6));
        painter.drawLine(QPointF(15.4, 7.4), QPointF(18.8, 7.0));
        break;
    case Bowler:
        fillOutlined(painter, dome(5.2, 14.8, 7.0, 7.2), c);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.lightnessF() < 0.35 ? QColor(0xd8, 0xd0, 0xb8) : c.darker(170));
        painter.drawRect(QRectF(5.4, 5.4, 9.2, 1.1));
        fillOutlined(painter, QRectF(3.8, 6.5, 12.4, 1.6), c.darker(115), 0.8);
        break;
    case Chef: {
        QPainterPath puff;
        puff.addEllipse(QPointF(6.8, 3.8), 2.5, 2.4);
        puff.addEllipse(QPointF(10, 2.6), 2.9, 2.6);
        puff.addEllipse(QPointF(13.2, 3.8), 2.5, 2.4);
        puff.addRect(QRectF(5.6, 3.8, 8.8, 4.0));
        // Turns the three puffs and the block below them into one shape, without holes or inner
        // lines where they overlap.
        puff.setFillRule(Qt::WindingFill);
        puff = puff.simplified();
        painter.setPen(roundPen(QColor(0xa0, 0xa0, 0xa8), 0.6));
        painter.setBrush(white);
        painter.drawPath(puff);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        painter.drawRect(QRectF(5.9, 6.0, 8.2, 1.5));
        break;
    }
    case Pirate: {
        QPainterPath hat;
        hat.moveTo(2.2, 7.8);
        hat.quadTo(10, -1.6, 17.8, 7.8);
        hat.quadTo(10, 5.4, 2.2, 7.8);
        fillOutlined(painter, hat, c.darker(130));
        // A second pass over the same path with no brush lays a gold edge on the dark outline and
        // leaves the filling as it is.
        painter.setPen(roundPen(gold, 0.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(hat);
        painter.setPen(roundPen(white, 0.6));
        painter.drawLine(QPointF(8.6, 3.4), QPointF(11.4, 5.4));
        painter.drawLine(QPointF(11.4, 3.4), QPointF(8.6, 5.4));
        painter.setPen(Qt::NoPen);
        painter.setBrush(white);
        painter.drawEllipse(QPointF(10, 3.6), 1.0, 0.9);
        break;
    }
    case Viking: {
        QPainterPath leftHorn;
        leftHorn.moveTo(5.4, 5.8);
        leftHorn.quadTo(1.4, 5.4, 1.0, 0.8);
        leftHorn.quadTo(3.2, 3.6, 6.2, 3.8);
        leftHorn.closeSubpath();
        // Mirrors the horn about the middle of the picture: x becomes 20 - x, so the tip at 1.0
        // goes to 19.0. Both horns are drawn before the helmet, which hides their roots.
        const QPainterPath rightHorn = QTransform(-1, 0, 0, 1, 20, 0).map(leftHorn);
        fillOutlined(painter, leftHorn, QColor(0xf0, 0xe6, 0xc8), 0.5);
        fillOutlined(painter, rightHorn, QColor(0xf0, 0xe6, 0xc8), 0.5);
        fillOutlined(painter, dome(4.6, 15.4, 8.0, 7.4), QColor(0xa8, 0xae, 0xb8));
        fillOutlined(painter, QRectF(4.4, 6.5, 11.2, 1.7), c, 0.4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        painter.drawRect(QRectF(9.3, 2.8, 1.4, 4.0));
        break;
    }
    case Beret: {
        QPainterPath beret;
        beret.addEllipse(QPointF(0, 0), 6.6, 2.4);
        QTransform place;
        // Qt applies the call made last first, so the ellipse is tilted about its own centre at
        // the origin and then moved into place. With the calls swapped it would swing around the
        // picture's corner instead. The negative angle lifts the right side.
        place.translate(9.0, 5.2);
        place.rotate(-12);
        fillOutlined(painter, place.map(beret), c);
        painter.setPen(roundPen(c.darker(150), 0.9));
        painter.drawLine(QPointF(8.4, 2.9), QPointF(8.7, 1.6));
        break;
    }
    case Mortarboard: {
        fillOutlined(painter, dome(5.6, 14.4, 7.8, 4.6), c.darker(140));
        QPolygonF board;
        board << QPointF(10, 1.6) << QPointF(18.4, 4.0) << QPointF(10, 6.4) << QPointF(1.6, 4.0);
        QPainterPath boardPath;
        boardPath.addPolygon(board);
        // A polygon added to a path stays open, so without this the outline would lack the edge
        // from the left corner back to the top one.
        boardPath.closeSubpath();
        fillOutlined(painter, boardPath, c.darker(120), 0.6);
        painter.setPen(roundPen(gold, 0.7));
        painter.drawPolyline(QPolygonF{{10, 4.0}, {16.2, 5.0}, {16.2, 8.0}});
        painter.setPen(Qt::NoPen);
        painter.setBrush(gold);
        painter.drawRect(QRectF(15.5, 8.0, 1.4, 2.0));
        painter.drawEllipse(QPointF(10, 4.0), 0.7, 0.5);
        break;
    }
    case Headphones:
        painter.setPen(roundPen(c.darker(140), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, counted anticlockwise from the right. The band
        // starts at 10 degrees and sweeps 160, over the top to 170, and the ear cups drawn next
        // cover its ends.
        painter.drawArc(QRectF(3.6, 3.0, 12.8, 13.0), 10 * 16, 160 * 16);
        fillOutlined(painter, QRectF(2.4, 8.4, 3.2, 4.8), c, 1.3);
        fillOutlined(painter, QRectF(14.4, 8.4, 3.2, 4.8), c, 1.3);
        break;
    case NightCap: {
        QPainterPath cap;
        cap.moveTo(4.4, 7.6);
        cap.cubicTo(4.8, 1.6, 13.4, 0.4, 18.2, 8.8);
        cap.lineTo(15.6, 7.6);
        cap.closeSubpath();
        fillOutlined(painter, cap, c);
        fillOutlined(painter, QRectF(3.8, 6.4, 12.4, 2.2), white, 1.1);
        painter.setPen(roundPen(QColor(0xc0, 0xc0, 0xc8), 0.5));
        painter.setBrush(white);
        painter.drawEllipse(QPointF(18.0, 9.4), 1.4, 1.4);
        break;
    }
    case Propeller: {
        const QPainterPath cap = dome(4.4, 15.6, 8.0, 7.6);
        painter.save();
        painter.setClipPath(cap);
        painter.setPen(Qt::NoPen);
        // The second panel colour is normally the yellow of hatColors[8]. When the hat itself has
        // that yellow, blue takes its place, as the panels would otherwise look alike. The
        // written-out value and the table entry have to stay equal for this test to work.
        const QColor second = c == hatColors[8] ? hatColors[1] : QColor(0xf2, 0xc2, 0x1a);
        for (int i = 0; i < 4; ++i) {
            painter.setBrush(i % 2 ? second : c);
            // Four panels of 2.8 span 11.2, exactly the dome from 4.4 to 15.6. They are plain
            // rectangles, and the clip gives them the round top.
            painter.drawRect(QRectF(4.4 + i * 2.8, 0, 2.8, 8));
        }
        painter.restore();
        painter.setPen(roundPen(c.darker(170), 0.7));
        painter.setBrush(Qt::NoBrush);
        // The outline waits until the clip is gone; inside it, the outer half of the line would be
        // cut away.
        painter.drawPath(cap);
        painter.setPen(roundPen(QColor(0x40, 0x40, 0x48), 0.7));
        painter.drawLine(QPointF(10, 1.2), QPointF(10, 2.4));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd8, 0x30, 0x30));
        painter.drawEllipse(QPointF(7.6, 1.0), 2.3, 0.7);
        painter.setBrush(QColor(0x30, 0x60, 0xd8));
        painter.drawEllipse(QPointF(12.4, 1.0), 2.3, 0.7);
        break;
    }
    // Two triangles meeting at (13.4, 5.0), right of the middle, with the knot painted over the
    // point where they touch.
    case Bow: {
        QPainterPath bow;
        bow.moveTo(13.4, 5.0);
        bow.lineTo(10.4, 2.8);
        bow.lineTo(10.4, 7.2);
        bow.closeSubpath();
        bow.moveTo(13.4, 5.0);
        bow.lineTo(16.4, 2.8);
        bow.lineTo(16.4, 7.2);
        bow.closeSubpath();
        fillOutlined(painter, bow, c, 0.6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.darker(130));
        painter.drawEllipse(QPointF(13.4, 5.0), 1.0, 1.0);
        break;
    }
    default:
        break;
    }
}

void drawSilhouette(QPainter &painter)
{
    const QColor grey(0xa4, 0xaa, 0xb2);
    painter.setPen(roundPen(grey.darker(130), 0.8));
    painter.setBrush(shaded(grey, QRectF(2, 3, 16, 17), 115, 110));
    QPainterPath body;
    body.moveTo(2.6, 20.0);
    body.cubicTo(2.6, 15.2, 6.4, 14.0, 10, 14.0);
    body.cubicTo(13.6, 14.0, 17.4, 15.2, 17.4, 20.0);
    body.closeSubpath();
    body.addEllipse(QPointF(10, 8.4), 4.4, 4.8);
    body.setFillRule(Qt::WindingFill);
    painter.drawPath(body.simplified());
}

} // namespace

// Expects a painter already scaled so that the picture measures 20 x 20 units, and an index of 0
// or more. It paints from back to front, so the order of the calls matters: shoulders, long hair,
// face with its front hair, and the hat over everything. The painter's pen and brush are left
// changed.
void drawPlayerPicture(QPainter &painter, int index)
{
    if (index == 0) {
        drawSilhouette(painter);
        return;
    }
    const Look look = lookFor(index);
    drawShoulders(painter, look.shirt);
    drawHairBehind(painter, look);
    drawFace(painter, look);
    if (look.hat >= 0)
        drawHat(painter, look.hat, look.hatColor);
}

} // namespace pictures
