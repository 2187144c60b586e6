#include "TreeTextIndex.h"

#include <QTreeWidget>

#include <algorithm>

// A node that tells the index when it goes. Its text is set once, at creation.
class IndexedTreeNode : public QTreeWidgetItem
{
public:
    // Everything is set before the node joins its tree, which then has nothing to announce.
    IndexedTreeNode(TreeTextIndex *index, const QString &text, int image, const QIcon &icon,
                    bool bold)
        : m_index(index)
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
        m_index->enter(this, text);
    }
    ~IndexedTreeNode() override { m_index->leave(this, text(0)); }

private:
    TreeTextIndex *m_index;
};

TreeTextIndex::TreeTextIndex(QTreeWidget *tree) : QObject(tree), m_tree(tree) {}

bool TreeTextIndex::textLess(const QString &left, const QString &right)
{
    const int folded = QString::compare(left, right, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : left < right;
}

namespace {

int childCount(QTreeWidget *tree, QTreeWidgetItem *parent)
{
    return parent ? parent->childCount() : tree->topLevelItemCount();
}

QTreeWidgetItem *childAt(QTreeWidget *tree, QTreeWidgetItem *parent, int row)
{
    return parent ? parent->child(row) : tree->topLevelItem(row);
}

// The first row whose text is not less than text (lower) or greater than it (upper).
int boundOf(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text, bool upper)
{
    int low = 0;
    int high = childCount(tree, parent);
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const QString here = childAt(tree, parent, middle)->text(0);
        const bool goRight =
            upper ? !TreeTextIndex::textLess(text, here) : TreeTextIndex::textLess(here, text);
        if (goRight)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

QTreeWidgetItem *TreeTextIndex::addNode(QTreeWidgetItem *parent, const QString &text, int image,
                                        const QIcon &icon, bool bold)
{
    auto *node = new IndexedTreeNode(this, text, image, icon, bold);
    const int row = boundOf(m_tree, parent, text, true);
    if (parent)
        parent->insertChild(row, node);
    else
        m_tree->insertTopLevelItem(row, node);
    return node;
}

int TreeTextIndex::childPosition(QTreeWidgetItem *parent, QTreeWidgetItem *node) const
{
    const int count = childCount(m_tree, parent);
    for (int row = boundOf(m_tree, parent, node->text(0), false); row < count; ++row) {
        QTreeWidgetItem *here = childAt(m_tree, parent, row);
        if (here == node)
            return row;
        if (here->text(0).compare(node->text(0), Qt::CaseInsensitive) != 0)
            break;
    }
    // Not in its sorted place: someone inserted it by hand.
    return parent ? parent->indexOfChild(node) : m_tree->indexOfTopLevelItem(node);
}

void TreeTextIndex::deleteNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    QTreeWidgetItem *parent = node->parent();
    const int row = childPosition(parent, node);
    if (row >= 0) {
        if (parent)
            parent->takeChild(row);
        else
            m_tree->takeTopLevelItem(row);
    }
    delete node;
}

QList<int> TreeTextIndex::pathOf(QTreeWidgetItem *node) const
{
    QList<int> path;
    for (QTreeWidgetItem *at = node; at; at = at->parent())
        path.prepend(childPosition(at->parent(), at));
    return path;
}

QTreeWidgetItem *
TreeTextIndex::first(const QString &text,
                     const std::function<bool(const QTreeWidgetItem *)> &accept) const
{
    const auto found = m_nodes.constFind(text);
    if (found == m_nodes.constEnd())
        return nullptr;
    QTreeWidgetItem *best = nullptr;
    QList<int> bestPath;
    for (QTreeWidgetItem *node : *found) {
        if (accept && !accept(node))
            continue;
        if (!best) {
            best = node;
            continue;
        }
        // Several nodes share the text: compare their places in the tree.
        if (bestPath.isEmpty())
            bestPath = pathOf(best);
        const QList<int> path = pathOf(node);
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

void TreeTextIndex::leave(QTreeWidgetItem *node, const QString &text)
{
    auto found = m_nodes.find(text);
    if (found == m_nodes.end())
        return;
    found->removeOne(node);
    if (found->isEmpty())
        m_nodes.erase(found);
}
