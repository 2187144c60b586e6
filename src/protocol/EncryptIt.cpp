/*
 * XORs data with one byte taken from the key, so running it twice restores the input. All the
 * public forms end in scrambleInPlace; the text forms convert to wire bytes first and back
 * afterwards.
 */
#include "EncryptIt.h"

#include "WireText.h"

#include <cstring>

void scrambleInPlace(char *data, qsizetype size, quint16 key)
{
    // Key 0xAB12 gives mask 0xAB, and the multiplication repeats it in all eight bytes. As they
    // are equal, byte order does not matter.
    const unsigned char mask = static_cast<unsigned char>(key >> 8);
    // Eight bytes at a time: the receive path runs this over every line.
    const quint64 wide = 0x0101010101010101ULL * mask;
    qsizetype i = 0;
    // memcpy allows data at any alignment. For 19 bytes this loop does two words and the next one
    // the last 3 bytes.
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        word ^= wide;
        std::memcpy(data + i, &word, 8);
    }
    unsigned char *bytes = reinterpret_cast<unsigned char *>(data);
    for (; i < size; ++i)
        bytes[i] ^= mask;
}

QByteArray Encrypt(QByteArray text, quint16 key)
{
    if (!text.isEmpty())
        scrambleInPlace(text.data(), text.size(), key);
    return text;
}

QByteArray Decrypt(QByteArray text, quint16 key)
{
    return Encrypt(std::move(text), key);
}

QString Encrypt(const QString &text, quint16 key)
{
    return fromWire(Encrypt(toWire(text), key));
}

QString Decrypt(const QString &text, quint16 key)
{
    return Encrypt(text, key);
}
