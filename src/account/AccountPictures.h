#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The pictures of the login and profile windows, drawn by code at the given ratio of device
// pixels to logical pixels so they stay sharp on high-DPI screens.
namespace AccountPictures {

// The lobby's name on a dark band across the top of the login window.
QPixmap banner(QSize size, qreal ratio);
// The strip behind a window's white heading.
QPixmap titleStrip(QSize size, qreal ratio);
// The pale background of the login window's lower part.
QPixmap background(QSize size, qreal ratio);
// The face of the create-new-username button, its words included.
QPixmap createAccountButton(qreal ratio);
QSize createAccountButtonSize();

// 16-pixel marks for the OK and Cancel buttons.
QIcon okIcon();
QIcon cancelIcon();

} // namespace AccountPictures
