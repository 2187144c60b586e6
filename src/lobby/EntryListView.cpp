/*
 * Turns presses, double-clicks and menu requests into row numbers for the owner, and holds the
 * selection and scroll offset steady while the model changes in bulk. beginBurst saves the
 * position and opens a model batch. endBurst closes the batch, forces a layout and puts the saved
 * position back.
 */
#include "EntryListView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>

EntryListView::EntryListView(EntryListModel::KeyRule rule, int rowHeight, QWidget *parent)
    : RowsView(rowHeight, parent), m_model(new EntryListModel(rule, this))
{
    setModel(m_model);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setMouseTracking(false);
}

EntryListView::Position EntryListView::position() const
{
    Position position;
    const QModelIndex current = selectionModel()->currentIndex();
    // The current index can stay set without being selected; then selected stays -1 and
    // restorePosition clears the selection.
    if (current.isValid() && selectionModel()->isSelected(current))
        position.selected = current.row();
    position.top = verticalScrollBar()->value();
    return position;
}

void EntryListView::restorePosition(const Position &position)
{
    const int rows = m_model->rowCount();
    // A row number is restored, not an entry: with row 5 saved and 4 rows left, the selection is
    // cleared.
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
    // A second call changes nothing, so the position kept is the one from before the burst's first
    // change.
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
    // Sent before the base class handles the press, so a directly connected slot still sees the
    // old selection.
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
        // No press comes before a keyboard request, so pressedRow is sent here for owners that
        // note the row before the menu opens.
        emit pressedRow(row, Qt::RightButton);
        const QRect rect = current.isValid() ? visualRect(current) : QRect();
        // Without a current row, the null rectangle's bottom left is (0, -1), which puts the menu
        // at the viewport's top left.
        emit contextMenuRow(row, viewport()->mapToGlobal(rect.bottomLeft()));
    } else {
        row = rowAt(event->pos());
        emit contextMenuRow(row, event->globalPos());
    }
    event->accept();
}
