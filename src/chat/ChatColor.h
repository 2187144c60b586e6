#pragma once

#include <QColor>
#include <QPalette>

// A colour value laid out 0x00BBGGRR. The system colours (0x80000000 + index) take the
// palette's nearest role; "no colour" (0x1FFFFFFF) gives the palette's text colour.
QColor chatColor(quint32 value, const QPalette &palette = QPalette());
