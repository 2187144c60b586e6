#pragma once

#include <QByteArray>
#include <QString>

// A publisher's key pair made with the real minisign tool, kept in a folder the test owns (its
// temporary folder) so that no secret key lives anywhere else, and signatures made with it the
// way a publisher makes them.
class MinisignKeys
{
public:
    enum class Form
    {
        Prehashed, // "ED": signed over the BLAKE2b-512 hash of the file (the tool's default)
        Legacy,    // "Ed": signed over the file's bytes
    };

    // Makes the pair as folder/minisign.pub and folder/minisign.key, without a password.
    explicit MinisignKeys(const QString &folder);

    bool isValid() const { return !m_publicKey.isEmpty(); }
    // Why making the pair or the last signature failed, with the tool's own output.
    QString error() const { return m_error; }
    // The public key's base64 line, as the lobby's configuration holds it.
    QString publicKey() const { return m_publicKey; }
    QString publicKeyFile() const;
    QString secretKeyFile() const;

    // Signs file into signatureFile (empty: file + ".minisig") and returns the signature file's
    // text; empty when the tool failed. An empty trusted comment leaves the tool's own one.
    QByteArray sign(const QString &file, Form form = Form::Prehashed,
                    const QString &trustedComment = {}, const QString &signatureFile = {}) const;

private:
    bool run(const QStringList &arguments) const;

    QString m_folder;
    QString m_publicKey;
    mutable QString m_error;
};
