/*
 * Paints a cached picture and calls the drawing function again only when the widget's size or the
 * screen's pixel ratio has changed.
 */
#include "PicturePanel.h"

#include <QPainter>

PicturePanel::PicturePanel(Drawing drawing, QWidget *parent)
    : QWidget(parent), m_drawing(std::move(drawing))
{
}

void PicturePanel::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (m_picture.isNull() || m_picture.deviceIndependentSize() != QSizeF(size()) ||
        m_picture.devicePixelRatio() != ratio)
        m_picture = m_drawing(size(), ratio);
    QPainter(this).drawPixmap(0, 0, m_picture);
}
