#include "OnOffImages.h"

#include <QHash>
#include <QPainter>

namespace {

QPixmap drawImage(bool on, qreal devicePixelRatio)
{
    const QSize pixels = (QSizeF(OnOffImages::size) * devicePixelRatio).toSize();
    QPixmap pixmap(pixels);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(1.5, 3.5, 23.0, 13.0);
    const QColor trackColor = on ? QColor(0x2e, 0x9e, 0x44) : QColor(0x8c, 0x8c, 0x8c);
    painter.setPen(QPen(trackColor.darker(140), 1.0));
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, 6.5, 6.5);

    // The power marks "I" and "O" tell the states apart without relying on colour.
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    if (on)
        painter.drawLine(QPointF(7.5, 7.0), QPointF(7.5, 13.0));
    else
        painter.drawEllipse(QPointF(18.5, 10.0), 2.6, 2.6);

    const QPointF knob(on ? 18.5 : 7.5, 10.0);
    painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.0));
    painter.setBrush(QColor(0xfa, 0xfa, 0xfa));
    painter.drawEllipse(knob, 5.0, 5.0);
    return pixmap;
}

} // namespace

QPixmap OnOffImages::image(int index, qreal devicePixelRatio)
{
    // Toggles repaint often and there are few ratios in use, so keep what was drawn.
    static QHash<QPair<bool, qreal>, QPixmap> cache;
    const bool on = index == 1;
    const auto key = qMakePair(on, devicePixelRatio);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    return *cache.insert(key, drawImage(on, devicePixelRatio));
}
