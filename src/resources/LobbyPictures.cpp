#include "LobbyPictures.h"

#include "PictureDrawing.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>

#include <cmath>

namespace {

struct ListInfo
{
    int count;
    QSize size;
    void (*draw)(QPainter &, int);
};

ListInfo info(LobbyPictures::List list)
{
    using L = LobbyPictures;
    switch (list) {
    case L::List::SysIcons:
        return {L::sysIconCount, {16, 16}, pictures::drawSysIcon};
    case L::List::LevelIcons:
        return {L::levelIconCount, {20, 20}, pictures::drawPlayerPicture};
    case L::List::GameIcons:
        return {L::gameIconCount, {16, 16}, pictures::drawGameIcon};
    case L::List::Online:
        return {L::onlineIconCount, {16, 16}, pictures::drawOnlineIcon};
    case L::List::Connection:
        return {L::connectionPictureCount, {48, 26}, pictures::drawConnectionPicture};
    case L::List::MailFrames:
        return {L::mailFrameCount, {32, 24}, pictures::drawMailFrame};
    case L::List::NewsFrames:
        return {L::newsFrameCount, {40, 16}, pictures::drawNewsFrame};
    case L::List::Announce:
        return {
            1, {24, 24}, [](QPainter &painter, int) { pictures::drawAnnouncePicture(painter); }};
    case L::List::Featured:
        return {L::featuredCount, {200, 100}, pictures::drawFeaturedPicture};
    case L::List::Community:
        return {
            1, {88, 32}, [](QPainter &painter, int) { pictures::drawCommunityPicture(painter); }};
    }
    Q_UNREACHABLE();
}

// Icons and pixmaps by list, index and ratio. Pixmaps must go before the application does,
// hence the post routine rather than static destruction.
struct Cache
{
    QHash<quint64, QIcon> icons;
    QHash<quint64, QPixmap> pixmaps;
};

Cache &cache()
{
    static Cache *instance = [] {
        qAddPostRoutine(LobbyPictures::clearCache);
        return new Cache;
    }();
    return *instance;
}

quint64 key(LobbyPictures::List list, int index, int ratioTimes100 = 0)
{
    return (quint64(list) << 48) | (quint64(quint32(index)) << 16) | quint64(ratioTimes100);
}

int inside(LobbyPictures::List list, int index)
{
    return index >= 0 && index < info(list).count ? index : 0;
}

} // namespace

int LobbyPictures::count(List list)
{
    return info(list).count;
}

QSize LobbyPictures::size(List list)
{
    return info(list).size;
}

QImage LobbyPictures::render(List list, int index, qreal devicePixelRatio)
{
    const ListInfo entry = info(list);
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image(QSize(int(std::ceil(entry.size.width() * ratio)),
                       int(std::ceil(entry.size.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        entry.draw(painter, inside(list, index));
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

QIcon LobbyPictures::icon(List list, int index)
{
    index = inside(list, index);
    QIcon &icon = cache().icons[key(list, index)];
    if (icon.isNull()) {
        QList<qreal> ratios{1.0, 2.0};
        if (const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            const qreal screenRatio = app->devicePixelRatio();
            if (screenRatio > 2.0)
                ratios.append(screenRatio);
        }
        for (const qreal ratio : ratios)
            icon.addPixmap(QPixmap::fromImage(render(list, index, ratio)));
    }
    return icon;
}

QPixmap LobbyPictures::pixmap(List list, int index, qreal devicePixelRatio)
{
    index = inside(list, index);
    const int ratioTimes100 = qBound(1, qRound(devicePixelRatio * 100), 0xFFFF);
    QPixmap &pixmap = cache().pixmaps[key(list, index, ratioTimes100)];
    if (pixmap.isNull())
        pixmap = QPixmap::fromImage(render(list, index, ratioTimes100 / 100.0));
    return pixmap;
}

QIcon LobbyPictures::applicationIcon()
{
    QIcon &icon = cache().icons[key(List::SysIcons, TrayAtRest, 0xFFFF)];
    if (icon.isNull()) {
        // The tray emblem is drawn on a 16-pixel grid; larger sizes are the same drawing scaled.
        for (const int pixels : {16, 32, 48, 256}) {
            QImage image = render(List::SysIcons, TrayAtRest, pixels / 16.0);
            image.setDevicePixelRatio(1.0);
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    return icon;
}

void LobbyPictures::clearCache()
{
    cache().icons.clear();
    cache().pixmaps.clear();
}
