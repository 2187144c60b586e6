/*
 * Looks up a game's installation record by reading the listed ini files in order on each call, so
 * edits to a file show at the next lookup while the list of files stays as it was at construction.
 */
#include "InstalledGames.h"

#include "PrivateProfile.h"

#include <QStandardPaths>

InstalledGames::InstalledGames()
    : m_files(QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                        QStringLiteral("Zorvik/registry.ini")))
{
}

InstalledGames::InstalledGames(QStringList files) : m_files(std::move(files)) {}

InstalledGame InstalledGames::lookup(const QString &baseName) const
{
    const QString section = QStringLiteral("Software\\Zorvik\\") + baseName;
    for (const QString &file : m_files) {
        // Values are never mixed from two files: the first record found is the game's.
        const ProfileDocument document = PrivateProfile(file).read();
        // The section alone decides: a record without a Version still hides the later files.
        if (document.hasSection(section))
            return {document.readString(section, QStringLiteral("InstallPath")),
                    document.readString(section, QStringLiteral("Version"))};
    }
    return {};
}
