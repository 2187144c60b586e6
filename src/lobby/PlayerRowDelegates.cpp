/*
 * Paints the rows of the player and friends lists from the entry text each row holds. A paint call
 * splits the entry, fills the row white, then draws pictures and text from left to right, with x
 * carried from helper to helper as the next free position. What the entry doesn't hold, such as
 * waiting messages or the current room, is asked through the RowLookups callbacks during painting,
 * so a change there shows only after a repaint. The painter is saved and restored around each row,
 * since the helpers change its font and pen.
 */
#include "PlayerRowDelegates.h"

#include "LobbyPictures.h"
#include "PlayerRecords.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

constexpr quint32 black = 0x000000;
constexpr quint32 green = 0x008000;
constexpr quint32 navy = 0x800000;
constexpr quint32 blue = 0xFF0000;
const QString lobbyRoom = QStringLiteral("Lobby Chat");

// Draws an icon at x, centred in the row's height, and moves x past it.
void drawIcon(QPainter *painter, const QRect &row, int &x, const QIcon &icon, QSize size)
{
    // A null icon still takes its width, so the names below each other stay aligned.
    if (!icon.isNull())
        icon.paint(painter, QRect(QPoint(x, row.top() + (row.height() - size.height()) / 2), size));
    x += size.width() + 2;
}

// The same for a picture of a list, made at the painter's pixel ratio only: a room join shows
// dozens of pictures for the first time at once, and an icon would make each at every ratio.
void drawPicture(QPainter *painter, const QRect &row, int &x, LobbyPictures::List list, int index)
{
    const QSize size = LobbyPictures::size(list);
    // The pixmap is made for the device's pixel ratio but drawn into a rectangle of the list's
    // logical size, so the layout is the same at every ratio.
    const QPixmap picture =
        LobbyPictures::pixmap(list, index, painter->device()->devicePixelRatio());
    painter->drawPixmap(QRect(QPoint(x, row.top() + (row.height() - size.height()) / 2), size),
                        picture);
    x += size.width() + 2;
}

// A player row asks the table even for an empty title (the table's fallback picture); a
// friend row with no room draws none.
enum class EmptyRoom
{
    Looked,
    Blank
};

void drawRoomIcon(QPainter *painter, const QRect &row, int &x, const QString &room,
                  const RowLookups &lookups, EmptyRoom empty)
{
    const QSize size = LobbyPictures::size(LobbyPictures::List::GameIcons);
    // The lobby is compared with its exact spelling, before the title is lowered for the table.
    // When there is nothing to draw, x moves on by the same width and the gap stays.
    if (room == lobbyRoom)
        drawIcon(painter, row, x, LobbyPictures::applicationIcon(), size);
    else if ((!room.isEmpty() || empty == EmptyRoom::Looked) && lookups.gameImage)
        drawPicture(painter, row, x, LobbyPictures::List::GameIcons,
                    lookups.gameImage(room.toLower()));
    else
        x += size.width() + 2;
}

void beginRow(QPainter *painter, const QStyleOptionViewItem &option)
{
    // The base class's paint is not called, so this fill is what clears the row's earlier
    // contents.
    painter->fillRect(option.rect, Qt::white);
}

// The white rows hide the usual highlight; a focus frame marks the chosen row instead.
void endRow(QPainter *painter, const QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_Selected))
        return;
    QStyleOptionFocusRect frame;
    // One pixel less to the right and at the bottom keeps the frame inside the row.
    frame.rect = option.rect.adjusted(0, 0, -1, -1);
    // Some styles draw the focus frame only after keyboard use; State_KeyboardFocusChange makes
    // them draw it for a row chosen with the mouse as well.
    frame.state = option.state | QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    frame.backgroundColor = Qt::white;
    const QWidget *widget = option.widget;
    // The option may come without a widget; the application's style then draws the frame.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
}

void drawText(QPainter *painter, const QStyleOptionViewItem &option, int x, const QString &text,
              quint32 colour, bool bold)
{
    QFont font = option.font;
    font.setBold(bold);
    painter->setFont(font);
    painter->setPen(colourFromValue(colour));
    // The area ends at the row's right edge and drawText clips to it, so a long name is cut off
    // instead of running out of the row.
    const QRect area(x, option.rect.top(), option.rect.right() - x, option.rect.height());
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

} // namespace

QColor colourFromValue(quint32 value)
{
    // Red is the lowest byte, the reverse of the usual RGB order: 0x800000 gives red 0, green 0,
    // blue 128, which is navy.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Any of the callbacks may be left empty; paint tests each one before calling it.
PlayerRowDelegate::PlayerRowDelegate(RowLookups lookups, int rowHeight, QObject *parent)
    : QStyledItemDelegate(parent), m_lookups(std::move(lookups)), m_rowHeight(rowHeight)
{
}

PlayerRowDelegate::TextStyle
PlayerRowDelegate::textStyle(const QString &room, const QString &currentRoom, bool friendOnline)
{
    // The order of the tests decides. A friend in the user's own room is blue rather than green,
    // and while the user is in the lobby its players are green rather than navy.
    if (friendOnline)
        return {blue, true};
    if (room == currentRoom)
        return {green, false};
    if (room == lobbyRoom)
        return {navy, false};
    return {black, false};
}

void PlayerRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const PlayerEntry entry = splitPlayerEntry(index.data().toString());
    painter->save();
    beginRow(painter, option);
    const QRect row = option.rect;
    int x = row.left() + 2;
    // Without a waiting message no gap is left, so the mark pushes the rest of the row to the
    // right when it appears.
    if (m_lookups.messageWaiting && m_lookups.messageWaiting(entry.name))
        drawPicture(painter, row, x, LobbyPictures::List::SysIcons, LobbyPictures::MessageWaiting);
    drawPicture(painter, row, x, LobbyPictures::List::LevelIcons,
                playerPictureIndex(entry.picture, LobbyPictures::levelIconCount));
    drawRoomIcon(painter, row, x, entry.room, m_lookups, EmptyRoom::Looked);
    const QString current = m_lookups.currentRoom ? m_lookups.currentRoom() : QString();
    const bool friendOnline = m_lookups.friendOnline && m_lookups.friendOnline(entry.name);
    const TextStyle style = textStyle(entry.room, current, friendOnline);
    drawText(painter, option, x, playerRowText(entry), style.colour, style.bold);
    endRow(painter, option);
    painter->restore();
}

QSize PlayerRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height is fixed for all rows; 100 stands in for the width while the option has no
    // rectangle yet.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 100, m_rowHeight);
}

FriendRowDelegate::FriendRowDelegate(RowLookups lookups, int rowHeight, QObject *parent)
    : QStyledItemDelegate(parent), m_lookups(std::move(lookups)), m_rowHeight(rowHeight)
{
}

void FriendRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const QString entry = index.data().toString();
    // The leading state character has to come off before the look-ups, which expect the plain
    // name.
    const QString name = friendEntryName(entry);
    const bool online = friendEntryOnline(entry);
    painter->save();
    beginRow(painter, option);
    const QRect row = option.rect;
    int x = row.left() + 2;
    if (m_lookups.messageWaiting && m_lookups.messageWaiting(name))
        drawPicture(painter, row, x, LobbyPictures::List::SysIcons, LobbyPictures::MessageWaiting);
    drawPicture(painter, row, x, LobbyPictures::List::Online,
                online ? LobbyPictures::OnlineIcon : LobbyPictures::OfflineIcon);
    // An offline friend has neither room picture nor gap, so the name follows the state picture
    // directly. An online friend without a known room gets the gap.
    if (online)
        drawRoomIcon(painter, row, x, m_lookups.roomOf ? m_lookups.roomOf(name) : QString(),
                     m_lookups, EmptyRoom::Blank);
    // The text looks the same online and offline; only the pictures tell the two apart.
    drawText(painter, option, x, name, navy, false);
    endRow(painter, option);
    painter->restore();
}

QSize FriendRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width() > 0 ? option.rect.width() : 100, m_rowHeight);
}
