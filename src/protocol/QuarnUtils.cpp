#include "QuarnUtils.h"

QString SplitFirst(QString &text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        QString head;
        head.swap(text);
        return head;
    }
    QString head = text.left(at);
    text.remove(0, at + 1);
    return head;
}

QStringView SplitFirst(QStringView &text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        const QStringView head = text;
        text = QStringView();
        return head;
    }
    const QStringView head = text.first(at);
    text = text.sliced(at + 1);
    return head;
}

QByteArrayView SplitFirst(QByteArrayView &text, char separator)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        const QByteArrayView head = text;
        text = QByteArrayView();
        return head;
    }
    const QByteArrayView head = text.first(at);
    text = text.sliced(at + 1);
    return head;
}
