#pragma once

class QPainter;

// The drawing behind LobbyPictures. Each function draws one picture into a painter whose
// coordinates are the list's logical pixels (scaled for the device), on a clear background.
// Indices are already inside their list.
namespace pictures {

void drawSysIcon(QPainter &painter, int index);
void drawPlayerPicture(QPainter &painter, int index);
void drawGameIcon(QPainter &painter, int index);
void drawOnlineIcon(QPainter &painter, int index);
void drawConnectionPicture(QPainter &painter, int index);
void drawMailFrame(QPainter &painter, int index);
void drawNewsFrame(QPainter &painter, int index);
void drawAnnouncePicture(QPainter &painter);
void drawFeaturedPicture(QPainter &painter, int index);
void drawCommunityPicture(QPainter &painter);

} // namespace pictures
