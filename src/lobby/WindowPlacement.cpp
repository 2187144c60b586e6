#include "WindowPlacement.h"

namespace WindowPlacement {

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

} // namespace WindowPlacement
