#include "EntryListView.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

// The row a y of the viewport falls in, counted from the top row; negative above it.
int rowsDown(int y, int rowHeight)
{
    return y >= 0 ? y / rowHeight : -((-y + rowHeight - 1) / rowHeight);
}

} // namespace

EntryListView::EntryListView(EntryListModel::KeyRule rule, int rowHeight, QWidget *parent)
    : QListView(parent), m_model(new EntryListModel(rule, this)), m_rowHeight(qMax(1, rowHeight))
{
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setMouseTracking(false);
}

int EntryListView::rowAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    return index.isValid() ? index.row() : -1;
}

int EntryListView::pageRows() const
{
    return qMax(1, viewport()->height() / m_rowHeight);
}

int EntryListView::rowWidth() const
{
    return qMax(viewport()->width(), m_contentWidth);
}

QRect EntryListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_model || index.parent().isValid())
        return {};
    const qint64 y = qint64(index.row() - verticalScrollBar()->value()) * m_rowHeight;
    if (y < INT_MIN / 2 || y > INT_MAX / 2)
        return {};
    return QRect(-horizontalScrollBar()->value(), int(y), rowWidth(), m_rowHeight);
}

QModelIndex EntryListView::indexAt(const QPoint &point) const
{
    const int x = point.x() + horizontalScrollBar()->value();
    if (point.y() < 0 || x < 0 || x >= rowWidth())
        return {};
    const qint64 row = qint64(verticalScrollBar()->value()) + point.y() / m_rowHeight;
    return row < m_model->rowCount() ? m_model->index(int(row)) : QModelIndex();
}

void EntryListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != m_model)
        return;
    const int row = index.row();
    const int top = verticalScrollBar()->value();
    const int page = pageRows();
    int wanted = top;
    switch (hint) {
    case EnsureVisible:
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
    verticalScrollBar()->setValue(wanted);
}

void EntryListView::doItemsLayout()
{
    // The first row stands for them all (QListView's uniform item sizes).
    m_contentWidth = 0;
    if (m_model->rowCount() > 0) {
        const QModelIndex first = m_model->index(0);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        m_contentWidth = itemDelegateForIndex(first)->sizeHint(option, first).width();
    }
    // QListView's layout, which places every row, is left out.
    QAbstractItemView::doItemsLayout();
}

void EntryListView::updateGeometries()
{
    const int rows = m_model->rowCount();
    const int page = pageRows();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, qMax(0, rows - page));
    const int width = viewport()->width();
    horizontalScrollBar()->setSingleStep(qMax(1, m_rowHeight));
    horizontalScrollBar()->setPageStep(qMax(1, width));
    horizontalScrollBar()->setRange(0, qMax(0, m_contentWidth - width));
    QAbstractItemView::updateGeometries();
}

void EntryListView::paintEvent(QPaintEvent *event)
{
    const int rows = m_model->rowCount();
    const int top = verticalScrollBar()->value();
    const QRect area = event->rect();
    const int first = qMax(0, top + rowsDown(area.top(), m_rowHeight));
    const int last =
        int(qMin<qint64>(rows - 1, qint64(top) + rowsDown(area.bottom(), m_rowHeight)));
    if (first > last)
        return;

    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool enabled = state & QStyle::State_Enabled;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel *selection = selectionModel();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row);
        option.rect = visualRect(index);
        option.state = state;
        if (selection && selection->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled)
            option.palette.setCurrentColorGroup(QPalette::Normal);
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void EntryListView::scrollContentsBy(int dx, int dy)
{
    // The vertical bar counts rows.
    const qint64 pixels = qint64(dy) * m_rowHeight;
    if (qAbs(pixels) >= viewport()->height())
        viewport()->update();
    else
        viewport()->scroll(isRightToLeft() ? -dx : dx, int(pixels));
}

QModelIndex EntryListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return m_model->index(0);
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
    return m_model->index(std::clamp(row, 0, rows - 1));
}

int EntryListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int EntryListView::verticalOffset() const
{
    return verticalScrollBar()->value() * m_rowHeight;
}

bool EntryListView::isIndexHidden(const QModelIndex &) const
{
    return false;
}

void EntryListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags flags)
{
    if (!selectionModel())
        return;
    const QRect area = rect.normalized();
    const int rows = m_model->rowCount();
    const int top = verticalScrollBar()->value();
    const int x = horizontalScrollBar()->value();
    QItemSelection selection;
    if (rows > 0 && area.right() + x >= 0 && area.left() + x < rowWidth()) {
        const qint64 first = qMax<qint64>(0, qint64(top) + rowsDown(area.top(), m_rowHeight));
        const qint64 last =
            qMin<qint64>(rows - 1, qint64(top) + rowsDown(area.bottom(), m_rowHeight));
        if (first <= last)
            selection.select(m_model->index(int(first)), m_model->index(int(last)));
    }
    selectionModel()->select(selection, flags);
}

QRegion EntryListView::visualRegionForSelection(const QItemSelection &selection) const
{
    const int top = verticalScrollBar()->value();
    const int bottom = top + pageRows();
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.parent().isValid())
            continue;
        const int first = qMax(range.top(), top);
        const int last = qMin(range.bottom(), bottom);
        if (first <= last)
            region += visualRect(m_model->index(first)).united(visualRect(m_model->index(last)));
    }
    return region;
}

QSize EntryListView::viewportSizeHint() const
{
    const qint64 height = qint64(m_model->rowCount()) * m_rowHeight;
    return QSize(m_contentWidth, int(qMin<qint64>(height, INT_MAX / 2)));
}

void EntryListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // QListView names the row by its place in its own layout, which this view does not keep.
    if (QAccessible::isActive() && current.isValid()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void EntryListView::selectionChanged(const QItemSelection &selected,
                                     const QItemSelection &deselected)
{
    if (QAccessible::isActive() && !selected.isEmpty()) {
        QAccessibleEvent event(this, QAccessible::SelectionAdd);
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

EntryListView::Position EntryListView::position() const
{
    Position position;
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current))
        position.selected = current.row();
    position.top = verticalScrollBar()->value();
    return position;
}

void EntryListView::restorePosition(const Position &position)
{
    const int rows = m_model->rowCount();
    if (position.selected >= 0 && position.selected < rows) {
        const QModelIndex index = m_model->index(position.selected);
        if (selectionModel()->currentIndex() != index || !selectionModel()->isSelected(index))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else if (selectionModel()->hasSelection()) {
        selectionModel()->clearSelection();
    }
    if (verticalScrollBar()->value() != position.top)
        verticalScrollBar()->setValue(position.top);
}

void EntryListView::beginBurst()
{
    if (m_model->batching())
        return;
    m_burstPosition = position();
    m_model->beginBatch();
}

void EntryListView::endBurst()
{
    if (!m_model->batching())
        return;
    m_model->endBatch();
    // A reset forgets the scroll range until the next layout; lay out now so the top row can
    // be put back.
    executeDelayedItemsLayout();
    restorePosition(m_burstPosition);
    viewport()->update();
}

void EntryListView::mousePressEvent(QMouseEvent *event)
{
    emit pressedRow(rowAt(event->position().toPoint()), event->button());
    QListView::mousePressEvent(event);
}

void EntryListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClickedRow(rowAt(event->position().toPoint()));
}

void EntryListView::contextMenuEvent(QContextMenuEvent *event)
{
    int row = -1;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard, the menu is for the current row.
        const QModelIndex current = currentIndex();
        row = current.isValid() ? current.row() : -1;
        emit pressedRow(row, Qt::RightButton);
        const QRect rect = current.isValid() ? visualRect(current) : QRect();
        emit contextMenuRow(row, viewport()->mapToGlobal(rect.bottomLeft()));
    } else {
        row = rowAt(event->pos());
        emit contextMenuRow(row, event->globalPos());
    }
    event->accept();
}
