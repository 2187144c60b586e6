#include "PrivateProfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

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

} // namespace

ProfileWriteError::ProfileWriteError(const QString &path)
    : std::runtime_error(QStringLiteral("Unable to write to %1").arg(path).toStdString()),
      m_path(path)
{
}

PrivateProfile::PrivateProfile(QString path) : m_path(std::move(path)) {}

ProfileDocument PrivateProfile::read() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ProfileDocument::parse(file.readAll());
}

QString PrivateProfile::readString(const QString &section, const QString &key,
                                   const QString &defaultValue) const
{
    return read().readString(section, key, defaultValue);
}

void PrivateProfile::writeString(const QString &section, const QString &key, const QString &value)
{
    writeStrings({ProfileValue{section, key, value}});
}

void PrivateProfile::writeStrings(const QList<ProfileValue> &values)
{
    // A file that exists but cannot be read must not be replaced by the new values alone.
    ProfileDocument document;
    QFile current(m_path);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly))
            throw ProfileWriteError(m_path);
        const QByteArray bytes = current.readAll();
        if (current.error() != QFile::NoError)
            throw ProfileWriteError(m_path);
        document = ProfileDocument::parse(bytes);
        current.close();
    }

    for (const ProfileValue &value : values)
        document.setValue(value.section, value.key, value.value);

    // Unbuffered, so that a short write (disk full, file-size limit) shows in write()'s count:
    // through the buffer it is lost and commit() would put a cut-off file in place.
    QSaveFile file(m_path);
    const QByteArray bytes = document.toBytes();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw ProfileWriteError(m_path);
    syncFolderOf(m_path);
}
