// A received chat payload as the views get it: the split into text and colour, the word
// filter, the room and lobby lines, a private message's lines, and link finding in the line.
#include "ChatText.h"
#include "LinkFinder.h"
#include "MessageText.h"
#include "ShownText.h"
#include "WireText.h"
#include "WordFilter.h"

#include <cstddef>
#include <cstdint>

namespace {

// The filter's rule the slow way, for texts short enough: each word in turn, every occurrence
// masked, searching on from the mask.
QString maskWordByWord(const QString &text)
{
    static const QString mask = QStringLiteral("****");
    QString result = text;
    QString lower = lowerSameLength(text);
    for (const char *word : FilteredWords) {
        const QLatin1String needle(word);
        for (qsizetype at = lower.indexOf(needle); at >= 0; at = lower.indexOf(needle, at)) {
            lower.replace(at, needle.size(), mask);
            result.replace(at, needle.size(), mask);
        }
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        fromWire(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const ChatPayload payload = splitChatPayload(text);
    (void)chatColorOrNavy(payload.colorText);
    (void)ignoredNotice(text);
    const QString filtered = FilterWords(payload.text);
    if (ContainsFilteredWord(filtered) || filtered.size() > payload.text.size())
        __builtin_trap();
    if (payload.text.size() <= 4096 && filtered != maskWordByWord(payload.text))
        __builtin_trap();
    if (const auto line = roomLine(QStringLiteral("amy"), filtered))
        (void)shownLine(*line);
    const QString shown = shownLine(lobbyLine(QStringLiteral("amy"), filtered));
    for (const QChar c : shown)
        if (breaksShownLine(c.unicode()))
            __builtin_trap();

    const ReceivedPm pm = splitReceivedPm(text);
    if (pm.lines.isEmpty() || pm.body != pm.lines.join(u'\n'))
        __builtin_trap();
    for (const QString &line : pm.lines)
        for (const QChar c : line)
            if (breaksShownLine(c.unicode()))
                __builtin_trap();

    // Links around a few places of the line, as the pointer would find them.
    const StringTextSource source(shown);
    const int length = source.length();
    for (int i = 0; i < 4 && size > 0; ++i) {
        const int at = length == 0 ? 0 : int(data[i % size] * 7919u % unsigned(length));
        CharRange range{at, at};
        const QString link = FindURLInRange(source, range);
        if (!link.isEmpty() && (range.start < 0 || range.end > length || range.start > range.end))
            __builtin_trap();
    }
    return 0;
}
