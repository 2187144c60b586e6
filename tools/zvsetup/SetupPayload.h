#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// What an installer carries after the zvsetup program itself: the program file to install,
// the game's base name and its version (UTF-8, no terminators), then a fixed trailer of 32
// bytes, all numbers little-endian:
//
//   u64 stub size (the zvsetup bytes before the payload)
//   u64 program size
//   u32 name size
//   u32 version size
//   8 bytes magic: "ZVSETUP1" for a game's installer, "ZVLSETUP" for the lobby's
//
// The sizes must add up to the file's size exactly, so a cut, padded or patched installer is
// refused rather than installing something else than was signed.
//
// The lobby's installer names LobbyName, and no game's installer may: the kind is told by the
// magic and the name together, so flipping one of them never turns a game's installer into
// the lobby's or the other way round.
namespace SetupPayload {

enum class Kind
{
    Game,
    Lobby
};

// The name a lobby installer carries; its installation record is "Software\Zorvik\" + it.
inline const QString LobbyName = QStringLiteral("VidUrovu");

constexpr qint64 TrailerSize = 32;
constexpr qint64 MaxProgramSize = qint64(1) << 30;
constexpr qint64 MaxStubSize = qint64(1) << 30;
constexpr qsizetype MaxNameSize = 64;
constexpr qsizetype MaxVersionSize = 32;

struct Layout
{
    Kind kind = Kind::Game;
    qint64 stubSize = 0;
    qint64 programSize = 0;
    QString game;
    QString version;

    qint64 programOffset() const { return stubSize; }
};

// A base name becomes a folder name and part of a record's section: ASCII letters, digits,
// "_" and "-", starting with a letter or digit.
bool isValidGameName(const QString &name);
// Letters, digits, ".", "-" and "_", starting with a letter or digit.
bool isValidVersion(const QString &version);

// Whether name is the lobby's (in any case): only a lobby installer may carry it.
bool isLobbyName(const QString &name);

// The trailer of an installer of the given kind for a payload of the given sizes.
QByteArray trailer(Kind kind, qint64 stubSize, qint64 programSize, qsizetype nameSize,
                   qsizetype versionSize);

// Whether the file's last bytes are either magic: an installer, sound or not, as opposed to
// the bare program.
bool endsWithMagic(QFile &file);

// The payload of an open installer file, checked against the file's size and the bounds
// above; nullopt with *error saying why.
std::optional<Layout> read(QFile &file, QString *error);

} // namespace SetupPayload
