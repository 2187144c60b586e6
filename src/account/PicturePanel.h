#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

// A widget that shows a picture drawn for its current size; other widgets may sit on it.
class PicturePanel : public QWidget
{
    Q_OBJECT
public:
    using Drawing = std::function<QPixmap(QSize, qreal)>;

    explicit PicturePanel(Drawing drawing, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Drawing m_drawing;
    QPixmap m_picture;
};
