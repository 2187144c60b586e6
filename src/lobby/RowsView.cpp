/*
 * Draws and navigates a flat list in which the place of a row is its number times one row height,
 * so no per-row layout is kept. The vertical scroll bar holds the number of the top row, while the
 * horizontal one holds pixels, and painting, hit testing, selection and scrolling convert between
 * rows and pixels through those two values. A layout first measures the content width and then
 * sets the scroll ranges. Several overrides call QAbstractItemView directly, because QListView's
 * versions rely on the item positions that are not built here.
 */
#include "RowsView.h"

#include <QAccessible>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

// The row a y of the viewport falls in, counted from the top row; negative above it.
int rowsDown(int y, int rowHeight)
{
    // Rounds towards minus infinity, where plain division would round towards zero and put points
    // just above the viewport into row 0. With a height of 20, y = -1 and y = -20 give -1, y = -21
    // gives -2, and y = 19 gives 0.
    return y >= 0 ? y / rowHeight : -((-y + rowHeight - 1) / rowHeight);
}

} // namespace

RowsView::RowsView(int rowHeight, QWidget *parent)
    : QListView(parent), m_rowHeight(qMax(1, rowHeight))
{
    // Rows are divided by everywhere in this class, so the initialiser above has already raised
    // the height to at least 1.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

void RowsView::setRowHeight(int height)
{
    // Keeps the divisor used by pageRows and rowsDown above zero.
    height = qMax(1, height);
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    // The number of rows in a page depends on the height, so the scroll range has to follow before
    // the repaint uses it.
    updateGeometries();
    viewport()->update();
}

QModelIndex RowsView::rowIndex(int row) const
{
    return model() ? model()->index(row, 0) : QModelIndex();
}

int RowsView::rowCount() const
{
    return model() ? model()->rowCount() : 0;
}

int RowsView::rowAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    return index.isValid() ? index.row() : -1;
}

int RowsView::pageRows() const
{
    // A row cut off at the bottom is not counted: a viewport of 250 pixels with rows of 20 gives
    // 12. The minimum of 1 keeps paging moving when the viewport is lower than one row.
    return qMax(1, viewport()->height() / m_rowHeight);
}

int RowsView::rowWidth() const
{
    return qMax(viewport()->width(), m_contentWidth);
}

QRect RowsView::visualRect(const QModelIndex &index) const
{
    // Indexes of another model and child indexes have no place in this flat list and get an empty
    // rectangle.
    if (!index.isValid() || index.model() != model() || index.parent().isValid())
        return {};
    // Computed in 64 bits, since a distant row times the height can exceed an int. Anything beyond
    // half the int range gives an empty rectangle, which leaves room for adding the height or
    // joining rectangles.
    const qint64 y = qint64(index.row() - verticalScrollBar()->value()) * m_rowHeight;
    if (y < INT_MIN / 2 || y > INT_MAX / 2)
        return {};
    return QRect(-horizontalScrollBar()->value(), int(y), rowWidth(), m_rowHeight);
}

QModelIndex RowsView::indexAt(const QPoint &point) const
{
    // Turns the viewport's x into a content x, so that it can be compared with the full row width
    // when the view is scrolled sideways.
    const int x = point.x() + horizontalScrollBar()->value();
    if (point.y() < 0 || x < 0 || x >= rowWidth())
        return {};
    // The division gives the rows below the top one: with the bar at 10 and a height of 20, y = 45
    // falls in row 12. Negative y was rejected above, so plain division is right here.
    const qint64 row = qint64(verticalScrollBar()->value()) + point.y() / m_rowHeight;
    return row < rowCount() ? rowIndex(int(row)) : QModelIndex();
}

void RowsView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model())
        return;
    const int row = index.row();
    const int top = verticalScrollBar()->value();
    const int page = pageRows();
    int wanted = top;
    switch (hint) {
    case EnsureVisible:
        // Scrolls by the least amount needed. With top 10 and a page of 5, row 17 gives 17 - 5 + 1
        // = 13, so rows 13 to 17 show; a row already within the page leaves the bar alone.
        if (row < top)
            wanted = row;
        else if (row >= top + page)
            wanted = row - page + 1;
        break;
    case PositionAtTop:
        wanted = row;
        break;
    case PositionAtBottom:
        wanted = row - page + 1;
        break;
    case PositionAtCenter:
        wanted = row - page / 2;
        break;
    }
    // The value may lie outside the range, for instance negative when centring row 0; the scroll
    // bar clamps it.
    verticalScrollBar()->setValue(wanted);
}

int RowsView::measureContentWidth()
{
    // The first row stands for them all (QListView's uniform item sizes).
    if (rowCount() == 0)
        return 0;
    const QModelIndex first = rowIndex(0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return itemDelegateForIndex(first)->sizeHint(option, first).width();
}

void RowsView::doItemsLayout()
{
    // Must come before the base call, which runs updateGeometries and so needs the new width for
    // the horizontal range.
    m_contentWidth = measureContentWidth();
    // QListView's layout, which places every row, is left out.
    QAbstractItemView::doItemsLayout();
}

void RowsView::updateGeometries()
{
    const int rows = rowCount();
    const int page = pageRows();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(page);
    // The maximum is the top row at which the last row is still shown whole: 100 rows with a page
    // of 12 give 88. A list shorter than a page gives 0, hence no scrolling.
    verticalScrollBar()->setRange(0, qMax(0, rows - page));
    const int width = viewport()->width();
    horizontalScrollBar()->setSingleStep(qMax(1, m_rowHeight));
    horizontalScrollBar()->setPageStep(qMax(1, width));
    horizontalScrollBar()->setRange(0, qMax(0, m_contentWidth - width));
    // QListView's version is passed over, as it would set the ranges from its own layout.
    QAbstractItemView::updateGeometries();
}

void RowsView::paintRow(QPainter &painter, QStyleOptionViewItem &option, const QModelIndex &index)
{
    itemDelegateForIndex(index)->paint(&painter, option, index);
}

void RowsView::paintEvent(QPaintEvent *event)
{
    const int rows = rowCount();
    const int top = verticalScrollBar()->value();
    const QRect area = event->rect();
    // Only rows touching the exposed area are painted. With top 10 and a height of 20, an area
    // from y = 30 to y = 69 gives rows 11 to 13. An empty model makes last -1, which ends the
    // paint below.
    const int first = qMax(0, top + rowsDown(area.top(), m_rowHeight));
    const int last =
        int(qMin<qint64>(rows - 1, qint64(top) + rowsDown(area.bottom(), m_rowHeight)));
    if (first > last)
        return;

    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Kept so that each row starts from the same state; otherwise the selected and focus flags of
    // one row would carry over to those after it.
    const QStyle::State state = option.state;
    const bool enabled = state & QStyle::State_Enabled;
    const QModelIndex current = currentIndex();
    // Focus counts on the view or on its viewport, and only when there is a current row to mark.
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel *selection = selectionModel();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = rowIndex(row);
        option.rect = visualRect(index);
        option.state = state;
        if (selection && selection->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled)
            option.palette.setCurrentColorGroup(QPalette::Normal);
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        paintRow(painter, option, index);
    }
}

void RowsView::scrollContentsBy(int dx, int dy)
{
    // The vertical bar counts rows.
    const qint64 pixels = qint64(dy) * m_rowHeight;
    // A jump of a viewport's height or more leaves no pixels to reuse, so everything is repainted.
    // Smaller steps move the existing picture: dy = -2 with a height of 20 shifts it up by 40
    // pixels and exposes only the strip below.
    if (qAbs(pixels) >= viewport()->height())
        viewport()->update();
    else
        viewport()->scroll(isRightToLeft() ? -dx : dx, int(pixels));
}

QModelIndex RowsView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current row, whichever key was pressed lands on the first one.
    if (!current.isValid())
        return rowIndex(0);
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= pageRows();
        break;
    case MovePageDown:
        row += pageRows();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // Steps past either end stop at the first or last row. The clamp needs at least one row, which
    // the early return above ensures.
    return rowIndex(std::clamp(row, 0, rows - 1));
}

int RowsView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int RowsView::verticalOffset() const
{
    // The bar counts rows, but the offset is expected in pixels, so it is converted here.
    return verticalScrollBar()->value() * m_rowHeight;
}

bool RowsView::isIndexHidden(const QModelIndex &) const
{
    // Positions follow from row numbers alone, so hiding a row could not close the gap it leaves.
    return false;
}

void RowsView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags flags)
{
    if (!selectionModel())
        return;
    const QRect area = rect.normalized();
    const int rows = rowCount();
    const int top = verticalScrollBar()->value();
    const int x = horizontalScrollBar()->value();
    QItemSelection selection;
    // The rectangle is in viewport coordinates; adding the horizontal offset tests whether it
    // meets the rows' width at all.
    if (rows > 0 && area.right() + x >= 0 && area.left() + x < rowWidth()) {
        const qint64 first = qMax<qint64>(0, qint64(top) + rowsDown(area.top(), m_rowHeight));
        const qint64 last =
            qMin<qint64>(rows - 1, qint64(top) + rowsDown(area.bottom(), m_rowHeight));
        if (first <= last)
            selection.select(rowIndex(int(first)), rowIndex(int(last)));
    }
    // Applied even when empty, so that flags which clear the old selection still work when the
    // rectangle meets no row.
    selectionModel()->select(selection, flags);
}

QRegion RowsView::visualRegionForSelection(const QItemSelection &selection) const
{
    const int top = verticalScrollBar()->value();
    // One past the whole rows, to include a row that is partly visible at the bottom.
    const int bottom = top + pageRows();
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.parent().isValid())
            continue;
        // Clipping each range to the visible rows keeps the work small for long selections. The
        // rows between are contiguous, so joining the first and last rectangles covers them.
        const int first = qMax(range.top(), top);
        const int last = qMin(range.bottom(), bottom);
        if (first <= last)
            region += visualRect(rowIndex(first)).united(visualRect(rowIndex(last)));
    }
    return region;
}

QSize RowsView::viewportSizeHint() const
{
    const qint64 height = qint64(rowCount()) * m_rowHeight;
    // Capped before narrowing, because the height of a very long list may not fit an int.
    return QSize(m_contentWidth, int(qMin<qint64>(height, INT_MAX / 2)));
}

void RowsView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // QListView names the row by its place in its own layout, which this view does not keep.
    if (QAccessible::isActive() && current.isValid()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    // Goes past QListView, whose own version would send the accessibility event from its layout.
    QAbstractItemView::currentChanged(current, previous);
}

void RowsView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (QAccessible::isActive() && !selected.isEmpty()) {
        QAccessibleEvent event(this, QAccessible::SelectionAdd);
        // With single selection a change holds one row at most, so the top of the first range
        // names it.
        event.setChild(selected.first().top());
        QAccessible::updateAccessibility(&event);
    }
    if (QAccessible::isActive() && !deselected.isEmpty()) {
        QAccessibleEvent event(this, QAccessible::SelectionRemove);
        event.setChild(deselected.first().top());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}
