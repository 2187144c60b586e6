#include "PrivateProfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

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

// Characters that end a line in the file or in an editor showing it.
bool breaksLine(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != '\t') || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool holdsLineBreak(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), breaksLine);
}

QString oneLineValue(const QString &value)
{
    if (!holdsLineBreak(value))
        return value;
    QString line = value;
    for (QChar &c : line)
        if (breaksLine(c))
            c = QLatin1Char(' ');
    return line;
}

// Why a section or key cannot be written, or an empty text when it can.
QString structureProblem(const ProfileValue &value)
{
    // Blanks around names are dropped as they are written.
    const QString section = value.section.trimmed();
    if (holdsLineBreak(section))
        return QStringLiteral("the section name \"%1\" holds a line break")
            .arg(oneLineValue(section));
    const QString key = value.key.trimmed();
    if (holdsLineBreak(key))
        return QStringLiteral("the key \"%1\" holds a line break").arg(oneLineValue(key));
    if (key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char('[')))
        return QStringLiteral("the key \"%1\" would read as another key or section").arg(key);
    return {};
}

} // namespace

ProfileWriteError::ProfileWriteError(const QString &path, const QString &reason)
    : std::runtime_error((reason.isEmpty()
                              ? QStringLiteral("Unable to write to %1").arg(path)
                              : QStringLiteral("Unable to write to %1: %2").arg(path, reason))
                             .toStdString()),
      m_path(path)
{
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    // Unbuffered, so that a short write (disk full, file-size limit) shows in write()'s count:
    // through the buffer it is lost and commit() would put a cut-off file in place.
    QSaveFile file(path);
    QString failure;
    bool written = false;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        failure = file.errorString();
    } else if (const qint64 count = file.write(bytes); count != bytes.size()) {
        failure = count < 0 || file.error() != QFileDevice::NoError
                      ? file.errorString()
                      : QStringLiteral("only %1 of %2 bytes could be written (is the disk full?)")
                            .arg(count)
                            .arg(bytes.size());
        file.cancelWriting();
    } else if (!file.commit()) {
        failure = file.errorString();
    } else {
        written = true;
    }
    if (!written) {
        if (reason)
            *reason = failure;
        return false;
    }
    syncFolderOf(path);
    return true;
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
        if (const QString problem = structureProblem(value); !problem.isEmpty())
            throw ProfileWriteError(m_path, problem);
    for (const ProfileValue &value : values)
        document.setValue(value.section, value.key, oneLineValue(value.value));

    if (!writeWholeFile(m_path, document.toBytes()))
        throw ProfileWriteError(m_path);
}
