#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Protects short secrets (the saved password) for the current user: authenticated encryption
// (libsodium secretbox) with a random key kept in a file only the user can read, made on
// first use. A protected value is text that starts with protectedPrefix, which tells it from
// values written in older forms.
class ProtectedData
{
public:
    static const QString protectedPrefix;

    explicit ProtectedData(QString keyFile);

    const QString &keyFile() const { return m_keyFile; }

    static bool isProtected(const QString &stored) { return stored.startsWith(protectedPrefix); }

    // Makes the key file when there is none. Throws std::runtime_error when no key can be
    // made or read.
    QString protect(const QString &secret) const;

    // Nothing when the value is not in the protected form, was changed, or was protected with
    // another key. Never makes a key file.
    std::optional<QString> unprotect(const QString &stored) const;

private:
    QByteArray readKey() const;
    QByteArray readOrCreateKey() const;

    QString m_keyFile;
};
