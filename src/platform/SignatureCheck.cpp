#include "SignatureCheck.h"

#include <QList>

#include <sodium.h>

#include <optional>

namespace SignatureCheck {

namespace {

constexpr qsizetype algorithmBytes = 2;
constexpr qsizetype keyIdBytes = 8;
constexpr qsizetype keyBytes = algorithmBytes + keyIdBytes + crypto_sign_PUBLICKEYBYTES;
constexpr qsizetype signatureLineBytes = algorithmBytes + keyIdBytes + crypto_sign_BYTES;
// Far above anything the signing tool writes; keeps a hostile download from costing much.
constexpr qsizetype maxSignatureFileBytes = 64 * 1024;
constexpr qsizetype maxCommentBytes = 8 * 1024;

const QByteArray untrustedPrefix = QByteArrayLiteral("untrusted comment: ");
const QByteArray trustedPrefix = QByteArrayLiteral("trusted comment: ");

Result failure(const char *text)
{
    return Result{false, QString::fromUtf8(text)};
}

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Decodes base64 of exactly the expected length; only the canonical form is accepted, so
// stray spaces, a missing padding or a changed unused bit never pass as the same value.
std::optional<QByteArray> decodeExact(const QByteArray &text, qsizetype expectedBytes)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expectedBytes || decoded.decoded.toBase64() != text)
        return std::nullopt;
    return decoded.decoded;
}

// The four lines of a signature file, without their line ends (LF or CRLF; the last one may
// have none). Anything after the fourth line other than line ends makes it invalid.
std::optional<QList<QByteArray>> signatureLines(QByteArrayView text)
{
    if (text.size() > maxSignatureFileBytes || text.contains('\0'))
        return std::nullopt;
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (lines.size() < 4 && start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        if (end > start && text.at(end - 1) == '\r')
            --end;
        const QByteArrayView line = text.sliced(start, end - start);
        if (line.contains('\r'))
            return std::nullopt;
        lines.append(line.toByteArray());
        start = next;
    }
    if (lines.size() != 4)
        return std::nullopt;
    for (const char c : text.sliced(start)) {
        if (c != '\n' && c != '\r')
            return std::nullopt;
    }
    return lines;
}

bool verifyDetached(const QByteArray &signature, QByteArrayView message, const QByteArray &key)
{
    static const unsigned char nothing = 0;
    const auto *bytes =
        message.isEmpty() ? &nothing : reinterpret_cast<const unsigned char *>(message.data());
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.data()),
                                       bytes, static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char *>(key.data())) == 0;
}

} // namespace

Result verify(QByteArrayView data, QByteArrayView minisig, const QString &publicKeyBase64)
{
    if (!sodiumReady())
        return failure("Signatures cannot be checked on this computer.");

    const QString keyText = publicKeyBase64.trimmed();
    if (keyText.isEmpty())
        return failure("No publisher key is set, so the installer cannot be checked.");
    const auto key = decodeExact(keyText.toUtf8(), keyBytes);
    if (!key || !key->startsWith("Ed"))
        return failure("The publisher key is not valid.");

    const auto lines = signatureLines(minisig);
    if (!lines)
        return failure("The signature file is not valid.");
    const QByteArray &untrusted = lines->at(0);
    const QByteArray &trusted = lines->at(2);
    if (!untrusted.startsWith(untrustedPrefix) || untrusted.size() > maxCommentBytes ||
        !trusted.startsWith(trustedPrefix) || trusted.size() > maxCommentBytes)
        return failure("The signature file is not valid.");
    const auto signatureLine = decodeExact(lines->at(1), signatureLineBytes);
    const auto globalSignature = decodeExact(lines->at(3), crypto_sign_BYTES);
    if (!signatureLine || !globalSignature)
        return failure("The signature file is not valid.");

    const QByteArray algorithm = signatureLine->first(algorithmBytes);
    const bool prehashed = algorithm == "ED";
    if (!prehashed && algorithm != "Ed")
        return failure("The signature is of a kind this lobby cannot check.");
    if (signatureLine->sliced(algorithmBytes, keyIdBytes) !=
        key->sliced(algorithmBytes, keyIdBytes))
        return failure("The signature was made with another key.");

    const QByteArray publicKey = key->sliced(algorithmBytes + keyIdBytes);
    const QByteArray signature = signatureLine->sliced(algorithmBytes + keyIdBytes);
    bool dataMatches;
    if (prehashed) {
        // The default form signs the BLAKE2b-512 hash of the data, not the data itself.
        unsigned char hash[crypto_generichash_BYTES_MAX];
        static const unsigned char nothing = 0;
        const auto *bytes =
            data.isEmpty() ? &nothing : reinterpret_cast<const unsigned char *>(data.data());
        crypto_generichash(hash, sizeof hash, bytes, static_cast<unsigned long long>(data.size()),
                           nullptr, 0);
        dataMatches = verifyDetached(
            signature, QByteArrayView(reinterpret_cast<const char *>(hash), sizeof hash),
            publicKey);
    } else {
        dataMatches = verifyDetached(signature, data, publicKey);
    }
    if (!dataMatches)
        return failure("The signature does not match the installer.");

    // The trusted comment is bound to the signature; a changed comment means a changed file.
    if (!verifyDetached(*globalSignature, signature + trusted.sliced(trustedPrefix.size()),
                        publicKey))
        return failure("The signature file has been tampered with.");
    return Result{true, {}};
}

} // namespace SignatureCheck
