#pragma once

#include <QRect>
#include <QSize>

// Where the main window goes when it is first shown.
namespace WindowPlacement {

constexpr QSize designedClientSize{764, 516};
constexpr QSize minimumClientSize{764, 446};

// The default size for a screen: 880 x 660 on large screens, 750 x 550 on middling ones,
// else the designed size.
QSize defaultSize(QSize screen);
// Centred across, a quarter of the spare height down (divisions truncate toward zero).
QRect defaultBounds(QSize screen);
// A saved position that would put the window off the screen: left of -fx, right edge past
// the screen by more than 2 fx, and the same for the height with fy.
bool isOffScreen(const QRect &bounds, QSize screen, int frameX, int frameY);

} // namespace WindowPlacement
