#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The cut rule of the protocol: the head is the text before the first separator and the
// working text keeps what follows it; without a separator the head is all of it and the
// working text becomes empty.
QString SplitFirst(QString &text, QChar separator);

// The same rule on views, for the receive path, which cuts without copying.
QStringView SplitFirst(QStringView &text, QChar separator);
QByteArrayView SplitFirst(QByteArrayView &text, char separator);
