#pragma once

#include "LobbySubsystem.h"

#include <QDate>

// The featured game on the game page: a picture and a description that change with the date,
// and the next one at each click on the picture.
class FeaturedGame : public LobbySubsystem
{
    Q_OBJECT
public:
    // Shows the featured game of today.
    explicit FeaturedGame(const LobbyContext &context);

    void getfeaturedimage(const QDate &today = QDate::currentDate());
    void image_featuredClick();
    static QString getfeatureddescrip(int index);

    int featuredIndex() const { return m_index; }

private:
    void showFeatured(int index);

    int m_index = 0;
};
