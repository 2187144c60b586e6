/*
 * Fetches an installer's signature, checks the downloaded bytes in memory and writes those same
 * bytes to a private folder as an executable file. The steps run in a fixed order, and each
 * failure sets the reason and returns an empty path, so nothing is written before the signature
 * has matched. From the folder check on, file operations go through the open directory descriptor
 * rather than the path, which ties them to the folder that was examined.
 */
#include "VerifiedInstaller.h"

#include "AppPaths.h"
#include "HttpDownload.h"
#include "SignatureCheck.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VerifiedInstaller {

namespace {

// A signature file is a few hundred bytes; anything much larger is not one.
constexpr qint64 signatureLimit = 16 * 1024;

// Closes a descriptor when it goes out of scope.
struct Descriptor
{
    // A negative value means there is nothing to close. A copy of this struct would close the same
    // descriptor twice, so it stays in the scope that opened it.
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

// One plain name inside the folder: the copy must never land anywhere else.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

QString folder()
{
    return AppPaths::dataFolder() + QStringLiteral("/installers");
}

QString make(const QString &url, const QString &downloadedPath, const QString &fileName,
             const QString &publicKey, QString *reason)
{
    // Checked before any network or disk work, since the name later becomes the last part of the
    // path.
    if (!isPlainFileName(fileName)) {
        *reason = QStringLiteral("The installer's address names no file.");
        return {};
    }
    HttpDownload::Outcome fetched = HttpDownload::Outcome::Failed;
    const QByteArray signature =
        HttpDownload::fetch(QUrl(url + QStringLiteral(".minisig")), signatureLimit, &fetched);
    if (fetched != HttpDownload::Outcome::Success || signature.isEmpty()) {
        *reason = QStringLiteral("The installer's signature could not be fetched.");
        return {};
    }
    QFile downloaded(downloadedPath);
    if (!downloaded.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("The downloaded installer could not be read.");
        return {};
    }
    // The file is not read again after this: the same array is verified and then written, so a
    // later change to the download has no effect.
    const QByteArray bytes = downloaded.readAll();
    downloaded.close();
    const SignatureCheck::Result checked = SignatureCheck::verify(bytes, signature, publicKey);
    if (!checked.ok) {
        *reason = checked.error.isEmpty()
                      ? QStringLiteral("The signature does not match the installer.")
                      : checked.error;
        return {};
    }

    const QString target = folder();
    QDir().mkpath(AppPaths::dataFolder());
    const QByteArray nativeFolder = QFile::encodeName(target);
    // mkdir sets the private mode at creation, leaving no moment with wider rights. A folder that
    // already exists is accepted here and judged by the checks below.
    if (::mkdir(nativeFolder.constData(), 0700) != 0 && errno != EEXIST) {
        *reason = QStringLiteral("The folder for installers could not be made.");
        return {};
    }
    // Opened without following a link, then checked through the descriptor: what is checked
    // is what the copy is written into.
    Descriptor directory{
        ::open(nativeFolder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat status;
    // Only write access by group or others is refused: mode 0755 passes, while 0775 fails on its
    // group write bit.
    if (directory.fd < 0 || ::fstat(directory.fd, &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::getuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        *reason = QStringLiteral("The folder for installers (%1) is not safe to use: it must be "
                                 "a folder of your own that nobody else can write to.")
                      .arg(QDir::toNativeSeparators(target));
        return {};
    }
    const QByteArray nativeName = QFile::encodeName(fileName);
    // The old entry has to go first because O_EXCL below fails on an existing name. A missing one
    // is the normal first run.
    if (::unlinkat(directory.fd, nativeName.constData(), 0) != 0 && errno != ENOENT) {
        *reason = QStringLiteral("An older copy of the installer could not be replaced.");
        return {};
    }
    Descriptor file{::openat(directory.fd, nativeName.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700)};
    // The mode given to openat is narrowed by the process's umask, so fchmod sets 0700 again to be
    // sure the copy can be started.
    if (file.fd < 0 || !writeAll(file.fd, bytes) || ::fchmod(file.fd, 0700) != 0) {
        *reason = QStringLiteral("The installer could not be saved.");
        // Removes a partly written copy, but only if this call created it; when openat failed, the
        // name may belong to something else.
        if (file.fd >= 0)
            ::unlinkat(directory.fd, nativeName.constData(), 0);
        return {};
    }
    return target + QLatin1Char('/') + fileName;
}

} // namespace VerifiedInstaller
