#pragma once

#include <QString>
#include <QStringList>

// The installation record of one game.
struct InstalledGame
{
    QString installPath;
    QString version;
};

// The installation records of the games, read only. They live in "Zorvik/registry.ini" in the
// XDG data folders: the user's own folder first, then the system's. A game's record is the
// section "Software\Zorvik\" + its base name in the first file that has that section, with the
// values "InstallPath" and "Version".
class InstalledGames
{
public:
    // The registry files found in the XDG data folders at the time of the call.
    InstalledGames();
    // The given files, first one first.
    explicit InstalledGames(QStringList files);

    const QStringList &files() const { return m_files; }

    // Empty texts when there is no record or the record lacks a value.
    InstalledGame lookup(const QString &baseName) const;

private:
    QStringList m_files;
};
