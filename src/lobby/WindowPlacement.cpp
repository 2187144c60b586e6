/*
 * Computes sizes and positions for top-level windows and applies them to a live widget in one
 * place. The default and off-screen rules take a screen as a bare size with its origin at 0,0,
 * while clamping works on a full rectangle and so also suits a screen elsewhere on the desktop.
 * keepOnScreenOf() measures a window's frame, clamps it and moves the window.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

// Width and height are chosen separately and the limits are exclusive: an 800 x 600 screen gives
// 750 x 550.
QSize defaultSize(QSize screen)
{
    const int width = screen.width() > 800   ? 880
                      : screen.width() > 640 ? 750
                                             : designedClientSize.width();
    const int height = screen.height() > 600   ? 660
                       : screen.height() > 480 ? 550
                                               : designedClientSize.height();
    return {width, height};
}

QRect defaultBounds(QSize screen)
{
    const QSize size = defaultSize(screen);
    // C++ integer division truncates toward zero, as the placement rule wants.
    return QRect((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 4,
                 size.width(), size.height());
}

bool isOffScreen(const QRect &bounds, QSize screen, int frameX, int frameY)
{
    return bounds.left() < -frameX ||
           bounds.left() + bounds.width() - 2 * frameX > screen.width() || bounds.top() < -frameY ||
           bounds.top() + bounds.height() - 2 * frameY > screen.height();
}

QRect clampToScreen(const QRect &window, const QRect &available)
{
    const QSize size = window.size().boundedTo(available.size());
    // right() is left + width - 1, hence the + 1. The size is bounded first because std::clamp
    // needs an upper limit that is not below the lower one.
    const int left = std::clamp(window.left(), available.left(), available.right() - size.width() + 1);
    const int top = std::clamp(window.top(), available.top(), available.bottom() - size.height() + 1);
    return QRect(QPoint(left, top), size);
}

void keepOnScreenOf(QWidget *shown, const QWidget *main)
{
    QScreen *screen = main ? QGuiApplication::screenAt(main->frameGeometry().center()) : nullptr;
    if (!screen && main)
        screen = main->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || !shown || !shown->isWindow())
        return;
    // Sized as showing it would size it, so that the whole of it is placed.
    shown->ensurePolished();
    shown->winId(); // a native window has its frame, which is placed too
    if (QLayout *layout = shown->layout())
        layout->activate();
    if (!shown->testAttribute(Qt::WA_Resized))
        shown->adjustSize();
    const QRect frame = shown->frameGeometry();
    const QRect placed = clampToScreen(frame, screen->availableGeometry());
    // resize() takes the size without the frame, so whatever the frame must lose comes off the
    // client size.
    if (placed.size() != frame.size())
        shown->resize(shown->size() - (frame.size() - placed.size()));
    if (placed.topLeft() != frame.topLeft())
        shown->move(placed.topLeft());
}

QSize clientSizeForFrame(QSize frameSize, const QRect &frame, const QRect &client)
{
    // A frame of 776 x 545 around a client of 764 x 516 takes 12 and 29, so a stored 800 x 600
    // becomes 788 x 571.
    const int extraWidth = qMax(0, frame.width() - client.width());
    const int extraHeight = qMax(0, frame.height() - client.height());
    return {qMax(0, frameSize.width() - extraWidth), qMax(0, frameSize.height() - extraHeight)};
}

} // namespace WindowPlacement
