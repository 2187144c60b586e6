/*
 * Turns a secret into printable text and back with libsodium's secretbox, under a random key kept
 * in one file. Protecting loads that key, or makes it and links it into place first, then writes
 * nonce, authentication tag and ciphertext as base64 after a fixed prefix. Unprotecting takes the
 * same layout apart and gives nothing at the first step that fails. The key is read from disk on
 * each call, so the object holds only the path and processes that share the file agree on the key.
 */
#include "ProtectedData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

const QString ProtectedData::protectedPrefix = QStringLiteral("sodium1:");

namespace {

void initialiseSodium()
{
    // The static runs sodium_init once per process, even when several threads call. It returns 1
    // when the library was already set up, so only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("The cryptography library could not start");
}

std::runtime_error keyError(const QString &path)
{
    return std::runtime_error(QStringLiteral("Unable to write to %1").arg(path).toStdString());
}

bool writeAll(int fd, const unsigned char *data, size_t size)
{
    // write() may take only part of the data, so the loop moves on by what was taken; a call
    // interrupted by a signal is tried again.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

} // namespace

ProtectedData::ProtectedData(QString keyFile) : m_keyFile(std::move(keyFile)) {}

QByteArray ProtectedData::readKey() const
{
    QFile file(m_keyFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Asks for one byte more than a key has, so an overlong file shows: with 32-byte keys it
    // yields 33 bytes and is refused instead of being cut to fit.
    const QByteArray key = file.read(crypto_secretbox_KEYBYTES + 1);
    return key.size() == crypto_secretbox_KEYBYTES ? key : QByteArray();
}

QByteArray ProtectedData::readOrCreateKey() const
{
    QByteArray key = readKey();
    if (!key.isEmpty())
        return key;

    // A folder made here is the user's alone; the key is written to a private temporary file
    // and linked into place, so a reader never sees half a key. A key file of the wrong size is
    // replaced: whatever it protected is lost either way.
    const QFileInfo info(m_keyFile);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            throw keyError(m_keyFile);
        ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    }

    key.resize(crypto_secretbox_KEYBYTES);
    randombytes_buf(key.data(), size_t(key.size()));

    // Sits beside the key file because link() cannot cross file systems. mkostemp writes the
    // chosen name over the X's, and the later calls use that changed array.
    QByteArray temporary = QFile::encodeName(m_keyFile + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
        throw keyError(m_keyFile);
    // The flush comes before link(), so the final name is not given to a file whose bytes are
    // still unwritten.
    const bool written = writeAll(fd, reinterpret_cast<const unsigned char *>(key.constData()),
                                  size_t(key.size())) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    // link() does not replace a key that another process made in the meantime; a key file of
    // the wrong size is removed first so that link() can take its place.
    const QByteArray target = QFile::encodeName(m_keyFile);
    if (written && QFileInfo::exists(m_keyFile) && readKey().isEmpty())
        ::unlink(target.constData());
    const bool linked = written && ::link(temporary.constData(), target.constData()) == 0;
    ::unlink(temporary.constData());
    if (!linked) {
        // Another process may have won the race; its key is as good as ours.
        const QByteArray theirs = readKey();
        if (theirs.isEmpty())
            throw keyError(m_keyFile);
        return theirs;
    }
    return key;
}

QString ProtectedData::protect(const QString &secret) const
{
    initialiseSodium();
    const QByteArray key = readOrCreateKey();
    const QByteArray plain = secret.toUtf8();

    // The layout is 24 bytes of nonce, 16 of tag, then one for each byte of UTF-8 text. A 10-byte
    // secret gives 50 bytes, or 68 base64 characters after the prefix.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                      Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // A new nonce for each call lets one key serve many secrets; it need not be hidden and travels
    // in front, where unprotect looks for it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          quint64(plain.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    return protectedPrefix + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> ProtectedData::unprotect(const QString &stored) const
{
    if (!isProtected(stored))
        return std::nullopt;
    initialiseSodium();
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.sliced(protectedPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray &sealed = *decoded;
    // Fewer than 40 bytes cannot hold nonce and tag and would make the plain size below negative;
    // exactly 40 is a protected empty string.
    if (sealed.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const QByteArray key = readKey();
    if (key.isEmpty())
        return std::nullopt;

    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    const qsizetype cipherSize = sealed.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, quint64(cipherSize), nonce,
                                   reinterpret_cast<const unsigned char *>(key.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}
