/*
 * Converts colour values to text and back through one shared name table, with numbers as the
 * fallback in both directions. Reading tries the names first, then "$" hexadecimal, then signed
 * decimal, and the digits of both number forms go through the same strict parser. What
 * colorToText() writes, colorFromText() reads back to the same value.
 */
#include "ColorText.h"

namespace {

struct NamedColor
{
    const char *name;
    quint32 value;
};

// The standard colours, the system colours in index order, and "no colour".
constexpr NamedColor namedColors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clScrollBar", 0x80000000},
    {"clBackground", 0x80000001},
    {"clActiveCaption", 0x80000002},
    {"clInactiveCaption", 0x80000003},
    {"clMenu", 0x80000004},
    {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006},
    {"clMenuText", 0x80000007},
    {"clWindowText", 0x80000008},
    {"clCaptionText", 0x80000009},
    {"clActiveBorder", 0x8000000A},
    {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C},
    {"clHighlight", 0x8000000D},
    {"clHighlightText", 0x8000000E},
    {"clBtnFace", 0x8000000F},
    {"clBtnShadow", 0x80000010},
    {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012},
    {"clInactiveCaptionText", 0x80000013},
    {"clBtnHighlight", 0x80000014},
    {"cl3DDkShadow", 0x80000015},
    {"cl3DLight", 0x80000016},
    {"clInfoText", 0x80000017},
    {"clInfoBk", 0x80000018},
    {"clNone", 0x1FFFFFFF},
};

// Gives -1 for a character that is no digit in this base; letters count in base 16 alone.
int digitValue(char16_t c, int base)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (base == 16 && c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (base == 16 && c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Digits only, no sign, no blanks; nothing when the value does not fit in 32 bits.
std::optional<quint64> parseDigits(QStringView digits, int base)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : digits) {
        const int digit = digitValue(c.unicode(), base);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // Checked after each digit, so value is at most 32 bits wide before the next
        // multiplication and the 64-bit arithmetic cannot overflow, however long the text is.
        // Leading zeros do no harm.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return value;
}

} // namespace

QString colorToText(quint32 color)
{
    for (const NamedColor &named : namedColors)
        if (named.value == color)
            return QString::fromLatin1(named.name);
    // Padded to eight digits: 0x12ABEF becomes "$0012ABEF".
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<quint32> colorFromText(const QString &text)
{
    for (const NamedColor &named : namedColors)
        if (text.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.value;

    QStringView rest(text);
    if (rest.startsWith(QLatin1Char('$'))) {
        // A lone "$" leaves no digits, which parseDigits() refuses, as it does a sign after the
        // "$".
        const auto value = parseDigits(rest.sliced(1), 16);
        return value ? std::optional<quint32>(quint32(*value)) : std::nullopt;
    }
    // Decimal may carry a sign: colours were signed 32-bit integers, so the system colours
    // appear as negative numbers in older files.
    const bool negative = rest.startsWith(QLatin1Char('-'));
    if (negative || rest.startsWith(QLatin1Char('+')))
        rest = rest.sliced(1);
    const auto value = parseDigits(rest, 10);
    if (!value)
        return std::nullopt;
    if (negative) {
        // 0x80000000 is the magnitude of the lowest signed 32-bit number; anything beyond it has
        // no 32-bit pattern.
        if (*value > 0x80000000ull)
            return std::nullopt;
        // Negated in 64 bits and then cut to 32, which gives the two's complement pattern:
        // -2147483633 becomes 0x8000000F, clBtnFace.
        return quint32(-qint64(*value));
    }
    return quint32(*value);
}
