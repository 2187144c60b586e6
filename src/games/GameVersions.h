#pragma once

#include <QString>

#include <optional>

// Versions are compared as the integers their digits form once the points are removed:
// 2.1.4 is 214, so 3.0 (30) counts as older than 2.1.4. That is how the games' installers and
// the catalogue have always been compared, and the lobby's own version check does the same.
std::optional<qint64> versionNumber(const QString &version);

// Install state of a game entry.
enum InstallState
{
    InstallCurrent = 0,  // installed and current (or already asked about in this run)
    InstallOutdated = 1, // older than the catalogue's, or a version that is not a number
    InstallMissing = 2   // no version recorded on this machine
};

// From the installed version (empty when none is recorded) and the catalogue's version.
InstallState installState(const QString &installedVersion, const QString &catalogueVersion);

// What the lobby does about the newest lobby version a catalogue names, given its own.
enum class LobbyUpdateVerdict
{
    Current,   // the same text, or the own version is not older
    Newer,     // the catalogue's version is newer: update
    NotANumber // either version is not a number once the points are gone: offer the update
};

// Texts that are equal need no numbers; otherwise both are compared as versionNumber()s.
LobbyUpdateVerdict lobbyUpdateVerdict(const QString &ownVersion, const QString &newestVersion);
