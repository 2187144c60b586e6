#pragma once

#include <QToolButton>

// A button that shows only a picture. It names itself for assistive tools and in its tooltip,
// since it has no caption, and presses with Enter and Return as well as Space.
class PictureButton : public QToolButton
{
    Q_OBJECT
public:
    PictureButton(const QString &componentName, const QIcon &icon, const QString &name,
                  const QString &toolTip, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
