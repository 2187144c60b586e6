/*
 * Keeps a QTreeWidget sorted by text and finds its nodes by exact text. Each node enters the index
 * when it is constructed and leaves it in its destructor. Top-level nodes join the tree at once,
 * but children wait in m_waiting until settle() places them in one batch, normally from a
 * zero-delay timer. Lookups and deletions take nodes that are still waiting into account, and
 * first() forces a settle when it must compare positions.
 */
#include "TreeTextIndex.h"

#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

// A node that tells the index when it goes. Its text is set once, at creation.
class IndexedTreeNode : public QTreeWidgetItem
{
public:
    // Marks these nodes apart from plain tree items, so that indexed() can check the type before
    // it casts.
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;

    // Everything is set before the node joins its tree, which then has nothing to announce.
    IndexedTreeNode(TreeTextIndex *index, const QString &text, int image, const QIcon &icon,
                    bool bold)
        : QTreeWidgetItem(NodeType), m_index(index), m_text(text), m_key(text.toCaseFolded())
    {
        setText(0, text);
        setData(0, TreeTextIndex::ImageRole, image);
        if (!icon.isNull())
            setIcon(0, icon);
        if (bold) {
            // Only the weight, so the tree's own typeface and size still apply.
            QFont font;
            font.setBold(true);
            setFont(0, font);
        }
        // Entered under the same text that m_text keeps, because leave() must look under that very
        // key later.
        m_index->enter(this, text);
    }
    // Also runs when the tree or a parent deletes the node, so the index holds no dead pointer.
    // The index must still exist at that moment.
    ~IndexedTreeNode() override { m_index->leave(this, m_text); }

    // Set while the node waits to join the tree below this parent.
    QTreeWidgetItem *waitingParent = nullptr;

    const QString &textKey() const { return m_key; }
    const QString &nodeText() const { return m_text; }

    // Sorts by the case-folded text and breaks ties by the exact text: "apple" comes before
    // "Beta", and "Apple" before "apple". It must give the same order as textLess(), or the binary
    // search would miss nodes that were sorted here.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        if (other.type() != NodeType)
            return TreeTextIndex::textLess(m_text, other.text(0));
        const auto &node = static_cast<const IndexedTreeNode &>(other);
        const int folded = m_key.compare(node.m_key);
        return folded != 0 ? folded < 0 : m_text < node.m_text;
    }

private:
    TreeTextIndex *m_index;
    QString m_text;
    QString m_key; // the text case-folded, for sorting
};

namespace {

// Gives null for a null item and for items that are not IndexedTreeNode.
IndexedTreeNode *indexed(QTreeWidgetItem *item)
{
    return item && item->type() == IndexedTreeNode::NodeType ? static_cast<IndexedTreeNode *>(item)
                                                             : nullptr;
}

} // namespace

TreeTextIndex::TreeTextIndex(QTreeWidget *tree) : QObject(tree), m_tree(tree) {}

bool TreeTextIndex::textLess(const QString &left, const QString &right)
{
    const int folded = left.toCaseFolded().compare(right.toCaseFolded());
    return folded != 0 ? folded < 0 : left < right;
}

namespace {

// A null parent stands for the top level, here and in the helpers below.
int childCount(QTreeWidget *tree, QTreeWidgetItem *parent)
{
    return parent ? parent->childCount() : tree->topLevelItemCount();
}

QTreeWidgetItem *childAt(QTreeWidget *tree, QTreeWidgetItem *parent, int row)
{
    return parent ? parent->child(row) : tree->topLevelItem(row);
}

// The first row whose text is not less than text.
int lowerBound(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text)
{
    // Needs rows already in textLess() order. With "Ant", "Bee", "Cat" and the text "Bee", row 1
    // is not less, so high becomes 1; row 0 is less, so low becomes 1, the answer. If every row is
    // less, the result is the row count.
    int low = 0;
    int high = childCount(tree, parent);
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (TreeTextIndex::textLess(childAt(tree, parent, middle)->text(0), text))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

bool TreeTextIndex::isSorted(QTreeWidgetItem *parent) const
{
    return parent ? !m_unsorted.contains(parent) : !m_topLevelUnsorted;
}

QTreeWidgetItem *TreeTextIndex::addNode(QTreeWidgetItem *parent, const QString &text, int image,
                                        const QIcon &icon, bool bold)
{
    // Settling now puts the parent into the tree, so no node waits below another waiting node.
    if (indexed(parent) && indexed(parent)->waitingParent)
        settle(); // the parent joins first
    // With a parent given, the node returned is not in the tree yet: its parent() stays null until
    // settle() runs.
    auto *node = new IndexedTreeNode(this, text, image, icon, bold);
    if (parent) {
        node->waitingParent = parent;
        m_waiting[parent].append(node);
    } else {
        // The top level is short: categories, or the games of one room.
        const int count = m_tree->topLevelItemCount();
        // Comparing with the last item is enough while the level is sorted. After "Chess", adding
        // "Go" keeps the order, while "Backgammon" sets the flag, which then stays until settle()
        // sorts.
        if (count > 0 && *node < *m_tree->topLevelItem(count - 1))
            m_topLevelUnsorted = true;
        m_tree->addTopLevelItem(node);
    }
    schedule();
    return node;
}

void TreeTextIndex::schedule()
{
    // One timer serves all nodes added before it fires. If settle() is called directly first, the
    // timer still fires and handles whatever is waiting by then.
    if (!m_settleScheduled) {
        m_settleScheduled = true;
        QTimer::singleShot(0, this, &TreeTextIndex::settle);
    }
}

void TreeTextIndex::settle()
{
    m_settleScheduled = false;
    // The batch is taken out before anything joins, so nodes added in the meantime start a new
    // batch and do not disturb this loop.
    const auto waiting = std::exchange(m_waiting, {});
    for (auto at = waiting.begin(); at != waiting.end(); ++at) {
        QTreeWidgetItem *parent = at.key();
        QList<QTreeWidgetItem *> nodes = at.value();
        for (QTreeWidgetItem *node : nodes)
            indexed(node)->waitingParent = nullptr;
        // Up to 16 nodes are inserted one by one by binary search; from 17 on they are sorted
        // together and appended in one call.
        if (nodes.size() <= 16 && !m_unsorted.contains(parent)) {
            // A few newcomers: each straight into its place.
            for (QTreeWidgetItem *node : nodes)
                parent->insertChild(lowerBound(m_tree, parent, node->text(0)), node);
            continue;
        }
        std::stable_sort(nodes.begin(), nodes.end(),
                         [](const QTreeWidgetItem *left, const QTreeWidgetItem *right) {
                             return *left < *right;
                         });
        const int count = parent->childCount();
        // The batch is sorted, so its first node against the last child decides. With children
        // ending in "M", a batch starting with "N" fits behind them, while one starting with "C"
        // means the parent must be sorted again below.
        if (count > 0 && *nodes.first() < *parent->child(count - 1))
            m_unsorted.insert(parent);
        parent->addChildren(nodes);
    }
    const QSet<QTreeWidgetItem *> parents = std::exchange(m_unsorted, {});
    for (QTreeWidgetItem *parent : parents)
        parent->sortChildren(0, Qt::AscendingOrder);
    if (std::exchange(m_topLevelUnsorted, false))
        m_tree->invisibleRootItem()->sortChildren(0, Qt::AscendingOrder);
}

int TreeTextIndex::childPosition(QTreeWidgetItem *parent, QTreeWidgetItem *node) const
{
    // Among sorted siblings the search jumps to the first equal text and walks on while the texts
    // match, ignoring case. Otherwise, or if the node is not met there, the linear search below
    // decides, giving -1 for a node that is not a child.
    if (isSorted(parent)) {
        const int count = childCount(m_tree, parent);
        for (int row = lowerBound(m_tree, parent, node->text(0)); row < count; ++row) {
            QTreeWidgetItem *here = childAt(m_tree, parent, row);
            if (here == node)
                return row;
            if (here->text(0).compare(node->text(0), Qt::CaseInsensitive) != 0)
                break;
        }
    }
    // Waiting for its siblings to be sorted, or put in by hand.
    return parent ? parent->indexOfChild(node) : m_tree->indexOfTopLevelItem(node);
}

void TreeTextIndex::deleteNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // A waiting node is in no tree, so it is only struck from its batch. That may leave an empty
    // batch, for which settle() inserts nothing.
    if (QTreeWidgetItem *waitingParent = indexed(node) ? indexed(node)->waitingParent : nullptr) {
        m_waiting[waitingParent].removeOne(node);
        delete node;
        return;
    }
    QTreeWidgetItem *parent = node->parent();
    const int row = childPosition(parent, node);
    // Taking the node out by its known row spares the item's destructor a linear search among its
    // siblings.
    if (row >= 0) {
        if (parent)
            parent->takeChild(row);
        else
            m_tree->takeTopLevelItem(row);
    }
    delete node;
}

// Lists the rows from the top level down to the node: the third child of the first top-level item
// gives 0, 2. Waiting nodes must be settled first, as they have no parent to climb to.
QList<int> TreeTextIndex::pathOf(QTreeWidgetItem *node) const
{
    QList<int> path;
    for (QTreeWidgetItem *at = node; at; at = at->parent())
        path.prepend(childPosition(at->parent(), at));
    return path;
}

QTreeWidgetItem *TreeTextIndex::first(const QString &text,
                                      const std::function<bool(const QTreeWidgetItem *)> &accept)
{
    const auto found = m_nodes.constFind(text);
    if (found == m_nodes.constEnd())
        return nullptr;
    QList<QTreeWidgetItem *> candidates;
    for (QTreeWidgetItem *node : *found)
        if (!accept || accept(node))
            candidates << node;
    // With no candidate, value(0) gives null. A single candidate needs no position, so the tree is
    // not settled for it.
    if (candidates.size() <= 1)
        return candidates.value(0);
    // Several nodes share the text: compare their places in the tree as it will show.
    settle();
    QTreeWidgetItem *best = candidates.first();
    QList<int> bestPath = pathOf(best);
    for (QTreeWidgetItem *node : std::as_const(candidates)) {
        const QList<int> path = pathOf(node);
        // Comparing paths this way follows the order shown on screen: 0, 5 comes before 1, and a
        // parent at 1 comes before its child at 1, 0.
        if (std::lexicographical_compare(path.begin(), path.end(), bestPath.begin(),
                                         bestPath.end())) {
            best = node;
            bestPath = path;
        }
    }
    return best;
}

void TreeTextIndex::enter(QTreeWidgetItem *node, const QString &text)
{
    m_nodes[text].append(node);
}

void TreeTextIndex::dropWaitingChildren(QTreeWidgetItem *parent)
{
    // Children that never joined go with their parent, as the joined ones do.
    const QList<QTreeWidgetItem *> children = m_waiting.take(parent);
    // The list was taken out of m_waiting above, so the leave() calls that these deletions cause
    // cannot change it during the loop.
    for (QTreeWidgetItem *child : children) {
        indexed(child)->waitingParent = nullptr;
        delete child;
    }
}

void TreeTextIndex::leave(QTreeWidgetItem *node, const QString &text)
{
    // Forgets the node as a parent too, or settle() would later sort or fill a deleted item.
    m_unsorted.remove(node);
    if (m_waiting.contains(node))
        dropWaitingChildren(node);
    // Looked up only after the waiting children are gone, since their own leave() calls change
    // m_nodes and could invalidate the iterator.
    auto found = m_nodes.find(text);
    if (found == m_nodes.end())
        return;
    found->removeOne(node);
    if (found->isEmpty())
        m_nodes.erase(found);
}
