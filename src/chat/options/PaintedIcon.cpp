/*
 * Turns a drawing function into a QIcon and supplies the three drawings the Options window uses.
 * paintedIcon wraps the function in an engine that the QIcon then owns. When Qt needs the picture,
 * the engine maps a 24 by 24 box onto the target rectangle and calls the function, so drawers work
 * in fixed coordinates and know nothing of real sizes. Only the disabled mode changes the look,
 * and the on/off state is ignored.
 */
#include "PaintedIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal unit = 24.0;

class PaintedIconEngine : public QIconEngine
{
public:
    explicit PaintedIconEngine(IconDrawer drawer) : m_drawer(std::move(drawer)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The painter belongs to the caller, so the shift, scale, opacity and whatever pen or
        // brush the drawer leaves behind are undone by the restore below.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Keep the drawing square and centred in whatever box it is given.
        const qreal side = qMin(rect.width(), rect.height());
        // In a 40 by 24 rectangle side is 24, so the drawing moves 8 to the right and 0 down.
        painter->translate(rect.x() + (rect.width() - side) / 2.0,
                           rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / unit, side / unit);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.35);
        m_drawer(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap has undefined contents; without this fill, the parts the drawer leaves
        // unpainted would show garbage.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    // The copy gets its own copy of the drawer, so either icon can be destroyed first.
    QIconEngine *clone() const override { return new PaintedIconEngine(m_drawer); }

private:
    IconDrawer m_drawer;
};

// The width is in units of the 24 box, so lines thicken with the icon.
QPen roundPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

QIcon paintedIcon(IconDrawer drawer)
{
    return QIcon(new PaintedIconEngine(std::move(drawer)));
}

void drawProfileIcon(QPainter &painter)
{
    const QColor person(0x3a, 0x5f, 0x8f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(person);
    painter.drawEllipse(QPointF(9.5, 7.0), 4.2, 4.2);
    QPainterPath shoulders;
    shoulders.moveTo(1.5, 21.5);
    shoulders.cubicTo(1.5, 14.0, 5.0, 12.5, 9.5, 12.5);
    shoulders.cubicTo(14.0, 12.5, 17.5, 14.0, 17.5, 21.5);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);

    // The pencil, drawn along a diagonal from its point at the lower left.
    painter.save();
    // The origin moves to the pencil's point and the x axis is turned to run up and to the right.
    // The pencil can then be laid out flat: tip from 0 to 3, body from 3 to 13, eraser from 13 to
    // 15.5.
    painter.translate(13.0, 22.5);
    painter.rotate(-45.0);
    const QPen outline = roundPen(QColor(0x40, 0x30, 0x10), 0.9);
    painter.setPen(outline);
    painter.setBrush(QColor(0xf2, 0xb1, 0x34));
    painter.drawRect(QRectF(3.0, -2.0, 10.0, 4.0));
    painter.setBrush(QColor(0xe8, 0x8a, 0x9a));
    painter.drawRect(QRectF(13.0, -2.0, 2.5, 4.0));
    QPainterPath tip;
    tip.moveTo(3.0, -2.0);
    tip.lineTo(0.0, 0.0);
    tip.lineTo(3.0, 2.0);
    tip.closeSubpath();
    painter.setBrush(QColor(0xf5, 0xdf, 0xb8));
    painter.drawPath(tip);
    painter.restore();
}

void drawDoneIcon(QPainter &painter)
{
    painter.setPen(roundPen(QColor(0x1e, 0x8c, 0x2e), 3.6));
    // drawPath also fills, treating an open path as closed, so a brush left set would colour the
    // inside of the check.
    painter.setBrush(Qt::NoBrush);
    QPainterPath check;
    check.moveTo(3.5, 12.5);
    check.lineTo(9.5, 18.5);
    check.lineTo(20.5, 5.5);
    painter.drawPath(check);
}

void drawRestoreIcon(QPainter &painter)
{
    const QColor blue(0x1f, 0x5f, 0xbf);
    const QRectF circle(4.0, 4.0, 16.0, 16.0);
    painter.setPen(roundPen(blue, 2.6));
    painter.setBrush(Qt::NoBrush);
    // An open ring, its gap at the top right, turning against the clock.
    constexpr int startDegrees = 60;
    // Angles count anticlockwise from three o'clock, so the arc runs from 60 to 340 degrees;
    // drawArc takes sixteenths of a degree.
    constexpr int spanDegrees = 280;
    painter.drawArc(circle, startDegrees * 16, spanDegrees * 16);

    // The head sits where the arc ends and points along the direction of travel.
    const qreal end = qDegreesToRadians(qreal(startDegrees + spanDegrees));
    const QPointF centre = circle.center();
    const qreal radius = circle.width() / 2.0;
    // The sine is subtracted because y grows downwards on screen. At 340 degrees, with centre
    // 12,12 and radius 8, this gives about 19.5,14.7.
    const QPointF tipBase(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end));
    const QPointF along(-std::sin(end), -std::cos(end)); // tangent, anticlockwise on screen
    const QPointF across(std::cos(end), -std::sin(end)); // outward normal
    QPainterPath head;
    // The tip lies 5 ahead of the arc's end and the base 1 behind it, reaching 4 to each side, so
    // the head covers the end of the line.
    head.moveTo(tipBase + along * 5.0);
    head.lineTo(tipBase + across * 4.0 - along * 1.0);
    head.lineTo(tipBase - across * 4.0 - along * 1.0);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawPath(head);
}
