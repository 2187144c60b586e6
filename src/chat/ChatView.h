#pragma once

#include "ChatLines.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTextCursor>

#include <memory>
#include <unordered_map>
#include <vector>

class QAction;
class QMenu;
class QTextLayout;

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

// A read-mostly text view that keeps every line written to it.
//
// The lines live in a compact store (ChatLines); only the lines on the screen are laid out,
// when they are painted, so a view holding a million lines costs no more to append to, to
// scroll or to paint than a view holding fifty. The scroll bar counts lines.
//
// Appended text carries only a colour and a weight, never a font, so a later setFont() on the
// view (the Options window) changes the lines already shown as well. Each append writes one
// line: line breaks and other control characters in its text show as blanks (shownLine), so
// a received text never starts a line of its own; a text of several lines is appended line by
// line.
//
// Positions count as a text editor counts them: each line's characters and one for the line
// break after it; after the last line's break comes the empty line the caret rests on,
// endPosition().
class ChatView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit ChatView(ChatViewKind kind, QWidget *parent = nullptr);
    ~ChatView() override;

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
    // A line in the view's own colour and weight (the news), empty lines included. It moves
    // neither the caret nor the view.
    void appendTextLine(const QString &line);
    // Regular lines in `color`, one each, empty lines included (the lines of a private
    // message).
    void appendRegularLines(const QStringList &lines, quint32 color);

    // Puts the selected text on the clipboard as plain text.
    void copySelection();
    // Empties the view ("Clear Game Lobby Chat").
    void clearChat();

    // The lines of one read from the server are appended inside a batch: each append stores
    // its line and its effect on the caret and the scroll position at once, and every view
    // written to brings its scroll bar, its painting and its accessibility notices up to date
    // once, when the outermost batch ends (or when it paints first). Outside a batch an
    // append does all of it at once.
    static void beginBatch();
    static void endBatch();
    class Batch
    {
    public:
        Batch() { beginBatch(); }
        ~Batch() { endBatch(); }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
    };

    // A read-only view takes no typing; the room view takes it (the text is not sent).
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // ---- reading ----

    qsizetype lineCount() const { return m_lines.count(); }
    QString lineText(qsizetype line) const { return m_lines.text(line); }
    // The colour a line is drawn in.
    QColor lineColor(qsizetype line) const;
    // A line as drawn: its bold part and its regular part, the empty ones left out.
    struct Run
    {
        QString text;
        bool bold = false;
        QColor color;
    };
    QList<Run> lineRuns(qsizetype line) const;
    // Every line followed by a line feed.
    QString toPlainText() const;

    qint64 endPosition() const { return m_lines.endPosition(); }
    qint64 positionOfLine(qsizetype line) const { return m_lines.positionOfLine(line); }
    qsizetype lineOfPosition(qint64 position) const { return m_lines.lineOfPosition(position); }
    // The text between two positions, line breaks as line feeds.
    QString text(qint64 from, qint64 to) const;

    // ---- the caret and the selection ----

    qint64 cursorPosition() const { return m_caret; }
    qint64 anchorPosition() const { return m_anchor; }
    bool hasSelection() const { return m_caret != m_anchor; }
    qint64 selectionStart() const { return std::min(m_caret, m_anchor); }
    qint64 selectionEnd() const { return std::max(m_caret, m_anchor); }
    QString selectedText() const { return text(selectionStart(), selectionEnd()); }
    // Selects from `anchor` to `position` (clamped to the text); the caret goes to
    // `position`. Equal positions place the caret.
    void setSelection(qint64 anchor, qint64 position);
    void selectAll();
    // Start and End (of the text), StartOfLine and EndOfLine, Up and Down, Left and Right,
    // and the word moves, as a text editor's caret; the view follows the caret.
    void moveCursor(QTextCursor::MoveOperation operation,
                    QTextCursor::MoveMode mode = QTextCursor::MoveAnchor);
    void ensureCursorVisible() { ensurePositionVisible(m_caret); }
    void ensurePositionVisible(qint64 position);

    // ---- geometry, in viewport coordinates ----

    // The line shown at the point, or -1 (above the first line shown, below the last).
    qsizetype lineAt(const QPoint &point) const;
    // The position nearest the point, as a click there places the caret.
    qint64 positionAt(const QPoint &point) const;
    // The character nearest the point on the point's own line (the line's last character
    // for a point past its end), or -1 when no line lies at the point or it is empty.
    qint64 characterAt(const QPoint &point) const;
    // The caret's rectangle at a position; empty when the position is not on the screen.
    QRect cursorRect(qint64 position) const;
    // The height of a line at the view's width and font.
    int lineHeight(qsizetype line) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    enum class Append
    {
        HonourScrollOff, // the chat lines: the caret goes to the end unless Chat Scroll Off
        Follow,          // the log: always to the end
        Quiet,           // the news: neither the caret nor the view moves
    };
    // A line laid out on the screen: its top in the viewport.
    struct Placed
    {
        qsizetype line;
        int y;
        int height;
        QTextLayout *layout;
    };
    struct TopLine
    {
        qsizetype line = 0;
        int sub = 0; // the visual line of a wrapped line at the top
    };

    void appendLine(QStringView text, const LineStyle &style, Append mode);
    void changed();
    void flush(bool repaint = true);

    qsizetype displayCount() const { return m_lines.count() + 1; }
    int margin() const { return 4; }
    int available() const;
    int lineSpacing() const;
    QTextLayout *layoutOf(qsizetype line) const;
    const std::vector<Placed> &placed() const;
    void trimLayouts() const;
    void placeFrom(TopLine top) const;
    void placeFollowing() const;
    void forgetLayouts();
    void forgetPlacement() { m_placedValid = false; }
    TopLine shownTop() const;
    int heightFrom(TopLine top, int enough) const;
    void setTop(TopLine top);
    void scrollLines(int lines);
    void syncScrollBar();
    const Placed *placedAt(int y) const;
    QPointF caretPoint(qint64 position, int *height) const;

    void setCaret(qint64 position, bool keepAnchor);
    void selectionChanged();
    void notifyAccessibleCaret();
    bool moveCaret(QTextCursor::MoveOperation operation, bool keepAnchor);
    void insertTyped(const QString &text);
    void removeRange(qint64 from, qint64 to);
    void removeSelection();
    void edited();
    void restartBlink();

    ChatViewKind m_kind;
    QPointer<QAction> m_scrollOff;
    QAction *m_copy = nullptr;
    QMenu *m_menu = nullptr;
    Qt::CursorShape m_normalCursor = Qt::IBeamCursor;
    bool m_readOnly = true;

    ChatLines m_lines;
    qint64 m_caret = 0;
    qint64 m_anchor = 0;
    qreal m_desiredX = -1; // the caret's x kept over Up and Down

    // The view shows the end (the last line at the bottom) while following; else `m_top`.
    bool m_follow = true;
    TopLine m_top;
    bool m_syncingScrollBar = false;

    bool m_dirty = false;       // appended to since the last flush
    qint64 m_insertedFrom = -1; // the first position appended since the last flush

    mutable std::unordered_map<qsizetype, std::unique_ptr<QTextLayout>> m_layouts;
    mutable std::vector<Placed> m_placed;
    mutable bool m_placedValid = false;

    bool m_selecting = false;
    QPoint m_lastMouse;
    QBasicTimer m_autoScroll;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;
    int m_wheelRemainder = 0;

    QBasicTimer m_blink;
    bool m_caretShown = false;
};
