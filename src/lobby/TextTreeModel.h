#pragma once

#include "TextTree.h"

#include <QAbstractItemModel>
#include <QScopedValueRollback>

#include <vector>

// The model behind a TextTree: it shows the nodes that have joined, and announces the tree's
// changes to the view.
class TextTreeModel : public QAbstractItemModel
{
public:
    explicit TextTreeModel(TextTree *tree) : QAbstractItemModel(tree), m_tree(tree) {}

    static const std::vector<TextTreeNode *> &childrenOf(const TextTreeNode *node)
    {
        static const std::vector<TextTreeNode *> none;
        return node->m_branch ? node->m_branch->children : none;
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        const TextTreeNode *above = parent.isValid() ? TextTree::nodeOf(parent) : m_tree->m_root;
        const std::vector<TextTreeNode *> &children = childrenOf(above);
        if (column != 0 || row < 0 || size_t(row) >= children.size())
            return {};
        // Views walk the rows in order (laying out, painting) and ask each row's node for its
        // flags: the node a few rows on is fetched ahead, as nodes are not kept in row order.
        if (size_t(row) + prefetchDistance < children.size())
            __builtin_prefetch(children[size_t(row) + prefetchDistance]);
        return createIndex(row, 0, children[size_t(row)]);
    }

    QModelIndex parent(const QModelIndex &child) const override
    {
        if (!child.isValid())
            return {};
        return indexOf(TextTree::nodeOf(child)->m_parent);
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.column() > 0)
            return 0;
        const TextTreeNode *above = parent.isValid() ? TextTree::nodeOf(parent) : m_tree->m_root;
        return int(childrenOf(above).size());
    }

    int columnCount(const QModelIndex & = {}) const override { return 1; }

    bool hasChildren(const QModelIndex &parent = {}) const override
    {
        const TextTreeNode *above = parent.isValid() ? TextTree::nodeOf(parent) : m_tree->m_root;
        const TextTreeNode::Branch *branch = above->m_branch.get();
        return branch && (!branch->children.empty() || branch->waitingLeft > 0);
    }

    // Nodes waiting below a collapsed parent join when it is expanded.
    bool canFetchMore(const QModelIndex &parent) const override
    {
        if (!parent.isValid())
            return false;
        const TextTreeNode::Branch *branch = TextTree::nodeOf(parent)->m_branch.get();
        return branch && branch->waitingLeft > 0;
    }

    void fetchMore(const QModelIndex &parent) override
    {
        if (!parent.isValid())
            return;
        // Asked while a change is being announced: one change at a time.
        if (m_changing)
            m_tree->schedule();
        else
            m_tree->joinWaiting(TextTree::nodeOf(parent));
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return {};
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (TextTree::nodeOf(index)->m_flags & TextTreeNode::Leaf)
            flags |= Qt::ItemNeverHasChildren;
        return flags;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const TextTreeNode *node = TextTree::nodeOf(index);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return node->m_text;
        case Qt::DecorationRole: {
            const QIcon &icon = m_tree->m_looks[node->m_look].icon;
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        case Qt::FontRole:
            return node->isBold() ? QVariant(node->font()) : QVariant();
        case TextTree::ImageRole:
            return m_tree->m_looks[node->m_look].image;
        default:
            return {};
        }
    }

    QModelIndex indexOf(const TextTreeNode *node) const
    {
        if (!node || node == m_tree->m_root || !m_tree->isJoined(node))
            return {};
        return createIndex(m_tree->rowOf(node), 0, const_cast<TextTreeNode *>(node));
    }

    // Puts fresh (sorted) among the children of parent, which is in the model. An entry
    // already there goes before a new one that compares equal.
    void merge(TextTreeNode *parent, std::vector<TextTreeNode *> fresh)
    {
        const QScopedValueRollback changing(m_changing, true);
        std::vector<TextTreeNode *> &children = parent->m_branch->children;
        const QModelIndex above = indexOf(parent);
        if (children.empty() || !TextTree::nodeLess(fresh.front(), children.back())) {
            // All after the last: one run.
            const int first = int(children.size());
            beginInsertRows(above, first, first + int(fresh.size()) - 1);
            children.insert(children.end(), fresh.begin(), fresh.end());
            endInsertRows();
            return;
        }
        std::vector<TextTreeNode *> merged;
        merged.reserve(children.size() + fresh.size());
        std::merge(children.begin(), children.end(), fresh.begin(), fresh.end(),
                   std::back_inserter(merged), TextTree::nodeLess);
        // Runs of new nodes in the merged order; a few are announced one by one, many at once.
        struct Run
        {
            size_t at;
            size_t length;
        };
        std::vector<Run> runs;
        size_t nextFresh = 0;
        for (size_t at = 0; at < merged.size(); ++at) {
            if (nextFresh < fresh.size() && merged[at] == fresh[nextFresh]) {
                if (!runs.empty() && runs.back().at + runs.back().length == at)
                    ++runs.back().length;
                else
                    runs.push_back({at, 1});
                ++nextFresh;
            }
        }
        if (runs.size() <= 32) {
            for (const Run &run : runs) {
                beginInsertRows(above, int(run.at), int(run.at + run.length) - 1);
                children.insert(children.begin() + qsizetype(run.at),
                                merged.begin() + qsizetype(run.at),
                                merged.begin() + qsizetype(run.at + run.length));
                endInsertRows();
            }
            return;
        }
        emit layoutAboutToBeChanged({QPersistentModelIndex(above)});
        QModelIndexList moved;
        const QModelIndexList persistent = persistentIndexList();
        for (const QModelIndex &index : persistent)
            if (TextTree::nodeOf(index)->m_parent == parent)
                moved << index;
        children = std::move(merged);
        QModelIndexList now;
        for (const QModelIndex &index : std::as_const(moved))
            now << indexOf(TextTree::nodeOf(index));
        changePersistentIndexList(moved, now);
        emit layoutChanged({QPersistentModelIndex(above)});
    }

    void removeChild(TextTreeNode *parent, int row)
    {
        const QScopedValueRollback changing(m_changing, true);
        beginRemoveRows(indexOf(parent), row, row);
        std::vector<TextTreeNode *> &children = parent->m_branch->children;
        children.erase(children.begin() + row);
        endRemoveRows();
    }

    void beginReset()
    {
        m_changing = true;
        beginResetModel();
    }
    void endReset()
    {
        endResetModel();
        m_changing = false;
    }

private:
    static constexpr size_t prefetchDistance = 8;
    TextTree *m_tree;
    bool m_changing = false;
};
