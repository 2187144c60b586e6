#pragma once

#include <QByteArray>
#include <QString>

// Slow salted password hashes (libsodium's Argon2id string form, which records its own
// salt and cost, so hashes made at any cost verify later). The work takes tens of
// milliseconds and tens of megabytes at the default cost: callers run it off the event loop.
namespace PasswordHash {

enum class Cost
{
    Interactive, // the library's interactive limits: the default
    Moderate,
    Minimum, // the library's minimum: for tests and benchmarks only
};

bool parseCost(const QString &text, Cost *cost);

// Must run once before the first hash; false when libsodium cannot start.
bool initialise();

// The string form of a new hash, or an empty array when memory ran out.
QByteArray hash(const QString &password, Cost cost);
bool verify(const QByteArray &stored, const QString &password);

} // namespace PasswordHash
