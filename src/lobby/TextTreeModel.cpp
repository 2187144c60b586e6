/*
 * Presents a tree of nodes to a view as one flat list of rows and keeps that list right while
 * nodes join, leave, open and close. Row to node goes through nodeAtRow(), node to row through
 * rowOfNode() and rowOfChild(), which call each other up the path; both directions rest on the
 * branch counts below and expandedChildren. A change is announced to the view first, then the
 * children or the Expanded flag are edited, adjust() carries the row difference upwards, and the
 * closing signal follows. Where the rows concerned are out of sight, the counts change without row
 * signals.
 */
#include "TextTreeModel.h"

#include <QScopedValueRollback>

#include <algorithm>

// Counts the parents between the node and the hidden root, which is known by having no parent
// itself. A child of the root gives 0; for root > room > player, the player counts the room and
// stops at the root, giving 1.
int TextTreeModel::depthOf(const TextTreeNode *node)
{
    int depth = 0;
    for (const TextTreeNode *at = node->m_parent; at && at->m_parent; at = at->m_parent)
        ++depth;
    return depth;
}

int TextTreeModel::rowCount(const QModelIndex &parent) const
{
    // The root's count already covers every row at any depth. A valid parent gets 0 because the
    // list is flat, although the nodes behind it form a tree.
    return parent.isValid() ? 0 : int(m_tree->m_root->m_branch->below);
}

QModelIndex TextTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // This range check is what nodeAtRow() relies on: it indexes the children without checking.
    if (column != 0 || parent.isValid() || row < 0 || row >= rowCount())
        return {};
    // The node's pointer travels in the index, so an index can be led back to its node after its
    // row has moved.
    return createIndex(row, 0, nodeAtRow(row));
}

Qt::ItemFlags TextTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant TextTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const TextTreeNode *node = TextTree::nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return node->m_text.toString();
    case Qt::AccessibleDescriptionRole:
        // A node without children has no open or closed state to read out, so it gets no
        // description.
        if (!hasChildren(node))
            return {};
        return isExpanded(node) ? QStringLiteral("expanded") : QStringLiteral("collapsed");
    case Qt::DecorationRole: {
        const QIcon &icon = m_tree->m_looks[node->m_look].icon;
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::FontRole:
        // An empty value leaves the view's own font in force for nodes that aren't bold.
        return node->isBold() ? QVariant(node->font()) : QVariant();
    case TextTree::ImageRole:
        return m_tree->m_looks[node->m_look].image;
    case TextTree::DepthRole:
        return depthOf(node);
    case TextTree::BranchRole:
        // 0 for no children, 1 for closed, 2 for open. Children still waiting to join count too,
        // so a node that has only those gives 1 while closed.
        return !hasChildren(node) ? 0 : isExpanded(node) ? 2 : 1;
    default:
        return {};
    }
}

bool TextTreeModel::shows(const TextTreeNode *node) const
{
    if (node == m_tree->m_root)
        return false;
    if (node->m_flags & TextTreeNode::Waiting)
        return false;
    // One closed or waiting parent anywhere on the path hides the node. The walk ends only at the
    // root, so the node must hang in this tree.
    for (const TextTreeNode *at = node->m_parent; at != m_tree->m_root; at = at->m_parent)
        if ((at->m_flags & TextTreeNode::Waiting) || !isExpanded(at))
            return false;
    return true;
}

bool TextTreeModel::showsChildren(const TextTreeNode *node) const
{
    return node == m_tree->m_root || (isExpanded(node) && shows(node));
}

QModelIndex TextTreeModel::indexOf(const TextTreeNode *node) const
{
    if (!node || !shows(node))
        return {};
    return createIndex(int(rowOfNode(node)), 0, const_cast<TextTreeNode *>(node));
}

void TextTreeModel::adjust(TextTreeNode *parent, qsizetype delta)
{
    // Stops after the first closed node: its own count must be right for when it opens, but
    // nothing above it shows those rows. With three children added to a closed B inside an open A,
    // B's below grows by 3 and A's stays; opening B later adds B's whole count to A and on
    // upwards.
    for (TextTreeNode *at = parent;; at = at->m_parent) {
        at->m_branch->below += delta;
        if (at == m_tree->m_root || !isExpanded(at))
            break;
    }
}

qsizetype TextTreeModel::rowOfChild(const TextTreeNode *parent, size_t at) const
{
    // One row after the parent, one for each sibling before, plus what the open ones show. With
    // the parent at row 4, place 2 and a first child showing 3 rows: 4 + 1 + 2 + 3 = 10. The place
    // may equal the number of children, which gives the row for an append.
    qsizetype row = parent == m_tree->m_root ? 0 : rowOfNode(parent) + 1;
    row += qsizetype(at);
    const TextTreeNode::Branch &branch = *parent->m_branch;
    if (branch.expandedChildren > 0) {
        // Only the open ones among the siblings before add their rows.
        for (size_t before = 0; before < at; ++before)
            row += shownBelow(branch.children[before]);
    }
    return row;
}

qsizetype TextTreeModel::rowOfNode(const TextTreeNode *node) const
{
    if (node == m_tree->m_root)
        return -1;
    return rowOfChild(node->m_parent, size_t(m_tree->rowOf(node)));
}

// Takes one step on from the remembered row if it can, otherwise goes down from the root, and
// remembers its result either way. The row must be within rowCount().
TextTreeNode *TextTreeModel::nodeAtRow(qsizetype row) const
{
    const TextTreeNode *root = m_tree->m_root;
    if (m_lastRow >= 0 && row == m_lastRow)
        return m_lastNode;
    // The test for m_lastRow >= 0 keeps row 0 from passing as the one after -1, which means
    // nothing is remembered.
    if (m_lastRow >= 0 && row == m_lastRow + 1) {
        // The next row: the first child of an open node, or the next sibling of the node
        // or of the nearest parent that has one.
        TextTreeNode *node = m_lastNode;
        size_t at = m_lastAt;
        if (shownBelow(node) > 0) {
            node = node->m_branch->children.front();
            at = 0;
        } else {
            for (;;) {
                const std::vector<TextTreeNode *> &siblings = node->m_parent->m_branch->children;
                if (at + 1 < siblings.size()) {
                    node = siblings[at + 1];
                    ++at;
                    break;
                }
                node = node->m_parent;
                if (node == root)
                    return nullptr; // past the last row: not asked for by index()
                // Only the last node's place was remembered, so a parent's place has to be looked
                // up on the way up.
                at = size_t(m_tree->rowOf(node));
            }
        }
        m_lastRow = row;
        m_lastNode = node;
        m_lastAt = at;
        return node;
    }
    // Down from the top: below a parent with no open child, the row is the place.
    const TextTreeNode *parent = root;
    qsizetype left = row; // counted from the parent's first child
    for (;;) {
        const std::vector<TextTreeNode *> &children = parent->m_branch->children;
        if (parent->m_branch->expandedChildren == 0) {
            const auto at = size_t(left);
            m_lastRow = row;
            m_lastNode = children[at];
            m_lastAt = at;
            return m_lastNode;
        }
        // Passes over whole subtrees by their counts. If A is open with 2 rows below and B
        // follows, row 3 passes A (left 2), then its 2 rows (left 0), and stops at B; row 2 leaves
        // 1 after A, which is less than 2, so the search goes on inside A.
        for (size_t at = 0;; ++at) {
            TextTreeNode *child = children[at];
            if (left == 0) {
                m_lastRow = row;
                m_lastNode = child;
                m_lastAt = at;
                return child;
            }
            --left;
            const qsizetype below = shownBelow(child);
            if (left < below) {
                parent = child;
                break;
            }
            left -= below;
        }
    }
}

// fresh must hold at least one node, and its nodes must come in closed, since each is counted as a
// single row.
void TextTreeModel::merge(TextTreeNode *parent, std::vector<TextTreeNode *> fresh)
{
    const QScopedValueRollback changing(m_changing, true);
    std::vector<TextTreeNode *> &children = parent->m_branch->children;
    const bool wasEmpty = children.empty();
    const bool announce = showsChildren(parent);
    const qsizetype added = qsizetype(fresh.size());
    forget();
    if (children.empty() || !TextTree::nodeLess(fresh.front(), children.back())) {
        // All after the last: one run.
        if (announce) {
            const qsizetype first = rowOfChild(parent, children.size());
            beginInsertRows({}, int(first), int(first + added - 1));
        }
        children.insert(children.end(), fresh.begin(), fresh.end());
        adjust(parent, added);
        if (announce)
            endInsertRows();
    } else {
        std::vector<TextTreeNode *> merged;
        merged.reserve(children.size() + fresh.size());
        std::merge(children.begin(), children.end(), fresh.begin(), fresh.end(),
                   std::back_inserter(merged), TextTree::nodeLess);
        // Runs of new nodes in the merged order; a few are announced one by one, many at
        // once.
        struct Run
        {
            size_t at;
            size_t length;
        };
        std::vector<Run> runs;
        size_t nextFresh = 0;
        // Leaves off once a 33rd run begins, which is enough to choose the layout change below.
        // With children b, e and fresh a, c, d the merged order is a b c d e, and the runs are one
        // at 0 and two at 2. Comparing pointers in step works because the merge keeps the order of
        // fresh.
        for (size_t at = 0; at < merged.size() && runs.size() <= 32; ++at) {
            if (nextFresh < fresh.size() && merged[at] == fresh[nextFresh]) {
                if (!runs.empty() && runs.back().at + runs.back().length == at)
                    ++runs.back().length;
                else
                    runs.push_back({at, 1});
                ++nextFresh;
            }
        }
        if (!announce) {
            children = std::move(merged);
            adjust(parent, added);
        } else if (runs.size() <= 32) {
            for (const Run &run : runs) {
                // Worked out anew for each run: places are those of the merged order, and they fit
                // the children because all runs before are already in.
                const qsizetype first = rowOfChild(parent, run.at);
                beginInsertRows({}, int(first), int(first + qsizetype(run.length) - 1));
                children.insert(children.begin() + qsizetype(run.at),
                                merged.begin() + qsizetype(run.at),
                                merged.begin() + qsizetype(run.at + run.length));
                // The counts must be right before endInsertRows(), as views ask for rows again on
                // that signal.
                adjust(parent, qsizetype(run.length));
                forget();
                endInsertRows();
            }
        } else {
            const QModelIndexList remembered = beginLayoutChange();
            children = std::move(merged);
            adjust(parent, added);
            endLayoutChange(remembered);
        }
    }
    // A closed parent that got its first child now shows it can be opened.
    if (!announce && wasEmpty)
        nodeChanged(parent);
}

// Takes the child and everything shown below it out of the rows. The node itself isn't deleted
// here.
void TextTreeModel::removeChild(TextTreeNode *parent, int row)
{
    const QScopedValueRollback changing(m_changing, true);
    std::vector<TextTreeNode *> &children = parent->m_branch->children;
    TextTreeNode *child = children[size_t(row)];
    // Read while the child is still in place: a closed child is 1 row, an open one with 5 rows
    // below is 6.
    const qsizetype rows = 1 + shownBelow(child);
    const bool announce = showsChildren(parent);
    forget();
    if (announce) {
        const qsizetype first = rowOfChild(parent, size_t(row));
        beginRemoveRows({}, int(first), int(first + rows - 1));
    }
    children.erase(children.begin() + row);
    if (isExpanded(child))
        --parent->m_branch->expandedChildren;
    adjust(parent, -rows);
    // Receivers of the signal from beginRemoveRows() may have asked for rows and had one
    // remembered, so it is dropped again after the edit.
    forget();
    if (announce)
        endRemoveRows();
    else if (children.empty())
        nodeChanged(parent);
}

void TextTreeModel::setExpanded(TextTreeNode *node, bool expanded)
{
    if (isExpanded(node) == expanded || node == m_tree->m_root)
        return;
    const QScopedValueRollback changing(m_changing, true);
    // A closed node keeps its count up to date, so the number of rows to open is known without
    // walking the subtree.
    const qsizetype rows = node->m_branch ? node->m_branch->below : 0;
    // An empty or hidden node still changes its flag and the counts, but there is no range of rows
    // to announce.
    const bool announce = rows > 0 && shows(node);
    forget();
    if (announce) {
        const qsizetype first = rowOfNode(node) + 1;
        if (expanded)
            beginInsertRows({}, int(first), int(first + rows - 1));
        else
            beginRemoveRows({}, int(first), int(first + rows - 1));
    }
    if (expanded) {
        node->m_flags |= TextTreeNode::Expanded;
        ++node->m_parent->m_branch->expandedChildren;
        adjust(node->m_parent, rows);
    } else {
        adjust(node->m_parent, -rows);
        node->m_flags &= ~TextTreeNode::Expanded;
        --node->m_parent->m_branch->expandedChildren;
    }
    forget();
    if (announce) {
        if (expanded)
            endInsertRows();
        else
            endRemoveRows();
    }
    // The node's own row stays; only its mark and its spoken state differ. Nothing is sent if the
    // node doesn't show.
    nodeChanged(node, {TextTree::BranchRole, Qt::AccessibleDescriptionRole});
}

void TextTreeModel::expandAll(const std::vector<TextTreeNode *> &nodes)
{
    if (nodes.size() <= 8) {
        for (TextTreeNode *node : nodes)
            setExpanded(node, true);
        return;
    }
    // Many nodes would mean a row signal for each; one layout change covers them all.
    const QScopedValueRollback changing(m_changing, true);
    const QModelIndexList remembered = beginLayoutChange();
    // In any order: the rows a node adds reach every open parent above it.
    for (TextTreeNode *node : nodes) {
        // Also skips a node listed twice, which would otherwise be counted twice.
        if (isExpanded(node))
            continue;
        node->m_flags |= TextTreeNode::Expanded;
        ++node->m_parent->m_branch->expandedChildren;
        adjust(node->m_parent, node->m_branch ? node->m_branch->below : 0);
    }
    endLayoutChange(remembered);
}

QModelIndexList TextTreeModel::beginLayoutChange()
{
    emit layoutAboutToBeChanged();
    forget();
    // Taken after the signal, because views may create persistent indexes while handling it.
    return persistentIndexList();
}

void TextTreeModel::endLayoutChange(const QModelIndexList &from)
{
    forget();
    QModelIndexList to;
    to.reserve(from.size());
    // The new list must match the old one entry by entry. Each index is led back to its node, and
    // the node asked for its new row; one that no longer shows gets an invalid index.
    for (const QModelIndex &index : from)
        to << indexOf(TextTree::nodeOf(index));
    changePersistentIndexList(from, to);
    emit layoutChanged();
}

void TextTreeModel::nodeChanged(const TextTreeNode *node, const QList<int> &roles)
{
    if (const QModelIndex index = indexOf(node); index.isValid())
        emit dataChanged(index, index, roles);
}

void TextTreeModel::beginReset()
{
    // Stays set until endReset(), past both reset signals, so their receivers see changing() as
    // true. TextTree then schedules the joining of waiting nodes instead of doing it in the middle
    // of a change.
    m_changing = true;
    beginResetModel();
}

void TextTreeModel::endReset()
{
    forget();
    endResetModel();
    m_changing = false;
}
