/*
 * Draws the lobby's pictures by code when they are needed and remembers the results. A list and an
 * index lead through info() to a size and a drawing function, and render() runs that function on a
 * transparent image at a given pixel ratio. icon() hands out icons whose engine calls render()
 * when Qt asks for a pixmap and keeps the outcome in QPixmapCache. pixmap() and applicationIcon()
 * draw at once, and their results stay in the hash tables behind cache(), where icon() also keeps
 * its icons. clearCache() empties those tables and is registered to run when the application ends.
 */
#include "LobbyPictures.h"

#include "PictureDrawing.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

namespace {

// Size is in logical pixels. The draw function expects an index already checked against count; the
// one-picture lists wrap theirs in a lambda that ignores the index.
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
    // The switch has no default, so a new list needs its own case here; a value without one is
    // undefined behaviour.
    Q_UNREACHABLE();
}

// Icons and pixmaps by list, index and ratio. Pixmaps must go before the application does,
// hence the post routine rather than static destruction.
struct Cache
{
    QHash<quint64, QIcon> icons;
    QHash<quint64, QPixmap> pixmaps;
};

// The first call registers the clean-up. The Cache object itself is not deleted, so clearCache()
// still finds valid tables when it runs during shutdown.
Cache &cache()
{
    static Cache *instance = [] {
        qAddPostRoutine(LobbyPictures::clearCache);
        return new Cache;
    }();
    return *instance;
}

// The list starts at bit 48, the index fills bits 16 to 47 and the ratio the low 16. The ratio
// must stay within 0xFFFF or it would spill into the index: LevelIcons, index 5 at 1.5x is (1 <<
// 48) | (5 << 16) | 150.
quint64 key(LobbyPictures::List list, int index, int ratioTimes100 = 0)
{
    return (quint64(list) << 48) | (quint64(quint32(index)) << 16) | quint64(ratioTimes100);
}

int inside(LobbyPictures::List list, int index)
{
    return index >= 0 && index < info(list).count ? index : 0;
}

// An icon drawn when it is asked for, at the size and pixel ratio asked: a screen at 2x gets
// a sharp picture, and no memory goes to ratios no screen shows. What was drawn is kept in
// the pixmap cache, which gives it back when memory is needed.
class DrawnIconEngine : public QIconEngine
{
public:
    DrawnIconEngine(LobbyPictures::List list, int index) : m_list(list), m_index(index) {}

    QIconEngine *clone() const override { return new DrawnIconEngine(m_list, m_index); }
    QString key() const override { return QStringLiteral("LobbyPictures"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {info(m_list).size}; }

    // As a picture icon: its own size, or less to fit.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Shrinks but never enlarges: a 48 x 26 picture asked for at 24 x 24 becomes 24 x 13, and
        // at 100 x 100 it stays 48 x 26.
        const QSize own = info(m_list).size;
        return own.width() <= size.width() && own.height() <= size.height()
                   ? own
                   : own.scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // Fitted into size (device pixels) as actualSize fits it, drawn for the scale.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const QSize own = info(m_list).size;
        if (size.isEmpty() || !(scale > 0))
            return {};
        const QSize fitted = actualSize((QSizeF(size) / scale).toSize(), mode, QIcon::Off);
        // A tiny request can round down to nothing: 88 x 32 fitted into 1 x 1 gives 1 x 0.
        if (fitted.isEmpty())
            return {};
        // Active looks the same as Normal, so both share one cache entry.
        if (mode == QIcon::Active)
            mode = QIcon::Normal;
        const QString cacheKey = QStringLiteral("lobby-picture:%1:%2:%3x%4:%5:%6")
                                     .arg(int(m_list))
                                     .arg(m_index)
                                     .arg(fitted.width())
                                     .arg(fitted.height())
                                     .arg(scale)
                                     .arg(int(mode));
        QPixmap pixmap;
        if (QPixmapCache::find(cacheKey, &pixmap))
            return pixmap;
        // The ratio combines screen scale and shrinking. A 20 x 20 picture asked for at 32 x 32
        // device pixels and scale 2 is fitted to 16 x 16, so it is rendered at 2 * 16 / 20 = 1.6,
        // which gives 32 pixels. The image is then marked with the screen's scale instead of 1.6,
        // so it shows as 16 logical pixels.
        QImage image = LobbyPictures::render(m_list, m_index, scale * fitted.width() / own.width());
        image.setDevicePixelRatio(scale);
        pixmap = QPixmap::fromImage(std::move(image));
        if (mode != QIcon::Normal) {
            // The style that greys or tints a picture exists only with a QApplication; under a
            // plain QGuiApplication the normal picture is used for these modes too.
            if (const auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
                QStyleOption option;
                option.palette = QGuiApplication::palette();
                pixmap = app->style()->generatedIconPixmap(mode, pixmap, &option);
            }
        }
        QPixmapCache::insert(cacheKey, pixmap);
        return pixmap;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // rect is in logical pixels while scaledPixmap() takes device pixels, hence the
        // multiplication; the result is turned back to logical size to be centred.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const QPixmap pixmap = scaledPixmap(rect.size() * scale, mode, state, scale);
        const QSize shown = (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
        painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, shown, rect),
                            pixmap);
    }

private:
    LobbyPictures::List m_list;
    int m_index;
};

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
    // Rounded up so that no edge is cut off: 48 x 26 at 1.25 gives 60 x 33.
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
    // Set only after drawing: QPainter applies an image's own ratio, so setting it earlier would
    // scale the drawing twice.
    image.setDevicePixelRatio(ratio);
    return image;
}

QIcon LobbyPictures::icon(List list, int index)
{
    index = inside(list, index);
    // The reference stays valid because nothing below adds to the table before it is assigned.
    QIcon &icon = cache().icons[key(list, index)];
    if (icon.isNull())
        icon = QIcon(new DrawnIconEngine(list, index));
    return icon;
}

QPixmap LobbyPictures::pixmap(List list, int index, qreal devicePixelRatio)
{
    index = inside(list, index);
    // Ratios are kept in hundredths and rendered from the rounded value, so the pixmap matches its
    // key; the bounds keep it inside the key's 16 bits.
    const int ratioTimes100 = qBound(1, qRound(devicePixelRatio * 100), 0xFFFF);
    QPixmap &pixmap = cache().pixmaps[key(list, index, ratioTimes100)];
    if (pixmap.isNull())
        pixmap = QPixmap::fromImage(render(list, index, ratioTimes100 / 100.0));
    return pixmap;
}

QIcon LobbyPictures::applicationIcon()
{
    // 0xFFFF in the ratio field keeps this icon apart from the one icon() stores for the same
    // picture with 0.
    QIcon &icon = cache().icons[key(List::SysIcons, TrayAtRest, 0xFFFF)];
    if (icon.isNull()) {
        // The tray emblem is drawn on a 16-pixel grid; larger sizes are the same drawing scaled.
        for (const int pixels : {16, 32, 48, 256}) {
            QImage image = render(List::SysIcons, TrayAtRest, pixels / 16.0);
            // Without this the 256-pixel image, rendered at ratio 16, would count as a 16-pixel
            // picture.
            image.setDevicePixelRatio(1.0);
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    return icon;
}

void LobbyPictures::clearCache()
{
    // Icons and pixmaps already handed out stay usable, as Qt shares their data by reference
    // count.
    cache().icons.clear();
    cache().pixmaps.clear();
}
