// The settings file: any bytes parse, and are written back as they were read; a value written
// into it, whatever it holds, stays on its own line and leaves every other key as it was.
#include "PrivateProfile.h"
#include "ProfileDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// Every input writes the file twice and syncs it: on a disk that is most of the run's time, so
// the folder lives in memory where the system offers a memory-backed one.
QString folderTemplate()
{
    const QString shared = QStringLiteral("/dev/shm");
    const QString base =
        QFileInfo(shared).isDir() && QFileInfo(shared).isWritable() ? shared : QDir::tempPath();
    return base + QStringLiteral("/fuzz_settingsfile-XXXXXX");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ProfileDocument document = ProfileDocument::parse(bytes);
    if (document.toBytes() != bytes)
        __builtin_trap();
    (void)document.readString(QStringLiteral("Setting"), QStringLiteral("News"));

    // The file holds a known key; the input, cut in three, is a section, a key and a value.
    static QTemporaryDir folder(folderTemplate());
    if (!folder.isValid())
        __builtin_trap();
    const QString path = folder.filePath(QStringLiteral("zorvlobby.ini"));
    const QList<QByteArray> parts = bytes.split('\x01');
    const QString section = QString::fromUtf8(parts.value(0));
    const QString key = QString::fromUtf8(parts.value(1));
    const QString value = QString::fromUtf8(parts.value(2));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write("[Known]\nTop=7\n");
    file.close();
    PrivateProfile profile(path);
    try {
        profile.writeStrings(
            {{section, key, value}, {QStringLiteral("Setting"), QStringLiteral("News"), value}});
    } catch (const ProfileWriteError &) {
        // Refused as a whole: the file is as it was.
        if (profile.read().toBytes() != QByteArray("[Known]\nTop=7\n"))
            __builtin_trap();
        return 0;
    }
    const ProfileDocument written = profile.read();
    const QString news = written.readString(QStringLiteral("Setting"), QStringLiteral("News"));
    if (news.contains(u'\n') || news.contains(u'\r'))
        __builtin_trap();
    const bool knownWritten = section.trimmed().toCaseFolded() == QLatin1String("known") &&
                              key.trimmed().toCaseFolded() == QLatin1String("top");
    if (!knownWritten &&
        written.readString(QStringLiteral("Known"), QStringLiteral("Top")) != QLatin1String("7"))
        __builtin_trap();
    // At most two sections with a blank line before each, and a key in each: every value
    // stays on its own line.
    if (written.toBytes().count('\n') > 8)
        __builtin_trap();
    return 0;
}
