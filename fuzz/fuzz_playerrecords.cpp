// Player records as a server sends them (ADDGUEST, each entry of a room join), through the
// parse, the list entries made of them and the entry splits the lists and menus use.
#include "PlayerRecords.h"
#include "WireText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        fromWire(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const PlayerRecord record = parsePlayerRecord(text);
    // The parts come from the text, so together they are never longer than it.
    if (record.name.size() + record.picture.size() + record.room.size() > text.size() + 1)
        __builtin_trap();
    const QString online = lbnamesEntry(record);
    const QString inRoom = gameroomEntry(record);
    const PlayerEntry entry = splitPlayerEntry(inRoom);
    const PlayerEntry plain = splitPlayerEntry(online);
    const QLatin1Char colon(':');
    if (!record.name.contains(colon)) {
        if (playerEntryName(online) != record.name || entry.name != record.name)
            __builtin_trap();
        if (!record.picture.contains(colon) && !record.room.contains(colon) &&
            (plain.room != record.room || entry.remainder != u'[' + record.game + u']' ||
             playerEntryRoom(inRoom) != record.room))
            __builtin_trap();
    }
    const int picture = playerPictureIndex(record.picture, 242);
    if (picture < 0 || picture > 241)
        __builtin_trap();
    (void)playerRowText(entry);
    (void)enterAlertRecord(record.room, record.name);
    (void)friendEntryName(friendEntry(record.name, record.room.isEmpty()));
    return 0;
}
