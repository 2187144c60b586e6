#pragma once

#include <QColor>
#include <QPalette>

// Colour values are 0x00BBGGRR; the toolkit's system colours (0x80000000 + index) stand for
// roles of the current palette, and "no colour" (0x1FFFFFFF) shows as transparent.
QColor colorFromValue(quint32 value, const QPalette &palette, const QColor &noneColor);
// With the application's palette; "no colour" shows as transparent.
QColor colorFromValue(quint32 value);
quint32 valueFromColor(const QColor &color);
