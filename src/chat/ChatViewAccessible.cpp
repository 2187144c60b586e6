/*
 * Presents a ChatView to assistive technology as a multi-line text. The adapter stores no text,
 * caret or selection of its own: queries read the view when they are called, and changes to the
 * selection or the scroll position go through the view's own functions. Offsets convert to a line
 * and a column within it, and the text before and after an offset is found by stepping from the
 * item that textAtOffset reports. Qt reaches the adapter through a factory, which the install
 * function at the end registers once.
 */
#include "ChatViewAccessible.h"

#include "ChatView.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

namespace {

// Saturates rather than wraps: position 3000000000 reads as 2147483647, and a negative one as 0.
int clamped(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, INT_MAX));
}

// Offsets are those of the view's positions (a line's characters and its line break); a
// view longer than an int counts reads as far as an int reaches.
class ChatViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ChatViewAccessible(ChatView *view) : QAccessibleWidget(view, QAccessible::EditableText)
    {
    }

    ChatView *view() const { return static_cast<ChatView *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the text interface is the second base, so its address differs from
        // `this`, and a void pointer carries no type by which the caller could correct it.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = view()->isReadOnly();
        state.editable = !view()->isReadOnly();
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text which) const override
    {
        if (which == QAccessible::Value)
            return view()->toPlainText();
        return QAccessibleWidget::text(which);
    }

    // ---- the selection and the caret ----

    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index == 0 && view()->hasSelection()) {
            *start = clamped(view()->selectionStart());
            *end = clamped(view()->selectionEnd());
        }
    }
    int selectionCount() const override { return view()->hasSelection() ? 1 : 0; }
    // The view holds a single selection, so adding one replaces whatever was selected. `start`
    // becomes the anchor and `end` the caret.
    void addSelection(int start, int end) override { view()->setSelection(start, end); }
    void removeSelection(int index) override
    {
        // Collapsing the selection onto the caret clears it without moving the caret.
        if (index == 0)
            view()->setSelection(view()->cursorPosition(), view()->cursorPosition());
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            view()->setSelection(start, end);
    }
    int cursorPosition() const override { return clamped(view()->cursorPosition()); }
    void setCursorPosition(int position) override { view()->setSelection(position, position); }

    // ---- the text ----

    QString text(int start, int end) const override { return view()->text(start, end); }
    int characterCount() const override { return clamped(view()->endPosition()); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *start,
                         int *end) const override
    {
        *start = *end = 0;
        const int count = characterCount();
        if (boundary == QAccessible::NoBoundary) {
            *end = count;
            return view()->text(0, count);
        }
        // The end position has no character after it, so it yields an empty text with both bounds
        // left at 0.
        if (offset < 0 || offset >= count)
            return {};
        const qsizetype line = view()->lineOfPosition(offset);
        const qint64 lineStart = view()->positionOfLine(line);
        const QString all = view()->lineText(line);
        const int column = int(offset - lineStart);
        // The default item is one position long. It stands for a plain character and also for the
        // line break, where `column` equals the line's length and the branches below leave it
        // alone.
        qint64 from = offset;
        qint64 to = offset + 1;
        switch (boundary) {
        case QAccessible::CharBoundary:
            // A character outside the BMP takes two UTF-16 units, so the item must take in the low
            // surrogate too.
            if (column < all.size() && all.at(column).isHighSurrogate())
                ++to;
            break;
        case QAccessible::WordBoundary:
        case QAccessible::SentenceBoundary:
            if (column < all.size()) {
                // Boundaries are sought within one line, so a word or sentence never runs into the
                // next. With "ab cd" starting at position 10, offset 14 is column 4; the
                // boundaries around it are 3 and 5, giving 13 to 15.
                QTextBoundaryFinder items(boundary == QAccessible::WordBoundary
                                              ? QTextBoundaryFinder::Word
                                              : QTextBoundaryFinder::Sentence,
                                          all);
                items.setPosition(column);
                const qsizetype before = items.isAtBoundary()
                                             ? column
                                             : std::max<qsizetype>(items.toPreviousBoundary(), 0);
                // The search backwards may have moved the finder, so it is put back before looking
                // forwards.
                items.setPosition(column);
                const qsizetype after = items.toNextBoundary();
                from = lineStart + before;
                to = lineStart + (after < 0 ? all.size() : after);
            }
            break;
        case QAccessible::LineBoundary:
        case QAccessible::ParagraphBoundary:
        default:
            // A line here is a stored line with its break, however many rows it wraps to on the
            // screen.
            from = lineStart;
            to = lineStart + all.size() + 1;
            break;
        }
        *start = clamped(from);
        *end = clamped(std::min<qint64>(to, count));
        return view()->text(*start, *end);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *start,
                             int *end) const override
    {
        int itemStart = 0;
        int itemEnd = 0;
        textAtOffset(std::min(offset, characterCount()), boundary, &itemStart, &itemEnd);
        // At the end there is no current item, so the end itself serves as its start. The step
        // back below then lands in the last item.
        if (offset >= characterCount())
            itemStart = characterCount();
        *start = *end = 0;
        if (itemStart <= 0 || boundary == QAccessible::NoBoundary)
            return {};
        // The position just before the current item's start belongs to the preceding item, whose
        // full bounds the second call finds.
        return textAtOffset(itemStart - 1, boundary, start, end);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *start,
                            int *end) const override
    {
        int itemStart = 0;
        int itemEnd = 0;
        textAtOffset(offset, boundary, &itemStart, &itemEnd);
        *start = *end = characterCount();
        // An offset at or past the end leaves `itemEnd` at 0, which these tests catch. The bounds
        // then stay at the end of the text.
        if (itemEnd >= characterCount() || itemEnd <= offset || boundary == QAccessible::NoBoundary)
            return {};
        return textAtOffset(itemEnd, boundary, start, end);
    }

    // ---- geometry ----

    QRect characterRect(int offset) const override
    {
        const QRect caret = view()->cursorRect(offset);
        if (caret.isEmpty())
            return {};
        const QRect next = view()->cursorRect(offset + 1);
        // The width is the distance to the next caret position, such as 8 for carets at 40 and 48.
        // Where the next one is on another row, off the screen or not further right, the average
        // character width stands in.
        const int width = next.top() == caret.top() && next.left() > caret.left()
                              ? next.left() - caret.left()
                              : view()->fontMetrics().averageCharWidth();
        const QRect local(caret.topLeft(), QSize(width, caret.height()));
        return QRect(view()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = view()->viewport()->mapFromGlobal(point);
        if (!view()->viewport()->rect().contains(local))
            return -1;
        return clamped(view()->positionAt(local));
    }

    // Only the start is brought into view; the end of the substring is ignored.
    void scrollToSubstring(int start, int) override { view()->ensurePositionVisible(start); }

    // The run at the offset: the name part (bold) or the rest of its line, with its colour.
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        if (offset < 0 || offset >= characterCount())
            return {};
        const qsizetype line = view()->lineOfPosition(offset);
        const qint64 lineStart = view()->positionOfLine(line);
        const int column = int(offset - lineStart);
        qint64 runStart = lineStart;
        for (const ChatView::Run &run : view()->lineRuns(line)) {
            const qint64 runEnd = runStart + run.text.size();
            // Runs are walked in order until one ends beyond the column. For "Bob: hi" at position
            // 20, the bold run covers 20 to 24 and the regular one 24 to 27, so offset 25 reports
            // 24 to 27.
            if (column < runEnd - lineStart) {
                *start = clamped(runStart);
                *end = clamped(runEnd);
                return QStringLiteral("font-weight:%1;color:rgb(%2,%3,%4);")
                    .arg(run.bold ? QStringLiteral("bold") : QStringLiteral("normal"))
                    .arg(run.color.red())
                    .arg(run.color.green())
                    .arg(run.color.blue());
            }
            runStart = runEnd;
        }
        // The line break.
        *start = clamped(offset);
        *end = clamped(offset + 1);
        return {};
    }
};

// Qt offers class names with their objects. The name must equal the one in ChatView's meta-object,
// because the cast relies on this match; null leaves the object to other factories.
QAccessibleInterface *chatViewAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("ChatView") && object && object->isWidgetType())
        return new ChatViewAccessible(static_cast<ChatView *>(object));
    return nullptr;
}

} // namespace

void installChatViewAccessibility()
{
    // The static initialiser runs on the first call only, so repeated calls register nothing more.
    // Call this before a view's interface is first requested, since Qt caches interfaces per
    // object.
    static const bool installed = [] {
        QAccessible::installFactory(chatViewAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}
