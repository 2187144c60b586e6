#include "TextTree.h"

#include <QAbstractItemModel>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

// The model behind a TextTree: it shows the nodes that have joined, and announces the tree's
// changes to the view.
class TextTreeModel : public QAbstractItemModel
{
public:
    explicit TextTreeModel(TextTree *tree) : QAbstractItemModel(tree), m_tree(tree) {}

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        const TextTreeNode *above = parent.isValid() ? TextTree::nodeOf(parent) : m_tree->m_root;
        if (column != 0 || row < 0 || size_t(row) >= above->m_children.size())
            return {};
        return createIndex(row, 0, above->m_children[size_t(row)]);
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
        return int(above->m_children.size());
    }

    int columnCount(const QModelIndex & = {}) const override { return 1; }

    bool hasChildren(const QModelIndex &parent = {}) const override
    {
        const TextTreeNode *above = parent.isValid() ? TextTree::nodeOf(parent) : m_tree->m_root;
        return !above->m_children.empty() || !above->m_waitingChildren.empty();
    }

    // Nodes waiting below a collapsed parent join when it is expanded.
    bool canFetchMore(const QModelIndex &parent) const override
    {
        return parent.isValid() && !TextTree::nodeOf(parent)->m_waitingChildren.empty();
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
        if (TextTree::nodeOf(index)->m_leaf)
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
        case Qt::DecorationRole:
            return node->m_icon.isNull() ? QVariant() : QVariant(node->m_icon);
        case Qt::FontRole:
            return node->m_bold ? QVariant(node->font()) : QVariant();
        case TextTree::ImageRole:
            return node->m_image;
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
        std::vector<TextTreeNode *> &children = parent->m_children;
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
        parent->m_children.erase(parent->m_children.begin() + row);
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
    TextTree *m_tree;
    bool m_changing = false;
};

// ---- nodes ----

TextTreeNode::TextTreeNode(TextTree *tree, TextTreeNode *parent, const QString &text)
    : m_tree(tree), m_parent(parent), m_text(text), m_key(text.toCaseFolded())
{
}

TextTreeNode *TextTreeNode::parent() const
{
    return m_parent == m_tree->m_root ? nullptr : m_parent;
}

int TextTreeNode::childCount() const
{
    m_tree->settle();
    return int(m_children.size());
}

TextTreeNode *TextTreeNode::child(int row) const
{
    m_tree->settle();
    return row >= 0 && size_t(row) < m_children.size() ? m_children[size_t(row)] : nullptr;
}

QFont TextTreeNode::font(int) const
{
    // Only the weight, so the tree's own typeface and size still apply.
    QFont font;
    if (m_bold)
        font.setBold(true);
    return font;
}

bool TextTreeNode::isExpanded() const
{
    m_tree->settle();
    return m_tree->isExpanded(m_tree->indexOf(const_cast<TextTreeNode *>(this)));
}

void TextTreeNode::setExpanded(bool expanded)
{
    m_tree->settle();
    m_tree->setExpanded(m_tree->indexOf(this), expanded);
}

// ---- the tree ----

TextTree::TextTree(QWidget *parent)
    : QTreeView(parent), m_model(new TextTreeModel(this)),
      m_root(new TextTreeNode(this, nullptr, QString()))
{
    setModel(m_model);
    setUniformRowHeights(true); // a room of thousands lays out without asking every row
    connect(this, &QAbstractItemView::activated, this,
            [this](const QModelIndex &index) { emit itemActivated(nodeOf(index)); });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        // Nodes that waited below it join when the event loop next runs.
        if (!nodeOf(index)->m_waitingChildren.empty())
            schedule();
        emit itemExpanded(nodeOf(index));
    });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex &index) { emit itemCollapsed(nodeOf(index)); });
}

TextTree::~TextTree()
{
    // The view lets go of the model's indexes first; the nodes go after.
    setModel(nullptr);
    std::function<void(TextTreeNode *)> free = [&free](TextTreeNode *node) {
        for (TextTreeNode *child : node->m_children)
            free(child);
        for (TextTreeNode *child : node->m_waitingChildren)
            free(child);
        delete node;
    };
    free(m_root);
}

bool TextTree::textLess(const QString &left, const QString &right)
{
    const int folded = left.toCaseFolded().compare(right.toCaseFolded());
    return folded != 0 ? folded < 0 : left < right;
}

bool TextTree::nodeLess(const TextTreeNode *left, const TextTreeNode *right)
{
    const int folded = left->m_key.compare(right->m_key);
    return folded != 0 ? folded < 0 : left->m_text < right->m_text;
}

TextTreeNode *TextTree::nodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<TextTreeNode *>(index.internalPointer()) : nullptr;
}

bool TextTree::isJoined(const TextTreeNode *node) const
{
    for (const TextTreeNode *at = node; at != m_root; at = at->m_parent)
        if (at->m_waiting)
            return false;
    return true;
}

int TextTree::rowOf(const TextTreeNode *node) const
{
    const std::vector<TextTreeNode *> &siblings = node->m_parent->m_children;
    auto at = std::lower_bound(siblings.begin(), siblings.end(), node, nodeLess);
    for (; at != siblings.end() && !nodeLess(node, *at); ++at)
        if (*at == node)
            return int(at - siblings.begin());
    return -1;
}

QModelIndex TextTree::indexOf(TextTreeNode *node) const
{
    return m_model->indexOf(node);
}

void TextTree::enterText(TextTreeNode *node)
{
    TextTreeNode *&first = m_byText[node->m_text];
    node->m_sameText = first;
    first = node;
}

void TextTree::leaveText(TextTreeNode *node)
{
    TextTreeNode **found = m_byText.find(node->m_text);
    if (!found)
        return;
    if (*found == node) {
        if (node->m_sameText)
            *found = node->m_sameText;
        else
            m_byText.erase(node->m_text);
        return;
    }
    for (TextTreeNode *at = *found; at->m_sameText; at = at->m_sameText) {
        if (at->m_sameText == node) {
            at->m_sameText = node->m_sameText;
            return;
        }
    }
}

TextTreeNode *TextTree::addNode(TextTreeNode *parent, const QString &text, const Look &look)
{
    TextTreeNode *node = makeNode(parent, text, look);
    enterText(node);
    return node;
}

TextTreeNode *TextTree::addNodeIfTextNew(TextTreeNode *parent, const QString &text,
                                         const Look &look)
{
    bool inserted = false;
    TextTreeNode *&first = m_byText.findOrInsert(text, &inserted);
    if (!inserted)
        return nullptr;
    first = makeNode(parent, text, look);
    return first;
}

TextTreeNode *TextTree::makeNode(TextTreeNode *parent, const QString &text, const Look &look)
{
    TextTreeNode *above = parent ? parent : m_root;
    auto *node = new TextTreeNode(this, above, text);
    node->m_image = look.image;
    node->m_icon = look.icon;
    node->m_bold = look.bold;
    node->m_leaf = look.leaf;
    node->m_waiting = true;
    above->m_waitingChildren.push_back(node);
    if (look.expandOnJoin) {
        node->m_expandOnJoin = true;
        m_toExpand.push_back(node);
    }
    if (!above->m_queued) {
        above->m_queued = true;
        m_queue.push_back(above);
    }
    schedule();
    return node;
}

void TextTree::schedule()
{
    if (!m_settleScheduled) {
        m_settleScheduled = true;
        QTimer::singleShot(0, this, [this] {
            if (m_settleScheduled)
                settle(false);
        });
    }
}

void TextTree::joinWaiting(TextTreeNode *parent)
{
    if (parent->m_queued) {
        parent->m_queued = false;
        const auto at = std::find(m_queue.begin(), m_queue.end(), parent);
        if (at != m_queue.end())
            m_queue.erase(at);
    }
    std::vector<TextTreeNode *> fresh = std::exchange(parent->m_waitingChildren, {});
    if (fresh.empty())
        return;
    bool toExpand = false;
    for (TextTreeNode *node : fresh) {
        node->m_waiting = false;
        toExpand = toExpand || node->m_expandOnJoin;
    }
    // Joined outside a settle (a view fetching below a parent it opens): the nodes to expand
    // are expanded when the event loop next runs.
    if (toExpand && !m_settling)
        schedule();
    std::stable_sort(fresh.begin(), fresh.end(), nodeLess);
    if (parent != m_root && !isJoined(parent)) {
        // Nobody sees below a waiting parent yet: no announcement.
        std::vector<TextTreeNode *> merged;
        merged.reserve(parent->m_children.size() + fresh.size());
        std::merge(parent->m_children.begin(), parent->m_children.end(), fresh.begin(),
                   fresh.end(), std::back_inserter(merged), nodeLess);
        parent->m_children = std::move(merged);
        return;
    }
    m_model->merge(parent, std::move(fresh));
}

bool TextTree::showsChildren(TextTreeNode *parent) const
{
    return parent == m_root || !isJoined(parent) || isExpanded(indexOf(parent));
}

void TextTree::settle()
{
    settle(true);
}

void TextTree::settle(bool all)
{
    if (m_settling)
        return;
    m_settling = true;
    m_settleScheduled = false;
    // Parents first: a parent that joins may show its own waiting children.
    for (bool joined = true; joined && !m_queue.empty();) {
        joined = false;
        const std::vector<TextTreeNode *> parents = std::exchange(m_queue, {});
        // The newest first: a parent queued after its own parent may still wait, and its
        // children then join it quietly before it joins the tree with them.
        for (auto at = parents.rbegin(); at != parents.rend(); ++at) {
            TextTreeNode *parent = *at;
            if (!parent->m_queued)
                continue; // joined meanwhile
            if (all || showsChildren(parent)) {
                parent->m_queued = false;
                joinWaiting(parent);
                joined = true;
            } else {
                // A collapsed parent with nothing below it yet gets one node, so that the
                // view shows it can be opened; the rest wait for that.
                if (parent->m_children.empty() && !parent->m_waitingChildren.empty()) {
                    TextTreeNode *first = parent->m_waitingChildren.back();
                    parent->m_waitingChildren.pop_back();
                    first->m_waiting = false;
                    m_model->merge(parent, {first});
                }
                if (parent->m_waitingChildren.empty())
                    parent->m_queued = false;
                else
                    m_queue.push_back(parent);
            }
        }
    }
    // Nodes still waiting below a collapsed parent are expanded when they join. Expanding
    // tells the receivers of itemExpanded, which may delete nodes: the list is walked as it
    // stands, and a node is not touched after its signal.
    for (size_t at = 0; at < m_toExpand.size();) {
        TextTreeNode *node = m_toExpand[at];
        if (!isJoined(node)) {
            ++at;
            continue;
        }
        m_toExpand.erase(m_toExpand.begin() + qsizetype(at));
        node->m_expandOnJoin = false;
        joinWaiting(node);
        setExpanded(indexOf(node), true);
    }
    m_settling = false;
}

void TextTree::destroy(TextTreeNode *node)
{
    for (TextTreeNode *child : node->m_children)
        destroy(child);
    for (TextTreeNode *child : node->m_waitingChildren)
        destroy(child);
    leaveText(node);
    auto forget = [node](std::vector<TextTreeNode *> &list) {
        const auto at = std::find(list.begin(), list.end(), node);
        if (at != list.end())
            list.erase(at);
    };
    if (node->m_queued)
        forget(m_queue);
    if (node->m_expandOnJoin)
        forget(m_toExpand);
    delete node;
}

void TextTree::deleteNode(TextTreeNode *node)
{
    if (!node || node == m_root)
        return;
    TextTreeNode *parent = node->m_parent;
    if (node->m_waiting) {
        // Recent nodes are the likeliest to go again soon: look from the end.
        auto &waiting = parent->m_waitingChildren;
        const auto at = std::find(waiting.rbegin(), waiting.rend(), node);
        if (at != waiting.rend())
            waiting.erase(std::next(at).base());
    } else {
        const int row = rowOf(node);
        if (row >= 0) {
            if (isJoined(parent))
                m_model->removeChild(parent, row);
            else
                parent->m_children.erase(parent->m_children.begin() + row);
        }
        // The last shown node of a parent with more waiting: one of those takes its place.
        if (parent->m_children.empty() && !parent->m_waitingChildren.empty())
            schedule();
    }
    destroy(node);
}

void TextTree::clear()
{
    m_model->beginReset();
    for (TextTreeNode *child : std::exchange(m_root->m_children, {}))
        destroy(child);
    for (TextTreeNode *child : std::exchange(m_root->m_waitingChildren, {}))
        destroy(child);
    m_queue.clear();
    m_root->m_queued = false;
    m_model->endReset();
}

QList<TextTreeNode *> TextTree::nodes(const QString &text) const
{
    QList<TextTreeNode *> found;
    for (TextTreeNode *at = m_byText.value(text); at; at = at->m_sameText)
        found << at;
    return found;
}

QList<int> TextTree::pathOf(const TextTreeNode *node) const
{
    QList<int> path;
    for (const TextTreeNode *at = node; at != m_root; at = at->m_parent)
        path.prepend(rowOf(at));
    return path;
}

TextTreeNode *TextTree::first(const QString &text,
                              const std::function<bool(const TextTreeNode *)> &accept)
{
    TextTreeNode *best = nullptr;
    int found = 0;
    for (TextTreeNode *at = m_byText.value(text); at; at = at->m_sameText) {
        if (accept && !accept(at))
            continue;
        if (++found == 1)
            best = at;
    }
    if (found <= 1)
        return best;
    // Several nodes share the text: compare their places in the tree as it will show.
    settle();
    QList<int> bestPath = pathOf(best);
    for (TextTreeNode *at = m_byText.value(text); at; at = at->m_sameText) {
        if (accept && !accept(at))
            continue;
        const QList<int> path = pathOf(at);
        if (std::lexicographical_compare(path.begin(), path.end(), bestPath.begin(),
                                         bestPath.end())) {
            best = at;
            bestPath = path;
        }
    }
    return best;
}

void TextTree::setBold(TextTreeNode *node, bool bold)
{
    if (node->m_bold == bold)
        return;
    node->m_bold = bold;
    if (const QModelIndex index = indexOf(node); index.isValid())
        emit m_model->dataChanged(index, index, {Qt::FontRole});
}

void TextTree::reserveTexts(qsizetype more)
{
    if (m_byText.size() + more > m_byText.capacity())
        m_byText.reserve(m_byText.size() + more);
}

bool TextTree::isEmpty() const
{
    return m_root->m_children.empty() && m_root->m_waitingChildren.empty();
}

int TextTree::topLevelItemCount() const
{
    const_cast<TextTree *>(this)->settle();
    return int(m_root->m_children.size());
}

TextTreeNode *TextTree::topLevelItem(int row) const
{
    return m_root->child(row);
}

TextTreeNode *TextTree::currentItem() const
{
    return nodeOf(currentIndex());
}

void TextTree::setCurrentItem(TextTreeNode *node)
{
    settle();
    setCurrentIndex(indexOf(node));
}

TextTreeNode *TextTree::selectedNode() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : nodeOf(selected.first());
}

TextTreeNode *TextTree::itemAt(const QPoint &point) const
{
    return nodeOf(indexAt(point));
}

QRect TextTree::visualItemRect(TextTreeNode *node) const
{
    const_cast<TextTree *>(this)->settle();
    return visualRect(indexOf(node));
}

void TextTree::scrollToItem(TextTreeNode *node)
{
    settle();
    scrollTo(indexOf(node));
}

void TextTree::expandItem(TextTreeNode *node)
{
    settle();
    expand(indexOf(node));
}

void TextTree::collapseItem(TextTreeNode *node)
{
    settle();
    collapse(indexOf(node));
}
