#pragma once

#include <QIcon>

#include <functional>

// Icons drawn by code rather than shipped as files, so they are sharp at every size and
// device pixel ratio. A drawer paints into a 24 by 24 box; the painter is scaled to the target.
using IconDrawer = std::function<void(QPainter &painter)>;
QIcon paintedIcon(IconDrawer drawer);

// The Options window's picture buttons.
void drawProfileIcon(QPainter &painter); // a person with a pencil: edit your own profile
void drawDoneIcon(QPainter &painter);    // a check mark
void drawRestoreIcon(QPainter &painter); // a circular arrow
