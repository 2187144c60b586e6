#include "TextTree.h"

#include "TextTreeModel.h"

#include <QTimer>

#include <algorithm>
#include <new>

// ---- the tree ----

TextTree::TextTree(QWidget *parent)
    : RowsView(1, parent), m_model(new TextTreeModel(this)),
      m_root(new TextTreeNode(nullptr, SharedText(), TextIdIndex::none)), m_looks(1),
      m_indentation(style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this))
{
    m_root->m_branch = std::make_unique<TextTreeNode::Branch>();
    m_root->m_branch->tree = this;
    setModel(m_model);
    setRowHeight(qMax(fontMetrics().height(), iconSize().height()) + 4);
    connect(this, &QAbstractItemView::activated, this,
            [this](const QModelIndex &index) { emit itemActivated(nodeOf(index)); });
}

TextTree::~TextTree()
{
    // The view lets go of the model's indexes first; the nodes go after.
    setModel(nullptr);
    for (TextTreeNode *child : std::exchange(m_root->m_branch->children, {}))
        destroy(child, true);
    for (TextTreeNode *child : std::exchange(m_root->m_branch->waiting, {})) {
        if (child->m_flags & TextTreeNode::Deleted)
            free(child);
        else
            destroy(child, true);
    }
    delete m_root;
}

bool TextTree::textLess(QStringView left, QStringView right)
{
    const int folded = compareIgnoringCase({left, {}}, {right, {}});
    return folded != 0 ? folded < 0 : left.compare(right) < 0;
}

bool TextTree::nodeLess(const TextTreeNode *left, const TextTreeNode *right)
{
    return textLess(left->m_text, right->m_text);
}

TextTreeNode *TextTree::nodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<TextTreeNode *>(index.internalPointer()) : nullptr;
}

void *TextTree::slotAt(quint32 id) const
{
    return m_blocks[id / blockSize].get() + size_t(id % blockSize) * sizeof(TextTreeNode);
}

TextTreeNode *TextTree::nodeAt(quint32 id) const
{
    return std::launder(static_cast<TextTreeNode *>(slotAt(id)));
}

size_t TextTree::hashOfNode(quint32 id) const
{
    return textHash(nodeAt(id)->m_text);
}

bool TextTree::isJoined(const TextTreeNode *node) const
{
    for (const TextTreeNode *at = node; at != m_root; at = at->m_parent)
        if (at->m_flags & TextTreeNode::Waiting)
            return false;
    return true;
}

int TextTree::rowOf(const TextTreeNode *node) const
{
    const std::vector<TextTreeNode *> &siblings = node->m_parent->m_branch->children;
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

TextTreeNode::Branch &TextTree::branchOf(TextTreeNode *node)
{
    if (!node->m_branch) {
        node->m_branch = std::make_unique<TextTreeNode::Branch>();
        node->m_branch->tree = this;
    }
    return *node->m_branch;
}

quint16 TextTree::lookOf(const Look &look)
{
    if (look.image == -1 && look.icon.isNull())
        return 0;
    const QPair<int, qint64> key(look.image, look.icon.isNull() ? 0 : look.icon.cacheKey());
    // A burst gives most of its nodes the same look.
    if (m_lastLook != 0 && m_lastLookKey == key) {
        ++m_looks[m_lastLook].uses;
        return m_lastLook;
    }
    const auto found = m_lookIndex.constFind(key);
    if (found != m_lookIndex.cend()) {
        ++m_looks[*found].uses;
        m_lastLook = *found;
        m_lastLookKey = key;
        return *found;
    }
    quint16 id;
    if (!m_freeLooks.empty()) {
        id = m_freeLooks.back();
        m_freeLooks.pop_back();
    } else if (m_looks.size() < 0xFFFF) {
        id = quint16(m_looks.size());
        m_looks.emplace_back();
    } else {
        return 0; // 65,534 different pictures at once: the rest show none
    }
    m_looks[id] = {look.image, look.icon, 1};
    m_lookIndex.insert(key, id);
    m_lastLook = id;
    m_lastLookKey = key;
    return id;
}

void TextTree::releaseLook(quint16 look)
{
    if (look == 0 || --m_looks[look].uses > 0)
        return;
    LookEntry &entry = m_looks[look];
    m_lookIndex.remove({entry.image, entry.icon.isNull() ? 0 : entry.icon.cacheKey()});
    if (m_lastLook == look)
        m_lastLook = 0;
    entry = LookEntry();
    m_freeLooks.push_back(look);
}

TextTreeNode *TextTree::makeNode(TextTreeNode *parent, SharedText text, const Look &look,
                                 size_t hash)
{
    TextTreeNode *above = parent ? parent : m_root;
    quint32 id;
    if (!m_freeIds.empty()) {
        id = m_freeIds.back();
        m_freeIds.pop_back();
    } else {
        id = quint32(m_blocks.size() * blockSize);
        m_blocks.emplace_back(new std::byte[blockSize * sizeof(TextTreeNode)]);
        // The rest of the new block, lowest numbers last so that they are taken first.
        for (quint32 next = id + blockSize - 1; next > id; --next)
            m_freeIds.push_back(next);
    }
    auto *node = new (slotAt(id)) TextTreeNode(above, std::move(text), id);
    if (!look.leaf)
        ++m_branchChanges;
    node->m_look = lookOf(look);
    node->m_flags = TextTreeNode::Waiting | (look.bold ? TextTreeNode::Bold : 0) |
                    (look.leaf ? TextTreeNode::Leaf : 0) |
                    (look.expandOnJoin ? TextTreeNode::ExpandOnJoin : 0);
    TextTreeNode::Branch &branch = branchOf(above);
    branch.waiting.push_back(node);
    ++branch.waitingLeft;
    queue(above);
    m_byText.insert(hash, id, [this](quint32 at) { return hashOfNode(at); });
    schedule();
    return node;
}

void TextTree::free(TextTreeNode *node)
{
    ++m_branchChanges;
    const quint32 id = node->m_id;
    releaseLook(node->m_look);
    node->~TextTreeNode();
    m_freeIds.push_back(id);
}

TextTreeNode *TextTree::addNode(TextTreeNode *parent, const QString &text, const Look &look)
{
    return makeNode(parent, SharedText(text), look, textHash(text));
}

TextTreeNode *TextTree::addNode(TextTreeNode *parent, const HashedText &text, const Look &look)
{
    return makeNode(parent, text.keep(), look, text.hash);
}

TextTreeNode *TextTree::addNodeIfTextNew(TextTreeNode *parent, const QString &text,
                                         const Look &look)
{
    return addNodeIfTextNew(parent, HashedText(text), look);
}

TextTreeNode *TextTree::addNodeIfTextNew(TextTreeNode *parent, const HashedText &text,
                                         const Look &look)
{
    if (firstWithText(text))
        return nullptr;
    return makeNode(parent, text.keep(), look, text.hash);
}

void TextTree::queue(TextTreeNode *parent)
{
    TextTreeNode::Branch &branch = *parent->m_branch;
    if (branch.queued < 0) {
        branch.queued = qsizetype(m_queue.size());
        m_queue.push_back(parent);
    }
}

void TextTree::unqueue(TextTreeNode *parent)
{
    TextTreeNode::Branch *branch = parent->m_branch.get();
    if (branch && branch->queued >= 0) {
        m_queue[size_t(branch->queued)] = nullptr;
        branch->queued = -1;
    }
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
    TextTreeNode::Branch *branch = parent->m_branch.get();
    if (!branch)
        return;
    unqueue(parent);
    std::vector<TextTreeNode *> waiting = std::exchange(branch->waiting, {});
    branch->waitingLeft = 0;
    // Nodes deleted while they waited go now.
    std::erase_if(waiting, [this](TextTreeNode *node) {
        if (!(node->m_flags & TextTreeNode::Deleted))
            return false;
        free(node);
        return true;
    });
    if (waiting.empty())
        return;
    const bool parentJoined = parent == m_root || isJoined(parent);
    for (TextTreeNode *node : waiting) {
        node->m_flags &= ~TextTreeNode::Waiting;
        // Expanded once the tree shows them; joined outside a settle (a view fetching below
        // a parent it opens), that is when the event loop next runs.
        if (node->m_flags & TextTreeNode::ExpandOnJoin) {
            m_toExpand.push_back(node);
            if (!m_settling)
                schedule();
        }
    }

    // Sorted once: a number made of the first folded units past the prefix all the texts
    // share decides most comparisons; equal texts keep the order they came in.
    const FoldedSortKeys keys(qsizetype(waiting.size()), [&waiting](qsizetype i) {
        return SplitText{waiting[size_t(i)]->m_text, {}};
    });
    struct Fresh
    {
        FoldedSortKeys::Key key;
        TextTreeNode *node;
    };
    std::vector<Fresh> sorted;
    sorted.reserve(waiting.size());
    for (TextTreeNode *node : waiting)
        sorted.push_back({keys.key({node->m_text, {}}), node});
    const qsizetype shared = keys.shared();
    sortByFoldedKeys(sorted, [shared](const Fresh &a, const Fresh &b) {
        const int folded = compareIgnoringCase({a.node->m_text, {}}, {b.node->m_text, {}}, shared);
        return folded != 0 ? folded < 0 : a.node->m_text.view().compare(b.node->m_text) < 0;
    });
    for (size_t at = 0; at < sorted.size(); ++at)
        waiting[at] = sorted[at].node;
    std::vector<Fresh>().swap(sorted);

    if (!parentJoined) {
        // Nobody sees below a waiting parent yet: no announcement.
        std::vector<TextTreeNode *> &children = branch->children;
        std::vector<TextTreeNode *> merged;
        merged.reserve(children.size() + waiting.size());
        std::merge(children.begin(), children.end(), waiting.begin(), waiting.end(),
                   std::back_inserter(merged), nodeLess);
        children = std::move(merged);
        m_model->countJoined(parent, qsizetype(waiting.size()));
        return;
    }
    m_model->merge(parent, std::move(waiting));
}

bool TextTree::showsChildren(TextTreeNode *parent) const
{
    return parent == m_root || !isJoined(parent) || TextTreeModel::isExpanded(parent);
}

void TextTree::settle()
{
    settle(true);
}

void TextTree::settleScheduled()
{
    if (m_settleScheduled)
        settle(false);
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
        std::vector<TextTreeNode *> parents = std::exchange(m_queue, {});
        for (TextTreeNode *parent : parents)
            if (parent)
                parent->m_branch->queued = -1;
        // The newest first: a parent queued after its own parent may still wait, and its
        // children then join it quietly before it joins the tree with them.
        for (auto at = parents.rbegin(); at != parents.rend(); ++at) {
            TextTreeNode *parent = *at;
            if (!parent || parent->m_branch->queued >= 0)
                continue; // gone, or queued again meanwhile
            TextTreeNode::Branch &branch = *parent->m_branch;
            if (branch.waiting.empty())
                continue; // joined meanwhile
            if (all || showsChildren(parent)) {
                joinWaiting(parent);
                joined = true;
                continue;
            }
            // A collapsed parent with nothing below it yet gets one node, so that the view
            // shows it can be opened; the rest wait for that.
            if (branch.children.empty()) {
                while (!branch.waiting.empty() &&
                       (branch.waiting.back()->m_flags & TextTreeNode::Deleted)) {
                    free(branch.waiting.back());
                    branch.waiting.pop_back();
                }
                if (!branch.waiting.empty()) {
                    TextTreeNode *first = branch.waiting.back();
                    branch.waiting.pop_back();
                    --branch.waitingLeft;
                    first->m_flags &= ~TextTreeNode::Waiting;
                    if (first->m_flags & TextTreeNode::ExpandOnJoin)
                        m_toExpand.push_back(first);
                    m_model->merge(parent, {first});
                }
            }
            if (!branch.waiting.empty())
                queue(parent);
        }
    }
    // Joined nodes still below a waiting parent are expanded when that joins; the others
    // are expanded together, and then their receivers of itemExpanded are told one by one.
    // Those may delete nodes (their places in the list are then emptied): the list is walked
    // by place, and a node is not touched after its signal.
    for (;;) {
        std::vector<TextTreeNode *> now;
        for (TextTreeNode *node : m_toExpand)
            if (node && isJoined(node))
                now.push_back(node);
        if (now.empty())
            break;
        for (TextTreeNode *node : now)
            joinWaiting(node);
        m_model->expandAll(now);
        for (size_t at = 0; at < m_toExpand.size(); ++at) {
            TextTreeNode *node = m_toExpand[at];
            if (!node || !TextTreeModel::isExpanded(node))
                continue;
            m_toExpand[at] = nullptr;
            node->m_flags &= ~TextTreeNode::ExpandOnJoin;
            emit itemExpanded(node);
        }
        std::erase(m_toExpand, nullptr);
    }
    m_settling = false;
}

void TextTree::destroy(TextTreeNode *node, bool everything)
{
    if (TextTreeNode::Branch *branch = node->m_branch.get()) {
        for (TextTreeNode *child : std::exchange(branch->children, {}))
            destroy(child, everything);
        for (TextTreeNode *child : std::exchange(branch->waiting, {})) {
            if (child->m_flags & TextTreeNode::Deleted)
                free(child);
            else
                destroy(child, everything);
        }
        if (!everything)
            unqueue(node);
    }
    if (everything) {
        // The index and the lists go as a whole.
        free(node);
        return;
    }
    m_byText.erase(hashOfNode(node->m_id), node->m_id,
                   [this](quint32 at) { return hashOfNode(at); });
    if (node->m_flags & TextTreeNode::ExpandOnJoin) {
        const auto at = std::find(m_toExpand.begin(), m_toExpand.end(), node);
        if (at != m_toExpand.end())
            *at = nullptr;
    }
    free(node);
}

void TextTree::deleteNode(TextTreeNode *node)
{
    if (!node || node == m_root || (node->m_flags & TextTreeNode::Deleted))
        return;
    TextTreeNode *parent = node->m_parent;
    TextTreeNode::Branch &above = *parent->m_branch;
    if (node->m_flags & TextTreeNode::Waiting) {
        // Found in the waiting list only by a search: the node stays there, marked, until
        // its parent's waiting nodes join. Its text and everything below it go now.
        if (TextTreeNode::Branch *branch = node->m_branch.get()) {
            for (TextTreeNode *child : std::exchange(branch->children, {}))
                destroy(child);
            for (TextTreeNode *child : std::exchange(branch->waiting, {})) {
                if (child->m_flags & TextTreeNode::Deleted)
                    free(child);
                else
                    destroy(child);
            }
            branch->waitingLeft = 0;
            unqueue(node);
        }
        m_byText.erase(hashOfNode(node->m_id), node->m_id,
                   [this](quint32 at) { return hashOfNode(at); });
        node->m_flags |= TextTreeNode::Deleted;
        --above.waitingLeft;
        // Below a parent that stays collapsed the waiting nodes may never join: the marked
        // ones go once they are half of the list, so that players coming and going there
        // take no more room than those who stay.
        if (above.waiting.size() >= 64 && qsizetype(above.waiting.size()) > 2 * above.waitingLeft)
            std::erase_if(above.waiting, [this](TextTreeNode *waiting) {
                if (!(waiting->m_flags & TextTreeNode::Deleted))
                    return false;
                free(waiting);
                return true;
            });
        return;
    }
    const int row = rowOf(node);
    if (row >= 0)
        m_model->removeChild(parent, row);
    destroy(node);
    // The last shown node of a parent with more waiting: one of those takes its place.
    if (above.children.empty() && above.waitingLeft > 0)
        schedule();
}

void TextTree::clear()
{
    m_model->beginReset();
    TextTreeNode::Branch &top = *m_root->m_branch;
    for (TextTreeNode *child : std::exchange(top.children, {}))
        destroy(child, true);
    for (TextTreeNode *child : std::exchange(top.waiting, {})) {
        if (child->m_flags & TextTreeNode::Deleted)
            free(child);
        else
            destroy(child, true);
    }
    top.waitingLeft = 0;
    top.queued = -1;
    top.below = 0;
    top.expandedChildren = 0;
    // Every node is gone: the blocks, the index and the looks are given back.
    std::vector<TextTreeNode *>().swap(m_queue);
    std::vector<TextTreeNode *>().swap(m_toExpand);
    std::vector<std::unique_ptr<std::byte[]>>().swap(m_blocks);
    std::vector<quint32>().swap(m_freeIds);
    m_byText.clear();
    m_looks.assign(1, LookEntry());
    m_lookIndex.clear();
    m_lastLook = 0;
    std::vector<quint16>().swap(m_freeLooks);
    m_model->endReset();
}

TextTreeNode *TextTree::firstWithText(const QString &text) const
{
    return firstWithText(HashedText(text));
}

TextTreeNode *TextTree::firstWithText(const HashedText &text) const
{
    const quint32 id = m_byText.find(
        text.hash, [this, &text](quint32 id) { return sameText(nodeAt(id)->m_text, text.text); });
    return id == TextIdIndex::none ? nullptr : nodeAt(id);
}

TextTreeNode *TextTree::firstWithText(const SplitText &text) const
{
    const quint32 id = m_byText.find(
        textHash(text), [this, &text](quint32 id) { return sameText(nodeAt(id)->m_text, text); });
    return id == TextIdIndex::none ? nullptr : nodeAt(id);
}

template <typename Visit> void TextTree::forEachWithText(const QString &text, Visit &&visit) const
{
    // One walk over the index's run for the text (answering "no match" to go on).
    m_byText.find(textHash(text), [&](quint32 id) {
        TextTreeNode *node = nodeAt(id);
        if (sameText(node->m_text, text))
            visit(node);
        return false;
    });
}

QList<TextTreeNode *> TextTree::nodes(const QString &text) const
{
    QList<TextTreeNode *> found;
    forEachWithText(text, [&found](TextTreeNode *node) { found << node; });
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
    forEachWithText(text, [&](TextTreeNode *node) {
        if ((!accept || accept(node)) && ++found == 1)
            best = node;
    });
    if (found <= 1)
        return best;
    // Several nodes share the text: compare their places in the tree as it will show.
    settle();
    QList<TextTreeNode *> candidates;
    forEachWithText(text, [&](TextTreeNode *node) {
        if (!accept || accept(node))
            candidates << node;
    });
    best = candidates.value(0);
    QList<int> bestPath = pathOf(best);
    for (TextTreeNode *at : std::as_const(candidates)) {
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
    if (node->isBold() == bold)
        return;
    if (bold)
        node->m_flags |= TextTreeNode::Bold;
    else
        node->m_flags &= ~TextTreeNode::Bold;
    m_model->nodeChanged(node, {Qt::FontRole});
}

int TextTree::topLevelItemCount() const
{
    const_cast<TextTree *>(this)->settle();
    return int(m_root->m_branch->children.size());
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
