#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

// The pictures of the main window's image lists and animated buttons. Every picture is drawn
// by code, the same for the same index every time, at the screen's pixel ratio so that it
// stays sharp on high-DPI screens. Drawing needs a QGuiApplication (the offscreen platform is
// enough). Icons are made on first use and kept.
//
// An index outside a list gives the list's first picture.
class LobbyPictures
{
public:
    enum class List
    {
        SysIcons,   // imagelist_sysicons, 16 x 16
        LevelIcons, // imagelist_levelicons: players' pictures, 20 x 20
        GameIcons,  // imagelist_icons: rooms-tree and menu icons, 16 x 16
        Online,     // image_online, 16 x 16
        Connection, // imagelist_connection, 48 x 26
        MailFrames, // the mail button's animation, 32 x 24
        NewsFrames, // the news indicator's animation, 40 x 16
        Announce,   // the picture button under the tournament view, 24 x 24
        Featured,   // imagelist_featured: the game page's featured games, 200 x 100
        Community,  // the link to the community page, 88 x 32
    };

    static constexpr int sysIconCount = 6;
    static constexpr int levelIconCount = 242;
    static constexpr int gameIconCount = 219;
    static constexpr int onlineIconCount = 2;
    static constexpr int connectionPictureCount = 2;
    static constexpr int mailFrameCount = 2;
    static constexpr int newsFrameCount = 9;
    static constexpr int featuredCount = 60;

    // imagelist_sysicons: the tray's states and the waiting-message mark of the player lists.
    enum SysIcon
    {
        TrayAtRest = 0,
        PrivateBlinkFirst = 1,
        PrivateBlinkSecond = 2,
        MessageWaiting = 3,
        EnterBlinkFirst = 4, // a closed door
        EnterBlinkSecond = 5 // an open door
    };
    // imagelist_icons: the first two, then one per game.
    enum GameIconIndex
    {
        CategoryIcon = 0,
        PlayerIcon = 1,
        FirstGameIcon = 2
    };
    enum OnlineIconIndex
    {
        OnlineIcon = 0,
        OfflineIcon = 1
    };
    enum ConnectionIndex
    {
        DirectHosting = 0,
        AssistedHosting = 1
    };

    static int count(List list);
    // The size in device-independent pixels.
    static QSize size(List list);

    // Draws one picture afresh at the given ratio of device pixels to logical pixels; the
    // image carries that ratio.
    static QImage render(List list, int index, qreal devicePixelRatio);
    // A cached icon holding the picture at 1x and 2x (and at the screen's ratio when higher).
    static QIcon icon(List list, int index);
    // A cached pixmap at the given ratio, for labels that show a picture as it is.
    static QPixmap pixmap(List list, int index, qreal devicePixelRatio);

    static QIcon sysIcon(int index) { return icon(List::SysIcons, index); }
    static QIcon levelIcon(int index) { return icon(List::LevelIcons, index); }
    static QIcon gameIcon(int index) { return icon(List::GameIcons, index); }
    static QIcon onlineIcon(int index) { return icon(List::Online, index); }
    static QIcon connectionPicture(int index) { return icon(List::Connection, index); }
    static QIcon mailFrame(int index) { return icon(List::MailFrames, index); }
    static QIcon newsFrame(int index) { return icon(List::NewsFrames, index); }
    static QIcon announcePicture() { return icon(List::Announce, 0); }
    static QIcon featured(int index) { return icon(List::Featured, index); }
    static QIcon communityPicture() { return icon(List::Community, 0); }

    // The lobby's emblem (the tray icon at rest) at 16, 32, 48 and 256 pixels, for the
    // window and the tray.
    static QIcon applicationIcon();

    // Drops every cached picture; the application does it when it ends.
    static void clearCache();
};
