#pragma once

#include <QString>

#include <optional>

// What a typed line or a received chat payload turns into. No widgets: the lobby window
// writes the results into its views and onto the wire.

constexpr quint32 chatNavy = 0x800000;
constexpr quint32 chatRed = 0x0000FF;
constexpr quint32 chatBlue = 0xFF0000;
constexpr quint32 chatMaroon = 0x000080;
constexpr quint32 chatYellow = 0x00FFFF;

// A payload is text "|" colour text; the text ends at the first "|".
QString chatPayload(const QString &text, quint32 color);
struct ChatPayload
{
    QString text;
    QString colorText;
};
ChatPayload splitChatPayload(const QString &payload);
// The colour a receiver shows a line in: the sender's, or navy when it cannot be read.
quint32 chatColorOrNavy(const QString &colorText);

// A payload "/ignored+name": the named player ignores the user. Gives the name.
std::optional<QString> ignoredNotice(const QString &payload);
QString ignoringSentence(const QString &name);
// Server announcements travel inside chat and are never shown there.
bool isHiddenAnnouncement(const QString &payload);

// A line shown in a view, with its colour.
struct ShownLine
{
    QString line;
    quint32 color = 0;
};

// Enter in the room input: the echo and the text that is sent (the typed line unchanged).
struct RoomSend
{
    ShownLine echo;
    QString payload;
};
RoomSend roomInput(const QString &typed, const QString &ownName, quint32 textColor,
                   quint32 actionColor);
// Enter in the lobby-wide input: the payload, or nothing for a "/24 " line.
std::optional<QString> lobbyInput(const QString &typed, quint32 textColor, quint32 actionColor);

// A received room line (already filtered): what the room view shows, if anything.
std::optional<QString> roomLine(const QString &sender, const QString &filtered);
// A received lobby-wide line (already filtered) that is not an announcement.
QString lobbyLine(const QString &sender, const QString &filtered);
// The text of a tournament announcement ("/tn " removed), when the line is one.
std::optional<QString> announcementBody(const QString &filtered);

// The ladder call: echo and payload.
RoomSend ladderCall(const QString &ownName, quint32 actionColor);

// The flood guard shared by both inputs.
constexpr int spamLimit = 10;    // more lines than this are refused
constexpr int spamTickSpan = 20; // after this many ticks (and one more) the count drops
constexpr int spamRelief = 10;   // by this much
inline bool spamRefused(int count)
{
    return count > spamLimit;
}
// One tick of the main window's timer.
void spamStep(int &chatSpamCount, int &spamTickCount);

// The lobby-wide input holds at most this many characters.
constexpr int chatInputLimit = 400;
