#pragma once

#include <QStyledItemDelegate>

#include <functional>

// What drawing a player or friend row looks up elsewhere in the window.
struct RowLookups
{
    // A private message from the player waits (names compared without regard to case).
    std::function<bool(const QString &name)> messageWaiting;
    // The player is a friend shown online (without regard to case).
    std::function<bool(const QString &name)> friendOnline;
    // The room of the player's entry in the online list, empty when not listed.
    std::function<QString(const QString &name)> roomOf;
    // The room the user is in.
    std::function<QString()> currentRoom;
    // The game picture for a lower-case room title.
    std::function<int(const QString &lowerTitle)> gameImage;
};

// The rows of the online list and the room list: waiting-message mark, player picture, room
// picture, then the name (with the game in the room list) in the room's colour, bold blue for
// an online friend.
class PlayerRowDelegate : public QStyledItemDelegate
{
public:
    PlayerRowDelegate(RowLookups lookups, int rowHeight, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The colour of a row's text, 0x00BBGGRR, and whether it is bold.
    struct TextStyle
    {
        quint32 colour;
        bool bold;
    };
    static TextStyle textStyle(const QString &room, const QString &currentRoom, bool friendOnline);

private:
    RowLookups m_lookups;
    int m_rowHeight;
};

// The rows of the friends list: waiting-message mark, online or offline picture, the room
// picture of an online friend, and the name in navy.
class FriendRowDelegate : public QStyledItemDelegate
{
public:
    FriendRowDelegate(RowLookups lookups, int rowHeight, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    RowLookups m_lookups;
    int m_rowHeight;
};

// Rows of one fixed height drawn the usual way (the ignored list).
class PlainRowDelegate : public QStyledItemDelegate
{
public:
    PlainRowDelegate(int rowHeight, QObject *parent = nullptr)
        : QStyledItemDelegate(parent), m_rowHeight(rowHeight)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_rowHeight);
    }

private:
    int m_rowHeight;
};

// 0x00BBGGRR to a QColor.
QColor colourFromValue(quint32 value);
