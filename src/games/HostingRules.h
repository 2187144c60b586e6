#pragma once

#include <QString>
#include <QStringList>

// The decisions of hosting and joining a game that need no window: room kind letters, the
// cut of a hosting text, the join room, addresses and the game program's command line.

// The label shown while hosting: "You are in an " + room + " Game" when the base name starts
// with an upper-case vowel or a blank, else "You are in a " + room + " Game".
QString hostingLabel(const QString &room, const QString &baseName);

// A hosting text (host name, " - ", room) cut at its first hyphen: the host is the text before
// it less the one character in front, the room the text after it less the one behind. A hyphen
// inside the host's name therefore cuts there, as every client does.
struct HostingTextParts
{
    QString host;
    QString room;
};
HostingTextParts splitHostingText(const QString &text);

// The game and kind letter a join starts, from the room part of a hosting text: the adult rooms
// of Glimmix and Tullop ask first and give "a" (joiningRoomKindLetter); a ladder or slow
// suffix is cut off; everything else joins with "e". The kind letters of hosting are
// hostingRoomKindLetter's.
struct JoinRoom
{
    QString room;
    QString kind = QStringLiteral("e");
    bool adultQuestion = false;
};
JoinRoom joinRoomOf(const QString &room);

// Four decimal numbers of 0 to 255 joined by dots, nothing else.
bool isDottedIPv4(const QString &text);

// The game program's four words: player name, address, "true" when hosting else "false", and
// the kind letter.
QStringList gameArguments(const QString &playerName, const QString &address, bool hosting,
                          const QString &kind);
