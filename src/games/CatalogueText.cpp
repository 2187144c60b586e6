/*
 * Cuts the games payload into lines, splits each line into a kind and four fields, and derives
 * names from the result. The markers ADULT, VORNLADDER, DRALLADDER and SLOW inside a room name
 * carry its type: entryNameOf and adultRoomOf add them, while baseName, isHiddenEntry and the
 * letter functions look for them. Marker searches are case-sensitive, so a name must keep its
 * spelling on the way through.
 */
#include "CatalogueText.h"

namespace {

const QString lineBreak = QStringLiteral("/r/");
const QString adult = QStringLiteral("ADULT");
const QString vornLadder = QStringLiteral("VORNLADDER");
const QString dralLadder = QStringLiteral("DRALLADDER");
const QString slow = QStringLiteral("SLOW");

// The cut rule of the protocol: the text before the first colon; the rest keeps what follows.
// No colon: everything, and the rest is empty.
QString cutField(QString &rest)
{
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        QString all = rest;
        rest.clear();
        return all;
    }
    QString head = rest.left(colon);
    rest.remove(0, colon + 1);
    return head;
}

} // namespace

QStringList splitGamesPayload(const QString &payload)
{
    return payload.split(lineBreak, Qt::KeepEmptyParts);
}

CatalogueLine parseCatalogueLine(const QString &line)
{
    CatalogueLine parsed;
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return parsed;
    // The colon is part of the compared text. A line without a colon or with an unknown kind
    // returns early as Other, its fields empty.
    const QStringView kind = QStringView(line).left(colon + 1);
    if (kind == QLatin1String("game:"))
        parsed.kind = CatalogueLineKind::Game;
    else if (kind == QLatin1String("vornll:"))
        parsed.kind = CatalogueLineKind::Vornll;
    else if (kind == QLatin1String("dralll:"))
        parsed.kind = CatalogueLineKind::Dralll;
    else if (kind == QLatin1String("vers:"))
        parsed.kind = CatalogueLineKind::Vers;
    else
        return parsed;
    QString rest = line.mid(colon + 1);
    parsed.field1 = cutField(rest);
    parsed.field2 = cutField(rest);
    parsed.field3 = cutField(rest);
    // The last field is not cut, so "game:Dice:Foo:12:x:y" gives Dice, Foo, 12 and "x:y". A line
    // that ends early leaves the later fields empty.
    parsed.field4 = rest;
    return parsed;
}

CatalogueEntryName entryNameOf(const CatalogueLine &line)
{
    switch (line.kind) {
    case CatalogueLineKind::Game:
        return {line.field2, line.field1};
    case CatalogueLineKind::Vornll:
        return {line.field2 + vornLadder, QStringLiteral("VORNLadder")};
    case CatalogueLineKind::Dralll:
        return {line.field2 + dralLadder, QStringLiteral("DRALLadder")};
    case CatalogueLineKind::Vers:
    case CatalogueLineKind::Other:
        break;
    }
    return {};
}

QString adultRoomOf(const QString &gameName)
{
    // Case is ignored in the comparison, but the result keeps the spelling it was given.
    if (gameName.toLower() == QLatin1String("glimmix"))
        return adult + gameName;
    return {};
}

QString baseName(const QString &name)
{
    QString base = name;
    const qsizetype adultAt = base.indexOf(adult);
    if (adultAt >= 0)
        base.remove(adultAt, adult.size());
    // The markers are tried in this order and only the first one found cuts the name:
    // "FooVORNLADDER" becomes "Foo", and "ADULTGlimmix" has already become "Glimmix" above.
    for (const QString &suffix : {vornLadder, dralLadder, slow}) {
        const qsizetype at = base.indexOf(suffix);
        if (at >= 0) {
            base.truncate(at);
            break;
        }
    }
    return base;
}

bool isHiddenEntry(const QString &name)
{
    return name.contains(adult) || name.contains(dralLadder) || name.contains(vornLadder) ||
           name.contains(slow);
}

QString hostingRoomKindLetter(const QString &room)
{
    // The order of the tests decides for a name with several markers: adult comes before ladder,
    // and ladder before slow.
    if (room.contains(adult))
        return QStringLiteral("a");
    if (room.contains(vornLadder) || room.contains(dralLadder))
        return QStringLiteral("t");
    if (room.contains(slow))
        return QStringLiteral("s");
    return QStringLiteral("e");
}

QString joiningRoomKindLetter(const QString &room)
{
    // Ladder and slow rooms also get "e" here, unlike in hostingRoomKindLetter.
    if (room.contains(adult) &&
        (room.contains(QLatin1String("Glimmix")) || room.contains(QLatin1String("Tullop"))))
        return QStringLiteral("a");
    return QStringLiteral("e");
}
