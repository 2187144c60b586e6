#pragma once

#include <QByteArray>
#include <QString>

// The line scrambler: each byte is XORed with the key's high byte; the low byte plays no
// part. Both directions are the same operation. The QString forms work on the Windows-1252
// byte each character stands for, so they agree with the byte forms on the wire.
QByteArray Encrypt(QByteArray text, quint16 key);
QByteArray Decrypt(QByteArray text, quint16 key);
QString Encrypt(const QString &text, quint16 key);
QString Decrypt(const QString &text, quint16 key);

// XOR in place, for the receive path.
void scrambleInPlace(char *data, qsizetype size, quint16 key);
