/*
 * Draws a chat view straight from ChatLines, laying out just the lines near the screen. An append
 * or edit changes the lines, drops what was laid out or placed from them, and brings scroll bar,
 * screen and assistive tools up to date; inside a batch, appends put this off until endBatch or
 * the next paint. What is on screen follows from m_follow (stick to the end) or else m_top, and
 * placed() works out from these where each line lies. Painting, mouse hits and the caret read that
 * placement, so a change to either must forget it.
 */
#include "ChatView.h"

#include "ChatColor.h"
#include "ChatViewAccessible.h"
#include "LinkFinder.h"
#include "ShownText.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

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
    // Indexed by the kind's number, so the rows must stand in the order of ChatViewKind and a new
    // kind needs its row at the same place.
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

// The views written to inside the open batch, brought up to date when it ends.
int batchDepth = 0;
// Weak pointers, since a view may be destroyed between its entry here and the end of the batch. A
// function's static is built on first use, whatever order the files are initialised in.
QList<QPointer<ChatView>> &dirtyViews()
{
    static QList<QPointer<ChatView>> views;
    return views;
}

// Positions are 64 bits wide, but scroll bars and accessibility events take int; a value beyond
// int sticks at its end instead of wrapping round.
int clampedInt(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

int layoutHeight(const QTextLayout *layout)
{
    const int lines = layout->lineCount();
    if (lines == 0)
        return 0;
    const QTextLine last = layout->lineAt(lines - 1);
    return int(std::ceil(last.y() + last.height()));
}

// The visual line of a layout at a height inside it: the last for a point below it.
QTextLine visualLineAt(const QTextLayout *layout, qreal y)
{
    const int lines = layout->lineCount();
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = layout->lineAt(i);
        if (y < line.y() + line.height())
            return line;
    }
    return layout->lineAt(lines - 1);
}

int visualLineOf(const QTextLayout *layout, int column)
{
    const QTextLine line = layout->lineForTextPosition(column);
    return line.isValid() ? line.lineNumber() : std::max(0, layout->lineCount() - 1);
}

// A text from elsewhere (the clipboard, an input method) as the lines it makes: each piece
// between line breaks one line, with what would break it further shown as blanks.
QStringList typedLines(const QString &text)
{
    QString unified = text;
    // Pairs first, or "a\r\nb" would turn into three pieces with an empty one in the middle. A
    // lone "\n" gives two empty pieces, which is how Return splits a line in insertTyped().
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList pieces = unified.split(QLatin1Char('\n'));
    for (QString &piece : pieces)
        piece = shownLine(piece);
    return pieces;
}

bool typesText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    // Control and Alt with a key are commands; AltGr (Control+Alt on some systems) types.
    const Qt::KeyboardModifiers command =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (command == Qt::ControlModifier || command == Qt::AltModifier)
        return false;
    // A character outside the basic plane arrives as two surrogates, neither printable by itself,
    // so these are let through; Tab, Escape and other control characters are not.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.isPrint() || c.isSurrogate(); });
}

} // namespace

ChatView::ChatView(ChatViewKind kind, QWidget *parent) : QAbstractScrollArea(parent), m_kind(kind)
{
    installChatViewAccessibility();
    const KindLook &look = lookOf(kind);
    setObjectName(QLatin1String(look.objectName));
    setAccessibleName(tr(look.accessibleName));
    setToolTip(tr(look.toolTip));
    setFont(QFont(QLatin1String(look.family), look.pointSize));
    setReadOnly(look.readOnly);
    setVerticalScrollBarPolicy(look.vertical);
    setHorizontalScrollBarPolicy(look.horizontal);
    setFocusPolicy(Qt::StrongFocus);
    if (kind == ChatViewKind::News)
        setFrameShape(QFrame::NoFrame);

    QPalette colors = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        colors.setColor(group, QPalette::Text, chatColor(look.color, colors));
    // The painter takes the inactive group when the view is without the focus; giving that group
    // the active colours keeps the selection visible then.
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

    viewport()->setCursor(Qt::IBeamCursor);
    // Without tracking, moves arrive only while a button is down, and the hand over a link would
    // not show. The plain shape is kept to go back to when the mouse leaves the link.
    viewport()->setMouseTracking(true);
    m_normalCursor = viewport()->cursor().shape();
    syncScrollBar();
}

ChatView::~ChatView()
{
    dirtyViews().removeAll(this);
}

bool ChatView::chatScrollOff() const
{
    return m_scrollOff && m_scrollOff->isChecked();
}

void ChatView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    if (readOnly) {
        m_blink.stop();
        m_caretShown = false;
    } else if (hasFocus()) {
        restartBlink();
    }
    viewport()->update();
}

// ---- appending ----

// Every append writes its text as one line of the view, whatever characters it holds
// (shownLine).

void ChatView::appendNamedLine(const QString &line, quint32 color)
{
    const QString shown = shownLine(line);
    // The bold part runs through the first colon: "Ann: hi" has it at 3, so 4 characters are bold.
    // It is sought in the text after shownLine(), as that is what gets stored; without a colon
    // nothing is bold.
    const qsizetype colon = shown.indexOf(QLatin1Char(':'));
    appendLine(shown, {color, false, colon < 0 ? 0 : int(colon + 1)}, Append::HonourScrollOff);
}

void ChatView::appendRegularLine(const QString &line, quint32 color)
{
    // Empty text adds no line here, while appendRegularLines() and appendTextLine() still add a
    // line for it.
    if (line.isEmpty())
        return;
    appendLine(shownLine(line), {color, false, 0}, Append::HonourScrollOff);
}

void ChatView::appendLogLine(const QString &line, quint32 color, bool logOn)
{
    if (!logOn || line.isEmpty())
        return;
    appendLine(shownLine(line), {color, false, 0}, Append::Follow);
}

void ChatView::appendTextLine(const QString &line)
{
    appendLine(shownLine(line), {0, true, 0}, Append::Quiet);
}

void ChatView::appendRegularLines(const QStringList &lines, quint32 color)
{
    for (const QString &line : lines)
        appendLine(shownLine(line), {color, false, 0}, Append::HonourScrollOff);
}

// The shared end of the append functions. HonourScrollOff keeps the place when the room's switch
// is on and else follows; Follow goes to the end whatever the switch says; Quiet leaves scrolling
// alone and moves the caret only if it stood at the end.
void ChatView::appendLine(QStringView text, const LineStyle &style, Append mode)
{
    const qsizetype oldCount = m_lines.count();
    const qint64 oldEnd = m_lines.endPosition();
    const bool keepPlace = mode == Append::HonourScrollOff && chatScrollOff();
    if (keepPlace) {
        // The view stays on the lines it shows now, and of the user's selection only its
        // start stays, as the caret.
        if (m_follow) {
            // Asked while m_follow still holds: afterwards shownTop() would just give back the old
            // m_top.
            m_top = shownTop();
            m_follow = false;
        }
        m_anchor = m_caret = selectionStart();
    } else if (mode != Append::Quiet) {
        m_follow = true;
    }
    // Compared with the end before the append; after it, a caret at the old end would look like
    // one in the middle of the text.
    const bool caretAtEnd = m_caret == oldEnd;
    const bool anchorAtEnd = m_anchor == oldEnd;

    m_lines.append(text, style);
    m_layouts.erase(oldCount); // laid out as the empty line after the last

    if (mode == Append::Quiet) {
        // As a text editor's caret at the end of the text moves on with text added there.
        if (caretAtEnd)
            m_caret = m_lines.endPosition();
        if (anchorAtEnd)
            m_anchor = m_lines.endPosition();
    } else if (!keepPlace) {
        m_anchor = m_caret = m_lines.endPosition();
    }
    // Only the first append since the last flush sets this, so a single accessibility event covers
    // the whole run of new lines.
    if (m_insertedFrom < 0)
        m_insertedFrom = oldEnd;
    changed();
}

void ChatView::changed()
{
    forgetPlacement();
    // Painting trims the layouts, but a view that is not painted, such as a hidden one, could go
    // on gathering them.
    if (m_layouts.size() > 512)
        forgetLayouts();
    if (batchDepth > 0) {
        if (!m_dirty) {
            m_dirty = true;
            dirtyViews().append(this);
            // Should the event loop run inside the batch (a message box), the paint brings
            // the view up to date.
            viewport()->update();
        }
        return;
    }
    m_dirty = true;
    flush();
}

void ChatView::flush(bool repaint)
{
    // Called again for a view already up to date, as when a paint inside the batch got there
    // first, it does nothing.
    if (!m_dirty)
        return;
    m_dirty = false;
    syncScrollBar();
    if (repaint)
        viewport()->update();
    if (QAccessible::isActive() && m_insertedFrom >= 0) {
        QAccessibleTextInsertEvent inserted(this, clampedInt(m_insertedFrom),
                                            text(m_insertedFrom, m_lines.endPosition()));
        QAccessible::updateAccessibility(&inserted);
        notifyAccessibleCaret();
    }
    m_insertedFrom = -1;
}

void ChatView::beginBatch()
{
    // Batches may nest; only the outermost end brings the views up to date.
    ++batchDepth;
}

void ChatView::endBatch()
{
    if (batchDepth > 0)
        --batchDepth;
    if (batchDepth > 0)
        return;
    // Taken out of the shared list first, so a view written to during these flushes does not
    // change the list being walked. A view destroyed since reads as null.
    const QList<QPointer<ChatView>> views = std::exchange(dirtyViews(), {});
    for (const QPointer<ChatView> &view : views)
        if (view)
            view->flush();
}

void ChatView::copySelection()
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void ChatView::clearChat()
{
    const QString removed = QAccessible::isActive() ? text(0, m_lines.endPosition()) : QString();
    m_lines.clear();
    m_caret = m_anchor = 0;
    m_follow = true;
    m_top = {};
    m_insertedFrom = -1;
    m_dirty = false;
    dirtyViews().removeAll(this);
    forgetLayouts();
    syncScrollBar();
    viewport()->update();
    if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, 0, removed);
        QAccessible::updateAccessibility(&event);
    }
}

// ---- reading ----

QColor ChatView::lineColor(qsizetype line) const
{
    const LineStyle style = m_lines.style(line);
    return style.viewColor ? palette().color(QPalette::Text) : chatColor(style.color, palette());
}

QList<ChatView::Run> ChatView::lineRuns(qsizetype line) const
{
    const QString all = m_lines.text(line);
    const int bold = m_lines.style(line).boldLength;
    const QColor color = lineColor(line);
    QList<Run> runs;
    if (bold > 0)
        runs.append({all.left(bold), true, color});
    if (all.size() > bold)
        runs.append({all.mid(bold), false, color});
    return runs;
}

QString ChatView::toPlainText() const
{
    return text(0, m_lines.endPosition());
}

QString ChatView::text(qint64 from, qint64 to) const
{
    from = std::clamp<qint64>(from, 0, m_lines.endPosition());
    to = std::clamp<qint64>(to, from, m_lines.endPosition());
    QString out;
    if (from == to)
        return out;
    out.reserve(qsizetype(to - from));
    qsizetype line = m_lines.lineOfPosition(from);
    qint64 start = m_lines.positionOfLine(line);
    for (; line < m_lines.count() && start < to; ++line) {
        const qsizetype length = m_lines.length(line);
        const qint64 a = std::max(from, start) - start;
        const qint64 b = std::min(to, start + length) - start;
        if (b > a)
            out += QStringView(m_lines.text(line)).mid(qsizetype(a), qsizetype(b - a));
        if (to > start + length && from <= start + length)
            out += QLatin1Char('\n');
        start += length + 1;
    }
    return out;
}

// ---- the caret and the selection ----

void ChatView::setSelection(qint64 anchor, qint64 position)
{
    const qint64 end = m_lines.endPosition();
    m_anchor = std::clamp<qint64>(anchor, 0, end);
    m_caret = std::clamp<qint64>(position, 0, end);
    m_desiredX = -1;
    selectionChanged();
}

void ChatView::selectAll()
{
    setSelection(0, m_lines.endPosition());
}

void ChatView::moveCursor(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode)
{
    if (moveCaret(operation, mode == QTextCursor::KeepAnchor)) {
        ensureCursorVisible();
        selectionChanged();
    }
}

void ChatView::setCaret(qint64 position, bool keepAnchor)
{
    // The clamp is what lets moveCaret() pass m_caret - 1 at the start and m_caret + 1 at the end.
    m_caret = std::clamp<qint64>(position, 0, m_lines.endPosition());
    if (!keepAnchor)
        m_anchor = m_caret;
}

void ChatView::selectionChanged()
{
    restartBlink();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent selection(this, clampedInt(selectionStart()),
                                                clampedInt(selectionEnd()));
        QAccessible::updateAccessibility(&selection);
        notifyAccessibleCaret();
    }
}

void ChatView::notifyAccessibleCaret()
{
    QAccessibleTextCursorEvent caret(this, clampedInt(m_caret));
    QAccessible::updateAccessibility(&caret);
}

// Works out the new position in `to` and sets it, without scrolling or announcing, so a page move
// can call it many times and do both once. The caret is split into a line and a column; the empty
// line after the last counts as length 0. Gives false, with the caret left alone, for an operation
// it does not handle.
bool ChatView::moveCaret(QTextCursor::MoveOperation operation, bool keepAnchor)
{
    const qsizetype line = m_lines.lineOfPosition(m_caret);
    const qint64 lineStart = m_lines.positionOfLine(line);
    const int column = int(m_caret - lineStart);
    const qsizetype length = line < m_lines.count() ? m_lines.length(line) : 0;
    const QTextLayout *layout = layoutOf(line);
    qint64 to = m_caret;
    bool vertical = false;
    switch (operation) {
    case QTextCursor::Start:
        to = 0;
        break;
    case QTextCursor::End:
        to = m_lines.endPosition();
        break;
    case QTextCursor::StartOfBlock:
        to = lineStart;
        break;
    case QTextCursor::EndOfBlock:
        to = lineStart + length;
        break;
    case QTextCursor::StartOfLine:
    case QTextCursor::EndOfLine: {
        const QTextLine visual = layout->lineForTextPosition(column);
        if (!visual.isValid())
            return false;
        if (operation == QTextCursor::StartOfLine) {
            to = lineStart + visual.textStart();
        } else {
            int end = visual.textStart() + visual.textLength();
            // A wrapped line's end is before the blank it broke at.
            if (end < length && end > visual.textStart())
                --end;
            to = lineStart + end;
        }
        break;
    }
    case QTextCursor::Left:
    case QTextCursor::PreviousCharacter:
        // The layout steps over whole characters, so a surrogate pair or a letter with its accents
        // is passed in one move. At column 0 one step back is the line break before, which is the
        // end of the previous line.
        to = column > 0 ? lineStart + layout->previousCursorPosition(column) : m_caret - 1;
        break;
    case QTextCursor::Right:
    case QTextCursor::NextCharacter:
        to = column < length ? lineStart + layout->nextCursorPosition(column) : m_caret + 1;
        break;
    case QTextCursor::WordLeft:
    case QTextCursor::PreviousWord:
    case QTextCursor::StartOfWord: {
        if (column == 0) {
            to = m_caret - 1;
            break;
        }
        const QString all = m_lines.text(line);
        QTextBoundaryFinder words(QTextBoundaryFinder::Word, all);
        words.setPosition(column);
        qsizetype at = words.toPreviousBoundary();
        // Skips boundaries that stand before a blank: in "hello world" from column 6 the first is
        // 5, the blank, so the search goes on to 0.
        while (at > 0 && all.at(at).isSpace())
            at = words.toPreviousBoundary();
        to = lineStart + std::max<qsizetype>(at, 0);
        break;
    }
    case QTextCursor::WordRight:
    case QTextCursor::NextWord:
    case QTextCursor::EndOfWord: {
        if (column >= length) {
            to = m_caret + 1;
            break;
        }
        const QString all = m_lines.text(line);
        QTextBoundaryFinder words(QTextBoundaryFinder::Word, all);
        words.setPosition(column);
        qsizetype at = words.toNextBoundary();
        // The same the other way: from column 0 of "hello world" boundary 5 is a blank, so the
        // caret lands on 6. The end of the text stops the search before at() could read past it.
        while (at >= 0 && at < all.size() && all.at(at).isSpace())
            at = words.toNextBoundary();
        to = lineStart + (at < 0 ? length : at);
        break;
    }
    case QTextCursor::PreviousBlock:
        to = line > 0 ? m_lines.positionOfLine(line - 1) : 0;
        break;
    case QTextCursor::NextBlock:
        to = m_lines.positionOfLine(line + 1);
        break;
    case QTextCursor::Up:
    case QTextCursor::Down: {
        vertical = true;
        const QTextLine visual = layout->lineForTextPosition(column);
        if (!visual.isValid())
            return false;
        // Up and Down aim for the x where the run of vertical moves began, so crossing a short
        // line does not pull the caret to the left for good. -1 says that no run is under way.
        const qreal x = m_desiredX >= 0 ? m_desiredX : visual.cursorToX(column);
        const bool down = operation == QTextCursor::Down;
        qsizetype targetLine = line;
        int targetVisual = visual.lineNumber() + (down ? 1 : -1);
        // The next visual line may belong to the same stored line; beyond its edge the neighbour
        // is entered at its first visual line going down and at its last going up. With no
        // neighbour left, the caret goes to the end or the start of the text.
        if (targetVisual < 0 || targetVisual >= layout->lineCount()) {
            targetLine = line + (down ? 1 : -1);
            if (targetLine < 0 || targetLine >= displayCount()) {
                to = down ? m_lines.endPosition() : 0;
                break;
            }
            targetVisual = down ? 0 : layoutOf(targetLine)->lineCount() - 1;
        }
        const QTextLine target = layoutOf(targetLine)->lineAt(targetVisual);
        to = m_lines.positionOfLine(targetLine) + target.xToCursor(x);
        m_desiredX = x;
        break;
    }
    default:
        return false;
    }
    if (!vertical)
        m_desiredX = -1;
    setCaret(to, keepAnchor);
    return true;
}

// ---- layout and scrolling ----

int ChatView::available() const
{
    return std::max(1, viewport()->height() - 2 * margin());
}

int ChatView::lineSpacing() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

// Lays a line out on first request and keeps it under its line number. Each layout is held by its
// own pointer, so one handed out stays valid while others are added, until its entry is erased or
// forgetLayouts() runs. An insert or removal in the middle shifts the numbers, which is why
// edited() forgets them all.
QTextLayout *ChatView::layoutOf(qsizetype line) const
{
    const auto found = m_layouts.find(line);
    if (found != m_layouts.end())
        return found->second.get();

    const bool stored = line < m_lines.count();
    auto layout =
        std::make_unique<QTextLayout>(stored ? m_lines.text(line) : QString(), font(), viewport());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    if (stored) {
        if (const int bold = m_lines.style(line).boldLength; bold > 0) {
            QTextLayout::FormatRange name;
            name.start = 0;
            name.length = bold;
            name.format.setFontWeight(QFont::Bold);
            layout->setFormats({name});
        }
    }
    layout->setCacheEnabled(true);
    const qreal width = std::max(1, viewport()->width() - 2 * margin());
    qreal y = 0;
    layout->beginLayout();
    for (;;) {
        // Visual lines are asked for until the text is used up; an empty text still gives one, so
        // a blank line has height. The width comes before the height is read, since it decides
        // where the line breaks and what it holds.
        QTextLine visual = layout->createLine();
        if (!visual.isValid())
            break;
        visual.setLeadingIncluded(true);
        visual.setLineWidth(width);
        visual.setPosition(QPointF(0, y));
        y += visual.height();
    }
    layout->endLayout();
    QTextLayout *made = layout.get();
    m_layouts.emplace(line, std::move(layout));
    return made;
}

int ChatView::lineHeight(qsizetype line) const
{
    return layoutHeight(layoutOf(line));
}

void ChatView::forgetLayouts()
{
    // m_placed holds bare pointers into the layouts, so it must not outlive them.
    m_layouts.clear();
    forgetPlacement();
}

const std::vector<ChatView::Placed> &ChatView::placed() const
{
    if (!m_placedValid) {
        if (m_follow)
            placeFollowing();
        else
            placeFrom(m_top);
        m_placedValid = true;
    }
    return m_placed;
}

// Only the lines about the screen stay laid out. Run where no one holds a layout: at the end
// of a paint, and when the lines change.
void ChatView::trimLayouts() const
{
    const std::vector<Placed> &lines = placed();
    if (m_layouts.size() <= lines.size() + 32)
        return;
    const qsizetype first = lines.front().line;
    const qsizetype last = lines.back().line;
    // The lines in m_placed run from first to last without a gap, so the layouts it points to all
    // stay.
    for (auto it = m_layouts.begin(); it != m_layouts.end();) {
        if (it->first < first || it->first > last)
            it = m_layouts.erase(it);
        else
            ++it;
    }
}

void ChatView::placeFrom(TopLine top) const
{
    m_placed.clear();
    const int bottom = viewport()->height();
    top.line = std::clamp<qsizetype>(top.line, 0, displayCount() - 1);
    QTextLayout *first = layoutOf(top.line);
    int y = margin();
    if (top.sub > 0 && top.sub < first->lineCount())
        y -= int(first->lineAt(top.sub).y());
    for (qsizetype line = top.line; line < displayCount() && y < bottom; ++line) {
        QTextLayout *layout = layoutOf(line);
        const int height = layoutHeight(layout);
        m_placed.push_back({line, y, height, layout});
        y += height;
    }
}

// The end of the text at the bottom, the lines before it above as far as they reach; a text
// shorter than the view starts at its top.
void ChatView::placeFollowing() const
{
    m_placed.clear();
    // Built from the last line up, so a long history costs only the lines that fit.
    int y = viewport()->height() - margin();
    for (qsizetype line = displayCount() - 1; line >= 0; --line) {
        QTextLayout *layout = layoutOf(line);
        const int height = layoutHeight(layout);
        y -= height;
        m_placed.push_back({line, y, height, layout});
        if (y <= margin())
            break;
    }
    if (y > margin()) {
        placeFrom({});
        return;
    }
    // Collected bottom to top, but front() must be the topmost line for the readers of placed().
    std::reverse(m_placed.begin(), m_placed.end());
}

ChatView::TopLine ChatView::shownTop() const
{
    if (!m_follow)
        return m_top;
    // When following, the top is read off the placement: the first visual line whose bottom lies
    // below the margin, even if its upper part is cut off.
    const std::vector<Placed> &lines = placed();
    const Placed &first = lines.front();
    TopLine top{first.line, 0};
    for (int i = 0; i < first.layout->lineCount(); ++i) {
        const QTextLine visual = first.layout->lineAt(i);
        if (first.y + visual.y() + visual.height() > margin()) {
            top.sub = i;
            break;
        }
    }
    return top;
}

// The height of the text from `top` to the end, counted no further than `enough`.
int ChatView::heightFrom(TopLine top, int enough) const
{
    int height = 0;
    for (qsizetype line = top.line; line < displayCount() && height < enough; ++line) {
        const QTextLayout *layout = layoutOf(line);
        height += layoutHeight(layout);
        if (line == top.line && top.sub > 0 && top.sub < layout->lineCount())
            height -= int(layout->lineAt(top.sub).y());
    }
    return height;
}

// Shows the text from `top` on, or the end when the text from there is shorter than the view.
void ChatView::setTop(TopLine top)
{
    top.line = std::clamp<qsizetype>(top.line, 0, displayCount() - 1);
    // The line may have been wrapped anew or shortened since `top` was taken, so sub is held to
    // the visual lines it has now.
    top.sub = std::clamp(top.sub, 0, std::max(0, layoutOf(top.line)->lineCount() - 1));
    m_top = top;
    // One more than the view's height is enough to tell that the text does not fit. If the rest
    // fits, the view follows the end, and no empty space shows below a long text.
    m_follow = heightFrom(top, available() + 1) <= available();
    forgetPlacement();
    syncScrollBar();
    viewport()->update();
}

// Scrolls by visual lines, so the middle of a line taller than the view can be read too.
void ChatView::scrollLines(int lines)
{
    if (lines == 0 || (lines > 0 && m_follow))
        return;
    // Starts from what is shown, as m_top is out of date while the view follows the end. The steps
    // run through the visual lines of a wrapped line and across to its neighbour; setTop() then
    // decides whether the end is reached.
    TopLine top = shownTop();
    for (int i = 0; i < std::abs(lines); ++i) {
        if (lines > 0) {
            if (top.sub + 1 < layoutOf(top.line)->lineCount()) {
                ++top.sub;
            } else if (top.line + 1 < displayCount()) {
                ++top.line;
                top.sub = 0;
            } else {
                break;
            }
        } else if (top.sub > 0) {
            --top.sub;
        } else if (top.line > 0) {
            --top.line;
            top.sub = layoutOf(top.line)->lineCount() - 1;
        } else {
            break;
        }
    }
    setTop(top);
}

// The scroll bar counts lines: its end is the view following the end, where as many lines as
// fit in one line's height each are shown.
void ChatView::syncScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    const int fit = std::max(1, available() / lineSpacing());
    const int maximum = clampedInt(std::max<qint64>(0, displayCount() - fit));
    // Setting the range or the value can call scrollContentsBy(), which would take the bar's
    // whole-line value for a scroll by the user and overwrite m_top and m_follow.
    m_syncingScrollBar = true;
    bar->setRange(0, maximum);
    bar->setPageStep(fit);
    bar->setSingleStep(1);
    bar->setValue(m_follow ? maximum : clampedInt(std::min<qint64>(m_top.line, maximum)));
    m_syncingScrollBar = false;
}

void ChatView::scrollContentsBy(int, int)
{
    if (m_syncingScrollBar)
        return;
    QScrollBar *bar = verticalScrollBar();
    // The bar knows whole lines only, so a drag starts at a line's first visual line; its end
    // means following, however far the last lines are wrapped.
    if (bar->value() >= bar->maximum()) {
        m_follow = true;
    } else {
        m_follow = false;
        m_top = {bar->value(), 0};
    }
    forgetPlacement();
    viewport()->update();
}

// Scrolls as little as needed to show the position's visual line: not at all when it is in view,
// to the top edge when it lies above, to the bottom edge when it lies below.
void ChatView::ensurePositionVisible(qint64 position)
{
    const qsizetype line = m_lines.lineOfPosition(position);
    const int column = int(position - m_lines.positionOfLine(line));
    const QTextLayout *layout = layoutOf(line);
    const int sub = visualLineOf(layout, column);
    const TopLine top = shownTop();
    if (line < top.line || (line == top.line && sub < top.sub)) {
        setTop({line, sub});
        return;
    }
    // Below the view's bottom? Count down from the top to the caret's visual line.
    const QTextLine visual = layout->lineAt(sub);
    // Adds up heights from the top line down to this visual line, less the visual lines scrolled
    // off above. The loop stops once the view is full, so a distant caret does not lay out all
    // between.
    int bottom = int(std::ceil(visual.y() + visual.height()));
    for (qsizetype between = top.line; between < line && bottom <= available(); ++between) {
        const QTextLayout *above = layoutOf(between);
        bottom += layoutHeight(above);
        if (between == top.line && top.sub > 0)
            bottom -= int(above->lineAt(top.sub).y());
    }
    if (line == top.line && top.sub > 0)
        bottom -= int(layout->lineAt(top.sub).y());
    if (bottom <= available() && !m_follow)
        return;
    if (m_follow) {
        // While following, a long text is aligned to the bottom and its first line may be cut off,
        // so the sum from the top can be a little out; the real placement decides.
        for (const Placed &shown : placed())
            if (shown.line == line && shown.y + visual.y() >= 0 &&
                shown.y + visual.y() + visual.height() <= viewport()->height())
                return;
    }
    // The caret's visual line goes to the bottom, the lines before it above.
    TopLine fitted{line, sub};
    int room = available() - int(std::ceil(visual.height()));
    while (room > 0) {
        TopLine previous = fitted;
        if (previous.sub > 0) {
            --previous.sub;
        } else if (previous.line > 0) {
            --previous.line;
            previous.sub = layoutOf(previous.line)->lineCount() - 1;
        } else {
            break;
        }
        const int height = int(std::ceil(layoutOf(previous.line)->lineAt(previous.sub).height()));
        if (height > room)
            break;
        room -= height;
        fitted = previous;
    }
    setTop(fitted);
}

// ---- geometry ----

const ChatView::Placed *ChatView::placedAt(int y) const
{
    // The bottom edge belongs to the next line, so no point hits two; a point outside the lines
    // gives nullptr.
    for (const Placed &shown : placed())
        if (y >= shown.y && y < shown.y + shown.height)
            return &shown;
    return nullptr;
}

qsizetype ChatView::lineAt(const QPoint &point) const
{
    const Placed *shown = placedAt(point.y());
    return shown ? shown->line : -1;
}

qint64 ChatView::positionAt(const QPoint &point) const
{
    const std::vector<Placed> &lines = placed();
    if (lines.empty())
        return 0;
    // Points above or below the lines are moved to the nearest one, so a drag out of the view
    // still finds a position.
    const int y = std::clamp(point.y(), lines.front().y,
                             lines.back().y + std::max(0, lines.back().height - 1));
    const Placed *shown = placedAt(y);
    if (!shown)
        return m_caret;
    const QTextLine visual = visualLineAt(shown->layout, y - shown->y);
    const int column = visual.xToCursor(point.x() - margin());
    return m_lines.positionOfLine(shown->line) + column;
}

// Gives the character under the point, where positionAt() gives the gap nearest to it: on the
// right half of a letter the two differ by one. Left of a visual line's text counts as its first
// character and right of it as its last; an empty line and the space outside the lines give -1.
qint64 ChatView::characterAt(const QPoint &point) const
{
    const Placed *shown = placedAt(point.y());
    if (!shown || shown->line >= m_lines.count())
        return -1;
    const QTextLine visual = visualLineAt(shown->layout, point.y() - shown->y);
    if (!visual.isValid() || visual.textLength() == 0)
        return -1;
    const qint64 start = m_lines.positionOfLine(shown->line);
    const qreal x = point.x() - margin();
    if (x < visual.x())
        return start + visual.textStart();
    if (x >= visual.x() + visual.naturalTextWidth())
        return start + visual.textStart() + visual.textLength() - 1;
    return start + visual.xToCursor(x, QTextLine::CursorOnCharacter);
}

QPointF ChatView::caretPoint(qint64 position, int *height) const
{
    const qsizetype line = m_lines.lineOfPosition(position);
    for (const Placed &shown : placed()) {
        if (shown.line != line)
            continue;
        const int column = int(position - m_lines.positionOfLine(line));
        const QTextLine visual = shown.layout->lineForTextPosition(column);
        if (!visual.isValid())
            break;
        *height = int(std::ceil(visual.height()));
        return {margin() + visual.cursorToX(column), shown.y + visual.y()};
    }
    *height = 0;
    return {};
}

QRect ChatView::cursorRect(qint64 position) const
{
    int height = 0;
    const QPointF at = caretPoint(position, &height);
    if (height == 0)
        return {};
    return QRect(QPoint(int(at.x()), int(at.y())), QSize(1, height));
}

// ---- painting ----

void ChatView::paintEvent(QPaintEvent *event)
{
    // Inside a batch, when the event loop runs before its end.
    flush(false);
    const std::vector<Placed> &lines = placed();
    if (lines.empty())
        return;
    QPainter painter(viewport());
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QPalette &colors = palette();
    QTextCharFormat selected;
    selected.setBackground(colors.brush(group, QPalette::Highlight));
    selected.setForeground(colors.brush(group, QPalette::HighlightedText));
    const qint64 from = selectionStart();
    const qint64 to = selectionEnd();
    const bool caret = m_caretShown && !m_readOnly;
    const QRect clip = event->rect();
    qint64 start = m_lines.positionOfLine(lines.front().line);
    for (const Placed &shown : lines) {
        const bool stored = shown.line < m_lines.count();
        const qsizetype length = stored ? m_lines.length(shown.line) : 0;
        // A line outside the clip is not drawn, but its length must still be added to `start`, or
        // the selection and caret would shift on the lines after it.
        if (shown.y + shown.height >= clip.top() && shown.y <= clip.bottom()) {
            const QPointF origin(margin(), shown.y);
            QList<QTextLayout::FormatRange> selections;
            // The selection is cut to this line and made relative to it: with the line at 100 and
            // 20 long, a selection of 90 to 105 covers columns 0 to 5.
            if (from < to && from <= start + length && to > start) {
                const int a = int(std::max<qint64>(from - start, 0));
                const int b = int(std::min<qint64>(to - start, length));
                if (b > a)
                    selections.append({a, b - a, selected});
            }
            painter.setPen(stored ? lineColor(shown.line) : colors.color(group, QPalette::Text));
            shown.layout->draw(&painter, origin, selections);
            // A selected line break shows as a selected blank after the line.
            if (from <= start + length && to > start + length && stored) {
                const QTextLine last = shown.layout->lineAt(shown.layout->lineCount() - 1);
                const QRectF blank(
                    origin.x() + last.x() + last.naturalTextWidth(), origin.y() + last.y(),
                    fontMetrics().horizontalAdvance(QLatin1Char(' ')), last.height());
                painter.fillRect(blank, colors.brush(group, QPalette::Highlight));
            }
            if (caret && m_caret >= start && m_caret <= start + length)
                shown.layout->drawCursor(&painter, origin, int(m_caret - start));
        }
        start += length + 1;
    }
    trimLayouts();
}

void ChatView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The wrap width may have changed, and with it the number of visual lines, so m_top is put
    // through setTop() again to be clamped and to see whether the rest now fits.
    forgetLayouts();
    if (!m_follow)
        setTop(m_top);
    syncScrollBar();
}

void ChatView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        // Layouts carry the font and its measurements. A palette change needs a repaint only, as
        // colours are chosen while painting.
        forgetLayouts();
        syncScrollBar();
        viewport()->update();
        break;
    case QEvent::PaletteChange:
    case QEvent::ActivationChange:
        viewport()->update();
        break;
    default:
        break;
    }
}

// ---- keys ----

bool ChatView::event(QEvent *event)
{
    // Keys the view uses itself are not taken by a shortcut of the window first.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes Qt deliver the key as a normal press, so keyPressEvent()
        // gets it even if the window has a shortcut on it. Typing and changing keys are claimed
        // only where text can be changed.
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll) ||
            (!m_readOnly && (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
                             typesText(key)))) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void ChatView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }

    const int page = std::max(1, available() / lineSpacing() - 1);
    if (m_readOnly) {
        // Keys move the view over the text.
        switch (event->key()) {
        case Qt::Key_Up:
            scrollLines(-1);
            return;
        case Qt::Key_Down:
            scrollLines(1);
            return;
        case Qt::Key_PageUp:
            scrollLines(-page);
            return;
        case Qt::Key_PageDown:
            scrollLines(page);
            return;
        case Qt::Key_Home:
            setTop({});
            return;
        case Qt::Key_End:
            m_follow = true;
            forgetPlacement();
            syncScrollBar();
            viewport()->update();
            return;
        default:
            event->ignore();
            return;
        }
    }

    // The room view: a caret, and text typed there stays there.
    struct Move
    {
        QKeySequence::StandardKey key;
        QTextCursor::MoveOperation operation;
        bool select;
    };
    static const Move moves[] = {
        {QKeySequence::MoveToNextChar, QTextCursor::Right, false},
        {QKeySequence::MoveToPreviousChar, QTextCursor::Left, false},
        {QKeySequence::SelectNextChar, QTextCursor::Right, true},
        {QKeySequence::SelectPreviousChar, QTextCursor::Left, true},
        {QKeySequence::MoveToNextWord, QTextCursor::NextWord, false},
        {QKeySequence::MoveToPreviousWord, QTextCursor::PreviousWord, false},
        {QKeySequence::SelectNextWord, QTextCursor::NextWord, true},
        {QKeySequence::SelectPreviousWord, QTextCursor::PreviousWord, true},
        {QKeySequence::MoveToNextLine, QTextCursor::Down, false},
        {QKeySequence::MoveToPreviousLine, QTextCursor::Up, false},
        {QKeySequence::SelectNextLine, QTextCursor::Down, true},
        {QKeySequence::SelectPreviousLine, QTextCursor::Up, true},
        {QKeySequence::MoveToStartOfLine, QTextCursor::StartOfLine, false},
        {QKeySequence::MoveToEndOfLine, QTextCursor::EndOfLine, false},
        {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine, true},
        {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine, true},
        {QKeySequence::MoveToStartOfBlock, QTextCursor::StartOfBlock, false},
        {QKeySequence::MoveToEndOfBlock, QTextCursor::EndOfBlock, false},
        {QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock, true},
        {QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock, true},
        {QKeySequence::MoveToStartOfDocument, QTextCursor::Start, false},
        {QKeySequence::MoveToEndOfDocument, QTextCursor::End, false},
        {QKeySequence::SelectStartOfDocument, QTextCursor::Start, true},
        {QKeySequence::SelectEndOfDocument, QTextCursor::End, true},
    };
    for (const Move &move : moves) {
        if (event->matches(move.key)) {
            moveCursor(move.operation,
                       move.select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            return;
        }
    }
    const bool pageUp = event->matches(QKeySequence::MoveToPreviousPage) ||
                        event->matches(QKeySequence::SelectPreviousPage);
    const bool pageDown = event->matches(QKeySequence::MoveToNextPage) ||
                          event->matches(QKeySequence::SelectNextPage);
    if (pageUp || pageDown) {
        const bool select = event->matches(QKeySequence::SelectPreviousPage) ||
                            event->matches(QKeySequence::SelectNextPage);
        // A page is that many single Up or Down steps, which keeps the aimed-for x; the scroll and
        // the announcement come once at the end.
        for (int i = 0; i < page; ++i)
            moveCaret(pageUp ? QTextCursor::Up : QTextCursor::Down, select);
        ensureCursorVisible();
        selectionChanged();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        copySelection();
        removeSelection();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        insertTyped(QApplication::clipboard()->text());
        return;
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return; // nothing to undo: no one's lines can be taken back
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        // Without a selection, the move with a kept anchor selects what is to go: one character,
        // or up to a word boundary with Control. At the very start or end of the text the clamped
        // move selects nothing and nothing is removed.
        if (!hasSelection()) {
            const bool back = event->key() == Qt::Key_Backspace;
            const bool word = event->modifiers() & Qt::ControlModifier;
            moveCaret(back ? (word ? QTextCursor::PreviousWord : QTextCursor::Left)
                           : (word ? QTextCursor::NextWord : QTextCursor::Right),
                      true);
        }
        removeSelection();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        insertTyped(QStringLiteral("\n"));
        return;
    }
    if (typesText(event)) {
        insertTyped(event->text());
        return;
    }
    event->ignore();
}

void ChatView::inputMethodEvent(QInputMethodEvent *event)
{
    // Text still being composed is not shown in the view; it enters when the input method commits
    // it.
    if (m_readOnly || event->commitString().isEmpty()) {
        event->ignore();
        return;
    }
    insertTyped(event->commitString());
    event->accept();
}

QVariant ChatView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods are told of the caret's line alone, so positions are columns in it. An anchor
    // on another line is clamped to this line's start or end, to stay inside the text given as
    // surroundings.
    const qsizetype line = m_lines.lineOfPosition(m_caret);
    const qint64 start = m_lines.positionOfLine(line);
    switch (query) {
    case Qt::ImEnabled:
        return !m_readOnly;
    case Qt::ImCursorRectangle:
        return cursorRect(m_caret);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return int(m_caret - start);
    case Qt::ImAnchorPosition:
        return int(std::clamp<qint64>(m_anchor - start, 0,
                                      line < m_lines.count() ? m_lines.length(line) : 0));
    case Qt::ImSurroundingText:
        return line < m_lines.count() ? m_lines.text(line) : QString();
    case Qt::ImCurrentSelection:
        return selectedText();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- editing (the room view) ----

void ChatView::insertTyped(const QString &typed)
{
    if (m_readOnly)
        return;
    // Before anything is read, since it moves the caret and may join lines.
    removeSelection();
    const QStringList pieces = typedLines(typed);
    const qsizetype line = m_lines.lineOfPosition(m_caret);
    const qint64 at = m_caret;
    const int column = int(m_caret - m_lines.positionOfLine(line));
    qsizetype lastLine = line;
    int lastColumn = 0;
    if (line >= m_lines.count()) {
        // On the empty line after the last: the text makes lines of its own, in the colour
        // of the line before.
        LineStyle style{0, true, 0};
        if (line > 0)
            style = {m_lines.style(line - 1).color, m_lines.style(line - 1).viewColor, 0};
        for (const QString &piece : pieces)
            m_lines.append(piece, style);
        lastLine = m_lines.count() - 1;
        lastColumn = int(m_lines.length(lastLine));
    } else {
        const QString old = m_lines.text(line);
        const LineStyle style = m_lines.style(line);
        // Text typed inside the bold prefix or right at its end joins it: with "Ann: hi" and 4
        // bold, one letter at column 2 or 4 makes 5 bold, at column 5 it stays 4.
        const bool inName = style.boldLength > 0 && column <= style.boldLength;
        const QString &first = pieces.first();
        if (pieces.size() == 1) {
            m_lines.replace(line, old.left(column) + first + old.mid(column),
                            {style.color, style.viewColor,
                             inName ? style.boldLength + int(first.size()) : style.boldLength});
            lastColumn = column + int(first.size());
        } else {
            // The line is split at the caret: Return at column 2 of "Ann: hi" leaves "An" with 2
            // bold, and "n: hi" goes below with the other 2 of the 4 bold characters.
            m_lines.replace(line, old.left(column) + first,
                            {style.color, style.viewColor,
                             inName ? column + int(first.size()) : style.boldLength});
            // Middle pieces go in order below the first, so the index counts the ones already put
            // in: of four pieces, 1 and 2 land at line + 1 and line + 2 and the last at line + 3.
            for (qsizetype i = 1; i + 1 < pieces.size(); ++i)
                m_lines.insert(line + i, pieces.at(i), {style.color, style.viewColor, 0});
            const QString &last = pieces.last();
            const int tailBold = std::max(0, style.boldLength - column);
            lastLine = line + pieces.size() - 1;
            m_lines.insert(
                lastLine, last + old.mid(column),
                {style.color, style.viewColor, tailBold > 0 ? int(last.size()) + tailBold : 0});
            lastColumn = int(last.size());
        }
    }
    // A line is cut at maxLineLength, so the column is held to what was really stored.
    lastColumn = int(std::min<qsizetype>(lastColumn, m_lines.length(lastLine)));
    m_caret = m_anchor = m_lines.positionOfLine(lastLine) + lastColumn;
    if (QAccessible::isActive()) {
        QAccessibleTextInsertEvent inserted(this, clampedInt(at), text(at, m_caret));
        QAccessible::updateAccessibility(&inserted);
    }
    edited();
}

void ChatView::removeSelection()
{
    if (hasSelection())
        removeRange(selectionStart(), selectionEnd());
}

void ChatView::removeRange(qint64 from, qint64 to)
{
    if (m_readOnly || from >= to)
        return;
    const QString removed = QAccessible::isActive() ? text(from, to) : QString();
    const qsizetype first = m_lines.lineOfPosition(from);
    // `last` is count() when the range takes in the final line break, and then there is no tail to
    // join.
    const qsizetype last = m_lines.lineOfPosition(to);
    if (first >= m_lines.count())
        return;
    const int firstColumn = int(from - m_lines.positionOfLine(first));
    const int lastColumn = int(to - m_lines.positionOfLine(last));
    const QString head = m_lines.text(first);
    const LineStyle style = m_lines.style(first);
    if (first == last) {
        // The bold characters inside the cut: with 4 bold, removing columns 2 to 6 takes min(4, 6)
        // - 2 = 2 of them and leaves 2; a cut behind the prefix gives a negative number, held to
        // 0.
        const int boldCut = std::max(0, std::min(style.boldLength, lastColumn) - firstColumn);
        m_lines.replace(first, head.left(firstColumn) + head.mid(lastColumn),
                        {style.color, style.viewColor, style.boldLength - boldCut});
    } else {
        const bool stored = last < m_lines.count();
        const QString tail = stored ? m_lines.text(last).mid(lastColumn) : QString();
        const int tailBold = stored ? std::max(0, m_lines.style(last).boldLength - lastColumn) : 0;
        const QString merged = head.left(firstColumn) + tail;
        // When the cut starts inside or at the end of the bold prefix, the tail's bold rest joins
        // on: "Ann: hi" cut at 2 and "Bob: yo" from column 1 give "Anob: yo" with 2 + 3 = 5 bold.
        // Otherwise the prefix stays as it was, since the bold part has to be one run from the
        // start.
        const int bold = style.boldLength >= firstColumn && style.boldLength > 0
                             ? firstColumn + tailBold
                             : style.boldLength;
        m_lines.remove(first + 1, std::min(last, m_lines.count() - 1) - first);
        if (merged.isEmpty() && !stored)
            m_lines.remove(first, 1); // an empty last line taken back into the end
        else
            m_lines.replace(first, merged, {style.color, style.viewColor, bold});
    }
    m_caret = m_anchor = std::min(from, m_lines.endPosition());
    if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, clampedInt(from), removed);
        QAccessible::updateAccessibility(&event);
    }
    edited();
}

void ChatView::edited()
{
    m_desiredX = -1;
    // Layouts are kept by line number, and an edit can shift the numbers or change a text, so all
    // go. setTop() then clamps a top that may lie past the new end, before the caret is brought
    // into view.
    forgetLayouts();
    if (!m_follow)
        setTop(m_top);
    syncScrollBar();
    ensureCursorVisible();
    selectionChanged();
}

// ---- the mouse ----

void ChatView::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const qint64 position = positionAt(at);
        // Qt reports a third click as a plain press, so it is told by coming soon after a double
        // click and close to it. Clearing the timer makes a fourth press an ordinary one.
        const bool tripleClick =
            m_sinceDoubleClick.isValid() &&
            m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval() &&
            (at - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance();
        m_sinceDoubleClick.invalidate();
        if (tripleClick) {
            const qsizetype line = m_lines.lineOfPosition(position);
            m_anchor = m_lines.positionOfLine(line);
            m_caret = m_lines.positionOfLine(line + 1);
        } else {
            setCaret(position, event->modifiers() & Qt::ShiftModifier);
        }
        m_desiredX = -1;
        m_selecting = true;
        m_lastMouse = at;
        selectionChanged();
        // Shift and a triple click are about selecting, so they do not look for a link. Once
        // OpenURLAtPoint() gives one, the drag is ended, or the next move with the button down
        // would change the selection.
        if (!(event->modifiers() & Qt::ShiftModifier) && !tripleClick &&
            !OpenURLAtPoint(this, at.x(), at.y()).isEmpty())
            m_selecting = false; // the link stays selected
        return;
    }
    // Middle click pastes the mouse selection at the point, on platforms whose clipboard has one,
    // such as X11.
    if (event->button() == Qt::MiddleButton && !m_readOnly &&
        QApplication::clipboard()->supportsSelection()) {
        setCaret(positionAt(at), false);
        insertTyped(QApplication::clipboard()->text(QClipboard::Selection));
        return;
    }
}

void ChatView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        m_lastMouse = at;
        setCaret(positionAt(at), true);
        selectionChanged();
        const bool outside = at.y() < 0 || at.y() >= viewport()->height();
        // No moves arrive while the mouse rests outside the view, so a timer goes on scrolling
        // until it comes back or the button is released.
        if (outside && !m_autoScroll.isActive())
            m_autoScroll.start(50, this);
        else if (!outside)
            m_autoScroll.stop();
    }
    viewport()->setCursor(IsURLAtPoint(this, at.x(), at.y()) ? Qt::PointingHandCursor
                                                             : m_normalCursor);
}

void ChatView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_selecting = false;
    m_autoScroll.stop();
    QClipboard *clipboard = QApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void ChatView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    const qint64 character = characterAt(at);
    // Started before the return below, so a triple click also works where there is no character,
    // as on an empty line.
    m_sinceDoubleClick.start();
    m_doubleClickAt = at;
    if (character < 0)
        return;
    const qsizetype line = m_lines.lineOfPosition(character);
    const qint64 start = m_lines.positionOfLine(line);
    const QString all = m_lines.text(line);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, all);
    words.setPosition(qsizetype(character - start));
    // On a word's first character the search back would find the word before, so the position
    // itself is taken. The end is then sought from the clicked character again, since the first
    // search may have moved the finder.
    qsizetype from =
        words.isAtBoundary() && (words.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
            ? words.position()
            : words.toPreviousBoundary();
    words.setPosition(qsizetype(character - start));
    qsizetype to = words.toNextBoundary();
    from = std::max<qsizetype>(from, 0);
    to = to < 0 ? all.size() : to;
    m_anchor = start + from;
    m_caret = start + to;
    m_selecting = false;
    selectionChanged();
}

void ChatView::wheelEvent(QWheelEvent *event)
{
    // A notch is 120 units, and fine wheels send less: three events of 50 make 150, which is one
    // step with 30 kept for later. A positive delta means up, hence the minus sign.
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / 120;
    m_wheelRemainder -= steps * 120;
    scrollLines(-steps * QApplication::wheelScrollLines());
    event->accept();
}

void ChatView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_menu) {
        event->ignore();
        return;
    }
    m_copy->setEnabled(hasSelection());
    m_menu->exec(event->globalPos());
}

void ChatView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();
}

void ChatView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    m_caretShown = false;
    viewport()->update();
}

void ChatView::restartBlink()
{
    if (m_readOnly || !hasFocus())
        return;
    // The caret shows at once and the phase starts over, so it does not vanish while being moved.
    // The flash time covers on and off, so the timer takes half; below 2 it stays lit.
    m_caretShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash >= 2)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

void ChatView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update();
        return;
    }
    if (event->timerId() == m_autoScroll.timerId()) {
        // Scrolls first and then takes the position at the view's edge, so the selection grows by
        // the line just brought in.
        scrollLines(m_lastMouse.y() < 0 ? -1 : 1);
        const QPoint inside(m_lastMouse.x(),
                            std::clamp(m_lastMouse.y(), 0, viewport()->height() - 1));
        setCaret(positionAt(inside), true);
        selectionChanged();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}
