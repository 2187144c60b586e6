#pragma once

#include "TextIndex.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeView>

#include <functional>
#include <vector>

class TextTree;
class TextTreeModel;

// A node of a TextTree: a text shown with a picture, plain or bold. Its text never changes.
class TextTreeNode
{
public:
    QString text(int column = 0) const { return column == 0 ? m_text : QString(); }
    // The node above, nullptr at the top level. A node that still waits to join the tree
    // (see TextTree) already knows the parent it waits under.
    TextTreeNode *parent() const;
    int childCount() const;
    TextTreeNode *child(int row) const;
    // The imagelist_icons index the node shows, -1 for none.
    int image() const { return m_image; }
    bool isBold() const { return m_bold; }
    QFont font(int column = 0) const;
    bool isExpanded() const;
    void setExpanded(bool expanded);
    // The next node with the same text (see TextTree::firstWithText).
    TextTreeNode *nextWithSameText() const { return m_sameText; }

private:
    friend class TextTree;
    friend class TextTreeModel;
    TextTreeNode(TextTree *tree, TextTreeNode *parent, const QString &text);

    TextTree *m_tree;
    TextTreeNode *m_parent; // the tree's hidden root for the top level; nullptr for the root
    QString m_text;
    QString m_key; // the text case-folded, for the order of siblings
    QIcon m_icon;
    int m_image = -1;
    bool m_bold = false;
    bool m_leaf = false;         // never gets children
    bool m_waiting = false;      // not yet among its parent's children
    bool m_queued = false;       // has children waiting, and is in the tree's queue for them
    bool m_expandOnJoin = false; // is expanded once it has joined
    std::vector<TextTreeNode *> m_children; // in order
    std::vector<TextTreeNode *> m_waitingChildren;
    TextTreeNode *m_sameText = nullptr; // the next node with the same text
};

// A tree view of text nodes kept in the order of their texts (ignoring case first, as the
// Windows tree sorted them), with an index from each text to its nodes so that finding a
// player's node among a whole server's players is a hash look-up and not a walk over the tree.
//
// A room join brings thousands of players at once. New nodes therefore wait below their
// parent and join the tree together, sorted once and announced to the view as a few runs of
// rows: when the event loop next runs if their parent shows its children, when the parent is
// expanded otherwise, and at once when anything asks for the tree's shape (settle()). A
// waiting node is found by its text like any other. Removing a node takes it out at once.
class TextTree : public QTreeView
{
    Q_OBJECT
public:
    // The role under which a node gives the imagelist_icons index it shows.
    static constexpr int ImageRole = Qt::UserRole + 1;

    struct Look
    {
        int image = -1;
        QIcon icon;
        bool bold = false;
        bool leaf = false; // will never have nodes below it
        bool expandOnJoin = false;
    };

    explicit TextTree(QWidget *parent = nullptr);
    ~TextTree() override;

    // A new node under parent (nullptr: the top level).
    TextTreeNode *addNode(TextTreeNode *parent, const QString &text, const Look &look);
    // The same when no node has the text yet; nullptr (and nothing added) otherwise.
    TextTreeNode *addNodeIfTextNew(TextTreeNode *parent, const QString &text, const Look &look);
    // Takes the node out of the tree and deletes it with everything below it.
    void deleteNode(TextTreeNode *node);
    void clear();

    // Every node with exactly this text, in no particular order.
    QList<TextTreeNode *> nodes(const QString &text) const;
    // One node with this text, the start of a walk over all of them through
    // TextTreeNode::nextWithSameText; nullptr for none. Allocates nothing.
    TextTreeNode *firstWithText(const QString &text) const { return m_byText.value(text); }
    // The first node with this text in the tree's order (depth first, top to bottom), of those
    // accept takes when it is given.
    TextTreeNode *first(const QString &text,
                        const std::function<bool(const TextTreeNode *)> &accept = {});

    // Room in the index for this many more texts, ahead of a burst of new nodes.
    void reserveTexts(qsizetype more);

    // Shows the node bold or not.
    void setBold(TextTreeNode *node, bool bold);

    // Lets every waiting node join the tree now.
    void settle();

    // No node at all, waiting ones included; does not settle.
    bool isEmpty() const;
    int topLevelItemCount() const;
    TextTreeNode *topLevelItem(int row) const;

    TextTreeNode *currentItem() const;
    void setCurrentItem(TextTreeNode *node);
    TextTreeNode *selectedNode() const;
    TextTreeNode *itemAt(const QPoint &point) const;
    QRect visualItemRect(TextTreeNode *node) const;
    void scrollToItem(TextTreeNode *node);
    void expandItem(TextTreeNode *node);
    void collapseItem(TextTreeNode *node);

    QModelIndex indexOf(TextTreeNode *node) const;
    static TextTreeNode *nodeOf(const QModelIndex &index);

    // The order of siblings: by text ignoring case, then by exact text.
    static bool textLess(const QString &left, const QString &right);

signals:
    void itemActivated(TextTreeNode *node);
    void itemExpanded(TextTreeNode *node);
    void itemCollapsed(TextTreeNode *node);

private:
    friend class TextTreeNode;
    friend class TextTreeModel;

    static bool nodeLess(const TextTreeNode *left, const TextTreeNode *right);
    int rowOf(const TextTreeNode *node) const;
    bool isJoined(const TextTreeNode *node) const;
    void joinWaiting(TextTreeNode *parent);
    // Joins the waiting nodes below parents that show them (all: below every parent).
    void settle(bool all);
    bool showsChildren(TextTreeNode *parent) const;
    void destroy(TextTreeNode *node);
    void enterText(TextTreeNode *node);
    TextTreeNode *makeNode(TextTreeNode *parent, const QString &text, const Look &look);
    void leaveText(TextTreeNode *node);
    QList<int> pathOf(const TextTreeNode *node) const;
    void schedule();

    TextTreeModel *m_model;
    TextTreeNode *m_root;
    TextIndex<TextTreeNode *> m_byText; // the first of a chain through m_sameText
    std::vector<TextTreeNode *> m_queue;     // parents with waiting children
    std::vector<TextTreeNode *> m_toExpand;  // waiting nodes to expand when they join
    bool m_settleScheduled = false;
    bool m_settling = false;
};
