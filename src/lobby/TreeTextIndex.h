#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// The nodes of one tree by their text, so that finding a player's node among a whole server's
// players is a hash look-up and not a walk over the tree. Nodes made through addNode register
// themselves and leave the index when they are deleted, however that happens (clear(), a
// parent's deletion, delete). The index is a child of its tree, so it outlives the nodes.
//
// Siblings are kept in the order of their texts (ignoring case first), as a sorted tree view
// would. A room join brings thousands of players at once, and the model announces every
// insertion to the view one by one (a pass over its whole state when the row is not the
// last), so new nodes below a parent wait and join the tree together, put in order, when the
// event loop next runs or when anything needs the tree's shape (settle()). A waiting node is
// found by its text like any other; its parent() is only set once it has joined.
class TreeTextIndex : public QObject
{
public:
    // The role under which a node keeps the imagelist_icons index it shows.
    static constexpr int ImageRole = Qt::UserRole + 1;

    explicit TreeTextIndex(QTreeWidget *tree);

    QTreeWidget *tree() const { return m_tree; }

    // A node with the text and the picture (its index, and the icon drawn) under parent
    // (nullptr: the top level).
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &text, int image,
                             const QIcon &icon = {}, bool bold = false);
    // Takes the node out of its tree and deletes it with everything below it.
    void deleteNode(QTreeWidgetItem *node);

    // Every node with exactly this text, in no particular order.
    QList<QTreeWidgetItem *> nodes(const QString &text) const { return m_nodes.value(text); }
    // The first node with this text in the tree's order (depth first, top to bottom), of
    // those accept takes when it is given.
    QTreeWidgetItem *first(const QString &text,
                           const std::function<bool(const QTreeWidgetItem *)> &accept = {});

    // Lets every waiting node join the tree and puts every list of siblings in order now.
    void settle();

    // The order of siblings: by text ignoring case, then by exact text.
    static bool textLess(const QString &left, const QString &right);

private:
    friend class IndexedTreeNode;
    void enter(QTreeWidgetItem *node, const QString &text);
    void leave(QTreeWidgetItem *node, const QString &text);
    bool isSorted(QTreeWidgetItem *parent) const;
    int childPosition(QTreeWidgetItem *parent, QTreeWidgetItem *node) const;
    QList<int> pathOf(QTreeWidgetItem *node) const;

    QTreeWidget *m_tree;
    QHash<QString, QList<QTreeWidgetItem *>> m_nodes;
    void schedule();
    void dropWaitingChildren(QTreeWidgetItem *parent);

    QHash<QTreeWidgetItem *, QList<QTreeWidgetItem *>> m_waiting; // new children by parent
    QSet<QTreeWidgetItem *> m_unsorted; // parents whose children wait for sorting
    bool m_topLevelUnsorted = false;
    bool m_settleScheduled = false;
};
