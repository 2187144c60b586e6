#include "OnOffToggle.h"

#include "OnOffImages.h"

#include <QKeyEvent>
#include <QPainter>

OnOffToggle::OnOffToggle(const QString &componentName, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(componentName);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(OnOffImages::size);
    setAccessibleName(label);
    setToolTip(tr("%1: click, or press Space, to switch on or off").arg(label));
    setCursor(Qt::PointingHandCursor);
    // Redraw whichever way the state changed: a click, a key, or a setting loaded by code.
    connect(this, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
}

QSize OnOffToggle::sizeHint() const
{
    return OnOffImages::size;
}

void OnOffToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The ratio of the surface painted on, which for a grab or print may differ from the screen's.
    painter.drawPixmap(0, 0, OnOffImages::image(tag(), painter.device()->devicePixelRatioF()));
    if (hasFocus()) {
        // The picture fills the control, so the focus mark goes over its edge.
        QPen pen(palette().color(QPalette::Highlight), 2.0);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4.0, 4.0);
    }
}

void OnOffToggle::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
