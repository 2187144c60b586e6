#include "NamedLock.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The runtime folder, or a folder of our own under the temporary folder. That folder is
// shared with other users, so it is used only when it is ours and closed to others.
QString lockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists())
        return runtime;

    const QString folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("zorvik-%1").arg(::getuid()));
    const QByteArray encoded = QFile::encodeName(folder);
    ::mkdir(encoded.constData(), S_IRWXU);
    struct stat info;
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {};
    return folder;
}

int openLockFile(const QString &name)
{
    const QString path = NamedLock::lockFile(name);
    if (path.isEmpty())
        return -1;
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                  S_IRUSR | S_IWUSR);
}

int lockRetrying(int fd, int operation)
{
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

QString NamedLock::lockFile(const QString &name)
{
    const QString folder = lockFolder();
    if (folder.isEmpty())
        return {};
    // Encoded, so that no name can leave the folder.
    const QString fileName = QStringLiteral("zorvik-") +
                             QString::fromLatin1(QUrl::toPercentEncoding(name)) +
                             QStringLiteral(".lock");
    return QDir(folder).filePath(fileName);
}

NamedLock::NamedLock(const QString &name)
{
    const int fd = openLockFile(name);
    if (fd < 0)
        return;
    if (lockRetrying(fd, LOCK_SH) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

NamedLock::~NamedLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool alreadyrunning(const QString &name)
{
    // Each open() is a lock of its own, so even this process's shared lock blocks the
    // exclusive one tried here. The lock file itself stays: removing it would race with a
    // process that is opening it.
    const int fd = openLockFile(name);
    if (fd < 0)
        return false;
    const bool held = lockRetrying(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
