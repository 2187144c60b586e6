#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Protocol text is 8-bit. It is decoded with Windows-1252, one byte to one character, so
// every byte value comes back unchanged; the five bytes the code page leaves undefined map
// to the control characters of the same value. A character the code page cannot hold is
// sent as "?".
QString fromWire(QByteArrayView bytes);
// The same into an existing text, which keeps its buffer when nobody else shares it; no bytes
// give a null text, as fromWire does.
void fromWireInto(QString &text, QByteArrayView bytes);
QByteArray toWire(QStringView text);

// The byte a character stands for, or -1 when the code page cannot hold it.
int wireByte(QChar c);
QChar wireChar(unsigned char byte);
