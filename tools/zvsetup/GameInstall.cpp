#include "GameInstall.h"

#include "AppPaths.h"
#include "PrivateProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace GameInstall {

namespace {

constexpr QFile::Permissions ProgramMode =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
    QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

constexpr qint64 ChunkSize = qint64(1) << 20;

// Copies exactly size bytes from offset in from to the end of to. The target is unbuffered,
// so a short write (disk full) shows in the count rather than being lost in a buffer.
bool copyBytes(QFile &from, qint64 offset, qint64 size, QSaveFile &to)
{
    if (!from.seek(offset))
        return false;
    while (size > 0) {
        const QByteArray chunk = from.read(qMin(size, ChunkSize));
        if (chunk.isEmpty() || to.write(chunk) != chunk.size())
            return false;
        size -= chunk.size();
    }
    return true;
}

bool writeAll(QSaveFile &to, const QByteArray &bytes)
{
    return to.write(bytes) == bytes.size();
}

// After the rename the folder entry must reach the disk too, or a crash could bring back the
// old file.
void syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Mode 0755 on the temporary file, so the program never shows under its name without it.
bool commitProgram(QSaveFile &file)
{
    if (!file.setPermissions(ProgramMode) || !file.commit())
        return false;
    syncFolderOf(file.fileName());
    return true;
}

QString writeError(const QSaveFile &file)
{
    return QStringLiteral("cannot write %1: %2")
        .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
}

// One argument of a desktop entry's Exec key: quoted when it holds a reserved character, with
// the characters the quotes do not cover escaped; then "%" doubled for the field codes and
// every backslash doubled for the string value the key is.
QString execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString quoted = argument;
    bool needsQuotes = false;
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (needsQuotes) {
        quoted.clear();
        for (QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

// Writes a small file atomically (mode 0644 under the usual umask).
QString writeSmallFile(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(folder));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !writeAll(file, bytes) ||
        !file.commit())
        return writeError(file);
    syncFolderOf(path);
    return {};
}

} // namespace

QString programPath(const QString &game)
{
    return AppPaths::dataFolder() + QStringLiteral("/games/") + game + QStringLiteral("/zvgame");
}

QString lobbyProgramPath()
{
    return AppPaths::dataFolder() + QStringLiteral("/lobby/zorviklobby");
}

QString installedPath(const SetupPayload::Layout &layout)
{
    return layout.kind == SetupPayload::Kind::Lobby ? lobbyProgramPath() : programPath(layout.game);
}

QString desktopEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications/net.zorvik.VidUrovu.desktop");
}

QByteArray desktopEntry(const QString &programPath, QString *error)
{
    // A line break would end the key early; other control characters have no place in an
    // entry, and a replacement character means a name that did not decode.
    for (QChar c : programPath) {
        if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            *error = QStringLiteral("the install folder %1 cannot be named in a desktop entry")
                         .arg(QDir::toNativeSeparators(programPath));
            return {};
        }
    }
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vid Urovu\n"
                          "Comment=Chat, host and join games in the Zorvik game lobby\n"
                          "Exec=%1\n"
                          "Icon=net.zorvik.VidUrovu\n"
                          "Terminal=false\n"
                          "Categories=Game;Network;Chat;\n")
        .arg(execArgument(programPath))
        .toUtf8();
}

QString registryFile()
{
    return AppPaths::dataFolder() + QStringLiteral("/registry.ini");
}

QString install(const QString &installerPath, SetupPayload::Layout *installed)
{
    QFile installer(installerPath);
    if (!installer.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the installer %1: %2")
            .arg(QDir::toNativeSeparators(installerPath), installer.errorString());
    QString error;
    const std::optional<SetupPayload::Layout> layout = SetupPayload::read(installer, &error);
    if (!layout)
        return error;

    const QString target = installedPath(*layout);
    QByteArray entry;
    if (layout->kind == SetupPayload::Kind::Lobby) {
        // Made before anything is written, so a path that cannot go into it writes nothing.
        entry = desktopEntry(target, &error);
        if (entry.isEmpty())
            return error;
    }
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(folder));
    QSaveFile program(target);
    if (!program.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return writeError(program);
    if (!copyBytes(installer, layout->programOffset(), layout->programSize, program) ||
        !commitProgram(program))
        return writeError(program);

    if (!entry.isEmpty()) {
        error = writeSmallFile(desktopEntryPath(), entry);
        if (!error.isEmpty())
            return error;
    }

    // The record last: it never names a program that is not in place.
    try {
        const QString section = QStringLiteral("Software\\Zorvik\\") + layout->game;
        PrivateProfile(registryFile())
            .writeStrings({{section, QStringLiteral("InstallPath"), target},
                           {section, QStringLiteral("Version"), layout->version}});
    } catch (const ProfileWriteError &failure) {
        return QString::fromStdString(failure.what());
    }
    *installed = *layout;
    return {};
}

QString makeInstaller(const QString &stubPath, const QString &out, const QString &program,
                      SetupPayload::Kind kind, const QString &game, const QString &version)
{
    if (kind == SetupPayload::Kind::Lobby && game != SetupPayload::LobbyName)
        return QStringLiteral("the lobby's installer is named %1").arg(SetupPayload::LobbyName);
    if (kind == SetupPayload::Kind::Game && SetupPayload::isLobbyName(game))
        return QStringLiteral("the name \"%1\" is the lobby's: make its installer with --lobby")
            .arg(game);
    if (!SetupPayload::isValidGameName(game))
        return QStringLiteral("the game's name \"%1\" is not allowed: 1 to %2 letters, digits, "
                              "\"_\" or \"-\", starting with a letter or digit")
            .arg(game)
            .arg(SetupPayload::MaxNameSize);
    if (!SetupPayload::isValidVersion(version))
        return QStringLiteral("the version \"%1\" is not allowed: 1 to %2 letters, digits, "
                              "\".\", \"-\" or \"_\", starting with a letter or digit")
            .arg(version)
            .arg(SetupPayload::MaxVersionSize);

    QFile stub(stubPath);
    if (!stub.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2")
            .arg(QDir::toNativeSeparators(stubPath), stub.errorString());
    qint64 stubSize = stub.size();
    if (SetupPayload::endsWithMagic(stub)) {
        // This zvsetup is an installer itself: only the program part goes into the new one.
        QString error;
        const std::optional<SetupPayload::Layout> own = SetupPayload::read(stub, &error);
        if (!own)
            return QStringLiteral("this zvsetup cannot make installers: ") + error;
        stubSize = own->stubSize;
    }
    if (stubSize <= 0 || stubSize > SetupPayload::MaxStubSize)
        return QStringLiteral("%1 is too large to be zvsetup")
            .arg(QDir::toNativeSeparators(stubPath));

    QFile programFile(program);
    if (!QFileInfo(program).isFile() || !programFile.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the program %1: %2")
            .arg(QDir::toNativeSeparators(program), QFileInfo::exists(program)
                                                        ? programFile.errorString()
                                                        : QStringLiteral("no such file"));
    const qint64 programSize = programFile.size();
    if (programSize <= 0 || programSize > SetupPayload::MaxProgramSize)
        return QStringLiteral("the program %1 is empty or larger than %2 bytes")
            .arg(QDir::toNativeSeparators(program))
            .arg(SetupPayload::MaxProgramSize);

    const QByteArray name = game.toLatin1();
    const QByteArray versionBytes = version.toLatin1();
    QSaveFile installer(out);
    if (!installer.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !copyBytes(stub, 0, stubSize, installer) ||
        !copyBytes(programFile, 0, programSize, installer) || !writeAll(installer, name) ||
        !writeAll(installer, versionBytes) ||
        !writeAll(installer, SetupPayload::trailer(kind, stubSize, programSize, name.size(),
                                                   versionBytes.size())) ||
        !commitProgram(installer))
        return writeError(installer);
    return {};
}

} // namespace GameInstall
