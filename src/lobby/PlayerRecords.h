#pragma once

#include "TextIndex.h"

#include <QString>

#include <optional>

// Player records as the server sends them, the entry texts of the player, friends and ignored
// lists, and the decisions around them that need no widget.

// "name+picture+room+game": name, picture and room are each cut at the next "+"; the game is
// whatever is left, "+" characters included. An empty picture is taken as "1".
struct PlayerRecord
{
    QString name;
    QString picture;
    QString room;
    QString game;
};
PlayerRecord parsePlayerRecord(const QString &text);
// The same parts as views into the record's text (the picture "1" when empty), for taking a
// record apart without copying it.
struct PlayerRecordView
{
    QStringView name;
    QStringView picture;
    QStringView room;
    QStringView game;
};
PlayerRecordView parsePlayerRecordView(QStringView text);

// name:picture:room:
QString lbnamesEntry(const PlayerRecord &record);
// name:picture:room:[game]
QString gameroomEntry(const PlayerRecord &record);
// What follows the name in the first, ":picture:room:", into out (emptied first; its capacity
// serves the next record).
void lbnamesEntryTail(const PlayerRecordView &record, QString &out);
// "[text]" added to out; with the above, ":picture:room:[game]" of the room list.
void appendBracketed(QString &out, QStringView text);

// The parts of a player-list entry; remainder is what follows the third ":" ("" for the
// online list, "[game]" for the room list).
struct PlayerEntry
{
    QString name;
    QString picture;
    QString room;
    QString remainder;
};
PlayerEntry splitPlayerEntry(const QString &entry);
// The text before the first ":"; the whole entry when there is none.
QString playerEntryName(const QString &entry);
// The text between the second and third ":".
QString playerEntryRoom(const QString &entry);
// The same for an entry given as the name and what follows it.
QString playerEntryRoom(const SplitText &entry);
// What a row shows: the name and the remainder, or the name alone for an empty game.
QString playerRowText(const PlayerEntry &entry);

// The index into the player pictures: 1 for anything that is not a number, the last picture
// for a number past the end.
int playerPictureIndex(const QString &picture, int pictureCount);

// Friends entries carry the online state in front of the name.
QString friendEntry(const QString &name, bool online);
inline bool friendEntryOnline(const QString &entry)
{
    return entry.startsWith(QLatin1Char('0'));
}
inline QString friendEntryName(const QString &entry)
{
    return entry.mid(1);
}

// Notices about a player: blue for a friend shown offline, or for one shown online when the
// "Show" choice is "Show All" (0) or "Show Only Friends" (1); navy for anyone else with
// "Show All"; nothing otherwise. Colours are 0x00BBGGRR.
constexpr quint32 noticeBlue = 0xFF0000;
constexpr quint32 noticeNavy = 0x800000;
std::optional<quint32> noticeColour(bool friendOnline, bool friendOffline, int showChoice);

// room+name+, an entry of the waiting enter alerts.
QString enterAlertRecord(const QString &room, const QString &name);

// Membership letters of moderators.
bool isModeratorLevel(const QString &level);

// The texts handed to SendAdmin.
QString silenceCommand(const QString &ownName, const QString &target, int minutes);
QString unsilenceCommand(const QString &ownName, const QString &target);
QString bootCommand(const QString &ownName, const QString &target);
