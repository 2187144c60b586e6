#include "TextIndex.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr quint64 golden = 0x9E3779B97F4A7C15ull;

// One step: the 128-bit product of the two halves, folded back to 64 bits.
inline quint64 fold(quint64 left, quint64 right)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(left) * right;
    return quint64(product) ^ quint64(product >> 64);
}

// The seed goes into the starting state only; the multiplier stays odd and fixed, so a seed
// of zero (deterministic runs) hashes as well as any other.
inline quint64 startHash(qsizetype length)
{
    return quint64(QHashSeed::globalSeed()) ^ golden ^ quint64(length);
}

// The finish of splitmix64: every bit of the input reaches every bit of the output.
inline size_t finishHash(quint64 hash)
{
    hash ^= hash >> 30;
    hash *= 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 27;
    hash *= 0x94D049BB133111EBull;
    hash ^= hash >> 31;
    return size_t(hash);
}

} // namespace

size_t textHash(QStringView text)
{
    const char16_t *units = text.utf16();
    qsizetype left = text.size();
    quint64 hash = startHash(left);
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
    return finishHash(hash);
}

size_t textHash(const SplitText &text)
{
    if (text.tail.isEmpty())
        return textHash(text.head);
    // The steps of four units read across the join, as over the joined text: whole steps from
    // the head, the step that spans the join unit by unit, whole steps from the tail.
    quint64 hash = startHash(text.size());
    const char16_t *units = text.head.utf16();
    qsizetype left = text.head.size();
    for (; left >= 4; units += 4, left -= 4) {
        quint64 chunk;
        std::memcpy(&chunk, units, sizeof chunk);
        hash = fold(hash ^ chunk, golden);
    }
    quint64 chunk = 0;
    int filled = 0;
    for (; left > 0; ++units, --left)
        chunk |= quint64(*units) << (16 * filled++);
    units = text.tail.utf16();
    left = text.tail.size();
    for (; filled > 0 && filled < 4 && left > 0; ++units, --left)
        chunk |= quint64(*units) << (16 * filled++);
    if (filled == 4) {
        hash = fold(hash ^ chunk, golden);
        filled = 0;
        chunk = 0;
    }
    for (; left >= 4; units += 4, left -= 4) {
        std::memcpy(&chunk, units, sizeof chunk);
        hash = fold(hash ^ chunk, golden);
        chunk = 0;
    }
    for (; left > 0; ++units, --left)
        chunk |= quint64(*units) << (16 * filled++);
    if (filled > 0)
        hash = fold(hash ^ chunk, golden);
    return finishHash(hash);
}

size_t textHashIgnoringCase(QStringView text)
{
    // Folded on the stack (a long text on the heap), then hashed as any text.
    QVarLengthArray<char16_t, 256> folded(text.size());
    char16_t before = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.utf16()[i];
        folded[i] = foldedUnit(unit, before);
        before = unit;
    }
    return textHash(QStringView(folded.constData(), folded.size()));
}

int compareIgnoringCase(const SplitText &left, const SplitText &right, qsizetype from)
{
    const qsizetype leftSize = left.size();
    const qsizetype rightSize = right.size();
    const qsizetype common = std::min(leftSize, rightSize);
    char16_t leftBefore = from > 0 && from <= leftSize ? left.at(from - 1) : 0;
    char16_t rightBefore = from > 0 && from <= rightSize ? right.at(from - 1) : 0;
    for (qsizetype i = from; i < common; ++i) {
        const char16_t a = left.at(i);
        const char16_t b = right.at(i);
        if (a != b || a >= 0x80) {
            const int difference = int(foldedUnit(a, leftBefore)) - int(foldedUnit(b, rightBefore));
            if (difference != 0)
                return difference;
        }
        leftBefore = a;
        rightBefore = b;
    }
    return leftSize == rightSize ? 0 : (leftSize < rightSize ? -1 : 1);
}

qsizetype FoldedSortKeys::sharedPrefix(const SplitText &first, const SplitText &text,
                                       qsizetype limit)
{
    const qsizetype end = std::min(limit, text.size());
    char16_t firstBefore = 0;
    char16_t textBefore = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t a = first.at(i);
        const char16_t b = text.at(i);
        if (a != b && foldedUnit(a, firstBefore) != foldedUnit(b, textBefore))
            return i;
        firstBefore = a;
        textBefore = b;
    }
    return end;
}

FoldedSortKeys::Key FoldedSortKeys::key(const SplitText &text) const
{
    // The eight units past the shared prefix, 0 beyond the text's end, copied out of the parts.
    char16_t units[8] = {};
    int count = 0;
    const qsizetype headSize = text.head.size();
    const qsizetype end = std::min(text.size(), m_shared + 8);
    qsizetype at = m_shared;
    for (; at < end && at < headSize; ++at)
        units[count++] = text.head.utf16()[at];
    for (; at < end; ++at)
        units[count++] = text.tail.utf16()[at - headSize];
    char16_t any = 0;
    for (int unit = 0; unit < count; ++unit)
        any |= units[unit];
    if (any < 0x80) {
        // All ASCII, the usual: folding is lowering A to Z.
        for (char16_t &unit : units)
            unit += char16_t(unsigned(unit - u'A') < 26u ? 32 : 0);
    } else {
        char16_t before = m_shared > 0 ? text.at(m_shared - 1) : 0;
        for (int unit = 0; unit < count; ++unit) {
            const char16_t raw = units[unit];
            units[unit] = foldedUnit(raw, before);
            before = raw;
        }
    }
    Key key;
    for (int unit = 0; unit < 4; ++unit) {
        key.high = (key.high << 16) | units[unit];
        key.low = (key.low << 16) | units[unit + 4];
    }
    return key;
}

SharedText::SharedText(QStringView text)
{
    void *block = ::operator new(sizeof(Data) + size_t(text.size()) * sizeof(char16_t));
    m_data = new (block) Data{text.size(), 1};
    std::copy(text.utf16(), text.utf16() + text.size(), reinterpret_cast<char16_t *>(m_data + 1));
}

void SharedText::release() noexcept
{
    if (m_data && --m_data->holders == 0)
        ::operator delete(m_data);
    m_data = nullptr;
}
