/*
 * Writes and checks the block at the end of an installer that says how the file divides into stub,
 * program, name and version. Reading works from the end: the magic gives the kind, the four sizes
 * must then account for the whole file, and only after that are the two texts located and checked.
 * trailer() and read() use the same byte offsets, so a change to one needs the same change in the
 * other. The program's own bytes are not looked at here.
 */
#include "SetupPayload.h"

#include <QtEndian>

#include <cstring>

namespace SetupPayload {

namespace {

constexpr char GameMagic[] = "ZVSETUP1";
constexpr char LobbyMagic[] = "ZVLSETUP";
// The arrays above also hold a terminating zero, which is not part of the magic, so every use
// passes this size explicitly.
constexpr qsizetype MagicSize = 8;

std::optional<Kind> kindOf(QByteArrayView magic)
{
    if (magic == QByteArrayView(GameMagic, MagicSize))
        return Kind::Game;
    if (magic == QByteArrayView(LobbyMagic, MagicSize))
        return Kind::Lobby;
    return std::nullopt;
}

bool isAsciiAlnum(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The first character must be a letter or digit even when extra would allow it later: with u".-_"
// the text "1.0-rc1" passes, while ".1" and "-1" do not.
bool isValidText(const QString &text, qsizetype maxSize, QStringView extra)
{
    if (text.isEmpty() || text.size() > maxSize || !isAsciiAlnum(text.front()))
        return false;
    for (QChar c : text) {
        if (!isAsciiAlnum(c) && !extra.contains(c))
            return false;
    }
    return true;
}

// Reads exactly size bytes at offset; false on a short read.
bool readAt(QFile &file, qint64 offset, qint64 size, QByteArray *bytes)
{
    if (!file.seek(offset))
        return false;
    *bytes = file.read(size);
    return bytes->size() == size;
}

// ASCII only: the checks that follow are on ASCII too, and a stray byte must not pass as a
// replacement character.
std::optional<QString> asciiText(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return std::nullopt;
    }
    // With only bytes below 0x80 left, Latin-1 gives one identical character per byte, so the
    // length limits count the same in both forms.
    return QString::fromLatin1(bytes);
}

} // namespace

bool isValidGameName(const QString &name)
{
    return isValidText(name, MaxNameSize, u"_-");
}

bool isValidVersion(const QString &version)
{
    return isValidText(version, MaxVersionSize, u".-_");
}

bool isLobbyName(const QString &name)
{
    return name.compare(LobbyName, Qt::CaseInsensitive) == 0;
}

// The sizes are cast without a check, so the caller has to keep them within the bounds that read()
// enforces.
QByteArray trailer(Kind kind, qint64 stubSize, qint64 programSize, qsizetype nameSize,
                   qsizetype versionSize)
{
    QByteArray bytes(TrailerSize, '\0');
    char *at = bytes.data();
    // The fields fill the 32 bytes without a gap: 8 + 8 + 4 + 4 for the sizes, then 8 for the
    // magic.
    qToLittleEndian<quint64>(quint64(stubSize), at);
    qToLittleEndian<quint64>(quint64(programSize), at + 8);
    qToLittleEndian<quint32>(quint32(nameSize), at + 16);
    qToLittleEndian<quint32>(quint32(versionSize), at + 20);
    memcpy(at + 24, kind == Kind::Lobby ? LobbyMagic : GameMagic, MagicSize);
    return bytes;
}

bool endsWithMagic(QFile &file)
{
    const qint64 size = file.size();
    QByteArray magic;
    // The size test comes first because a shorter file would give a negative offset.
    return size >= MagicSize && readAt(file, size - MagicSize, MagicSize, &magic) &&
           kindOf(magic).has_value();
}

std::optional<Layout> read(QFile &file, QString *error)
{
    const qint64 fileSize = file.size();
    QByteArray bytes;
    std::optional<Kind> kind;
    // A file shorter than a trailer, a failed read and an unknown magic all leave kind unset and
    // share the error below.
    if (fileSize >= TrailerSize && readAt(file, fileSize - TrailerSize, TrailerSize, &bytes))
        kind = kindOf(bytes.right(MagicSize));
    if (!kind) {
        *error = QStringLiteral("the installer carries no game and no lobby: it is cut short or "
                                "damaged");
        return std::nullopt;
    }
    // Points into bytes, which must therefore stay unchanged until the four numbers are read.
    const char *at = bytes.constData();
    // For example, a stub of 1000, a program of 500, a name of 4 and a version of 3 need a file of
    // 1539 bytes; the name then starts at 1500 and the version at 1504.
    const quint64 stubSize = qFromLittleEndian<quint64>(at);
    const quint64 programSize = qFromLittleEndian<quint64>(at + 8);
    const quint32 nameSize = qFromLittleEndian<quint32>(at + 16);
    const quint32 versionSize = qFromLittleEndian<quint32>(at + 20);
    // Each size bounded first, so that their sum cannot wrap around.
    if (stubSize == 0 || stubSize > quint64(MaxStubSize) || programSize == 0 ||
        programSize > quint64(MaxProgramSize) || nameSize == 0 || nameSize > MaxNameSize ||
        versionSize == 0 || versionSize > MaxVersionSize ||
        stubSize + programSize + nameSize + versionSize + TrailerSize != quint64(fileSize)) {
        *error = QStringLiteral("the installer is damaged: its sizes do not match the file");
        return std::nullopt;
    }

    Layout layout;
    layout.kind = *kind;
    layout.stubSize = qint64(stubSize);
    layout.programSize = qint64(programSize);
    QByteArray texts;
    if (!readAt(file, layout.stubSize + layout.programSize, qint64(nameSize) + versionSize,
                &texts)) {
        *error = QStringLiteral("the installer could not be read: %1").arg(file.errorString());
        return std::nullopt;
    }
    // The read above returned exactly nameSize + versionSize bytes, so both cuts are within range.
    const std::optional<QString> game = asciiText(texts.first(nameSize));
    const std::optional<QString> version = asciiText(texts.sliced(nameSize));
    if (!game || !isValidGameName(*game)) {
        *error = QStringLiteral("the installer is damaged: it names no valid game");
        return std::nullopt;
    }
    if (*kind == Kind::Game && isLobbyName(*game)) {
        *error = QStringLiteral("the installer is damaged: a game's installer names the lobby");
        return std::nullopt;
    }
    // Exact spelling is needed here, unlike in isLobbyName(): "vidurovu" is refused in a lobby's
    // installer by this test and in a game's by the one above.
    if (*kind == Kind::Lobby && *game != LobbyName) {
        *error = QStringLiteral("the installer is damaged: the lobby's installer names the game "
                                "%1")
                     .arg(*game);
        return std::nullopt;
    }
    if (!version || !isValidVersion(*version)) {
        *error = QStringLiteral("the installer is damaged: it names no valid version");
        return std::nullopt;
    }
    layout.game = *game;
    layout.version = *version;
    return layout;
}

} // namespace SetupPayload
