#pragma once

#include "TextTree.h"

#include <QAbstractListModel>

#include <vector>

// The rows a TextTree shows, as a flat list: every joined node whose parents are all
// expanded, depth first. Nothing is kept per row: each parent knows how many rows show below
// it when it is expanded (Branch::below), so a node's row is a sum along its path and the
// node of a row is found by going down from the top. A room's thousands of players are
// leaves and are counted, not walked.
class TextTreeModel : public QAbstractListModel
{
public:
    explicit TextTreeModel(TextTree *tree) : QAbstractListModel(tree), m_tree(tree) {}

    static const std::vector<TextTreeNode *> &childrenOf(const TextTreeNode *node)
    {
        static const std::vector<TextTreeNode *> none;
        return node->m_branch ? node->m_branch->children : none;
    }
    static bool hasChildren(const TextTreeNode *node)
    {
        const TextTreeNode::Branch *branch = node->m_branch.get();
        return branch && (!branch->children.empty() || branch->waitingLeft > 0);
    }
    static bool isExpanded(const TextTreeNode *node)
    {
        return node->m_flags & TextTreeNode::Expanded;
    }
    // The rows below a node while its parents show it.
    static qsizetype shownBelow(const TextTreeNode *node)
    {
        return isExpanded(node) && node->m_branch ? node->m_branch->below : 0;
    }
    static int depthOf(const TextTreeNode *node);

    int rowCount(const QModelIndex &parent = {}) const override;
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Whether the node is among the rows; whether its children are.
    bool shows(const TextTreeNode *node) const;
    bool showsChildren(const TextTreeNode *node) const;
    // The row of a node that shows; an invalid index otherwise.
    QModelIndex indexOf(const TextTreeNode *node) const;

    // Puts fresh (sorted) among the children of parent, which has joined. An entry already
    // there goes before a new one that compares equal.
    void merge(TextTreeNode *parent, std::vector<TextTreeNode *> fresh);
    // Counts children that joined a parent that still waits itself.
    void countJoined(TextTreeNode *parent, qsizetype count) { adjust(parent, count); }
    void removeChild(TextTreeNode *parent, int row);
    // Opens or closes a joined node; several at once in one change of the rows.
    void setExpanded(TextTreeNode *node, bool expanded);
    void expandAll(const std::vector<TextTreeNode *> &nodes);
    void nodeChanged(const TextTreeNode *node, const QList<int> &roles = {});

    void beginReset();
    void endReset();
    bool changing() const { return m_changing; }

private:
    // Adds delta to the rows below parent and, through every expanded parent, above it.
    void adjust(TextTreeNode *parent, qsizetype delta);
    // The row of a node that shows; -1 for the hidden root.
    qsizetype rowOfNode(const TextTreeNode *node) const;
    // The row where the child at place at of parent (whose children show) stands or would.
    qsizetype rowOfChild(const TextTreeNode *parent, size_t at) const;
    TextTreeNode *nodeAtRow(qsizetype row) const;
    void forget() const { m_lastRow = -1; }
    // Between the two, the view's remembered rows follow their nodes to their new rows.
    QModelIndexList beginLayoutChange();
    void endLayoutChange(const QModelIndexList &remembered);

    TextTree *m_tree;
    bool m_changing = false;
    // The node of the row asked for last, and its place among its siblings: views ask for
    // rows in order, and the next one is a step away.
    mutable qsizetype m_lastRow = -1;
    mutable TextTreeNode *m_lastNode = nullptr;
    mutable size_t m_lastAt = 0;
};
