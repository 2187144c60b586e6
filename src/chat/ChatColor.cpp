#include "ChatColor.h"

#include <array>

namespace {

constexpr quint32 systemColorBase = 0x80000000u;
constexpr quint32 noColor = 0x1FFFFFFFu;

// In the order of the system colours: scroll bar, background, active caption, inactive
// caption, menu, window, window frame, menu text, window text, caption text, active border,
// inactive border, application work space, highlight, highlight text, button face, button
// shadow, grey text, button text, inactive caption text, button highlight, dark 3-D shadow,
// 3-D light, tooltip text, tooltip background.
constexpr std::array<QPalette::ColorRole, 25> systemRoles = {
    QPalette::Button,
    QPalette::Window,
    QPalette::Highlight,
    QPalette::Mid,
    QPalette::Window,
    QPalette::Base,
    QPalette::Shadow,
    QPalette::WindowText,
    QPalette::Text,
    QPalette::HighlightedText,
    QPalette::Window,
    QPalette::Window,
    QPalette::Dark,
    QPalette::Highlight,
    QPalette::HighlightedText,
    QPalette::Button,
    QPalette::Dark,
    QPalette::PlaceholderText,
    QPalette::ButtonText,
    QPalette::Text,
    QPalette::Light,
    QPalette::Shadow,
    QPalette::Midlight,
    QPalette::ToolTipText,
    QPalette::ToolTipBase,
};

} // namespace

QColor colorFromValue(quint32 value, const QPalette &palette)
{
    if (value == noColor)
        return palette.color(QPalette::Text);
    if (value >= systemColorBase && value - systemColorBase < systemRoles.size())
        return palette.color(systemRoles[value - systemColorBase]);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
