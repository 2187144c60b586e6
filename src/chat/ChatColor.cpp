/*
 * Resolves a stored colour number to a QColor against a palette.
 */
#include "ChatColor.h"

#include "ColorValue.h"

QColor chatColor(quint32 value, const QPalette &palette)
{
    return colorFromValue(value, palette, palette.color(QPalette::Text));
}
