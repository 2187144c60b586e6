/*
 * Scrambles and unscrambles protocol lines by XOR with the high byte of the key, and builds a
 * player's record.
 */
#include "Peer.h"

#include "WireText.h"

QByteArray encodeLine(const QString &text, quint16 key)
{
    QByteArray bytes = toWire(text);
    const char high = char(key >> 8);
    // With a high byte of 0x35, "?" (0x3F) would become 0x0A, so a blank is used and goes out as
    // 0x15.
    const char replacement = char('?' ^ high) == '\n' ? ' ' : '?';
    bytes.reserve(bytes.size() + 1);
    for (char &byte : bytes) {
        if (char(byte ^ high) == '\n')
            byte = replacement;
        byte = char(byte ^ high);
    }
    bytes.append('\n');
    return bytes;
}

QString decodeLine(QByteArray bytes, quint16 key)
{
    const char high = char(key >> 8);
    for (char &byte : bytes)
        byte = char(byte ^ high);
    return fromWire(bytes);
}

const QByteArray &OutLine::wire(quint16 key) const
{
    // Encoded bytes hold at least the line feed, so empty means not made yet. Later calls must
    // pass the same key.
    if (m_wire.isEmpty())
        m_wire = encodeLine(m_text, key);
    return m_wire;
}

QString Peer::playerRecord() const
{
    return name + QLatin1Char('+') + hat + QLatin1Char('+') + room + QLatin1Char('+') + game;
}
