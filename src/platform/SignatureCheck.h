#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Verification of downloaded installers: a minisign signature (the text of a ".minisig" file,
// the prehashed "ED" form and the legacy "Ed" form) checked in-process against the
// publisher's public key (the base64 text of a minisign public key, as in LobbyConfig).
namespace SignatureCheck {

struct Result
{
    bool ok = false;
    // Why it failed, in words a player can read; empty when ok.
    QString error;
};

// Checks data against the signature text and the public key. The key id of the signature
// must match the key's; the trusted comment's global signature is checked as well.
Result verify(QByteArrayView data, QByteArrayView minisig, const QString &publicKeyBase64);

} // namespace SignatureCheck
