/*
 * Translates between stored colour values and QColor. A value is sorted by its form: the "no
 * colour" marker first, then system colours looked up by index in a table of palette roles, then
 * plain blue-green-red bytes. The way back yields plain values alone, so a system colour that has
 * gone through QColor comes back as the fixed colour it had in that palette.
 */
#include "ColorValue.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

constexpr quint32 systemColorFlag = 0x80000000u;
constexpr quint32 noColor = 0x1FFFFFFFu;

// The system colours in the order of their indexes, mapped to the nearest palette role.
struct SystemColor
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
// The position in this table is the system colour's index, so entries must not be reordered or
// left out.
constexpr SystemColor systemColors[] = {
    {QPalette::Active, QPalette::Button},          // clScrollBar
    {QPalette::Active, QPalette::Window},          // clBackground
    {QPalette::Active, QPalette::Highlight},       // clActiveCaption
    {QPalette::Inactive, QPalette::Mid},           // clInactiveCaption
    {QPalette::Active, QPalette::Window},          // clMenu
    {QPalette::Active, QPalette::Base},            // clWindow
    {QPalette::Active, QPalette::Shadow},          // clWindowFrame
    {QPalette::Active, QPalette::WindowText},      // clMenuText
    {QPalette::Active, QPalette::Text},            // clWindowText
    {QPalette::Active, QPalette::HighlightedText}, // clCaptionText
    {QPalette::Active, QPalette::Button},          // clActiveBorder
    {QPalette::Inactive, QPalette::Button},        // clInactiveBorder
    {QPalette::Active, QPalette::Dark},            // clAppWorkSpace
    {QPalette::Active, QPalette::Highlight},       // clHighlight
    {QPalette::Active, QPalette::HighlightedText}, // clHighlightText
    {QPalette::Active, QPalette::Button},          // clBtnFace
    {QPalette::Active, QPalette::Dark},            // clBtnShadow
    {QPalette::Disabled, QPalette::Text},          // clGrayText
    {QPalette::Active, QPalette::ButtonText},      // clBtnText
    {QPalette::Inactive, QPalette::WindowText},    // clInactiveCaptionText
    {QPalette::Active, QPalette::Light},           // clBtnHighlight
    {QPalette::Active, QPalette::Shadow},          // cl3DDkShadow
    {QPalette::Active, QPalette::Midlight},        // cl3DLight
    {QPalette::Active, QPalette::ToolTipText},     // clInfoText
    {QPalette::Active, QPalette::ToolTipBase},     // clInfoBk
};

} // namespace

QColor colorFromValue(quint32 value)
{
    return colorFromValue(value, QGuiApplication::palette(), Qt::transparent);
}

QColor colorFromValue(quint32 value, const QPalette &palette, const QColor &noneColor)
{
    // Must come before the other tests: the marker lacks the system flag, so it would otherwise be
    // read as plain bytes and show as white.
    if (value == noColor)
        return noneColor;
    if (value & systemColorFlag) {
        const quint32 index = value & ~systemColorFlag;
        // The table covers indexes 0 to 24; a higher one has no role and is drawn black.
        if (index < std::size(systemColors)) {
            const SystemColor &entry = systemColors[index];
            return palette.color(entry.group, entry.role);
        }
        return Qt::black;
    }
    // The lowest byte is red: 0x000080 gives red 128 with no green or blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 valueFromColor(const QColor &color)
{
    // Brings colours held in another model, such as HSV, to RGB first. Alpha is dropped, so a
    // transparent colour does not turn back into the "no colour" marker.
    const QColor rgb = color.toRgb();
    return quint32(rgb.red()) | quint32(rgb.green()) << 8 | quint32(rgb.blue()) << 16;
}
