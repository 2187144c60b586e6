#pragma once

#include <QRect>
#include <QSize>

class QWidget;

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

// The window's rectangle moved, and first shrunk where it is larger, into a screen's available
// area, so that all of it shows.
QRect clampToScreen(const QRect &window, const QRect &available);
// Puts a window the lobby opens wholly on the screen that shows the main window.
void keepOnScreenOf(QWidget *shown, const QWidget *main);
// The client size that gives a window the stored whole-window size, the frame taking what it
// takes now (frame and client as the window reports them; without a frame both are equal).
QSize clientSizeForFrame(QSize frameSize, const QRect &frame, const QRect &client);

} // namespace WindowPlacement
