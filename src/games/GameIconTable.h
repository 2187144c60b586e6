#pragma once

#include <QString>

#include <span>

// The picture of each room in imagelist_icons (LobbyPictures::List::GameIcons). Keys are the
// lower-cased room names, except "Lobby Chat"; a room whose game the table does not know gets
// the fallback picture, which no key uses.
struct GameIconKey
{
    const char *key;
    int index;
};

constexpr int fallbackGameImage = 181;

int getgameimage(const QString &key);

// The whole table in index order, for the checks of its shape.
std::span<const GameIconKey> gameIconTable();
