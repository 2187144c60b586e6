/*
 * Turns arbitrary text into fields that fit on one output line, and turns such fields back into
 * text. eventLine() passes each parameter through escapeField(), so a raw tab in its parameters
 * can only be a separator; unescapeField() undoes this with the help of the hex readers.
 * statsText() stands apart and packs the server's numbers into one comma-separated value.
 */
#include "CliEscaping.h"

#include "QuarnServerStats.h"

#include <QLocale>

namespace {

// Characters a terminal acts on or a line-based reader takes for a line end.
bool needsEscape(char16_t c)
{
    // The backslash is missing here because escapeField() handles it before asking.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The value of `digits` hex digits at text[at], or -1.
int hexAt(const QString &text, qsizetype at, int digits)
{
    // Checked before any character is read: for "\x4" the digits start at 2, and 2 + 2 is more
    // than the size of 3.
    if (at + digits > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = hexValue(text[at + i]);
        if (digit < 0)
            return -1;
        // "1b" gives 1, then 1 * 16 + 11 = 27. With at most four digits the value fits a char16_t.
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

QString escapeField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // Doubled so that a backslash followed by "t" in the text does not come back as a tab.
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        default:
            // The width is fixed and zero-padded, so a digit that follows is not swallowed:
            // character 1 and then "2" become "\x012", of which two digits are read back.
            if (!needsEscape(c.unicode()))
                out += c;
            else if (c.unicode() <= 0xFF)
                out += QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0'));
            else
                out += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString unescapeField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        // Consumes the second character as well, so an escaped backslash cannot start another
        // escape.
        const QChar next = text[++i];
        switch (next.unicode()) {
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        case 'x':
        case 'u': {
            const int digits = next == QLatin1Char('x') ? 2 : 4;
            const int value = hexAt(text, i + 1, digits);
            if (value >= 0) {
                out += QChar(char16_t(value));
                // i stands on the letter; this moves it to the last digit and the loop steps past
                // it.
                i += digits;
                break;
            }
            // Without enough hex digits both characters stay, and what follows is read as ordinary
            // text.
            out += c;
            out += next;
            break;
        }
        default: // not an escape: keep both characters
            out += c;
            out += next;
        }
    }
    return out;
}

// The event name goes in unescaped, so it must hold no tab or line break.
QString eventLine(const QString &event, const QStringList &parameters)
{
    QString line = event;
    for (const QString &parameter : parameters) {
        line += QLatin1Char('\t');
        line += escapeField(parameter);
    }
    return line;
}

QString statsText(const TQuarnServerStats &stats)
{
    auto number = [](double value) {
        // QString::number always writes a decimal point, whatever the locale, so a value cannot
        // contain the separating comma.
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    };
    return QStringList{number(stats.Value1),          number(stats.Value2),
                       QString::number(stats.Count1), QString::number(stats.Count2),
                       QString::number(stats.Count3), QString::number(stats.Count4),
                       QString::number(stats.Count5), QString::number(stats.Count6)}
        .join(QLatin1Char(','));
}
