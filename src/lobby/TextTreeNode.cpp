// The nodes of a TextTree.
#include "TextTree.h"

#include <vector>

// A room join makes a node per player: the node stays this small (see TextTreeNode).
static_assert(sizeof(TextTreeNode) <= 32);

TextTree *TextTreeNode::tree() const
{
    const TextTreeNode *at = this;
    while (!at->m_branch)
        at = at->m_parent;
    return at->m_branch->tree;
}

TextTreeNode *TextTreeNode::parent() const
{
    return m_parent && m_parent->m_parent ? m_parent : nullptr;
}

int TextTreeNode::childCount() const
{
    if (!m_branch)
        return 0;
    m_branch->tree->settle();
    return int(m_branch->children.size());
}

TextTreeNode *TextTreeNode::child(int row) const
{
    if (!m_branch)
        return nullptr;
    m_branch->tree->settle();
    const std::vector<TextTreeNode *> &children = m_branch->children;
    return row >= 0 && size_t(row) < children.size() ? children[size_t(row)] : nullptr;
}

int TextTreeNode::image() const
{
    return tree()->m_looks[m_look].image;
}

QFont TextTreeNode::font(int) const
{
    // Only the weight, so the tree's own typeface and size still apply.
    QFont font;
    if (isBold())
        font.setBold(true);
    return font;
}

bool TextTreeNode::isExpanded() const
{
    tree()->settle();
    return m_flags & Expanded;
}

void TextTreeNode::setExpanded(bool expanded)
{
    TextTree *tree = this->tree();
    tree->settle();
    tree->setNodeExpanded(this, expanded);
}

TextTreeNode *TextTreeNode::nextWithSameText() const
{
    const TextTree *tree = this->tree();
    const quint32 next = tree->m_byText.find(
        textHash(m_text),
        [tree, this](quint32 id) { return sameText(tree->nodeAt(id)->m_text, m_text); }, m_id);
    return next == TextIdIndex::none ? nullptr : tree->nodeAt(next);
}
