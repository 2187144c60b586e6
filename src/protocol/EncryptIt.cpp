#include "EncryptIt.h"

#include "WireText.h"

void scrambleInPlace(char *data, qsizetype size, quint16 key)
{
    const unsigned char mask = static_cast<unsigned char>(key >> 8);
    unsigned char *bytes = reinterpret_cast<unsigned char *>(data);
    for (qsizetype i = 0; i < size; ++i)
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
