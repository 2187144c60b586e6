#include "WireText.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Windows-1252 for 0x80..0x9F; the undefined bytes keep their own value.
constexpr std::array<char16_t, 32> highControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr std::array<char16_t, 256> makeDecodeTable()
{
    std::array<char16_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = char16_t(i);
    for (int i = 0; i < 32; ++i)
        table[0x80 + i] = highControls[i];
    return table;
}

constexpr std::array<char16_t, 256> decodeTable = makeDecodeTable();

// The byte of every character below encodeLimit, "?" where the code page has none; every
// character from encodeLimit up has none either (the highest it holds is U+2122).
constexpr char16_t encodeLimit = 0x2200;

constexpr std::array<unsigned char, encodeLimit + 1> makeEncodeTable()
{
    std::array<unsigned char, encodeLimit + 1> table{};
    for (int u = 0; u <= encodeLimit; ++u)
        table[size_t(u)] = (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) ? (unsigned char)u : '?';
    for (int i = 0; i < 32; ++i)
        table[highControls[size_t(i)]] = (unsigned char)(0x80 + i);
    return table;
}

constexpr std::array<unsigned char, encodeLimit + 1> encodeTable = makeEncodeTable();

} // namespace

QChar wireChar(unsigned char byte)
{
    return QChar(decodeTable[byte]);
}

int wireByte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // Only "?" itself, handled above, has "?" as its byte.
    const unsigned char byte = encodeTable[std::min(u, encodeLimit)];
    return byte == '?' ? -1 : byte;
}

namespace {

void widen(char16_t *out, QByteArrayView bytes)
{
    // Latin-1 agrees with the code page everywhere but 0x80..0x9F: widen every byte (a loop
    // the compiler vectorises) and patch that range only when a line has such bytes.
    const qsizetype n = bytes.size();
    const unsigned char *in = reinterpret_cast<const unsigned char *>(bytes.data());
    unsigned char high = 0;
    for (qsizetype i = 0; i < n; ++i) {
        out[i] = in[i];
        high |= in[i];
    }
    // Through the table without a branch: relayed game data has such bytes at random.
    if (high & 0x80) {
        for (qsizetype i = 0; i < n; ++i)
            out[i] = decodeTable[in[i]];
    }
}

} // namespace

QString fromWire(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    QString text(bytes.size(), Qt::Uninitialized);
    widen(reinterpret_cast<char16_t *>(text.data()), bytes);
    return text;
}

void fromWireInto(QString &text, QByteArrayView bytes)
{
    if (bytes.isEmpty()) {
        text = QString();
        return;
    }
    text.resize(bytes.size());
    widen(reinterpret_cast<char16_t *>(text.data()), bytes);
}

QByteArray toWire(QStringView text)
{
    // As in widen: narrow every character (a loop the compiler vectorises), and only when a
    // line has characters from U+0080 up take every one through the table, without a branch.
    const qsizetype n = text.size();
    QByteArray bytes(n, Qt::Uninitialized);
    unsigned char *out = reinterpret_cast<unsigned char *>(bytes.data());
    const char16_t *in = text.utf16();
    char16_t high = 0;
    for (qsizetype i = 0; i < n; ++i) {
        out[i] = static_cast<unsigned char>(in[i]);
        high |= in[i];
    }
    if (high >= 0x80) {
        for (qsizetype i = 0; i < n; ++i)
            out[i] = encodeTable[std::min(in[i], encodeLimit)];
    }
    return bytes;
}
