/*
 * Cuts the server's "+" separated records into parts, builds from them the ":" separated entries
 * the player lists hold, and takes those entries apart again for drawing and look-ups. The
 * functions share no state and may be called in any order; two of them write into a buffer the
 * caller owns and can reuse. The views made by parsePlayerRecordView point into the text they were
 * given, so that text must outlive them. The rest picks notice colours and picture indexes and
 * assembles the "|" separated admin commands.
 */
#include "PlayerRecords.h"

#include <algorithm>

namespace {
// The protocol's cut: the text before the first separator, the rest kept (from moves past
// it); with no separator the part is empty and the text stays for the next part.
QStringView cutPart(QStringView text, qsizetype &from, char16_t separator)
{
    // A plain loop: the parts are a few characters long.
    const char16_t *units = text.utf16();
    // from moves only when a separator is found, so a failed cut leaves the same text to the next
    // part and, in the end, to the game.
    for (qsizetype at = from; at < text.size(); ++at) {
        if (units[at] == separator) {
            const QStringView head = text.sliced(from, at - from);
            from = at + 1;
            return head;
        }
    }
    return {};
}
} // namespace

PlayerRecordView parsePlayerRecordView(QStringView text)
{
    PlayerRecordView record;
    qsizetype from = 0;
    // The order of the cuts is the record's format. "Ann++Hall+A+B" gives Ann, the picture "1",
    // Hall and the game "A+B". "Ann+2" gives the name Ann, but the 2 has no "+" after it, so the
    // picture becomes "1", the room stays empty and the game is "2".
    record.name = cutPart(text, from, u'+');
    record.picture = cutPart(text, from, u'+');
    if (record.picture.isEmpty())
        record.picture = u"1";
    record.room = cutPart(text, from, u'+');
    record.game = from == 0 ? text : text.sliced(from);
    return record;
}

PlayerRecord parsePlayerRecord(const QString &text)
{
    const PlayerRecordView view = parsePlayerRecordView(text);
    // With no "+" at all the game is the whole text: shared rather than copied.
    const bool wholeGame = view.game.size() == text.size();
    // The sizes are equal only if no cut succeeded, since each one takes at least its separator
    // off the front.
    return {view.name.toString(), view.picture.toString(), view.room.toString(),
            wholeGame ? text : view.game.toString()};
}

// The picture 2 and the room Hall need 1 + 4 + 3 = 8 units for ":2:Hall:". The views in record
// must not point into out, because the resize may move or overwrite its text.
void lbnamesEntryTail(const PlayerRecordView &record, QString &out)
{
    // Written in place: after the first records out has the capacity it needs.
    out.resize(record.picture.size() + record.room.size() + 3);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    *to++ = u':';
    to = std::copy(record.picture.utf16(), record.picture.utf16() + record.picture.size(), to);
    *to++ = u':';
    to = std::copy(record.room.utf16(), record.room.utf16() + record.room.size(), to);
    *to = u':';
}

void appendBracketed(QString &out, QStringView text)
{
    // The old length is taken before the resize and the pointer after it, as growing may move the
    // buffer. For the same reason text must not be a view into out.
    const qsizetype at = out.size();
    out.resize(at + text.size() + 2);
    char16_t *to = reinterpret_cast<char16_t *>(out.data()) + at;
    *to++ = u'[';
    to = std::copy(text.utf16(), text.utf16() + text.size(), to);
    *to = u']';
}

QString lbnamesEntry(const PlayerRecord &record)
{
    QString entry;
    entry.reserve(record.name.size() + record.picture.size() + record.room.size() + 3);
    entry.append(record.name).append(u':').append(record.picture).append(u':');
    entry.append(record.room).append(u':');
    return entry;
}

QString gameroomEntry(const PlayerRecord &record)
{
    QString entry = lbnamesEntry(record);
    entry.reserve(entry.size() + record.game.size() + 2);
    // An empty game still gets its brackets; playerRowText recognises the "[]".
    entry.append(u'[').append(record.game).append(u']');
    return entry;
}

PlayerEntry splitPlayerEntry(const QString &entry)
{
    PlayerEntry parts;
    // When a ":" is missing, the part being read takes the rest of the entry and the later parts
    // stay empty. Past the third ":" nothing is cut any more, so "Ann:2:Hall:[a:b]" keeps "[a:b]"
    // whole as its remainder.
    const qsizetype first = entry.indexOf(QLatin1Char(':'));
    if (first < 0) {
        parts.name = entry;
        return parts;
    }
    parts.name = entry.left(first);
    const qsizetype second = entry.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0) {
        parts.picture = entry.mid(first + 1);
        return parts;
    }
    parts.picture = entry.mid(first + 1, second - first - 1);
    const qsizetype third = entry.indexOf(QLatin1Char(':'), second + 1);
    if (third < 0) {
        parts.room = entry.mid(second + 1);
        return parts;
    }
    parts.room = entry.mid(second + 1, third - second - 1);
    parts.remainder = entry.mid(third + 1);
    return parts;
}

QString playerEntryName(const QString &entry)
{
    const qsizetype first = entry.indexOf(QLatin1Char(':'));
    return first < 0 ? entry : entry.left(first);
}

QString playerEntryRoom(const QString &entry)
{
    return splitPlayerEntry(entry).room;
}

QString playerEntryRoom(const SplitText &entry)
{
    // The ":" are counted over the whole entry: a name with one in it moves them.
    const QStringView tail = entry.tail;
    if (entry.head.contains(QLatin1Char(':')) || !tail.startsWith(QLatin1Char(':')))
        return playerEntryRoom(entry.toString());
    // The search starts at 1 because the ":" at 0 is the one that ends the name. In ":2:Hall:"
    // second is 2 and third is 7, so the room is the 4 units from 3 on.
    const qsizetype second = tail.indexOf(QLatin1Char(':'), 1);
    if (second < 0)
        return {};
    const qsizetype third = tail.indexOf(QLatin1Char(':'), second + 1);
    return (third < 0 ? tail.sliced(second + 1) : tail.sliced(second + 1, third - second - 1))
        .toString();
}

QString playerRowText(const PlayerEntry &entry)
{
    if (entry.remainder == QLatin1String("[]"))
        return entry.name;
    return entry.name + QLatin1Char(' ') + entry.remainder;
}

int playerPictureIndex(const QString &picture, int pictureCount)
{
    bool ok = false;
    const int number = picture.toInt(&ok);
    // "abc" and "-3" both give 1, while 0 is a valid index and is kept. With 10 pictures, 25 gives
    // 9.
    if (!ok || number < 0)
        return 1;
    return qMin(number, pictureCount - 1);
}

QString friendEntry(const QString &name, bool online)
{
    // The state is exactly one character, "0Ann" online and "1Ann" offline, because
    // friendEntryName drops just the first one.
    return (online ? QLatin1Char('0') : QLatin1Char('1')) + name;
}

std::optional<quint32> noticeColour(bool friendOnline, bool friendOffline, int showChoice)
{
    // A friend going offline is announced whatever the choice. A friend online under another
    // choice than 0 or 1 falls through both tests and gets no notice.
    if (friendOffline || (friendOnline && (showChoice == 0 || showChoice == 1)))
        return noticeBlue;
    if (!friendOnline && showChoice == 0)
        return noticeNavy;
    return std::nullopt;
}

QString enterAlertRecord(const QString &room, const QString &name)
{
    return room + QLatin1Char('+') + name + QLatin1Char('+');
}

bool isModeratorLevel(const QString &level)
{
    return level == QLatin1String("T") || level == QLatin1String("H");
}

QString silenceCommand(const QString &ownName, const QString &target, int minutes)
{
    // The last field is closed by a "|" too: "Ann|SILENCE|Bob|30|".
    return ownName + QStringLiteral("|SILENCE|") + target + QLatin1Char('|') +
           QString::number(minutes) + QLatin1Char('|');
}

QString unsilenceCommand(const QString &ownName, const QString &target)
{
    return ownName + QStringLiteral("|UNSILENCE|") + target + QLatin1Char('|');
}

QString bootCommand(const QString &ownName, const QString &target)
{
    return ownName + QStringLiteral("|BOOT|") + target + QLatin1Char('|');
}
