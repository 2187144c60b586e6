/*
 * Turns passwords into Argon2id strings and checks passwords against them, in both cases through
 * libsodium and on the UTF-8 bytes of the password. initialise() has to come first. hash() then
 * picks its limits from the cost, while verify() needs no cost because the stored string carries
 * it.
 */
#include "PasswordHash.h"

#include <sodium.h>

namespace PasswordHash {

bool parseCost(const QString &text, Cost *cost)
{
    if (text == QLatin1String("interactive"))
        *cost = Cost::Interactive;
    else if (text == QLatin1String("moderate"))
        *cost = Cost::Moderate;
    else if (text == QLatin1String("minimum"))
        *cost = Cost::Minimum;
    else
        return false;
    return true;
}

bool initialise()
{
    return sodium_init() >= 0;
}

QByteArray hash(const QString &password, Cost cost)
{
    unsigned long long operations = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    size_t memory = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (cost == Cost::Moderate) {
        operations = crypto_pwhash_OPSLIMIT_MODERATE;
        memory = crypto_pwhash_MEMLIMIT_MODERATE;
    } else if (cost == Cost::Minimum) {
        operations = crypto_pwhash_OPSLIMIT_MIN;
        memory = crypto_pwhash_MEMLIMIT_MIN;
    }
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, plain.constData(), size_t(plain.size()), operations, memory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    // The copy stops at the first NUL, so the result is shorter than crypto_pwhash_STRBYTES, as
    // verify() demands.
    return QByteArray(out);
}

bool verify(const QByteArray &stored, const QString &password)
{
    // An empty array, which is what hash() returns on failure, matches no password.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray plain = password.toUtf8();
    // crypto_pwhash_str_verify wants a NUL-terminated string; QByteArray keeps one.
    return crypto_pwhash_str_verify(stored.constData(), plain.constData(), size_t(plain.size())) ==
           0;
}

} // namespace PasswordHash
