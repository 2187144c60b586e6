/*
 * Works out the texts and arguments for hosting and joining a game by string handling alone,
 * without state; joinRoomOf takes the room part that splitHostingText cuts out, and its kind
 * letter fits the last word of gameArguments.
 */
#include "HostingRules.h"

#include "CatalogueText.h"

QString hostingLabel(const QString &room, const QString &baseName)
{
    const QChar first = baseName.isEmpty() ? QChar() : baseName.front();
    // An empty base name leaves a null character, which is not in the list, so it gets "a".
    const bool an = first == QLatin1Char(' ') || QStringLiteral("AEIOU").contains(first);
    return (an ? QStringLiteral("You are in an ") : QStringLiteral("You are in a ")) + room +
           QStringLiteral(" Game");
}

HostingTextParts splitHostingText(const QString &text)
{
    const qsizetype hyphen = text.indexOf(QLatin1Char('-'));
    if (hyphen < 0)
        return {};
    // "Ann - Chess" has its hyphen at 4: left(3) is "Ann" and mid(6) is "Chess". The qMax matters
    // for a hyphen at 0, as left(-1) would return the whole text.
    return {text.left(qMax<qsizetype>(0, hyphen - 1)), text.mid(hyphen + 2)};
}

JoinRoom joinRoomOf(const QString &room)
{
    JoinRoom join{room, joiningRoomKindLetter(room), false};
    if (join.kind == QLatin1String("a")) {
        join.adultQuestion = true;
        join.room = room.contains(QLatin1String("Glimmix")) ? QStringLiteral("glimmix")
                                                              : QStringLiteral("tullop");
    }
    // The kind letter was already taken from the uncut name. The first suffix found ends the
    // search, and everything from it on goes.
    for (const char *suffix : {"VORNLADDER", "DRALLADDER", "SLOW"}) {
        const qsizetype at = join.room.indexOf(QLatin1String(suffix));
        if (at >= 0) {
            join.room.truncate(at);
            break;
        }
    }
    return join;
}

bool isDottedIPv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        // At most three digits keep toInt within range; leading zeros pass, as in "007".
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

QStringList gameArguments(const QString &playerName, const QString &address, bool hosting,
                          const QString &kind)
{
    return {playerName, address, hosting ? QStringLiteral("true") : QStringLiteral("false"), kind};
}
