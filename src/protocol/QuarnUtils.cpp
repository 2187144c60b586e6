/*
 * Cuts the first field off a text that shrinks with each call, once for an owned string and twice
 * for views that just move their bounds.
 */
#include "QuarnUtils.h"

#include <cstring>

QString SplitFirst(QString &text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        QString head;
        // Swapping hands the whole buffer to the head and leaves the text empty, without a copy.
        head.swap(text);
        return head;
    }
    QString head = text.left(at);
    text.remove(0, at + 1);
    return head;
}

QStringView SplitFirst(QStringView &text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        const QStringView head = text;
        text = QStringView();
        return head;
    }
    const QStringView head = text.first(at);
    // A separator at the very end gives at + 1 == size, which sliced accepts as an empty rest.
    text = text.sliced(at + 1);
    return head;
}

QByteArrayView SplitFirst(QByteArrayView &text, char separator)
{
    // memchr directly: this runs several times for every received line.
    const char *found =
        text.isEmpty()
            ? nullptr
            : static_cast<const char *>(std::memchr(text.data(), separator, size_t(text.size())));
    // Empty text skips memchr, as its data pointer may be null, and ends here with an empty head.
    if (!found) {
        const QByteArrayView head = text;
        text = QByteArrayView();
        return head;
    }
    const qsizetype at = found - text.data();
    const QByteArrayView head = text.first(at);
    text = text.sliced(at + 1);
    return head;
}
