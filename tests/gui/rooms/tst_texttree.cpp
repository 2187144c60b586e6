// The sorted text tree behind the rooms tree and the hosted-games tree: nodes that wait and
// join in bursts, what the view is told, and the text index.
#include "TextTree.h"
#include "TextTreeModel.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QFont>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <malloc.h>

namespace {

// The nodes that have joined below a node, without letting waiting ones in.
int joinedCount(const TextTreeNode *node)
{
    return int(TextTreeModel::childrenOf(node).size());
}

QStringList joinedTexts(const TextTreeNode *node)
{
    QStringList texts;
    for (const TextTreeNode *child : TextTreeModel::childrenOf(node))
        texts << child->text();
    return texts;
}

// The texts of the view's rows right below a node's row, as the view shows them.
QStringList shownChildTexts(TextTree &tree, TextTreeNode *node)
{
    const QAbstractItemModel *model = tree.model();
    const QModelIndex at = tree.indexOf(node);
    if (!at.isValid())
        return {};
    const int depth = at.data(TextTree::DepthRole).toInt();
    QStringList texts;
    for (int row = at.row() + 1; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const int below = index.data(TextTree::DepthRole).toInt();
        if (below <= depth)
            break;
        if (below == depth + 1)
            texts << index.data().toString();
    }
    return texts;
}

// Every row the tree should show, worked out from the nodes: depth first, below open nodes.
void expectedRows(const TextTreeNode *parent, int depth, QStringList &rows)
{
    for (const TextTreeNode *child : TextTreeModel::childrenOf(parent)) {
        rows << QString(depth, QLatin1Char(' ')) + child->text();
        if (TextTreeModel::isExpanded(child))
            expectedRows(child, depth + 1, rows);
    }
}

QStringList shownRows(const TextTree &tree)
{
    QStringList rows;
    const QAbstractItemModel *model = tree.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        rows << QString(index.data(TextTree::DepthRole).toInt(), QLatin1Char(' ')) +
                    index.data().toString();
    }
    return rows;
}

TextTree::Look plain()
{
    return {};
}

} // namespace

class TestTextTree : public QObject
{
    Q_OBJECT
private slots:
    void burstsJoinInOrder_data();
    void burstsJoinInOrder();
    void viewStateSurvivesBigMerges();
    void collapsedParentsWaitUntilExpanded();
    void deletingWaitingAndJoinedNodes();
    void comingAndGoingBelowACollapsedParentTakesNoRoom();
    void nodesMovingAwayWhileTheyWait();
    void firstFollowsTheTreeOrder();
    void clearWithNodesWaiting();
    void randomChangesKeepTheModelWhole();
    void manyNodesOpenTogether();
    void viewOpensAndClosesRows_data();
    void viewOpensAndClosesRows();
    void viewReadsToScreenReaders();
    void bigRoomLaysOutByArithmetic();
};

void TestTextTree::burstsJoinInOrder_data()
{
    QTest::addColumn<int>("already");
    QTest::addColumn<int>("added");
    QTest::newRow("into an empty parent") << 0 << 500;
    QTest::newRow("a few runs") << 40 << 10;
    QTest::newRow("many runs") << 300 << 300;
}

void TestTextTree::burstsJoinInOrder()
{
    QFETCH(int, already);
    QFETCH(int, added);
    TextTree tree;
    QAbstractItemModelTester tester(tree.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    TextTreeNode *room = tree.addNode(nullptr, "Room", plain());
    tree.expandItem(room);
    QStringList expected;
    auto *random = QRandomGenerator::global();
    auto addSome = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // Names that differ only in case, and repeats, among the rest.
            QString name = QString("p%1").arg(random->bounded(200));
            if (random->bounded(4) == 0)
                name = name.toUpper();
            tree.addNode(room, name, {1, {}, false, true});
            expected << name;
        }
    };
    addSome(already);
    QCoreApplication::processEvents();
    QCOMPARE(joinedCount(room), already);
    QCOMPARE(tree.model()->rowCount(), 1 + already);
    addSome(added);
    // Nothing shows before the event loop runs.
    QCOMPARE(joinedCount(room), already);
    QCOMPARE(tree.model()->rowCount(), 1 + already);
    QCoreApplication::processEvents();
    std::stable_sort(expected.begin(), expected.end(), TextTree::textLess);
    QCOMPARE(shownChildTexts(tree, room), expected);
    for (int row = 0; row < room->childCount(); ++row)
        QCOMPARE(room->child(row)->parent(), room);
}

void TestTextTree::viewStateSurvivesBigMerges()
{
    TextTree tree;
    QAbstractItemModelTester tester(tree.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Every other letter first, then the rest: each new node is a run of its own.
    for (char c = 'a'; c <= 'z'; c += 2)
        tree.addNode(nullptr, QString(c), plain());
    tree.settle();
    TextTreeNode *m = tree.first("m");
    tree.addNode(m, "inside", plain());
    tree.expandItem(m);
    tree.setCurrentItem(tree.first("s"));
    for (char c = 'b'; c <= 'z'; c += 2)
        for (int i = 0; i < 4; ++i)
            tree.addNode(nullptr, QString(c) + QString::number(i), plain());
    QCoreApplication::processEvents();
    QCOMPARE(tree.topLevelItemCount(), 13 + 13 * 4);
    QVERIFY(m->isExpanded());
    QCOMPARE(m->childCount(), 1);
    QCOMPARE(tree.currentItem(), tree.first("s"));
    QCOMPARE(tree.currentIndex().row(), tree.indexOf(tree.first("s")).row());
    QCOMPARE(tree.currentIndex().data().toString(), QString("s"));
    QCOMPARE(shownChildTexts(tree, m), QStringList{"inside"});
}

void TestTextTree::collapsedParentsWaitUntilExpanded()
{
    // No model tester here: it fetches below every parent it walks.
    TextTree tree;
    TextTreeNode *open = tree.addNode(nullptr, "Open", plain());
    TextTreeNode *shut = tree.addNode(nullptr, "Shut", plain());
    tree.expandItem(open);
    tree.addNode(open, "x", plain());
    tree.addNode(shut, "b", plain());
    tree.addNode(shut, "a", plain());
    QCoreApplication::processEvents();
    QCOMPARE(joinedCount(open), 1);
    // Below the collapsed parent one node shows, so that the view offers to open it; the
    // rest wait.
    QCOMPARE(joinedCount(shut), 1);
    QVERIFY(TextTreeModel::hasChildren(shut));
    QCOMPARE(tree.indexOf(shut).data(TextTree::BranchRole).toInt(), 1);
    QVERIFY(tree.first("a"));
    QCOMPARE(tree.first("a")->parent(), shut);
    // When that one goes, another takes its place.
    tree.deleteNode(TextTreeModel::childrenOf(shut).front());
    QCOMPARE(joinedCount(shut), 0);
    QTRY_COMPARE(joinedCount(shut), 1);
    tree.addNode(shut, "a", plain());
    QCoreApplication::processEvents();
    QCOMPARE(joinedCount(shut), 1);

    // A node that comes and goes before the event loop runs leaves a parent with nothing.
    TextTreeNode *empty = tree.addNode(nullptr, "Empty", plain());
    tree.settle();
    tree.deleteNode(tree.addNode(empty, "gone", plain()));
    QCoreApplication::processEvents();
    QCOMPARE(joinedCount(empty), 0);
    QVERIFY(!TextTreeModel::hasChildren(empty));
    QCOMPARE(tree.indexOf(empty).data(TextTree::BranchRole).toInt(), 0);

    tree.setExpanded(tree.indexOf(shut), true); // as a click on its arrow does
    QTRY_COMPARE(joinedCount(shut), 2);
    QCOMPARE(shownChildTexts(tree, shut), (QStringList{"a", "b"}));

    // Asking for the shape joins everything at once.
    tree.collapseItem(shut);
    tree.addNode(shut, "c", plain());
    QCOMPARE(shut->childCount(), 3);
    QCOMPARE(shut->child(2)->text(), QString("c"));

    // A node to be expanded that waits below a collapsed parent is expanded when it joins.
    tree.collapseItem(shut);
    TextTreeNode *game = tree.addNode(shut, "d", {-1, {}, true, false, true});
    tree.addNode(game, "player", plain());
    QCoreApplication::processEvents();
    QCOMPARE(joinedCount(shut), 3);
    tree.expandItem(shut);
    QCOMPARE(shut->childCount(), 4);
    QVERIFY(game->isExpanded());
    QCOMPARE(game->childCount(), 1);

    // One that joins because the view opens its parent is expanded too.
    tree.collapseItem(shut);
    TextTreeNode *second = tree.addNode(shut, "e", {-1, {}, true, false, true});
    tree.addNode(shut, "f", plain());
    QCoreApplication::processEvents();
    QCOMPARE(joinedCount(shut), 4);
    tree.setExpanded(tree.indexOf(shut), true); // as a click on its arrow does
    QCOMPARE(joinedCount(shut), 6);
    QVERIFY(tree.indexOf(second).isValid());
    QTRY_VERIFY(tree.isExpanded(tree.indexOf(second)));
}

void TestTextTree::deletingWaitingAndJoinedNodes()
{
    TextTree tree;
    QAbstractItemModelTester tester(tree.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    TextTreeNode *game = tree.addNode(nullptr, "game", {-1, {}, true, false, true});
    tree.addNode(game, "amy", plain());
    TextTreeNode *bob = tree.addNode(game, "bob", plain());
    // A waiting node goes before it ever shows.
    tree.deleteNode(bob);
    QVERIFY(tree.nodes("bob").isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(game->isExpanded());
    QCOMPARE(shownChildTexts(tree, game), QStringList{"amy"});

    // A parent with both joined and waiting nodes below takes them all along.
    tree.addNode(game, "cat", plain());
    tree.deleteNode(game);
    QVERIFY(tree.isEmpty());
    QVERIFY(tree.nodes("amy").isEmpty());
    QVERIFY(tree.nodes("cat").isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(tree.model()->rowCount(), 0);

    // A waiting parent that goes takes its waiting nodes, and the tree never sees them.
    TextTreeNode *other = tree.addNode(nullptr, "other", plain());
    tree.addNode(other, "dan", plain());
    tree.deleteNode(other);
    QVERIFY(tree.nodes("dan").isEmpty());
    tree.settle();
    QCOMPARE(tree.model()->rowCount(), 0);
}

void TestTextTree::comingAndGoingBelowACollapsedParentTakesNoRoom()
{
    TextTree tree;
    TextTreeNode *room = tree.addNode(nullptr, "room", plain());
    tree.addNode(room, "stays", plain());
    tree.settle();
    QVERIFY(!room->isExpanded());
    QCOMPARE(room->childCount(), 1);
    // Players arrive in a room nobody opens and leave again, twenty thousand times.
    for (int i = 0; i < 20000; ++i)
        tree.deleteNode(tree.addNode(room, QStringLiteral("p%1").arg(i), plain()));
    QVERIFY2(tree.nodeRoom() <= 2048, qPrintable(QString::number(tree.nodeRoom())));
    QCOMPARE(tree.nodes("p19999").size(), 0);
    tree.settle();
    QCOMPARE(joinedTexts(room), QStringList{"stays"});
}

void TestTextTree::nodesMovingAwayWhileTheyWait()
{
    // A room join listing every player twice, first below one parent and then below another:
    // each first node goes while it waits. The first parent is left with nothing to open, the
    // second gets them all, with their pictures. (No model tester: it fetches below parents.)
    TextTree tree;
    TextTreeNode *first = tree.addNode(nullptr, "First", plain());
    TextTreeNode *second = tree.addNode(nullptr, "Second", plain());
    tree.settle();
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    const QIcon icon(pixmap);
    const TextTree::Look player{1, icon, false, true};
    QStringList names;
    for (int i = 0; i < 1000; ++i) {
        names << QStringLiteral("p%1").arg(i * 7 % 1000);
        tree.addNode(first, names.last(), player);
    }
    for (const QString &name : std::as_const(names)) {
        for (TextTreeNode *node = tree.firstWithText(name); node; node = node->nextWithSameText()) {
            if (node->parent() == first) {
                tree.deleteNode(node);
                break;
            }
        }
        tree.addNode(second, name, player);
    }
    QCOMPARE(tree.nodes("p1").size(), 1);
    QCoreApplication::processEvents();
    QVERIFY(!TextTreeModel::hasChildren(first));
    QCOMPARE(joinedCount(second), 1);
    tree.expandItem(second);
    QCOMPARE(second->childCount(), 1000);
    QCOMPARE(first->childCount(), 0);
    std::sort(names.begin(), names.end(), TextTree::textLess);
    QCOMPARE(shownChildTexts(tree, second), names);
    const QModelIndex some = tree.indexOf(tree.first("p7"));
    QCOMPARE(tree.first("p7")->parent(), second);
    QCOMPARE(some.data(TextTree::DepthRole).toInt(), 1);
    QCOMPARE(some.data(TextTree::ImageRole).toInt(), 1);
    QCOMPARE(some.data(Qt::DecorationRole).value<QIcon>().cacheKey(), icon.cacheKey());
    QCOMPARE(some.data(TextTree::BranchRole).toInt(), 0);
    QCOMPARE(tree.indexOf(second).data(TextTree::BranchRole).toInt(), 2);
    QCOMPARE(tree.first("p7")->image(), 1);
    QCOMPARE(first->image(), -1);
    QVERIFY(!tree.indexOf(first).data(Qt::DecorationRole).isValid());
}

void TestTextTree::firstFollowsTheTreeOrder()
{
    TextTree tree;
    TextTreeNode *b = tree.addNode(nullptr, "B", plain());
    TextTreeNode *a = tree.addNode(nullptr, "A", plain());
    TextTreeNode *underB = tree.addNode(b, "same", plain());
    TextTreeNode *underA = tree.addNode(a, "same", {5, {}, false, true});
    QCOMPARE(tree.nodes("same").size(), 2);
    QCOMPARE(tree.first("same"), underA);
    QCOMPARE(tree.first("same", [](const TextTreeNode *node) { return node->image() != 5; }),
             underB);
    QVERIFY(!tree.first("none"));
    QCOMPARE(tree.firstWithText("A"), a);
    QVERIFY(!tree.firstWithText("A")->nextWithSameText());

    // Bold shows at once, for a node that has joined as for one that waits.
    tree.settle();
    QSignalSpy changed(tree.model(), &QAbstractItemModel::dataChanged);
    tree.setBold(a, true);
    QCOMPARE(changed.size(), 1);
    QVERIFY(tree.indexOf(a).data(Qt::FontRole).value<QFont>().bold());
    TextTreeNode *late = tree.addNode(nullptr, "C", plain());
    tree.setBold(late, true);
    QVERIFY(late->font().bold());
    tree.settle();
    QVERIFY(tree.indexOf(late).data(Qt::FontRole).value<QFont>().bold());

    // Only a text nobody has yet makes a node.
    QVERIFY(!tree.addNodeIfTextNew(b, "same", plain()));
    QCOMPARE(tree.nodes("same").size(), 2);
    TextTreeNode *fresh = tree.addNodeIfTextNew(b, "new", plain());
    QVERIFY(fresh);
    QCOMPARE(tree.first("new"), fresh);
    QCOMPARE(b->childCount(), 2);
}

void TestTextTree::clearWithNodesWaiting()
{
    TextTree tree;
    QAbstractItemModelTester tester(tree.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    TextTreeNode *room = tree.addNode(nullptr, "room", plain());
    tree.settle();
    tree.addNode(room, "amy", plain());
    tree.addNode(nullptr, "late", plain());
    tree.clear();
    QVERIFY(tree.isEmpty());
    QVERIFY(tree.nodes("amy").isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(tree.topLevelItemCount(), 0);
    // The tree works on as before.
    tree.addNode(nullptr, "again", plain());
    QCOMPARE(tree.topLevelItemCount(), 1);
}

void TestTextTree::randomChangesKeepTheModelWhole()
{
    // Adds, deletions, expanding and collapsing in random order, with the event loop running
    // now and then; the model tester checks every announcement, and the tree must end up
    // holding what a plain list of (parent, text) says, in order.
    TextTree tree;
    QAbstractItemModelTester tester(tree.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QRandomGenerator random(77);
    QList<TextTreeNode *> parents;
    for (const char *text : {"Alpha", "beta", "Gamma"})
        parents << tree.addNode(nullptr, text, plain());
    // Parents below parents: their rows come and go with the rows above them.
    parents << tree.addNode(parents.at(0), "sub", plain());
    parents << tree.addNode(parents.last(), "Deeper", plain());
    parents << tree.addNode(parents.at(1), "side", plain());
    tree.settle();
    const auto withoutParents = [](QStringList texts) {
        for (const char *nested : {"sub", "Deeper", "side"})
            texts.removeAll(nested);
        return texts;
    };
    QList<QPair<TextTreeNode *, QString>> expected;
    for (int step = 0; step < 4000; ++step) {
        TextTreeNode *parent = parents.at(random.bounded(int(parents.size())));
        QString text = QString("n%1").arg(random.bounded(60));
        if (random.bounded(2))
            text = text.toUpper(); // "N1" and "n1" are different texts of equal rank
        switch (random.bounded(8)) {
        case 0:
        case 1:
        case 2:
            tree.addNode(parent, text, plain());
            expected.append({parent, text});
            break;
        case 3:
            // One node of that text below that parent goes, waiting or not.
            for (TextTreeNode *node = tree.firstWithText(text); node;
                 node = node->nextWithSameText()) {
                if (node->parent() == parent) {
                    tree.deleteNode(node);
                    expected.removeOne({parent, text});
                    break;
                }
            }
            break;
        case 4:
            tree.expandItem(parent);
            break;
        case 5:
            tree.collapseItem(parent);
            break;
        case 6:
            QCoreApplication::processEvents();
            break;
        default:
            if (random.bounded(50) == 0)
                tree.settle();
        }
        // The rows always are the joined nodes below open parents, in order.
        if (step % 16 == 0) {
            QStringList rows;
            for (TextTreeNode *top : parents.first(3)) {
                rows << top->text();
                if (TextTreeModel::isExpanded(top))
                    expectedRows(top, 1, rows);
            }
            QCOMPARE(shownRows(tree), rows);
        }
    }
    QCoreApplication::processEvents();
    for (TextTreeNode *parent : std::as_const(parents)) {
        QStringList want;
        for (const auto &[above, text] : std::as_const(expected))
            if (above == parent)
                want << text;
        std::sort(want.begin(), want.end(), TextTree::textLess);
        QStringList have;
        for (int row = 0; row < parent->childCount(); ++row)
            have << parent->child(row)->text();
        QCOMPARE(withoutParents(have), want);
        // The view shows the same once the parent and those above it are open.
        for (TextTreeNode *at = parent; at; at = at->parent())
            tree.expandItem(at);
        QCOMPARE(withoutParents(shownChildTexts(tree, parent)), want);
    }
}

void TestTextTree::manyNodesOpenTogether()
{
    // A join hosting many games, each opened as it arrives: they open in one change, the rows
    // come out whole, and the current row stays on its node.
    TextTree tree;
    QAbstractItemModelTester tester(tree.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    TextTreeNode *keep = tree.addNode(nullptr, "m keep", plain());
    tree.settle();
    tree.setCurrentItem(keep);
    QSignalSpy expanded(&tree, &TextTree::itemExpanded);
    QStringList rows;
    for (int i = 0; i < 20; ++i) {
        const QString game = QStringLiteral("g%1").arg(i, 2, 10, QChar(u'0'));
        TextTreeNode *node = tree.addNode(nullptr, game, {-1, {}, true, false, true});
        tree.addNode(node, "host" + game, {1, {}, false, true});
        tree.addNode(node, "guest" + game, {1, {}, false, true});
        rows << game << " guest" + game << " host" + game;
    }
    rows << "m keep";
    QCoreApplication::processEvents();
    QCOMPARE(expanded.size(), 20);
    QCOMPARE(shownRows(tree), rows);
    QCOMPARE(tree.currentItem(), keep);
    QCOMPARE(tree.currentIndex().row(), 60);
    // One game closes and goes: the rows after it move up.
    tree.collapseItem(tree.first("g03"));
    tree.deleteNode(tree.first("g04"));
    rows.remove(rows.indexOf("g04"), 3);
    rows.remove(rows.indexOf("g03") + 1, 2);
    QCOMPARE(shownRows(tree), rows);
    QCOMPARE(tree.currentIndex().row(), 55);
}

// A shown tree: two rooms with players, the first open, a game with a player inside it.
struct ShownTree
{
    TextTree tree;
    TextTreeNode *dice = nullptr;
    TextTreeNode *word = nullptr;
    TextTreeNode *game = nullptr;

    ShownTree()
    {
        dice = tree.addNode(nullptr, "Dice", plain());
        word = tree.addNode(nullptr, "Word", plain());
        for (const char *name : {"amy", "bob"})
            tree.addNode(dice, name, {1, {}, false, true});
        game = tree.addNode(dice, "a game", plain());
        tree.addNode(game, "cat", {1, {}, false, true});
        tree.addNode(word, "dan", {1, {}, false, true});
        tree.settle();
        tree.expandItem(dice);
        tree.resize(240, 200);
        tree.show();
    }
    QPoint centreOf(TextTreeNode *node) { return tree.visualItemRect(node).center(); }
    // The middle of the mark that opens and closes a node.
    QPoint markOf(TextTreeNode *node)
    {
        const QRect row = tree.visualRect(tree.indexOf(node));
        const int level = tree.indexOf(node).data(TextTree::DepthRole).toInt() + 1;
        return {row.left() + (level - 1) * tree.indentation() + tree.indentation() / 2,
                row.center().y()};
    }
};

void TestTextTree::viewOpensAndClosesRows_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("rows");
    const QStringList open{"Dice", " a game", " amy", " bob", "Word"};
    QTest::newRow("a click on a closed mark opens")
        << "click mark game" << QStringList{"Dice", " a game", "  cat", " amy", " bob", "Word"};
    QTest::newRow("a click on an open mark closes") << "click mark dice" << QStringList{"Dice", "Word"};
    QTest::newRow("a click on the text leaves it") << "click text game" << open;
    QTest::newRow("a double-click on the text opens")
        << "double-click text word" << QStringList{"Dice", " a game", " amy", " bob", "Word", " dan"};
    QTest::newRow("Right opens, Right again goes in, Left goes out, Left closes")
        << "keys game" << QStringList{"Dice", " a game", " amy", " bob", "Word"};
    QTest::newRow("Left on an open node closes it") << "Left dice" << QStringList{"Dice", "Word"};
    QTest::newRow("plus and minus") << "plus word" << QStringList{"Dice", " a game", " amy", " bob", "Word", " dan"};
    QTest::newRow("a player far down is scrolled to and shown")
        << "scroll to cat" << QStringList{"Dice", " a game", "  cat", " amy", " bob", "Word"};
}

void TestTextTree::viewOpensAndClosesRows()
{
    QFETCH(QString, how);
    QFETCH(QStringList, rows);
    ShownTree t;
    TextTree &tree = t.tree;
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QAbstractItemModelTester tester(tree.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy expanded(&tree, &TextTree::itemExpanded);
    QSignalSpy collapsed(&tree, &TextTree::itemCollapsed);
    QSignalSpy activated(&tree, &TextTree::itemActivated);
    QWidget *viewport = tree.viewport();
    if (how == "click mark game") {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, t.markOf(t.game));
        QCOMPARE(expanded.size(), 1);
        QCOMPARE(expanded.at(0).at(0).value<TextTreeNode *>(), t.game);
    } else if (how == "click mark dice") {
        tree.setCurrentItem(tree.first("amy"));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, t.markOf(t.dice));
        QCOMPARE(collapsed.size(), 1);
        // The current row, gone out of sight, moves up to the node closed.
        QCOMPARE(tree.currentItem(), t.dice);
        QVERIFY(!tree.selectedNode());
    } else if (how == "click text game") {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, t.centreOf(t.game));
        QCOMPARE(tree.currentItem(), t.game);
    } else if (how == "double-click text word") {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, t.centreOf(t.word));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, t.centreOf(t.word));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).value<TextTreeNode *>(), t.word);
    } else if (how == "keys game") {
        tree.setFocus();
        tree.setCurrentItem(t.game);
        QTest::keyClick(&tree, Qt::Key_Right);
        QVERIFY(t.game->isExpanded());
        QTest::keyClick(&tree, Qt::Key_Right);
        QCOMPARE(tree.currentItem()->text(), QString("cat"));
        QTest::keyClick(&tree, Qt::Key_Left);
        QCOMPARE(tree.currentItem(), t.game);
        QTest::keyClick(&tree, Qt::Key_Left);
        QVERIFY(!t.game->isExpanded());
        QCOMPARE(tree.currentItem(), t.game);
    } else if (how == "Left dice") {
        tree.setFocus();
        tree.setCurrentItem(t.dice);
        QTest::keyClick(&tree, Qt::Key_Left);
        QCOMPARE(tree.currentItem(), t.dice);
    } else if (how == "plus word") {
        tree.setFocus();
        tree.setCurrentItem(t.word);
        QTest::keyClick(&tree, Qt::Key_Plus);
        QVERIFY(t.word->isExpanded());
        QTest::keyClick(&tree, Qt::Key_Minus);
        QVERIFY(!t.word->isExpanded());
        QTest::keyClick(&tree, Qt::Key_Plus);
    } else if (how == "scroll to cat") {
        tree.collapseItem(t.dice);
        tree.scrollToItem(tree.first("cat"));
        QVERIFY(tree.visualItemRect(tree.first("cat")).intersects(viewport->rect()));
    }
    QCOMPARE(shownRows(tree), rows);
}

void TestTextTree::viewReadsToScreenReaders()
{
    // A screen reader reads the rows as a list: each row's text, and whether a node is open.
    ShownTree t;
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&t.tree);
    QVERIFY(view);
    QAccessibleTableInterface *table = view->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(table->cellAt(2, 0)->text(QAccessible::Name), QString("amy"));
    QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Description), QString("expanded"));
    QCOMPARE(table->cellAt(1, 0)->text(QAccessible::Description), QString("collapsed"));
    QCOMPARE(table->cellAt(4, 0)->text(QAccessible::Description), QString("collapsed"));
    QVERIFY(table->cellAt(2, 0)->text(QAccessible::Description).isEmpty());
    t.tree.expandItem(t.word);
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(table->cellAt(5, 0)->text(QAccessible::Name), QString("dan"));
}

void TestTextTree::bigRoomLaysOutByArithmetic()
{
    // A room of a whole server's players, open: laying the tree out keeps nothing per row,
    // and a row far down is found by a sum.
    TextTree tree;
    TextTreeNode *room = tree.addNode(nullptr, "Room", plain());
    tree.addNode(nullptr, "Zed", plain());
    tree.resize(240, 200);
    tree.doItemsLayout(); // the fonts and the style are set up once, before the measuring
    for (int i = 0; i < 100000; ++i)
        tree.addNode(room, QStringLiteral("p%1").arg(i, 6, 10, QChar(u'0')), {1, {}, false, true});
    tree.settle();
    tree.expandItem(room);
    // Less than two bytes a row, all told (QTreeView kept over forty for each row it showed).
    const size_t before = mallinfo2().uordblks;
    tree.doItemsLayout();
    const size_t after = mallinfo2().uordblks;
    QVERIFY2(after < before + 200000, qPrintable(QString::number(qint64(after - before))));
    QCOMPARE(tree.model()->rowCount(), 100002);
    QCOMPARE(tree.model()->index(70001, 0).data().toString(), QString("p070000"));
    QCOMPARE(tree.model()->index(100001, 0).data().toString(), QString("Zed"));
    QCOMPARE(tree.indexOf(tree.first("p099999")).row(), 100000);
    tree.scrollToItem(tree.first("p070000"));
    const QScrollBar *bar = tree.verticalScrollBar();
    QVERIFY(bar->value() <= 70001);
    QVERIFY2(bar->value() + bar->pageStep() > 70001, qPrintable(QString::number(bar->value())));
}

QTEST_MAIN(TestTextTree)
#include "tst_texttree.moc"
