/*
 * Limits what received text can do to a view, by blanking line-breaking characters, cutting
 * overlong lines and capping the number of lines. shownLines only splits; its lines still need
 * shownLine if they may hold control characters.
 */
#include "ShownText.h"

#include <algorithm>

QString shownLine(const QString &text)
{
    qsizetype length = text.size();
    if (length > maxShownLineLength) {
        length = maxShownLineLength;
        // Never half of a surrogate pair.
        if (text.at(length - 1).isHighSurrogate())
            --length;
    }
    const char16_t *begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = begin + length;
    // Finds the first character to blank; the copy and the replacing loop are needed only from
    // there on.
    const char16_t *first = std::find_if(begin, end, breaksShownLine);
    if (first == end && length == text.size())
        return text;
    QString shown = text.left(length);
    char16_t *out = reinterpret_cast<char16_t *>(shown.data());
    for (qsizetype i = first - begin; i < length; ++i)
        if (breaksShownLine(out[i]))
            out[i] = u' ';
    if (length < text.size())
        shown += QChar(0x2026);
    return shown;
}

QStringList shownLines(const QString &text, QStringView separator)
{
    QStringList lines;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0) {
            lines << text.mid(from);
            return lines;
        }
        // The last place is kept for the count. With 501 pieces, 499 are kept and the note reports
        // 2; exactly 500 are all shown. The separator must not be empty, as the search advances by
        // its length.
        if (lines.size() == maxShownLines - 1)
            break;
        lines << text.mid(from, at - from);
        from = at + separator.size();
    }
    // Counted, not cut: the lines left out cost nothing.
    qsizetype more = 1;
    for (qsizetype at = text.indexOf(separator, from); at >= 0;
         at = text.indexOf(separator, at + separator.size()))
        ++more;
    lines << QStringLiteral("(%1 more lines not shown)").arg(more);
    return lines;
}
