#include "LinkFinder.h"

#include "ChatView.h"
#include "Shell.h"
#include "WordFilter.h"

#include <QTextDocument>

#include <algorithm>

const std::array<const char *, 8> URLPrefixes = {
    "http://", "ftp://", "file://", "gopher://", "telnet://", "news:", "mailto:", "www.",
};

QString TextSource::text(int from, int to) const
{
    from = std::clamp(from, 0, length());
    to = std::clamp(to, from, length());
    QString result;
    result.reserve(to - from);
    for (int i = from; i < to; ++i)
        result.append(at(i));
    return result;
}

int DocumentTextSource::length() const
{
    // The document counts one more character: the paragraph end after its last block.
    return m_document->characterCount() - 1;
}

QChar DocumentTextSource::at(int position) const
{
    const QChar c = m_document->characterAt(position);
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
        return QLatin1Char('\n');
    return c;
}

namespace {

bool isWordBreak(QChar c)
{
    return c.isSpace();
}

// Link words end at a space or a line end only.
bool isLinkSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Characters that may end a link: the slash, the digits and the lower-case letters.
bool mayEndLink(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'/' && u <= u'9') || (u >= u'a' && u <= u'z');
}

} // namespace

int wordStartAtOrBefore(const TextSource &text, int position)
{
    const int length = text.length();
    int i = std::clamp(position, 0, length);
    while (i > 0 && (i >= length || isWordBreak(text.at(i))))
        --i;
    while (i > 0 && !isWordBreak(text.at(i - 1)))
        --i;
    return i;
}

int nextWordStart(const TextSource &text, int position)
{
    const int length = text.length();
    int i = std::clamp(position, 0, length);
    while (i < length && !isWordBreak(text.at(i)))
        ++i;
    while (i < length && isWordBreak(text.at(i)))
        ++i;
    return i;
}

QString FindURLInRange(const TextSource &source, CharRange &range)
{
    const int a0 = range.start;
    int wordFrom = 0;
    int wordTo = 0;
    if (range.start == range.end) {
        wordFrom = wordStartAtOrBefore(source, a0);
        wordTo = nextWordStart(source, wordFrom);
    } else {
        // One character more, so the separator after the word is fetched too.
        range.end += 1;
        wordFrom = a0;
        wordTo = range.end;
    }
    wordFrom = std::clamp(wordFrom, 0, source.length());
    const QString fetched = source.text(wordFrom, wordTo);
    if (fetched.isEmpty())
        return {};

    // The word around the range's start, with the separators that bound it.
    const int last = int(fetched.size()) - 1;
    const int origin = std::clamp(a0 - wordFrom, 0, last);
    int first = origin;
    while (first > 0 && !isLinkSeparator(fetched.at(first)))
        --first;
    int end = origin;
    while (end < last && !isLinkSeparator(fetched.at(end)))
        ++end;
    const QString word = fetched.mid(first, end - first + 1);
    const int wordStart = wordFrom + first;
    range = {wordStart, wordStart + int(word.size())};

    const QString lower = lowerSameLength(word);
    qsizetype prefixAt = -1;
    qsizetype prefixLength = 0;
    for (const char *prefix : URLPrefixes) {
        prefixAt = lower.indexOf(QLatin1String(prefix));
        if (prefixAt >= 0) {
            prefixLength = qsizetype(qstrlen(prefix));
            break;
        }
    }
    if (prefixAt < 0)
        return {};

    qsizetype linkLast = lower.indexOf(QLatin1Char('\n'), prefixAt);
    if (linkLast < 0)
        linkLast = lower.size() - 1;
    while (linkLast >= prefixAt && !mayEndLink(lower.at(linkLast)))
        --linkLast;
    const QString link = word.mid(prefixAt, linkLast - prefixAt + 1);
    if (link.size() <= prefixLength)
        return {};

    range = {wordStart + int(prefixAt), wordStart + int(prefixAt + link.size())};
    return link;
}

QString FindURLInRange(const QTextDocument *document, CharRange &range)
{
    return FindURLInRange(DocumentTextSource(document), range);
}

namespace {

// The link under a point and its range in the view's positions, per the word around the
// character there.
QString linkAtPoint(const ChatView *view, int x, int y, qint64 *from, qint64 *to)
{
    const qint64 position = view->characterAt(QPoint(x, y));
    if (position < 0)
        return {};
    const qsizetype line = view->lineOfPosition(position);
    const qint64 lineStart = view->positionOfLine(line);
    const StringTextSource source(view->lineText(line));
    const int column = int(position - lineStart);
    if (column >= source.length())
        return {};
    CharRange range{wordStartAtOrBefore(source, column), nextWordStart(source, column)};
    const QString link = FindURLInRange(source, range);
    *from = lineStart + range.start;
    *to = lineStart + range.end;
    return link;
}

} // namespace

bool IsURLAtPoint(const ChatView *view, int x, int y)
{
    qint64 from = 0;
    qint64 to = 0;
    return !linkAtPoint(view, x, y, &from, &to).isEmpty();
}

QString OpenURLAtPoint(ChatView *view, int x, int y)
{
    qint64 from = 0;
    qint64 to = 0;
    const QString link = linkAtPoint(view, x, y, &from, &to);
    if (link.isEmpty())
        return {};
    view->setSelection(from, to);
    // Whether the shell opened it is not our concern; a refused link simply does nothing.
    Shell::openLink(link);
    return link;
}
