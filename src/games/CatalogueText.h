#pragma once

#include <QString>
#include <QStringList>

// The games catalogue as text: the lines of a "GAMES" payload, what one line says, and the
// names derived from a game's name.

// Lines of a "GAMES" payload: cut at every "/r/"; empty pieces are lines too.
QStringList splitGamesPayload(const QString &payload);

enum class CatalogueLineKind
{
    Other,  // ignored
    Game,   // "game:" category word, name, version, installer path
    Vornll, // "vornll:" (ignored), name, version, installer path
    Dralll, // "dralll:" the same
    Vers    // "vers:" newest lobby version, ...
};

struct CatalogueLine
{
    CatalogueLineKind kind = CatalogueLineKind::Other;
    // After the kind: three fields each ended by ":", and the rest of the line, colons and all.
    QString field1;
    QString field2;
    QString field3;
    QString field4;
};

// The kind is the text up to and including the first ":", matched exactly.
CatalogueLine parseCatalogueLine(const QString &line);

// The catalogue entry a line names: the room name and the category word the entry is filed
// under. Empty for "vers:" and other lines.
struct CatalogueEntryName
{
    QString name;
    QString category;
};
CatalogueEntryName entryNameOf(const CatalogueLine &line);

// The adult room that comes with a game, or empty: only Glimmix has one.
QString adultRoomOf(const QString &gameName);

// The key of a game's installation record: the name without its first "ADULT" and without
// a ladder or "SLOW" suffix (from the marker to the end).
QString baseName(const QString &name);

// Entries of adult, ladder and slow rooms have invisible download-menu items.
bool isHiddenEntry(const QString &name);

// The letter the game program is told about the kind of room: "a" adult, "t" ladder, "s" slow,
// "e" everything else. When joining only the Glimmix and Tullop adult rooms say "a".
QString hostingRoomKindLetter(const QString &room);
QString joiningRoomKindLetter(const QString &room);
