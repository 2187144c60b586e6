#include "TextIndex.h"

#include <cstring>

namespace {

constexpr quint64 golden = 0x9E3779B97F4A7C15ull;

// One step: the 128-bit product of the two halves, folded back to 64 bits.
inline quint64 fold(quint64 left, quint64 right)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(left) * right;
    return quint64(product) ^ quint64(product >> 64);
}

} // namespace

size_t textHash(QStringView text)
{
    // The seed goes into the starting state only; the multiplier stays odd and fixed, so a
    // seed of zero (deterministic runs) hashes as well as any other.
    const quint64 seed = quint64(QHashSeed::globalSeed());
    const char16_t *units = text.utf16();
    qsizetype left = text.size();
    quint64 hash = seed ^ golden ^ quint64(left);
    while (left >= 4) {
        quint64 chunk;
        std::memcpy(&chunk, units, sizeof chunk);
        hash = fold(hash ^ chunk, golden);
        units += 4;
        left -= 4;
    }
    if (left > 0) {
        quint64 chunk = 0;
        std::memcpy(&chunk, units, size_t(left) * sizeof(char16_t));
        hash = fold(hash ^ chunk, golden);
    }
    // The finish of splitmix64: every bit of the input reaches every bit of the output.
    hash ^= hash >> 30;
    hash *= 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 27;
    hash *= 0x94D049BB133111EBull;
    hash ^= hash >> 31;
    return size_t(hash);
}
