#include "ChatView.h"

#include "ChatColor.h"
#include "LinkFinder.h"
#include "ShownText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

struct KindLook
{
    const char *objectName;
    const char *family;
    int pointSize;
    quint32 color;
    bool readOnly;
    bool keepsSelection;
    Qt::ScrollBarPolicy vertical;
    Qt::ScrollBarPolicy horizontal;
    const char *accessibleName;
    const char *toolTip;
};

constexpr quint32 black = 0x000000;
constexpr quint32 navy = 0x800000;
constexpr quint32 newsGrey = 0x4B4B4B;

const KindLook &lookOf(ChatViewKind kind)
{
    static const KindLook looks[] = {
        {"mainchat_gameroom", "Comic Sans MS", 8, black, false, true, Qt::ScrollBarAlwaysOn,
         Qt::ScrollBarAlwaysOff, "Room chat", "Chat and notices of the room you are in"},
        {"listbox_alerts", "Arial", 8, black, true, true, Qt::ScrollBarAlwaysOn,
         Qt::ScrollBarAsNeeded, "Lobby chat",
         "Lobby-wide chat and notices: private messages, players connecting, rooms entered, "
         "games hosted or joined"},
        {"tourneychat", "Comic Sans MS", 8, navy, true, false, Qt::ScrollBarAlwaysOn,
         Qt::ScrollBarAlwaysOff, "Tournament announcements", "Tournament announcements"},
        {"memo_news", "Comic Sans MS", 8, newsGrey, true, false, Qt::ScrollBarAlwaysOn,
         Qt::ScrollBarAlwaysOff, "News", "The lobby's current news"},
        {"log", "Arial", 12, navy, true, false, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOff,
         "Private message log", "The private messages of this session"},
        {"memo_message", "Arial", 10, navy, true, false, Qt::ScrollBarAlwaysOff,
         Qt::ScrollBarAlwaysOff, "Private message", "The private message received"},
    };
    return looks[int(kind)];
}

QTextCharFormat lineFormat(quint32 color, bool bold, const QPalette &palette)
{
    QTextCharFormat format;
    format.setForeground(chatColor(color, palette));
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

// Paragraph ends in the document's text become line feeds on the clipboard.
QString plainSelection(const QTextCursor &cursor)
{
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

ChatView::ChatView(ChatViewKind kind, QWidget *parent) : QPlainTextEdit(parent), m_kind(kind)
{
    const KindLook &look = lookOf(kind);
    setObjectName(QLatin1String(look.objectName));
    setAccessibleName(tr(look.accessibleName));
    setToolTip(tr(look.toolTip));
    setFont(QFont(QLatin1String(look.family), look.pointSize));
    setReadOnly(look.readOnly);
    setVerticalScrollBarPolicy(look.vertical);
    setHorizontalScrollBarPolicy(look.horizontal);
    if (kind == ChatViewKind::News)
        setFrameShape(QFrame::NoFrame);

    // Every appended line would otherwise stay on the undo stack for the life of the view,
    // and in the room view Ctrl+Z would take other players' lines away.
    document()->setUndoRedoEnabled(false);

    QPalette colors = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        colors.setColor(group, QPalette::Text, chatColor(look.color, colors));
    if (look.keepsSelection) {
        colors.setColor(QPalette::Inactive, QPalette::Highlight,
                        colors.color(QPalette::Active, QPalette::Highlight));
        colors.setColor(QPalette::Inactive, QPalette::HighlightedText,
                        colors.color(QPalette::Active, QPalette::HighlightedText));
    } else {
        // The selection shows only while the view has the focus.
        colors.setColor(QPalette::Inactive, QPalette::Highlight,
                        colors.color(QPalette::Inactive, QPalette::Base));
        colors.setColor(QPalette::Inactive, QPalette::HighlightedText,
                        colors.color(QPalette::Inactive, QPalette::Text));
    }
    setPalette(colors);

    if (kind == ChatViewKind::RoomChat || kind == ChatViewKind::Message) {
        m_menu = new QMenu(this);
        m_copy = m_menu->addAction(tr("Copy"), this, &ChatView::copySelection);
        m_copy->setShortcut(QKeySequence::Copy);
        if (kind == ChatViewKind::RoomChat) {
            m_menu->setObjectName(QStringLiteral("popup_gameroomcopy"));
            m_menu->addSeparator();
            m_scrollOff = m_menu->addAction(tr("Chat Scroll Off"));
            m_scrollOff->setCheckable(true);
            m_scrollOff->setChecked(false);
        }
    } else {
        setContextMenuPolicy(Qt::NoContextMenu);
    }

    viewport()->setMouseTracking(true);
    m_normalCursor = viewport()->cursor().shape();
}

bool ChatView::chatScrollOff() const
{
    return m_scrollOff && m_scrollOff->isChecked();
}

// Every append writes its text as one line of the view, whatever characters it holds: the
// cursor would start a new block at a line feed in a received text (shownLine).

void ChatView::appendNamedLine(const QString &line, quint32 color)
{
    const QString shown = shownLine(line);
    const qsizetype colon = shown.indexOf(QLatin1Char(':'));
    const qsizetype nameLength = colon < 0 ? 0 : colon + 1;
    appendPieces({shown.left(nameLength), true}, {shown.mid(nameLength), false}, color, true);
}

void ChatView::appendRegularLine(const QString &line, quint32 color)
{
    if (line.isEmpty())
        return;
    appendPieces({}, {shownLine(line), false}, color, true);
}

void ChatView::appendLogLine(const QString &line, quint32 color, bool logOn)
{
    if (!logOn || line.isEmpty())
        return;
    appendPieces({}, {shownLine(line), false}, color, false);
}

void ChatView::appendTextLine(const QString &line)
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    end.insertText(shownLine(line), QTextCharFormat());
    end.insertBlock();
    end.endEditBlock();
}

void ChatView::appendRegularLines(const QStringList &lines, quint32 color)
{
    for (const QString &line : lines)
        appendPieces({}, {shownLine(line), false}, color, true);
}

void ChatView::appendPieces(const Piece &first, const Piece &second, quint32 color,
                            bool honourScrollOff)
{
    QWidget *canvas = viewport();
    const bool wasUpdating = canvas->updatesEnabled();
    canvas->setUpdatesEnabled(false);

    const bool keepPlace = honourScrollOff && chatScrollOff();
    QScrollBar *vertical = verticalScrollBar();
    const int firstLine = vertical->value();
    const int selectionStart = keepPlace ? textCursor().selectionStart() : 0;

    // The user's selection goes and the caret moves to the end; left there, it moves on with
    // every insert, so following lines costs nothing more.
    const int endPosition = document()->characterCount() - 1;
    const QTextCursor caret = textCursor();
    if (caret.hasSelection() || caret.position() != endPosition) {
        QTextCursor atEnd(document());
        atEnd.movePosition(QTextCursor::End);
        setTextCursor(atEnd);
    }

    const QPalette colors = palette();
    QTextCursor end(document());
    // Moved inside the edit block, the cursor leaves finding its x position (a layout) to
    // whoever asks for it.
    end.beginEditBlock();
    end.movePosition(QTextCursor::End);
    if (!first.text.isEmpty())
        end.insertText(first.text, lineFormat(color, first.bold, colors));
    const QTextCharFormat rest = lineFormat(color, second.bold, colors);
    end.insertText(second.text, rest);
    end.insertBlock(QTextBlockFormat(), rest);
    end.endEditBlock();

    if (keepPlace) {
        QTextCursor restored(document());
        restored.setPosition(selectionStart);
        setTextCursor(restored);
        vertical->setValue(firstLine);
    } else {
        vertical->setValue(vertical->maximum());
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    }

    if (wasUpdating)
        canvas->setUpdatesEnabled(true); // schedules the one repaint of the whole view
}

void ChatView::copySelection()
{
    const QString text = plainSelection(textCursor());
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void ChatView::clearChat()
{
    clear();
}

QMimeData *ChatView::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(plainSelection(textCursor()));
    return data;
}

void ChatView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_menu) {
        event->ignore();
        return;
    }
    m_copy->setEnabled(textCursor().hasSelection());
    m_menu->exec(event->globalPos());
}

void ChatView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copySelection();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ChatView::mouseMoveEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    viewport()->setCursor(IsURLAtPoint(this, at.x(), at.y()) ? Qt::PointingHandCursor
                                                             : m_normalCursor);
}

void ChatView::mousePressEvent(QMouseEvent *event)
{
    QPlainTextEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        OpenURLAtPoint(this, at.x(), at.y());
    }
}
