// The news and tournament announcements as they come in chat: the split into the news id and
// its lines, the announcement's lines, and each as the views show it.
#include "NoticeText.h"
#include "ShownText.h"
#include "WireText.h"

#include <cstddef>
#include <cstdint>

namespace {

void checkShown(const QString &line)
{
    const QString shown = shownLine(line);
    if (shown.size() > maxShownLineLength + 1)
        __builtin_trap();
    for (const QChar c : shown)
        if (breaksShownLine(c.unicode()))
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        fromWire(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const News news = splitNews(text);
    // The id and the lines are the text again, nothing lost and nothing made up.
    if (news.id.contains(u'|') || news.lines.isEmpty() || news.lines.size() > maxShownLines)
        __builtin_trap();
    if (news.lines.size() < maxShownLines) {
        const QString body = news.lines.join(QStringLiteral("/r/"));
        if ((text.contains(u'|') ? news.id + u'|' + body : body) != text)
            __builtin_trap();
    }
    for (const QString &line : news.lines)
        checkShown(line);

    const qsizetype cut = text.indexOf(u'|');
    const QString sender = cut < 0 ? QString() : text.left(cut);
    const QStringList lines = announcementLines(sender, text.mid(cut + 1));
    if (lines.isEmpty() || lines.size() > maxShownLines + 2)
        __builtin_trap();
    for (const QString &line : lines)
        checkShown(line);
    return 0;
}
