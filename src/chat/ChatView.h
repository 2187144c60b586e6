#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>

class QAction;
class QMenu;

// The running-text views of the lobby, by what they show.
enum class ChatViewKind
{
    RoomChat,   // mainchat_gameroom: the current room's chat and notices; the user may type
    LobbyChat,  // listbox_alerts: the lobby-wide chat and the lobby's notices
    Tournament, // tourneychat: tournament announcements
    News,       // memo_news: the news text
    MessageLog, // log: the private-message log
    Message,    // memo_message: one received private message
};

// A read-mostly rich-text view that keeps every line written to it.
//
// Appended text carries only a colour and a weight, never a font, so a later setFont() on the
// view (the Options window) changes the lines already shown as well. Each append writes one
// line: line breaks and other control characters in its text show as blanks (shownLine), so
// a received text never starts a line of its own; a text of several lines is appended line by
// line.
class ChatView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ChatView(ChatViewKind kind, QWidget *parent = nullptr);

    ChatViewKind kind() const { return m_kind; }

    // "Chat Scroll Off": made by the room view (checkable, unchecked, not stored) and shared
    // with the lobby-wide and tournament views. While checked, appends keep the view where
    // the user left it.
    QAction *chatScrollOffAction() const { return m_scrollOff; }
    void setChatScrollOffAction(QAction *action) { m_scrollOff = action; }
    bool chatScrollOff() const;

    // "Copy" (Ctrl+C) of the room view's and a message's context menu; null for the others.
    QAction *copyAction() const { return m_copy; }

    // A line whose name part (up to and including the first ":") is bold and the rest
    // regular, both in `color` (0x00BBGGRR); an empty line is written as an empty line.
    void appendNamedLine(const QString &line, quint32 color);
    // A regular line in `color`; an empty line writes nothing.
    void appendRegularLine(const QString &line, quint32 color);
    // The private-message log's append: a regular line, only while `logOn` and only when the
    // line is not empty; it never keeps the scroll position.
    void appendLogLine(const QString &line, quint32 color, bool logOn);
    // A line in the view's own colour and weight (the news), empty lines included.
    void appendTextLine(const QString &line);
    // Regular lines in `color`, one each, empty lines included (the lines of a private
    // message).
    void appendRegularLines(const QStringList &lines, quint32 color);

    // Puts the selected text on the clipboard as plain text.
    void copySelection();
    // Empties the view ("Clear Game Lobby Chat").
    void clearChat();

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct Piece
    {
        QString text;
        bool bold = false;
    };
    void appendPieces(const Piece &first, const Piece &second, quint32 color, bool honourScrollOff);

    ChatViewKind m_kind;
    QPointer<QAction> m_scrollOff;
    QAction *m_copy = nullptr;
    QMenu *m_menu = nullptr;
    Qt::CursorShape m_normalCursor = Qt::IBeamCursor;
};
