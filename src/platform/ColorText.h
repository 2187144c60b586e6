#pragma once

#include <QString>

#include <optional>

// Colours are 0x00BBGGRR values; the top byte marks the toolkit's system colours
// (0x80000000 + index) and "no colour" (0x1FFFFFFF).
//
// The text form used in the settings file and in chat payloads: the colour's name when it
// has one ("clNavy"), otherwise "$" and eight upper-case hexadecimal digits.
QString colorToText(quint32 color);

// A name (without regard to case), a decimal integer, or hexadecimal digits after "$".
// Anything else gives nothing, and the caller applies its own fallback colour.
std::optional<quint32> colorFromText(const QString &text);
