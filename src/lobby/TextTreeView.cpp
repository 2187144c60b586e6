// The view side of a TextTree: opening and closing nodes, drawing the rows, the mouse and the
// keys.
#include "TextTree.h"

#include "TextTreeModel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <vector>

void TextTree::scrollToItem(TextTreeNode *node)
{
    settle();
    if (!node || node == m_root)
        return;
    // The nodes above it open first, the top one first.
    std::vector<TextTreeNode *> above;
    for (TextTreeNode *at = node->m_parent; at != m_root; at = at->m_parent)
        above.push_back(at);
    for (auto at = above.rbegin(); at != above.rend(); ++at)
        setNodeExpanded(*at, true);
    scrollTo(indexOf(node));
}

void TextTree::expandItem(TextTreeNode *node)
{
    settle();
    setNodeExpanded(node, true);
}

void TextTree::collapseItem(TextTreeNode *node)
{
    settle();
    setNodeExpanded(node, false);
}

bool TextTree::isExpanded(const QModelIndex &index) const
{
    const TextTreeNode *node = nodeOf(index);
    return node && TextTreeModel::isExpanded(node);
}

void TextTree::setExpanded(const QModelIndex &index, bool expanded)
{
    setNodeExpanded(nodeOf(index), expanded);
}

void TextTree::setNodeExpanded(TextTreeNode *node, bool expanded)
{
    if (!node || node == m_root || !isJoined(node) || (node->m_flags & TextTreeNode::Deleted) ||
        TextTreeModel::isExpanded(node) == expanded)
        return;
    if (expanded) {
        if (node->m_flags & TextTreeNode::Leaf)
            return;
        // What waited below it joins first, and shows with it.
        const TextTreeNode::Branch *branch = node->m_branch.get();
        if (branch && branch->waitingLeft > 0) {
            if (m_model->changing())
                schedule();
            else
                joinWaiting(node);
        }
        m_model->setExpanded(node, true);
        emit itemExpanded(node);
        return;
    }
    // A current row that goes out of sight below the node moves up to it (the selection
    // model would take the row below), and a selected one is no longer selected.
    if (const TextTreeNode *current = currentItem()) {
        for (const TextTreeNode *at = current->m_parent; at; at = at->m_parent) {
            if (at == node) {
                selectionModel()->setCurrentIndex(indexOf(node), QItemSelectionModel::NoUpdate);
                break;
            }
        }
    }
    m_model->setExpanded(node, false);
    emit itemCollapsed(node);
}

void TextTree::setRootIsDecorated(bool decorated)
{
    if (m_rootDecorated == decorated)
        return;
    m_rootDecorated = decorated;
    viewport()->update();
}

void TextTree::doItemsLayout()
{
    // Every row has the first one's height, as a QTreeView with uniform row heights.
    if (m_model->rowCount() > 0) {
        const QModelIndex first = m_model->index(0);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        setRowHeight(itemDelegateForIndex(first)->sizeHint(option, first).height());
    }
    RowsView::doItemsLayout();
}

int TextTree::measureContentWidth()
{
    // The rows take the viewport's width; a text too long for it is cut short.
    return 0;
}

QRect TextTree::markRect(const QRect &row, int depth) const
{
    const int level = depth + (m_rootDecorated ? 1 : 0);
    if (level == 0)
        return {};
    const int x = isRightToLeft() ? row.right() + 1 - level * m_indentation
                                  : row.left() + (level - 1) * m_indentation;
    return QRect(x, row.top(), m_indentation, row.height());
}

bool TextTree::onMark(const QModelIndex &index, const QPoint &point) const
{
    const TextTreeNode *node = nodeOf(index);
    return node && TextTreeModel::hasChildren(node) &&
           markRect(visualRect(index), TextTreeModel::depthOf(node)).contains(point);
}

void TextTree::paintRow(QPainter &painter, QStyleOptionViewItem &option, const QModelIndex &index)
{
    const TextTreeNode *node = nodeOf(index);
    const int depth = TextTreeModel::depthOf(node);
    const QRect row = option.rect;
    const QRect mark = markRect(row, depth);
    if (!mark.isEmpty() && TextTreeModel::hasChildren(node)) {
        QStyleOption branch;
        branch.initFrom(this);
        branch.rect = mark;
        branch.state = QStyle::State_Item | QStyle::State_Children |
                       (option.state & QStyle::State_Enabled);
        if (TextTreeModel::isExpanded(node))
            branch.state |= QStyle::State_Open;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, &painter, this);
    }
    const int indent = (depth + (m_rootDecorated ? 1 : 0)) * m_indentation;
    if (isRightToLeft())
        option.rect.setRight(row.right() - indent);
    else
        option.rect.setLeft(row.left() + indent);
    RowsView::paintRow(painter, option, index);
}

QModelIndex TextTree::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    TextTreeNode *node = nodeOf(current);
    if (node && (action == MoveLeft || action == MoveRight)) {
        const bool open = TextTreeModel::isExpanded(node) && TextTreeModel::hasChildren(node);
        if ((action == MoveLeft) != isRightToLeft()) {
            // Left closes an open node, or goes to the node above.
            if (open) {
                setNodeExpanded(node, false);
                return indexOf(node);
            }
            return node->parent() ? indexOf(node->parent()) : current;
        }
        // Right opens a closed node, or goes to its first child.
        if (!open && TextTreeModel::hasChildren(node)) {
            setNodeExpanded(node, true);
            return indexOf(node);
        }
        const std::vector<TextTreeNode *> &children = TextTreeModel::childrenOf(node);
        return open && !children.empty() ? indexOf(children.front()) : current;
    }
    return RowsView::moveCursor(action, modifiers);
}

void TextTree::keyPressEvent(QKeyEvent *event)
{
    TextTreeNode *node = currentItem();
    if (node && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
        setNodeExpanded(node, event->key() == Qt::Key_Plus);
        event->accept();
        return;
    }
    RowsView::keyPressEvent(event);
}

void TextTree::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (event->button() == Qt::LeftButton && onMark(index, point)) {
        TextTreeNode *node = nodeOf(index);
        setNodeExpanded(node, !TextTreeModel::isExpanded(node));
        event->accept();
        return;
    }
    RowsView::mousePressEvent(event);
}

void TextTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (onMark(index, point)) {
        // A quick second click on the mark opens or closes it again.
        mousePressEvent(event);
        return;
    }
    // The receivers of the double-click may change the tree: the node is looked up again.
    const QPersistentModelIndex persistent(index);
    RowsView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton || !persistent.isValid())
        return;
    TextTreeNode *node = nodeOf(persistent);
    if (TextTreeModel::hasChildren(node))
        setNodeExpanded(node, !TextTreeModel::isExpanded(node));
}
