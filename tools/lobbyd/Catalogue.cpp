/*
 * Turns text into the lists and payloads the lobby sends out. A catalogue file passes through
 * readTextLines() and setLines(), which asks roomsOfLine() what rooms each line implies and fills
 * the line list and the room list together, so the two stay in step. messages() then packs the
 * kept lines into bounded payloads. News shares the file reader and the "/r/" separator but keeps
 * its first line apart as the id.
 */
#include "Catalogue.h"

#include "QuarnUtils.h"

#include <QFile>

namespace {

const QString lineBreak = QStringLiteral("/r/");

// Characters a room title cannot hold: they would cut the player records ("+") or the
// protocol fields ("|") it travels in.
bool usableTitle(const QString &title)
{
    return !title.isEmpty() && !title.contains(QLatin1Char('+')) &&
           !title.contains(QLatin1Char('|')) && !title.contains(QLatin1Char('^'));
}

// Failure shows in the error text, not in the list: an empty file still gives one empty line, and
// a final line feed gives an empty last entry. Both callers cope with such entries.
QStringList readTextLines(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

} // namespace

// "game:Cards:Glimmix" has the kind "game:", the category "Cards" and the name "Glimmix", and
// gives "Glimmix" and "ADULTGlimmix". The Glimmix test ignores case, but the added room keeps the
// spelling of the line.
QStringList Catalogue::roomsOfLine(const QString &line)
{
    QString rest = line;
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    const QString kind = rest.left(colon + 1);
    rest = rest.mid(colon + 1);
    SplitFirst(rest, QLatin1Char(':')); // category word, or ignored
    const QString name = SplitFirst(rest, QLatin1Char(':'));
    if (kind == QLatin1String("game:")) {
        // The main lobby's own line gives the clients its node in the rooms tree; the room
        // itself is always there.
        if (name == QLatin1String("[Lobby Chat]"))
            return {};
        QStringList rooms{name};
        if (name.toLower() == QLatin1String("glimmix"))
            rooms.append(QStringLiteral("ADULT") + name);
        return rooms;
    }
    if (kind == QLatin1String("vornll:"))
        return {name + QStringLiteral("VORNLADDER")};
    if (kind == QLatin1String("dralll:"))
        return {name + QStringLiteral("DRALLADDER")};
    return {};
}

void Catalogue::setLines(const QStringList &lines, QStringList *warnings)
{
    m_lines.clear();
    m_rooms = QStringList{LobbyRoom};
    int number = 0;
    for (const QString &line : lines) {
        // Blank lines count too, so the number in a warning matches the line in the file.
        ++number;
        if (line.trimmed().isEmpty())
            continue;
        const QStringList rooms = roomsOfLine(line);
        // messages() joins lines with "/r/", so a line holding it would reach clients as two. A
        // line that implies no room passes the title checks and is kept.
        bool usable = !line.contains(lineBreak);
        for (const QString &room : rooms)
            usable = usable && usableTitle(room) && room != LobbyRoom;
        if (!usable) {
            if (warnings)
                warnings->append(
                    QStringLiteral("catalogue line %1 skipped: a game name must be non-empty "
                                   "and hold no \"+\", \"|\" or \"^\", and no line may hold "
                                   "\"/r/\"")
                        .arg(number));
            continue;
        }
        m_lines.append(line);
        // A repeated game stays in the line list twice but gets one room.
        for (const QString &room : rooms)
            if (!m_rooms.contains(room))
                m_rooms.append(room);
    }
}

bool Catalogue::loadFile(const QString &path, QString *error, QStringList *warnings)
{
    QString readError;
    const QStringList lines = readTextLines(path, &readError);
    if (!readError.isEmpty()) {
        *error = readError;
        return false;
    }
    // Reached only after a successful read, so a failed reload leaves the previous catalogue in
    // place.
    setLines(lines, warnings);
    return true;
}

QStringList Catalogue::messages(int bound) const
{
    QStringList payloads;
    QString current;
    bool started = false;
    for (const QString &line : m_lines) {
        // The separator counts towards the bound: at 512, a payload of 300 characters takes a line
        // of 209 (300 + 3 + 209), while one of 210 starts the next payload.
        if (started && current.size() + lineBreak.size() + line.size() > bound) {
            payloads.append(current);
            current.clear();
            started = false;
        }
        if (started)
            current += lineBreak;
        current += line;
        started = true;
    }
    // An empty catalogue still yields one payload, an empty one.
    if (started || payloads.isEmpty())
        payloads.append(current);
    return payloads;
}

bool News::loadFile(const QString &path, News *news, QString *error)
{
    QString readError;
    QStringList lines = readTextLines(path, &readError);
    if (!readError.isEmpty()) {
        *error = readError;
        return false;
    }
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (lines.isEmpty()) {
        *error = QStringLiteral("%1 is empty; its first line must be the news id").arg(path);
        return false;
    }
    const QString id = lines.takeFirst().trimmed();
    if (id.contains(QLatin1Char('|'))) {
        *error = QStringLiteral("the news id in %1 must not contain \"|\"").arg(path);
        return false;
    }
    news->id = id;
    // Blank lines between news lines survive: "42", "Hi", "", "Bye" gives the id "42" and the body
    // "Hi/r//r/Bye".
    news->body = lines.join(lineBreak);
    return true;
}

News News::fromText(const QString &text)
{
    QString rest = text;
    News news;
    // Only the first "|" separates, so the body may hold more of them; the id may not, which is
    // why loadFile() refuses one there.
    news.id = SplitFirst(rest, QLatin1Char('|'));
    news.body = rest;
    return news;
}
