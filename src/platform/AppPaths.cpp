/*
 * Joins Qt's standard per-user locations with fixed folder and file names; nothing here creates a
 * folder or checks that one exists.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace AppPaths {

namespace {
const QString folderName = QStringLiteral("Zorvik");
}

QString dataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(folderName);
}

QString settingsFile()
{
    return QDir(dataFolder()).filePath(QStringLiteral("zorvlobby.ini"));
}

QString programFolder()
{
    // applicationDirPath() needs the application object, so a call made before it exists falls
    // back to the working folder.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                        : QDir::currentPath();
}

QString protectionKeyFile()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(folderName + QStringLiteral("/password.key"));
}

} // namespace AppPaths
