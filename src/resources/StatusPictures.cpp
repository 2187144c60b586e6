// The tray and state icons, the hosting pictures and the pictures of the animated buttons.
#include "PictureDrawing.h"
#include "PictureKit.h"

#include <QPainter>
#include <QRadialGradient>

namespace pictures {

namespace {

const QColor lobbyBlue(0x1f, 0x6f, 0xc9);
const QColor envelopeLine(0x2b, 0x4a, 0x80);

// Paints a disc of light that keeps its strength up to 55% of the radius and then fades out at the
// rim; with radius 8 the fade begins at 4.4. The outer colour is the same hue at alpha 0, so only
// the opacity changes on the way out.
void drawGlow(QPainter &painter, const QPointF &center, qreal radius, const QColor &color)
{
    QRadialGradient glow(center, radius);
    QColor inner = color;
    inner.setAlpha(200);
    QColor outer = color;
    outer.setAlpha(0);
    glow.setColorAt(0, inner);
    glow.setColorAt(0.55, inner);
    glow.setColorAt(1, outer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(center, radius, radius);
}

// The lobby's emblem: a blue disc with a white Z and a gold spark.
void drawEmblem(QPainter &painter)
{
    // The disc is centred on (8, 8), as 0.7 + 14.6 / 2 = 8, while the gradient starts further up
    // and left to place the highlight there.
    const QRectF disc(0.7, 0.7, 14.6, 14.6);
    QRadialGradient body(QPointF(5.5, 4.5), 12);
    body.setColorAt(0, lobbyBlue.lighter(150));
    body.setColorAt(1, lobbyBlue.darker(130));
    painter.setPen(roundPen(lobbyBlue.darker(190), 1.0));
    painter.setBrush(body);
    painter.drawEllipse(disc);
    painter.setPen(roundPen(Qt::white, 2.1));
    painter.setBrush(Qt::NoBrush);
    QPainterPath zed;
    zed.moveTo(4.6, 4.8);
    zed.lineTo(11.2, 4.8);
    zed.lineTo(4.8, 11.2);
    zed.lineTo(11.4, 11.2);
    painter.drawPath(zed);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xc8, 0x2e));
    // Drawn last, so that the spark lies over the edge of the disc.
    painter.drawPath(starPath(QPointF(12.4, 3.6), 2.6, 1.0, 4));
}

void drawDoorFrame(QPainter &painter)
{
    painter.setPen(roundPen(QColor(0x4a, 0x36, 0x22), 1.0));
    painter.setBrush(QColor(0x9a, 0x8a, 0x78));
    painter.drawRect(QRectF(3.0, 1.0, 11.0, 14.2));
}

void drawClosedDoor(QPainter &painter)
{
    drawDoorFrame(painter);
    const QRectF door(4.6, 2.4, 7.8, 12.8);
    const QColor wood(0xa0, 0x5a, 0x22);
    painter.setPen(roundPen(wood.darker(170), 0.8));
    painter.setBrush(shaded(wood, door, 125, 115));
    painter.drawRect(door);
    painter.setPen(roundPen(wood.darker(150), 0.7));
    painter.setBrush(Qt::NoBrush);
    // The two panels end at 7.8 and begin at 9.2, which leaves a strip of bare wood; the knob at
    // height 8.6 sits in it, at the panels' right edge.
    painter.drawRect(QRectF(6.0, 3.8, 5.0, 4.0));
    painter.drawRect(QRectF(6.0, 9.2, 5.0, 4.4));
    painter.setPen(roundPen(QColor(0x7a, 0x5c, 0x00), 0.6));
    painter.setBrush(QColor(0xff, 0xd2, 0x3c));
    painter.drawEllipse(QPointF(11.0, 8.6), 0.9, 0.9);
}

// The door swung open on a lit room with someone standing in it.
void drawOpenDoor(QPainter &painter)
{
    drawDoorFrame(painter);
    // The same rectangle as the closed door, so the doorway does not shift when one icon replaces
    // the other.
    const QRectF opening(4.6, 2.4, 7.8, 12.8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shaded(QColor(0xff, 0xe0, 0x5a), opening, 120, 105));
    painter.drawRect(opening);
    painter.setBrush(QColor(0x30, 0x2a, 0x40));
    // Head and body share the centre line at 9.3. The body ends at 7.6 + 7.6 = 15.2, the foot of
    // the opening, so the figure stands on the floor.
    painter.drawEllipse(QPointF(9.3, 5.6), 1.7, 1.7);
    painter.drawRoundedRect(QRectF(7.3, 7.6, 4.0, 7.6), 1.6, 1.6);
    const QColor wood(0xa0, 0x5a, 0x22);
    QPolygonF leaf;
    // The leaf hangs on the opening's left edge, from 2.4 to 15.2. Its free edge at x = 1.0 is
    // longer, from 0.6 to 15.8, which makes it seem to swing towards the viewer. It is drawn last
    // because it covers the left post of the frame.
    leaf << QPointF(4.6, 2.4) << QPointF(1.0, 0.6) << QPointF(1.0, 15.8) << QPointF(4.6, 15.2);
    painter.setPen(roundPen(wood.darker(170), 0.8));
    painter.setBrush(wood.darker(115));
    painter.drawPolygon(leaf);
}

} // namespace

// Indexes 0 to 4 each have a picture of their own; every other value, negative ones included,
// gives the open door. The pen and brush are left changed, so a caller that needs its own must
// save them.
void drawSysIcon(QPainter &painter, int index)
{
    const QColor paper(0xfa, 0xfa, 0xf4);
    switch (index) {
    case 0:
        drawEmblem(painter);
        break;
    case 1:
        drawEnvelope(painter, QRectF(1.0, 3.5, 14.0, 9.5), false, paper, envelopeLine);
        break;
    case 2:
        // The glow goes first, so that the envelope lies on top of it.
        drawGlow(painter, QPointF(8, 8), 8, QColor(0xff, 0xd8, 0x30));
        drawEnvelope(painter, QRectF(1.5, 1.5, 13.0, 12.5), true, QColor(0xff, 0xf0, 0x9a),
                     QColor(0x8a, 0x5a, 0x00));
        break;
    case 3:
        drawEnvelope(painter, QRectF(2.5, 4.5, 11.0, 7.5), false, QColor(0xff, 0xee, 0x8c),
                     QColor(0xa0, 0x46, 0x00));
        break;
    case 4:
        drawClosedDoor(painter);
        break;
    default:
        drawOpenDoor(painter);
        break;
    }
}

void drawOnlineIcon(QPainter &painter, int index)
{
    // Index 0 alone means online; every other value draws the grey ball.
    const bool online = index == 0;
    const QColor base = online ? QColor(0x22, 0xb0, 0x3a) : QColor(0x9a, 0x9a, 0x9a);
    QRadialGradient ball(QPointF(6.2, 5.8), 7.5);
    ball.setColorAt(0, base.lighter(online ? 170 : 140));
    ball.setColorAt(1, base.darker(online ? 125 : 115));
    painter.setPen(roundPen(base.darker(online ? 170 : 150), 1.0));
    painter.setBrush(ball);
    painter.drawEllipse(QPointF(8, 8), 5.6, 5.6);
    if (!online) {
        // A bar across, so the state reads without colour too.
        painter.setPen(roundPen(QColor(0xf4, 0xf4, 0xf4), 1.6));
        painter.drawLine(QPointF(5.4, 8), QPointF(10.6, 8));
    } else {
        painter.setPen(roundPen(Qt::white, 1.5));
        painter.drawPolyline(QPolygonF{{5.4, 8.2}, {7.3, 10.1}, {10.8, 6.0}});
    }
}

void drawConnectionPicture(QPainter &painter, int index)
{
    // Index 1 alone selects the server picture; every other value gives the direct cable. The
    // computers span 1 to 16 and 32 to 47, so both variants fill the same gap, centred on x = 24.
    const bool assisted = index == 1;
    const QColor screen = assisted ? QColor(0x2f, 0x9e, 0x5e) : QColor(0x2a, 0x6e, 0xd0);
    drawComputer(painter, QRectF(1, 5, 15, 20), screen);
    drawComputer(painter, QRectF(32, 5, 15, 20), screen);
    if (!assisted) {
        // A cable from one computer to the other, with its plugs.
        QPainterPath cable;
        cable.moveTo(16, 12);
        // The two curves mirror each other about x = 24. Their control points beside the join,
        // (20, 22) and (28, 22), are level with it, so the cable passes its lowest point without a
        // kink.
        cable.cubicTo(22, 12, 20, 22, 24, 22);
        cable.cubicTo(28, 22, 26, 12, 32, 12);
        painter.setPen(roundPen(QColor(0x20, 0x20, 0x28), 1.8));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(cable);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x70, 0x70, 0x78));
        // Painted after the cable to cover its ends; each plug is centred on the cable's end
        // height of 12.
        painter.drawRect(QRectF(15.6, 10.5, 2.2, 3.0));
        painter.drawRect(QRectF(30.2, 10.5, 2.2, 3.0));
        return;
    }
    // Both computers talk to a server in the cloud.
    painter.setPen(QPen(QColor(0x30, 0x50, 0x80), 1.2, Qt::DashLine, Qt::RoundCap));
    painter.drawLine(QPointF(16.5, 14), QPointF(21, 17));
    painter.drawLine(QPointF(31.5, 14), QPointF(27, 17));
    QPainterPath cloud;
    cloud.addEllipse(QPointF(20.5, 7.5), 3.6, 3.2);
    cloud.addEllipse(QPointF(24.5, 5.0), 4.4, 4.2);
    cloud.addEllipse(QPointF(28.0, 7.6), 3.4, 3.0);
    cloud.addRoundedRect(QRectF(18.0, 6.5, 12.5, 4.4), 2, 2);
    // The parts overlap, and the default odd-even rule would leave holes where two of them meet.
    // The winding fill joins them, and simplified then drops the inner edges, so the pen traces
    // only the outer outline.
    cloud.setFillRule(Qt::WindingFill);
    cloud = cloud.simplified();
    painter.setPen(roundPen(QColor(0x5a, 0x78, 0xa8), 1.0));
    painter.setBrush(shaded(QColor(0xdc, 0xea, 0xfa), QRectF(18, 0.5, 13, 10.5), 110, 105));
    painter.drawPath(cloud);
    // The server: a small rack standing under the cloud.
    const QRectF rack(21.5, 12.5, 5.0, 9.5);
    painter.setPen(roundPen(QColor(0x26, 0x2a, 0x33), 0.8));
    painter.setBrush(QColor(0x4c, 0x54, 0x62));
    painter.drawRect(rack);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(QColor(0x8c, 0x96, 0xa6));
        // The three rows start at 13.6, 16.4 and 19.2, and the last ends at 20.6, inside the
        // rack's foot at 22. The light is 0.4 shorter than its slot and starts 0.2 lower, which
        // centres it.
        painter.drawRect(QRectF(22.4, 13.6 + 2.8 * i, 2.6, 1.4));
        painter.setBrush(QColor(0x50, 0xe0, 0x60));
        painter.drawRect(QRectF(25.3, 13.8 + 2.8 * i, 0.8, 1.0));
    }
    painter.setPen(roundPen(QColor(0x30, 0x50, 0x80), 1.0));
    painter.drawLine(QPointF(24, 11), QPointF(24, 12.5));
}

void drawMailFrame(QPainter &painter, int index)
{
    // Index 0 is the closed, sealed envelope; every other value draws the open one in its glow.
    if (index == 0) {
        drawEnvelope(painter, QRectF(3, 4, 26, 17), false, QColor(0xfa, 0xfa, 0xf2), envelopeLine);
        // A red seal on the flap's point.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xc8, 0x20, 0x28));
        painter.drawEllipse(QPointF(16, 14.2), 2.0, 2.0);
        return;
    }
    drawGlow(painter, QPointF(16, 12), 15, QColor(0xff, 0xd8, 0x30));
    drawEnvelope(painter, QRectF(3, 1.5, 26, 20.5), true, QColor(0xff, 0xf0, 0x9a),
                 QColor(0x8a, 0x5a, 0x00));
}

void drawNewsFrame(QPainter &painter, int index)
{
    const QRectF badge(0.8, 1.8, 38.4, 12.4);
    const QColor red(0xd2, 0x1e, 0x26);
    QPainterPath shape;
    shape.addRoundedRect(badge, 3.5, 3.5);
    painter.setPen(roundPen(red.darker(170), 1.0));
    painter.setBrush(shaded(red, badge, 140, 115));
    painter.drawPath(shape);
    if (index > 0) {
        // A band of light runs across the badge, one step a frame; frame 0 is the still one.
        painter.save();
        painter.setClipPath(shape);
        // Frame 1 starts at -1 and frame 5 at 19. The band's top is shifted 5 to the right of its
        // foot, so it slants. There is no upper limit on the index: from frame 10, at 44, the band
        // lies past the badge's right edge at 39.2 and nothing of it shows.
        const qreal x = -1 + (index - 1) * 5.0;
        QPolygonF band;
        band << QPointF(x, 16) << QPointF(x + 5, 0) << QPointF(x + 9, 0) << QPointF(x + 4, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 110));
        painter.drawPolygon(band);
        painter.restore();
    }
    // Written after the band, so the light passes behind the letters. The point (20, 8) is the
    // centre of the badge.
    drawStrokeText(painter, QStringLiteral("NEWS"), QPointF(20, 8), 7.0, Qt::white, 1.5);
}

void drawAnnouncePicture(QPainter &painter)
{
    // A megaphone calling out, for the tournament announcements.
    const QColor red(0xd0, 0x2a, 0x2a);
    painter.setPen(roundPen(QColor(0x40, 0x40, 0x48), 1.2));
    painter.setBrush(QColor(0x60, 0x60, 0x6a));
    painter.drawRoundedRect(QRectF(6.5, 13.5, 2.6, 6.5), 1, 1);
    QPolygonF cone;
    // The cone widens from 3.6 high at the left to 14 high at x = 15.5. It is drawn over the
    // handle and hides its top; the mouth ellipse below is centred on the wide edge and has the
    // same height.
    cone << QPointF(3.5, 10.0) << QPointF(15.5, 4.0) << QPointF(15.5, 18.0) << QPointF(3.5, 13.6);
    painter.setPen(roundPen(red.darker(170), 1.0));
    painter.setBrush(shaded(red, QRectF(3, 4, 13, 14), 140, 110));
    painter.drawPolygon(cone);
    painter.setBrush(QColor(0xe8, 0xe8, 0xee));
    painter.drawRoundedRect(QRectF(1.2, 9.3, 3.2, 5.0), 1, 1);
    painter.setBrush(QColor(0xf4, 0xf0, 0xe0));
    painter.drawEllipse(QRectF(13.6, 4.0, 3.8, 14.0));
    painter.setPen(roundPen(QColor(0xf0, 0xa0, 0x10), 1.5));
    painter.setBrush(Qt::NoBrush);
    // Qt measures arc angles in sixteenths of a degree. Starting at -55 and sweeping 110 degrees
    // centres each arc on the rightward direction, and both are centred at height 11, the middle
    // of the mouth.
    painter.drawArc(QRectF(15.0, 7.0, 5.0, 8.0), -55 * 16, 110 * 16);
    painter.drawArc(QRectF(15.5, 3.5, 7.5, 15.0), -55 * 16, 110 * 16);
}

} // namespace pictures
