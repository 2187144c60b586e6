#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// Small drawing helpers shared by the picture files.
namespace pictures {

// A pen of the given colour and width with round ends and joins.
QPen roundPen(const QColor &color, qreal width);

// A top-to-bottom gradient from a lighter to a darker tone of the colour.
QBrush shaded(const QColor &color, const QRectF &over, int lighter = 135, int darker = 120);

// Text drawn with strokes rather than a font, so small pictures look the same on every
// machine whatever fonts it has. Upper-case letters and digits; other characters leave a gap.
// Glyphs are 2/3 as wide as they are high.
void drawStrokeText(QPainter &painter, const QString &text, const QPointF &center, qreal height,
                    const QColor &color, qreal penWidth);

// A star of the given number of points.
QPainterPath starPath(const QPointF &center, qreal outer, qreal inner, int points,
                      qreal turnDegrees = -90);

// A heart, spade, club or diamond filling the box (0 to 3 in that order), and its colour.
QPainterPath suitPath(int suit, const QRectF &box);
QColor suitColor(int suit);

// An envelope in the box; an open one has its flap up and a letter showing.
void drawEnvelope(QPainter &painter, const QRectF &box, bool open, const QColor &paper,
                  const QColor &line);

// A computer screen on a stand in the box.
void drawComputer(QPainter &painter, const QRectF &box, const QColor &screen);

} // namespace pictures
