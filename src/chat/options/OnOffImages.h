#pragma once

#include <QPixmap>
#include <QSize>

// The image list of the Options window's toggles (imagelist_onoff): image 0 is a switch turned
// off, image 1 one turned on. Drawn by code for each device pixel ratio, so they stay sharp.
class OnOffImages
{
public:
    static constexpr QSize size{26, 20};

    // index 0 or 1; anything else draws as off.
    static QPixmap image(int index, qreal devicePixelRatio);
};
