// The sorted text tree behind the rooms tree and the hosted-games tree: nodes that wait and
// join in bursts, what the view is told, and the text index.
#include "TextTree.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QTest>

namespace {

QStringList childTexts(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(parent); ++row)
        texts << model->index(row, 0, parent).data().toString();
    return texts;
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
    void firstFollowsTheTreeOrder();
    void clearWithNodesWaiting();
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
    QCOMPARE(tree.model()->rowCount(tree.indexOf(room)), already);
    addSome(added);
    // Nothing shows before the event loop runs.
    QCOMPARE(tree.model()->rowCount(tree.indexOf(room)), already);
    QCoreApplication::processEvents();
    std::stable_sort(expected.begin(), expected.end(), TextTree::textLess);
    QCOMPARE(childTexts(tree.model(), tree.indexOf(room)), expected);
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
    QCOMPARE(tree.topLevelItem(tree.currentIndex().row())->text(), QString("s"));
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
    QCOMPARE(tree.model()->rowCount(tree.indexOf(open)), 1);
    // Below the collapsed parent they wait, but the parent shows that it has nodes below.
    QCOMPARE(tree.model()->rowCount(tree.indexOf(shut)), 0);
    QVERIFY(tree.model()->hasChildren(tree.indexOf(shut)));
    QVERIFY(tree.first("a"));
    QCOMPARE(tree.first("a")->parent(), shut);

    tree.setExpanded(tree.indexOf(shut), true); // as a click on its arrow does
    QTRY_COMPARE(tree.model()->rowCount(tree.indexOf(shut)), 2);
    QCOMPARE(childTexts(tree.model(), tree.indexOf(shut)), (QStringList{"a", "b"}));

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
    QCOMPARE(tree.model()->rowCount(tree.indexOf(shut)), 3);
    tree.expandItem(shut);
    QCOMPARE(shut->childCount(), 4);
    QVERIFY(game->isExpanded());
    QCOMPARE(game->childCount(), 1);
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
    QCOMPARE(childTexts(tree.model(), tree.indexOf(game)), QStringList{"amy"});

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

QTEST_MAIN(TestTextTree)
#include "tst_texttree.moc"
