/*
 * Sets up an icon-only button that can take keyboard focus, and turns Enter and Return into
 * ordinary clicks.
 */
#include "PictureButton.h"

#include <QKeyEvent>

PictureButton::PictureButton(const QString &componentName, const QIcon &icon, const QString &name,
                             const QString &toolTip, QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(componentName);
    setIcon(icon);
    setIconSize(QSize(28, 28));
    setAccessibleName(name);
    setToolTip(toolTip);
    setFocusPolicy(Qt::StrongFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void PictureButton::keyPressEvent(QKeyEvent *event)
{
    // Qt reports the keypad's Enter apart from Return, so both are tested; accepting the event
    // keeps it from passing on to the parent widget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QToolButton::keyPressEvent(event);
}
