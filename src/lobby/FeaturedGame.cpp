/*
 * Shows one game at a time on a button and a label; the date at construction and each later click
 * give an index, and showFeatured turns it into picture and text.
 */
#include "FeaturedGame.h"

#include "FeaturedGames.h"
#include "LobbyPictures.h"
#include "LobbyUi.h"

#include <QLabel>
#include <QToolButton>

FeaturedGame::FeaturedGame(const LobbyContext &context) : LobbySubsystem(context)
{
    connect(ui.image_featured, &QToolButton::clicked, this, &FeaturedGame::image_featuredClick);
    getfeaturedimage();
}

void FeaturedGame::getfeaturedimage(const QDate &today)
{
    showFeatured(FeaturedGames::indexOn(today));
}

void FeaturedGame::image_featuredClick()
{
    showFeatured(FeaturedGames::nextIndex(m_index));
}

QString FeaturedGame::getfeatureddescrip(int index)
{
    return FeaturedGames::description(index);
}

void FeaturedGame::showFeatured(int index)
{
    m_index = index;
    // The last descriptions have no picture: the old one must not stay behind.
    ui.image_featured->setIcon(FeaturedGames::hasPicture(index) ? LobbyPictures::featured(index)
                                                                : QIcon());
    const QString description = getfeatureddescrip(index);
    ui.label_featured->setText(description);
    // The accessible name is the part before the first " - ": "Chess - a board game" gives
    // "Chess", and a text without the separator is taken whole.
    ui.image_featured->setAccessibleName(description.section(QStringLiteral(" - "), 0, 0));
}
