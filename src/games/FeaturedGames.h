#pragma once

#include <QDate>
#include <QString>

// The game page's featured game: which of the 62 descriptions a day shows, the next one a
// click on the picture shows, and the descriptions themselves. Pictures exist for the first
// 60 (LobbyPictures' featured list, drawn to match these titles); 60 and 61 have none.
namespace FeaturedGames {

constexpr int descriptionCount = 62;
constexpr int pictureCount = 60;

// Day of month - 1 in odd months (0 to 30), day of month + 30 in even months (31 to 61).
int indexOn(const QDate &date);
// The index after a click: one on, and back to 0 once past 30, so clicks cycle 0 to 30.
int nextIndex(int index);
// "Title - one sentence" for 0 to 61, empty outside.
QString description(int index);
// Whether the index has a picture.
bool hasPicture(int index);

} // namespace FeaturedGames
