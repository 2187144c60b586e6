#include "HatBox.h"

#include "LobbyPictures.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

constexpr int pictureSide = 20;

void drawPicture(QPainter &painter, const QPoint &topLeft, const QString &entryText)
{
    const int picture = HatBox::pictureOf(entryText);
    if (picture < 0)
        return;
    painter.drawPixmap(topLeft, LobbyPictures::pixmap(LobbyPictures::List::LevelIcons, picture,
                                                      painter.device()->devicePixelRatioF()));
}

// combo_hatsDrawItem: white behind each picture, the picture at the entry's top-left. The
// entry under the keyboard or mouse gets a frame, so the list can be walked with the keys.
class HatDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->save();
        painter->fillRect(option.rect, Qt::white);
        drawPicture(*painter, option.rect.topLeft() + QPoint(2, 1), index.data().toString());
        if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
            painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {pictureSide + 8, pictureSide + 2};
    }
};

} // namespace

HatBox::HatBox(QWidget *parent) : QComboBox(parent)
{
    // Some styles open the list as a menu as tall as the screen; 240 pictures want a
    // scrolled list of a few rows instead. The style must be set before the list exists.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setItemDelegate(new HatDelegate(this));
    setMaxVisibleItems(12);
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

int HatBox::pictureOf(const QString &entryText)
{
    bool isNumber = false;
    const int picture = entryText.toInt(&isNumber);
    return isNumber && picture >= 0 ? picture : -1;
}

void HatBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.fillRect(field, isEnabled() ? QColor(Qt::white) : palette().color(QPalette::Window));
    if (currentIndex() >= 0) {
        const QPoint topLeft(field.left() + 2, field.top() + (field.height() - pictureSide) / 2);
        if (!isEnabled())
            painter.setOpacity(0.55);
        drawPicture(painter, topLeft, currentText());
    }
}
