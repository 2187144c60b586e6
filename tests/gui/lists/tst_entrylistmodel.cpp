// The sorted entry lists behind the player, friends and ignored lists.
#include "EntryListView.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>

#include <malloc.h>

using Rule = EntryListModel::KeyRule;

class TestEntryListModel : public QObject
{
    Q_OBJECT
private slots:
    void sortedWithoutRegardToCase();
    void lookUps();
    void firstRowsStayOnTop();
    void batchMatchesSingleChanges_data();
    void batchMatchesSingleChanges();
    void batchHidesChangesUntilItEnds();
    void viewKeepsRowNumbers();
    void viewPlacesRowsBySum_data();
    void viewPlacesRowsBySum();
    void viewKeysAndClicks_data();
    void viewKeysAndClicks();
    void viewPaintsOnlyWhatShows();
    void viewReadsToScreenReaders();
    void entriesInPartsShareTheName();
    void manyRemovalsKeepTheRest();
};

void TestEntryListModel::sortedWithoutRegardToCase()
{
    EntryListModel model(Rule::PlayerName);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const char *entry : {"bob:1:A:", "Amy:1:A:", "carl:1:B:", "amy:2:A:", "Bob:3:C:"})
        model.add(entry);
    QCOMPARE(model.entries(),
             QStringList({"Amy:1:A:", "amy:2:A:", "bob:1:A:", "Bob:3:C:", "carl:1:B:"}));
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.data(model.index(2)).toString(), QString("bob:1:A:"));
}

void TestEntryListModel::lookUps()
{
    // Player lists: the name before the first ":", compared exactly; the first match counts.
    EntryListModel players(Rule::PlayerName);
    players.addEntries({"Amy:1:A:", "bob:2:B:", "amy:3:C:"});
    QVERIFY(players.contains("amy"));
    QVERIFY(players.contains("Amy"));
    QVERIFY(!players.contains("AMY"));
    QCOMPARE(players.find("amy"), QString("amy:3:C:"));
    QCOMPARE(players.rowOf("Amy"), 0);
    QCOMPARE(players.rowOf("amy"), 1);
    QCOMPARE(players.rowOf("nobody"), -1);
    QVERIFY(players.find("nobody").isNull());
    QVERIFY(players.remove("Amy"));
    QVERIFY(!players.remove("Amy"));
    QCOMPARE(players.entries(), QStringList({"amy:3:C:", "bob:2:B:"}));

    // Friends and ignored lists: whole entries without regard to case.
    EntryListModel friends(Rule::WholeEntryIgnoringCase);
    friends.addEntries({"0Amy", "1bob"});
    QVERIFY(friends.contains("0amy"));
    QVERIFY(friends.contains("1BOB"));
    QVERIFY(!friends.contains("1amy"));
    QCOMPARE(friends.rowOf("1Bob"), 1);
    QVERIFY(friends.remove("0AMY"));
    QCOMPARE(friends.entries(), QStringList({"1bob"}));
    QCOMPARE(friends.count(), 1);
}

void TestEntryListModel::firstRowsStayOnTop()
{
    EntryListModel friends(Rule::WholeEntryIgnoringCase);
    QAbstractItemModelTester tester(&friends,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    friends.addEntries({"1amy", "1zed", "1bob"});
    // Two friends come online: the later one stands on top, whatever its name.
    QVERIFY(friends.remove("1amy"));
    friends.insertFirst("0amy");
    QVERIFY(friends.remove("1zed"));
    friends.insertFirst("0zed");
    QCOMPARE(friends.entries(), QStringList({"0zed", "0amy", "1bob"}));
    // New sorted rows go below the first rows, and leaving puts a row back in name order.
    friends.add("1aaron");
    QCOMPARE(friends.entries(), QStringList({"0zed", "0amy", "1aaron", "1bob"}));
    QVERIFY(friends.remove("0zed"));
    friends.add("1zed");
    QCOMPARE(friends.entries(), QStringList({"0amy", "1aaron", "1bob", "1zed"}));
    QCOMPARE(friends.rowOf("0amy"), 0);
    friends.removeRow(0);
    friends.add("0carl");
    QCOMPARE(friends.entries(), QStringList({"0carl", "1aaron", "1bob", "1zed"}));
}

namespace {
// Applies one operation chosen by the generator to the model, as the player lists do: a
// record replaces the player's row, so a name is listed once; with parts, the entry goes in as
// the player lists hand it over, the name and what follows it. The same seed gives the same
// operations on any model holding the same entries.
void randomStep(EntryListModel &model, QRandomGenerator &random, int names, bool parts = false)
{
    const QString name = QStringLiteral("p%1").arg(random.bounded(names));
    const QString cased = random.bounded(4) == 0 ? name.toUpper() : name;
    const int picture = random.bounded(3);
    const QChar room(u'A' + random.bounded(3));
    const QString entry = cased + QStringLiteral(":%1:Room %2:").arg(picture).arg(room);
    const int kind = random.bounded(10);
    model.remove(cased);
    if (kind == 0)
        model.insertFirst(entry); // a waiting message's sender goes on top
    else if (kind > 3 && parts)
        model.addPartsIfAbsent(HashedText(cased), QStringView(entry).sliced(cased.size()));
    else if (kind > 3)
        model.add(entry);
}
} // namespace

void TestEntryListModel::batchMatchesSingleChanges_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("names");
    QTest::addColumn<bool>("clearInside");
    QTest::addColumn<bool>("parts");
    QTest::newRow("few names, many repeats") << 1 << 8 << false << false;
    QTest::newRow("many names") << 2 << 400 << false << false;
    QTest::newRow("cleared inside the batch") << 3 << 40 << true << false;
    QTest::newRow("another mix") << 4 << 60 << false << false;
    QTest::newRow("in parts, many names") << 5 << 400 << false << true;
    QTest::newRow("in parts, cleared inside") << 6 << 40 << true << true;
}

void TestEntryListModel::batchMatchesSingleChanges()
{
    QFETCH(int, seed);
    QFETCH(int, names);
    QFETCH(bool, clearInside);
    QFETCH(bool, parts);
    EntryListModel single(Rule::PlayerName);
    EntryListModel batched(Rule::PlayerName);
    QAbstractItemModelTester singleTester(&single,
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester batchTester(&batched,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    QRandomGenerator first(seed);
    QRandomGenerator second(seed);
    // Some rows before the batch, first rows among them.
    for (int i = 0; i < 300; ++i) {
        randomStep(single, first, names);
        randomStep(batched, second, names, parts);
    }
    QCOMPARE(batched.entries(), single.entries());

    batched.beginBatch();
    for (int i = 0; i < 2000; ++i) {
        if (clearInside && i == 700) {
            single.clear();
            batched.clear();
        }
        randomStep(single, first, names);
        randomStep(batched, second, names, parts);
        QCOMPARE(batched.count(), single.count());
        if (i % 97 == 0) {
            const QString probe = QStringLiteral("p%1").arg(i % names);
            QCOMPARE(batched.contains(probe), single.contains(probe));
        }
    }
    batched.endBatch();
    QCOMPARE(batched.rowCount(), single.rowCount());
    QCOMPARE(batched.entries(), single.entries());
}

void TestEntryListModel::batchHidesChangesUntilItEnds()
{
    EntryListModel model(Rule::PlayerName);
    model.addEntries({"amy:1:A:", "bob:1:A:"});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    model.beginBatch();
    model.add("carl:1:A:");
    QVERIFY(model.remove("amy"));
    model.insertFirst("dan:1:A:");
    // The views still see the old rows; look-ups see the new state.
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0)).toString(), QString("amy:1:A:"));
    // A press on a row means the row shown, and does not end the batch.
    QCOMPARE(model.shownEntryAt(0), QString("amy:1:A:"));
    QCOMPARE(model.shownEntryAt(2), QString());
    QVERIFY(model.batching());
    QCOMPARE(model.count(), 3);
    QVERIFY(model.contains("carl"));
    QVERIFY(!model.contains("amy"));
    QCOMPARE(resets.count(), 0);
    model.endBatch();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(model.entries(), QStringList({"dan:1:A:", "bob:1:A:", "carl:1:A:"}));
    // A batch without changes leaves the views alone.
    model.beginBatch();
    model.endBatch();
    QCOMPARE(resets.count(), 1);
}

void TestEntryListModel::viewKeepsRowNumbers()
{
    EntryListView view(Rule::PlayerName, 20);
    view.resize(200, 100);
    QStringList entries;
    for (int i = 0; i < 50; ++i)
        entries << QStringLiteral("p%1:1:A:").arg(i, 2, 10, QChar(u'0'));
    view.addItems(entries);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCurrentIndex(view.model()->index(10, 0));
    view.verticalScrollBar()->setValue(8);

    const EntryListView::Position before = view.position();
    QCOMPARE(before.selected, 10);
    QCOMPARE(before.top, 8);
    // A player sorted above the selection: the selection keeps its row number.
    view.entries()->add("a0:1:A:");
    view.restorePosition(before);
    QCOMPARE(view.currentIndex().row(), 10);
    QCOMPARE(view.currentIndex().data().toString(), QString("p09:1:A:"));
    QCOMPARE(view.verticalScrollBar()->value(), 8);

    view.beginBurst();
    QStringList more;
    for (int i = 0; i < 30; ++i)
        view.addItem(QStringLiteral("a%1:1:A:").arg(i + 1, 2, 10, QChar(u'0')));
    view.entries()->remove("p10");
    view.endBurst();
    QCOMPARE(view.count(), 80);
    QCOMPARE(view.currentIndex().row(), 10);
    QVERIFY(view.selectionModel()->isSelected(view.currentIndex()));
    QCOMPARE(view.verticalScrollBar()->value(), 8);
    QCOMPARE(view.indexAt(QPoint(2, 2)).row(), 8);
}

namespace {

// A view of 20-pixel rows whose viewport shows exactly five of them, over entries p00, p01...
struct FiveRowView
{
    explicit FiveRowView(int rows)
    {
        QStringList entries;
        for (int i = 0; i < rows; ++i)
            entries << QStringLiteral("p%1:1:A:").arg(i, 2, 10, QChar(u'0'));
        view.addItems(entries);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(200, 100);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qFatal("the view did not show");
    }
    QModelIndex row(int row) const { return view.model()->index(row, 0); }
    EntryListView view{Rule::PlayerName, 20};
};

// Draws nothing and notes each row it was asked to draw.
class CountingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        painted.append(index.row());
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        ++sizeHints;
        return QSize(10, 20);
    }
    mutable QList<int> painted;
    mutable int sizeHints = 0;
};

} // namespace

void TestEntryListModel::viewPlacesRowsBySum_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("row"); // the row at the point, -1 for none

    QTest::newRow("first row at the top") << 0 << QPoint(3, 0) << 0;
    QTest::newRow("last pixel of a row") << 0 << QPoint(3, 39) << 1;
    QTest::newRow("scrolled") << 10 << QPoint(3, 45) << 12;
    QTest::newRow("scrolled to the end") << 45 << QPoint(3, 99) << 49;
    QTest::newRow("above the viewport") << 10 << QPoint(3, -1) << -1;
    QTest::newRow("left of the rows") << 0 << QPoint(-1, 5) << -1;
    QTest::newRow("below the last row") << 45 << QPoint(3, 100) << -1;
}

void TestEntryListModel::viewPlacesRowsBySum()
{
    QFETCH(int, top);
    QFETCH(QPoint, point);
    QFETCH(int, row);
    FiveRowView f(50);
    QCOMPARE(f.view.verticalScrollBar()->maximum(), 45);
    QCOMPARE(f.view.verticalScrollBar()->pageStep(), 5);
    f.view.verticalScrollBar()->setValue(top);
    QCOMPARE(f.view.rowAt(point), row);
    if (row >= 0) {
        const QRect rect = f.view.visualRect(f.row(row));
        QCOMPARE(rect, QRect(0, (row - top) * 20, f.view.viewport()->width(), 20));
        QVERIFY(rect.contains(point));
    }
    // A row above the top row lies above the viewport, where nothing is hit.
    QCOMPARE(f.view.visualRect(f.row(0)).top(), -top * 20);

    // Fewer rows: the scroll range shrinks and the top row follows it.
    f.view.beginBurst();
    for (int i = 10; i < 50; ++i)
        f.view.entries()->remove(QStringLiteral("p%1").arg(i));
    f.view.endBurst();
    QCOMPARE(f.view.verticalScrollBar()->maximum(), 5);
    QCOMPARE(f.view.verticalScrollBar()->value(), qMin(top, 5));
}

void TestEntryListModel::viewKeysAndClicks_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("startTop");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("top");

    QTest::newRow("down") << 3 << 0 << int(Qt::Key_Down) << 4 << 0;
    QTest::newRow("down past the page scrolls") << 4 << 0 << int(Qt::Key_Down) << 5 << 1;
    QTest::newRow("up at the first row") << 0 << 0 << int(Qt::Key_Up) << 0 << 0;
    QTest::newRow("up above the page scrolls") << 30 << 30 << int(Qt::Key_Up) << 29 << 29;
    QTest::newRow("page down") << 2 << 0 << int(Qt::Key_PageDown) << 7 << 3;
    QTest::newRow("page down near the end") << 47 << 45 << int(Qt::Key_PageDown) << 49 << 45;
    QTest::newRow("end") << 0 << 0 << int(Qt::Key_End) << 49 << 45;
    QTest::newRow("home") << 30 << 30 << int(Qt::Key_Home) << 0 << 0;
}

void TestEntryListModel::viewKeysAndClicks()
{
    QFETCH(int, start);
    QFETCH(int, startTop);
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(int, top);
    FiveRowView f(50);
    f.view.setFocus();
    f.view.setCurrentIndex(f.row(start));
    f.view.verticalScrollBar()->setValue(startTop);
    QTest::keyClick(&f.view, Qt::Key(key));
    QCOMPARE(f.view.currentIndex().row(), row);
    QVERIFY(f.view.selectionModel()->isSelected(f.row(row)));
    QCOMPARE(f.view.verticalScrollBar()->value(), top);

    // A press on the third row shown selects it and says which row it hit.
    QSignalSpy pressed(&f.view, &EntryListView::pressedRow);
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, QPoint(10, 2 * 20 + 10));
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(0).toInt(), top + 2);
    QCOMPARE(f.view.currentIndex().row(), top + 2);
    QCOMPARE(f.view.selectionModel()->selectedRows().size(), 1);
}

void TestEntryListModel::viewPaintsOnlyWhatShows()
{
    // A whole server's players: laying the list out and drawing it costs the rows shown.
    FiveRowView f(0);
    auto *delegate = new CountingDelegate(&f.view);
    f.view.setItemDelegate(delegate);
    QStringList entries;
    for (int i = 0; i < 100000; ++i)
        entries << QStringLiteral("n%1:1:A:").arg(i, 6, 10, QChar(u'0'));
    f.view.entries()->beginBatch();
    f.view.addItems(entries);
    f.view.entries()->endBatch();
    // The layout itself keeps nothing per row (QListView's kept a position for each).
    const size_t before = mallinfo2().uordblks;
    f.view.doItemsLayout();
    const size_t after = mallinfo2().uordblks;
    QVERIFY2(after < before + 16 * 1024, qPrintable(QString::number(qint64(after - before))));
    QCOMPARE(f.view.verticalScrollBar()->maximum(), 100000 - 5);
    QVERIFY2(delegate->sizeHints <= 2, qPrintable(QString::number(delegate->sizeHints)));

    f.view.verticalScrollBar()->setValue(70000);
    delegate->painted.clear();
    f.view.viewport()->repaint();
    std::sort(delegate->painted.begin(), delegate->painted.end());
    QCOMPARE(delegate->painted, QList<int>({70000, 70001, 70002, 70003, 70004}));
}

void TestEntryListModel::viewReadsToScreenReaders()
{
    // What a screen reader asks of the list: how many rows, each row's text, the row at a
    // point of the screen.
    FiveRowView f(50);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&f.view);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QAccessibleTableInterface *table = list->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 50);
    QCOMPARE(table->cellAt(42, 0)->text(QAccessible::Name), QString("p42:1:A:"));

    f.view.verticalScrollBar()->setValue(40);
    const QPoint atRow42 = f.view.viewport()->mapToGlobal(QPoint(10, 2 * 20 + 5));
    QAccessibleInterface *hit = list->childAt(atRow42.x(), atRow42.y());
    QVERIFY(hit);
    QCOMPARE(hit->text(QAccessible::Name), QString("p42:1:A:"));
    QCOMPARE(hit->rect().topLeft(), f.view.viewport()->mapToGlobal(QPoint(0, 40)));
}

void TestEntryListModel::entriesInPartsShareTheName()
{
    // A player's name is kept once: the list holds the caller's shared copy, and hands back
    // the parts of the entry already listed instead of adding a second.
    EntryListModel model(Rule::PlayerName);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QString name = QString::fromLatin1("amy");
    const SharedText kept(name);
    QVERIFY(model.addPartsIfAbsent(HashedText(name, kept), u":3:Room A:[]").head.isNull());
    const SplitText parts = model.findParts("amy");
    QCOMPARE(parts.head.data(), kept.view().data());
    QCOMPARE(parts.tail, u":3:Room A:[]");
    QCOMPARE(model.find("amy"), QString("amy:3:Room A:[]"));
    const SplitText again = model.addPartsIfAbsent(HashedText(QString("amy")), u":4:B:[]");
    QCOMPARE(again.toString(), QString("amy:3:Room A:[]"));
    QCOMPARE(model.count(), 1);
    // Many entries with the same rest keep one copy of it.
    model.addParts(QString("bob"), u":3:Room A:[]");
    QCOMPARE(model.findParts("bob").tail.data(), model.findParts("amy").tail.data());
    // A name with a ":" of its own is found by the whole name, as the lists file it.
    model.addParts(QString("c:d"), u":1:R:[]");
    QCOMPARE(model.find("c:d"), QString("c:d:1:R:[]"));
    QCOMPARE(model.entries(), QStringList({"amy:3:Room A:[]", "bob:3:Room A:[]", "c:d:1:R:[]"}));
    // Whole entries without regard to case take parts joined.
    EntryListModel friends(Rule::WholeEntryIgnoringCase);
    friends.addParts(QString("0"), u"Amy");
    QVERIFY(friends.contains("0AMY"));
    QCOMPARE(friends.entries(), QStringList({"0Amy"}));
}

void TestEntryListModel::manyRemovalsKeepTheRest()
{
    // Most of a large list leaves one by one (players disconnecting): the list packs what is
    // left, and every row, look-up and later change still agrees. (The model tester comes in
    // after the removals: it would walk every row at each of them.)
    EntryListModel model(Rule::PlayerName);
    QStringList entries;
    for (int i = 0; i < 3000; ++i)
        entries << QStringLiteral("p%1:%2:Room:").arg(i, 4, 10, QChar(u'0')).arg(i % 7);
    model.addEntries(entries);
    model.insertFirst("sender:1:Room:");
    QStringList kept;
    for (int i = 0; i < 3000; ++i) {
        if (i % 8 == 3)
            kept << entries.at(i);
        else
            QVERIFY(model.remove(QStringLiteral("p%1").arg(i, 4, 10, QChar(u'0'))));
    }
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.entries(), QStringList{"sender:1:Room:"} + kept);
    QCOMPARE(model.count(), kept.size() + 1);
    QCOMPARE(model.rowOf("p0011"), 2);
    QCOMPARE(model.rowOf("sender"), 0);
    QVERIFY(!model.contains("p0012"));
    QCOMPARE(model.find("p2995"), QString("p2995:6:Room:"));
    model.add("p0012:9:Room:");
    QCOMPARE(model.rowOf("p0012"), 3);
    QVERIFY(model.remove("sender"));
    QCOMPARE(model.entryAt(0), QString("p0003:3:Room:"));
}

QTEST_MAIN(TestEntryListModel)
#include "tst_entrylistmodel.moc"
