/*
 * Paints the login window's pictures at run time, so no image files are needed. Each picture
 * passes a drawing function to one shared helper, which makes a transparent pixmap for the wanted
 * pixel ratio and hands over a painter that works in logical pixels. The drawing code can
 * therefore use the same coordinates on every screen. The two button marks go through a further
 * helper that draws them at two ratios for one icon. Nothing is cached, so each call paints anew.
 */
#include "AccountPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace AccountPictures {

namespace {

const QColor navy(18, 32, 74);
const QColor deepBlue(30, 70, 140);
const QColor gold(242, 190, 60);

// The pixmap gets size times ratio in device pixels, rounded up so that no part of the area is
// cut: 210x28 at 1.25 gives 263x35. A ratio of zero or below counts as 1.
template <typename Draw> QPixmap drawn(QSize size, qreal ratio, Draw draw)
{
    ratio = ratio > 0 ? ratio : 1.0;
    QPixmap pixmap(
        QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))));
    // Has to be set before the painter starts, which takes its scale from the pixmap. The fill is
    // needed because a new pixmap's contents are undefined.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QFont boldFont(qreal pixelSize)
{
    QFont font;
    font.setBold(true);
    // Qt accepts only pixel sizes above zero, so a very low picture still gets a font of 1 pixel.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    return font;
}

// A die seen from a corner, the lobby's emblem.
void drawEmblem(QPainter &painter, QPointF centre, qreal radius)
{
    QPainterPath face;
    face.addRoundedRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                        radius * 0.3, radius * 0.3);
    painter.save();
    // Moving to the centre, turning and moving back tilts the die about its own middle; a bare
    // rotate would swing it around the picture's top left corner. The save and restore keep the
    // tilt from whatever is drawn next.
    painter.translate(centre);
    painter.rotate(-12);
    painter.translate(-centre);
    painter.setPen(QPen(navy, radius * 0.12));
    painter.setBrush(gold);
    painter.drawPath(face);
    painter.setPen(Qt::NoPen);
    painter.setBrush(navy);
    const qreal pip = radius * 0.2;
    // The offsets are fractions of the radius: at radius 15 the outer pips sit 7.5 from the centre
    // on both axes and are 3 in radius.
    for (const QPointF offset : {QPointF(-0.5, -0.5), QPointF(0, 0), QPointF(0.5, 0.5)})
        painter.drawEllipse(centre + offset * radius, pip, pip);
    painter.restore();
}

// Takes a plain function pointer, so only lambdas without captures fit. The icon holds the mark at
// 16 and at 32 device pixels, and Qt picks the one that suits the screen.
QIcon iconFrom(void (*draw)(QPainter &, const QRectF &))
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(drawn(QSize(16, 16), ratio, draw));
    return icon;
}

} // namespace

QPixmap banner(QSize size, qreal ratio)
{
    return drawn(size, ratio, [](QPainter &painter, const QRectF &area) {
        QLinearGradient sky(area.topLeft(), area.bottomLeft());
        sky.setColorAt(0, deepBlue);
        sky.setColorAt(1, navy);
        painter.fillRect(area, sky);

        // A few faint rings so the band is not flat.
        painter.setPen(QPen(QColor(255, 255, 255, 28), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The radii are 14, 28, 42 and 56, so in a band 50 high the outer three run past the edges
        // and show as arcs.
        for (int ring = 1; ring <= 4; ++ring)
            painter.drawEllipse(QPointF(area.right() - 30, area.center().y()), ring * 14.0,
                                ring * 14.0);

        const qreal emblemRadius = area.height() * 0.3;
        drawEmblem(painter, QPointF(area.left() + 12 + emblemRadius, area.center().y()),
                   emblemRadius);

        // Leaves 12 before the emblem, the emblem's width and 12 after it: at height 50 the radius
        // is 15 and the words start at 54.
        const QRectF words = area.adjusted(24 + 2 * emblemRadius, 0, -8, 0);
        painter.setFont(boldFont(area.height() * 0.42));
        painter.setPen(Qt::white);
        // At height 50 the name stands on a box ending at 36, and the smaller line below starts at
        // 33.
        painter.drawText(words.adjusted(0, 0, 0, -area.height() * 0.28),
                         Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Vid Urovu"));
        painter.setFont(boldFont(area.height() * 0.2));
        painter.setPen(gold);
        painter.drawText(words.adjusted(0, area.height() * 0.66, 0, 0),
                         Qt::AlignLeft | Qt::AlignTop, QStringLiteral("ZORVIK GAMING LOBBY"));
    });
}

QPixmap titleStrip(QSize size, qreal ratio)
{
    return drawn(size, ratio, [](QPainter &painter, const QRectF &area) {
        QLinearGradient strip(area.topLeft(), area.topRight());
        strip.setColorAt(0, QColor(120, 20, 28));
        strip.setColorAt(1, QColor(190, 50, 40));
        painter.fillRect(area, strip);
        painter.setPen(QPen(gold, 1));
        // Half a pixel up, the line fills the last row; on the edge itself, half of it would fall
        // outside.
        painter.drawLine(area.bottomLeft() + QPointF(0, -0.5),
                         area.bottomRight() + QPointF(0, -0.5));
    });
}

QPixmap background(QSize size, qreal ratio)
{
    return drawn(size, ratio, [](QPainter &painter, const QRectF &area) {
        QLinearGradient wash(area.topLeft(), area.bottomLeft());
        wash.setColorAt(0, QColor(250, 248, 240));
        wash.setColorAt(1, QColor(226, 232, 244));
        painter.fillRect(area, wash);
        // Fine diagonal lines, light enough to read text over.
        painter.setPen(QPen(QColor(30, 70, 140, 14), 1));
        // Each line rises to the right by the full height. Starting one height left of the picture
        // covers the upper left corner, which would otherwise stay bare.
        for (qreal x = -area.height(); x < area.width(); x += 9)
            painter.drawLine(QPointF(x, area.bottom()), QPointF(x + area.height(), area.top()));
    });
}

QSize createAccountButtonSize()
{
    return {210, 28};
}

QPixmap createAccountButton(qreal ratio)
{
    return drawn(createAccountButtonSize(), ratio, [](QPainter &painter, const QRectF &area) {
        const QRectF face = area.adjusted(1, 1, -1, -1);
        QLinearGradient fill(face.topLeft(), face.bottomLeft());
        fill.setColorAt(0, QColor(255, 214, 102));
        fill.setColorAt(1, QColor(224, 150, 30));
        painter.setPen(QPen(QColor(140, 80, 10), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(face, 6, 6);

        // A head and shoulders with a plus: a new player.
        const QPointF head(face.left() + 16, face.center().y() - 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(navy);
        painter.drawEllipse(head, 4, 4);
        // Qt counts angles in sixteenths of a degree, so this is the upper half of the ellipse,
        // closed by a flat edge.
        painter.drawChord(QRectF(head.x() - 8, head.y() + 4, 16, 12), 0, 180 * 16);
        painter.setPen(QPen(QColor(20, 120, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
        const QPointF plus(face.left() + 29, face.center().y() - 4);
        painter.drawLine(plus + QPointF(-3.5, 0), plus + QPointF(3.5, 0));
        painter.drawLine(plus + QPointF(0, -3.5), plus + QPointF(0, 3.5));

        painter.setFont(boldFont(13));
        painter.setPen(navy);
        // The plus ends at about 34 from the left of the face, so words centred in the space from
        // 36 on stay clear of it.
        painter.drawText(face.adjusted(36, 0, -6, 0), Qt::AlignCenter,
                         QStringLiteral("Create New Username"));
    });
}

QIcon okIcon()
{
    return iconFrom([](QPainter &painter, const QRectF &) {
        painter.setPen(QPen(QColor(20, 130, 40), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    });
}

QIcon cancelIcon()
{
    return iconFrom([](QPainter &painter, const QRectF &) {
        painter.setPen(QPen(QColor(190, 30, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}

} // namespace AccountPictures
