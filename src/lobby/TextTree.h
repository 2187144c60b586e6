#pragma once

#include "RowsView.h"
#include "TextIndex.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TextTree;
class TextTreeModel;

// A node of a TextTree: a text shown with a picture, plain or bold. Its text never changes.
//
// A room join brings a node per player, so a node is kept small (32 bytes, in blocks the tree
// hands out): the text is shared with the player lists, the picture is a number into the tree's
// table of looks, and only a node that gets nodes below it has room for them.
class TextTreeNode
{
public:
    QString text(int column = 0) const { return column == 0 ? m_text.toString() : QString(); }
    // The same without a copy, valid while the node lives.
    QStringView textView() const { return m_text; }
    // The node above, nullptr at the top level. A node that still waits to join the tree
    // (see TextTree) already knows the parent it waits under.
    TextTreeNode *parent() const;
    int childCount() const;
    TextTreeNode *child(int row) const;
    // The imagelist_icons index the node shows, -1 for none.
    int image() const;
    bool isBold() const { return m_flags & Bold; }
    QFont font(int column = 0) const;
    bool isExpanded() const;
    void setExpanded(bool expanded);
    // The next node with the same text (see TextTree::firstWithText).
    TextTreeNode *nextWithSameText() const;

private:
    friend class TextTree;
    friend class TextTreeModel;

    enum Flag : quint8
    {
        Bold = 1,
        Leaf = 2,         // never gets children
        Waiting = 4,      // not yet among its parent's children
        ExpandOnJoin = 8, // is expanded once it has joined
        Deleted = 16,     // deleted while waiting: goes when its parent's waiting nodes join
        Expanded = 32     // shows the nodes below it
    };

    // The nodes below a node, for the nodes that have any.
    struct Branch
    {
        TextTree *tree;
        std::vector<TextTreeNode *> children; // in order
        std::vector<TextTreeNode *> waiting;  // deleted ones among them (see Deleted)
        qsizetype waitingLeft = 0;            // the waiting ones not deleted
        qsizetype queued = -1;                // the place in the tree's queue, -1 for none
        qsizetype below = 0;            // the rows below the node while it is expanded
        qsizetype expandedChildren = 0; // children that are expanded
    };

    TextTreeNode(TextTreeNode *parent, SharedText text, quint32 id)
        : m_parent(parent), m_text(std::move(text)), m_id(id)
    {
    }
    TextTree *tree() const;

    TextTreeNode *m_parent; // the tree's hidden root for the top level; nullptr for the root
    SharedText m_text;
    std::unique_ptr<Branch> m_branch;
    quint16 m_look = 0; // the tree's table of looks: picture and icon
    quint8 m_flags = 0;
    quint32 m_id; // the node's place in the tree's blocks, its number in the text index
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
//
// The view shows the tree as a list of rows (see TextTreeModel) placed by RowsView's
// arithmetic, each indented by its depth behind the mark that opens and closes it: it keeps
// nothing per row, where QTreeView keeps a record for every row it shows.
class TextTree : public RowsView
{
    Q_OBJECT
public:
    // The role under which a node gives the imagelist_icons index it shows.
    static constexpr int ImageRole = Qt::UserRole + 1;
    // A row's depth (0 at the top level), and its mark: 0 none, 1 closed, 2 open.
    static constexpr int DepthRole = Qt::UserRole + 2;
    static constexpr int BranchRole = Qt::UserRole + 3;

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

    // A new node under parent (nullptr: the top level). The text is kept as given (shared).
    TextTreeNode *addNode(TextTreeNode *parent, const QString &text, const Look &look);
    TextTreeNode *addNode(TextTreeNode *parent, const HashedText &text, const Look &look);
    // The same when no node has the text yet; nullptr (and nothing added) otherwise.
    TextTreeNode *addNodeIfTextNew(TextTreeNode *parent, const QString &text, const Look &look);
    TextTreeNode *addNodeIfTextNew(TextTreeNode *parent, const HashedText &text, const Look &look);
    // Takes the node out of the tree and deletes it with everything below it.
    void deleteNode(TextTreeNode *node);
    void clear();

    // Every node with exactly this text, in no particular order.
    QList<TextTreeNode *> nodes(const QString &text) const;
    // One node with this text, the start of a walk over all of them through
    // TextTreeNode::nextWithSameText; nullptr for none. Allocates nothing.
    // The room made for nodes, counted in nodes (the blocks never shrink).
    qsizetype nodeRoom() const { return qsizetype(m_blocks.size()) * blockSize; }
    TextTreeNode *firstWithText(const QString &text) const;
    TextTreeNode *firstWithText(const HashedText &text) const;
    TextTreeNode *firstWithText(const SplitText &text) const;
    // The first node with this text in the tree's order (depth first, top to bottom), of those
    // accept takes when it is given.
    TextTreeNode *first(const QString &text,
                        const std::function<bool(const TextTreeNode *)> &accept = {});

    // Shows the node bold or not.
    void setBold(TextTreeNode *node, bool bold);

    // Lets every waiting node join the tree now.
    void settle();
    // Lets the nodes join now that would join when the event loop next runs (those below
    // parents that show them), so that a burst is whole before anything else runs.
    void settleScheduled();

    // No node at all, waiting ones included; does not settle.
    bool isEmpty() const { return m_byText.isEmpty(); }
    // A number that changes whenever a node goes or a node that may have nodes below it comes:
    // a look-up of such a node (a room) stays good while the number stays (players' nodes
    // come and go without changing it).
    quint64 branchChanges() const { return m_branchChanges; }
    int topLevelItemCount() const;
    TextTreeNode *topLevelItem(int row) const;

    TextTreeNode *currentItem() const;
    void setCurrentItem(TextTreeNode *node);
    TextTreeNode *selectedNode() const;
    TextTreeNode *itemAt(const QPoint &point) const;
    QRect visualItemRect(TextTreeNode *node) const;
    // Opens the nodes above it, as needed, and scrolls it into sight.
    void scrollToItem(TextTreeNode *node);
    void expandItem(TextTreeNode *node);
    void collapseItem(TextTreeNode *node);
    // The same for a row of the view.
    bool isExpanded(const QModelIndex &index) const;
    void setExpanded(const QModelIndex &index, bool expanded);

    // Whether the top level has marks to open its nodes (as QTreeView's root decoration).
    void setRootIsDecorated(bool decorated);
    bool rootIsDecorated() const { return m_rootDecorated; }
    int indentation() const { return m_indentation; }

    // The row of a node the view shows; an invalid index for a node it does not.
    QModelIndex indexOf(TextTreeNode *node) const;
    static TextTreeNode *nodeOf(const QModelIndex &index);

    void doItemsLayout() override;

    // The order of siblings: by text ignoring case, then by exact text.
    static bool textLess(QStringView left, QStringView right);

signals:
    void itemActivated(TextTreeNode *node);
    void itemExpanded(TextTreeNode *node);
    void itemCollapsed(TextTreeNode *node);

protected:
    int measureContentWidth() override;
    void paintRow(QPainter &painter, QStyleOptionViewItem &option,
                  const QModelIndex &index) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    friend class TextTreeNode;
    friend class TextTreeModel;

    struct LookEntry
    {
        int image = -1;
        QIcon icon;
        quint32 uses = 0;
    };

    static bool nodeLess(const TextTreeNode *left, const TextTreeNode *right);
    int rowOf(const TextTreeNode *node) const;
    bool isJoined(const TextTreeNode *node) const;
    void joinWaiting(TextTreeNode *parent);
    // Joins the waiting nodes below parents that show them (all: below every parent).
    void settle(bool all);
    bool showsChildren(TextTreeNode *parent) const;
    TextTreeNode::Branch &branchOf(TextTreeNode *node);
    void queue(TextTreeNode *parent);
    void unqueue(TextTreeNode *parent);
    TextTreeNode *makeNode(TextTreeNode *parent, SharedText text, const Look &look, size_t hash);
    // Deletes the node and everything below it, index entries included; with everything,
    // the caller empties the index and the lists itself (the whole tree goes).
    void destroy(TextTreeNode *node, bool everything = false);
    // Gives a node's place in the blocks back (the node is out of every list).
    void free(TextTreeNode *node);
    void *slotAt(quint32 id) const;
    TextTreeNode *nodeAt(quint32 id) const;
    // The hash the text index files a node's text under.
    size_t hashOfNode(quint32 id) const;
    quint16 lookOf(const Look &look);
    void releaseLook(quint16 look);
    QList<int> pathOf(const TextTreeNode *node) const;
    // Opens or closes a node that has joined, letting its waiting nodes in first.
    void setNodeExpanded(TextTreeNode *node, bool expanded);
    // Where a row's mark stands, and whether a point of the viewport is on it.
    QRect markRect(const QRect &row, int depth) const;
    bool onMark(const QModelIndex &index, const QPoint &point) const;
    // Calls visit(node) for every node with exactly the text.
    template <typename Visit> void forEachWithText(const QString &text, Visit &&visit) const;
    void schedule();

    TextTreeModel *m_model;
    TextTreeNode *m_root;
    // Nodes live in blocks of blockSize, numbered across them; free numbers are reused.
    static constexpr quint32 blockSize = 512;
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::vector<quint32> m_freeIds;
    TextIdIndex m_byText;
    std::vector<LookEntry> m_looks; // 0: no picture, no icon
    QHash<QPair<int, qint64>, quint16> m_lookIndex;
    std::vector<quint16> m_freeLooks;
    quint16 m_lastLook = 0; // the look given last, and its key
    QPair<int, qint64> m_lastLookKey;
    std::vector<TextTreeNode *> m_queue;    // parents with waiting children (nullptr: gone)
    std::vector<TextTreeNode *> m_toExpand; // joined nodes to expand (nullptr: gone)
    quint64 m_branchChanges = 0;
    bool m_settleScheduled = false;
    bool m_settling = false;
    bool m_rootDecorated = true;
    int m_indentation;
};
