// The hash indexes of texts behind the player lists and the trees: every change checked against
// QHash, on a key set small enough that probe runs wrap around and deletions shift slots back;
// and the comparing and sorting without regard to case that the lists and trees share, checked
// against QString's own.
#include "TextIndex.h"

#include <QHash>
#include <QMultiHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <numeric>

namespace {
// Texts made of pieces chosen to meet folding's corners: ASCII in both cases, Latin-1 and
// Greek letters with case, the Kelvin sign (which folds to ASCII "k"), letters outside the
// BMP with case (surrogate pairs), a lone surrogate, the ":" that ends a player's name, digits.
QString randomText(QRandomGenerator &random, int maxPieces)
{
    static const QStringList pieces{"a",      "A",      "b",  "B",      "player", "PLAYER",
                                    ":",      "1",      "12", "\u00e9", "\u00c9", "\u03a3",
                                    "\u03c3", "\u212a", "k",  "K",      " "};
    static const QStringList wide{QString::fromUcs4(U"\U00010400"), // DESERET CAPITAL LONG I
                                  QString::fromUcs4(U"\U00010428"), // its small letter
                                  QString(QChar(0xD801)), QString(QChar(0xDC00))};
    QString text;
    const int count = random.bounded(maxPieces + 1);
    for (int i = 0; i < count; ++i)
        text += random.bounded(8) == 0 ? wide.at(random.bounded(int(wide.size())))
                                       : pieces.at(random.bounded(int(pieces.size())));
    return text;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}
} // namespace

class TestTextIndex : public QObject
{
    Q_OBJECT
private slots:
    void behavesLikeAHash_data();
    void behavesLikeAHash();
    void insertTellsWhetherItMade();
    void reserveKeepsEntries();
    void hashSeparatesLikeTexts();
    void foldingComparesAsQtDoes();
    void idIndexBehavesLikeAMultiHash();
    void keySortMatchesAStableSort_data();
    void keySortMatchesAStableSort();
    void sharedTextLivesWhileHeld();
};

void TestTextIndex::behavesLikeAHash_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("steps");
    QTest::newRow("few keys, many changes") << 12 << 5000;
    QTest::newRow("a crowded table") << 300 << 40000;
    QTest::newRow("growing") << 5000 << 20000;
}

void TestTextIndex::behavesLikeAHash()
{
    QFETCH(int, keys);
    QFETCH(int, steps);
    QRandomGenerator random(1234);
    TextIndex<int> index;
    QHash<QString, int> expected;
    for (int step = 0; step < steps; ++step) {
        const QString key = QStringLiteral("name%1").arg(random.bounded(keys));
        switch (random.bounded(3)) {
        case 0:
            index[key] = step;
            expected[key] = step;
            break;
        case 1:
            QCOMPARE(index.erase(key), expected.remove(key));
            break;
        default:
            QCOMPARE(index.contains(key), expected.contains(key));
            QCOMPARE(index.value(key), expected.value(key));
        }
        QCOMPARE(index.size(), expected.size());
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY(index.find(it.key()));
        QCOMPARE(*index.find(it.key()), it.value());
    }
    // Everything out again leaves an empty index that still works.
    for (const QString &key : expected.keys())
        QVERIFY(index.erase(key));
    QVERIFY(index.isEmpty());
    QVERIFY(!index.find("name1"));
    index["name1"] = 7;
    QCOMPARE(index.value("name1"), 7);
}

void TestTextIndex::insertTellsWhetherItMade()
{
    TextIndex<QString> index;
    bool inserted = false;
    index.findOrInsert("amy", &inserted) = "first";
    QVERIFY(inserted);
    QString &again = index.findOrInsert("amy", &inserted);
    QVERIFY(!inserted);
    QCOMPARE(again, QString("first"));
    // Texts differing in case are different keys; the empty text is a key like any other.
    index["Amy"] = "other";
    index[QString()] = "none";
    QCOMPARE(index.size(), 3);
    QCOMPARE(index.value("amy"), QString("first"));
    QCOMPARE(index.value(""), QString("none"));
}

void TestTextIndex::reserveKeepsEntries()
{
    TextIndex<int> index;
    for (int i = 0; i < 100; ++i)
        index[QString::number(i)] = i;
    index.reserve(100000);
    QVERIFY(index.capacity() >= 100000);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(index.value(QString::number(i)), i);
    index.reserve(10); // never shrinks
    QVERIFY(index.capacity() >= 100000);
    index.clear();
    QVERIFY(index.isEmpty());
    QVERIFY(!index.contains("1"));
}

void TestTextIndex::hashSeparatesLikeTexts()
{
    // Texts that differ in length only (zeros included), in case, or in one unit anywhere.
    const QStringList texts{QString(),
                            QString(1, QChar(0)),
                            QString(2, QChar(0)),
                            QString(4, QChar(0)),
                            QString(5, QChar(0)),
                            "player1",
                            "Player1",
                            "player2",
                            "player10",
                            "qlayer1",
                            "a much longer name than most players choose",
                            "a much longer name than most players chooser"};
    QSet<size_t> hashes;
    for (const QString &text : texts)
        hashes.insert(textHash(text));
    QCOMPARE(hashes.size(), texts.size());
    QCOMPARE(textHash(QStringLiteral("player1")), textHash(QString("player") + "1"));

    // A deterministic (zero) seed, as test runs and debugging use, hashes as well.
    QHashSeed::setDeterministicGlobalSeed();
    QSet<size_t> deterministic;
    for (const QString &text : texts)
        deterministic.insert(textHash(text));
    QHashSeed::resetRandomGlobalSeed();
    QCOMPARE(deterministic.size(), texts.size());
}

void TestTextIndex::foldingComparesAsQtDoes()
{
    // Texts compared whole or split anywhere into a name and its rest order as QString does
    // without regard to case, and texts that compare equal hash alike; split or not, a text
    // hashes and compares exactly as itself.
    QRandomGenerator random(2024);
    for (int step = 0; step < 20000; ++step) {
        const QString left = randomText(random, 6);
        // Often a case variant or an extension of the left text, so that equal texts and
        // shared prefixes come up.
        QString right;
        switch (random.bounded(3)) {
        case 0:
            right = left.toUpper();
            break;
        case 1:
            right = left + randomText(random, 2);
            break;
        default:
            right = randomText(random, 6);
        }
        const int expected = sign(QString::compare(left, right, Qt::CaseInsensitive));
        const qsizetype leftCut = random.bounded(int(left.size()) + 1);
        const qsizetype rightCut = random.bounded(int(right.size()) + 1);
        const SplitText a{QStringView(left).first(leftCut), QStringView(left).sliced(leftCut)};
        const SplitText b{QStringView(right).first(rightCut), QStringView(right).sliced(rightCut)};
        QCOMPARE(sign(compareIgnoringCase(a, b)), expected);
        QCOMPARE(sign(compareIgnoringCase({left, {}}, {right, {}})), expected);
        if (expected == 0)
            QCOMPARE(textHashIgnoringCase(left), textHashIgnoringCase(right));
        QCOMPARE(a.toString(), left);
        QCOMPARE(textHash(a), textHash(left));
        QVERIFY(sameText(left, a));
        QCOMPARE(sameText(right, a), right == left);
    }
    QVERIFY(textHashIgnoringCase(QStringLiteral("Player1")) !=
            textHashIgnoringCase(QStringLiteral("Player2")));
}

void TestTextIndex::idIndexBehavesLikeAMultiHash()
{
    // Items numbered by the test, several under one text; the index keeps only numbers and
    // asks for the texts.
    QRandomGenerator random(99);
    QList<QString> textOf;
    QMultiHash<QString, quint32> expected;
    TextIdIndex index;
    const auto hashOf = [&textOf](quint32 id) { return textHash(textOf.at(id)); };
    auto itemsWith = [&](const QString &text) {
        QList<quint32> found;
        const auto matches = [&](quint32 id) { return textOf.at(id) == text; };
        for (quint32 id = index.find(textHash(text), matches); id != TextIdIndex::none;
             id = index.find(textHash(text), matches, id))
            found << id;
        std::sort(found.begin(), found.end());
        return found;
    };
    for (int step = 0; step < 30000; ++step) {
        const QString text = QStringLiteral("n%1").arg(random.bounded(400));
        if (random.bounded(3) != 0) {
            const auto id = quint32(textOf.size());
            textOf << text;
            index.insert(textHash(text), id, hashOf);
            expected.insert(text, id);
        } else {
            QList<quint32> ids = expected.values(text);
            if (ids.isEmpty()) {
                QVERIFY(!index.erase(textHash(text), 12345, hashOf));
                continue;
            }
            const quint32 id = ids.at(random.bounded(int(ids.size())));
            QVERIFY(index.erase(textHash(text), id, hashOf));
            QVERIFY(!index.erase(textHash(text), id, hashOf));
            expected.remove(text, id);
        }
        QCOMPARE(index.size(), expected.size());
        if (step % 7 == 0) {
            QList<quint32> want = expected.values(text);
            std::sort(want.begin(), want.end());
            QCOMPARE(itemsWith(text), want);
        }
        if (step == 20000)
            index.squeeze(hashOf);
    }
    for (const QString &text : expected.uniqueKeys()) {
        QList<quint32> want = expected.values(text);
        std::sort(want.begin(), want.end());
        QCOMPARE(itemsWith(text), want);
    }
    // New numbers for every item, as after packing.
    index.renumber([](quint32 id) { return id + 1000000; });
    const QString some = expected.uniqueKeys().constFirst();
    const quint32 any = index.find(textHash(some), [&](quint32 id) {
        return id >= 1000000 && textOf.at(id - 1000000) == some;
    });
    QVERIFY(any != TextIdIndex::none);
    index.clear();
    QVERIFY(index.isEmpty());
    QCOMPARE(index.find(textHash(some), [](quint32) { return true; }), TextIdIndex::none);
}

void TestTextIndex::keySortMatchesAStableSort_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("few, sorted by comparisons alone") << 40 << "";
    QTest::newRow("many sharing a prefix") << 3000 << "player";
    QTest::newRow("many sharing a wide prefix") << 3000 << QString::fromUcs4(U"\U00010400x");
    QTest::newRow("many, little shared") << 5000 << "";
}

void TestTextIndex::keySortMatchesAStableSort()
{
    // The order, and the order of texts equal without regard to case, as a stable sort with
    // QString's comparison gives them.
    QFETCH(int, count);
    QFETCH(QString, prefix);
    QRandomGenerator random(count);
    struct Item
    {
        FoldedSortKeys::Key key;
        int at;
    };
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString text = prefix + randomText(random, 5);
        if (random.bounded(5) == 0)
            text = text.toUpper(); // equal ranks, kept in the order they came
        if (random.bounded(9) == 0 && !texts.isEmpty())
            text = texts.at(random.bounded(int(texts.size()))); // repeats
        texts << text;
    }
    const FoldedSortKeys keys(texts.size(), [&texts](qsizetype i) {
        return SplitText{texts.at(i), {}};
    });
    QVERIFY(keys.shared() >= (prefix.isEmpty() ? 0 : 1));
    std::vector<Item> items;
    for (int i = 0; i < count; ++i)
        items.push_back({keys.key({texts.at(i), {}}), i});
    sortByFoldedKeys(items, [&](const Item &a, const Item &b) {
        return compareIgnoringCase({texts.at(a.at), {}}, {texts.at(b.at), {}}, keys.shared()) < 0;
    });
    QList<int> expected(count);
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&texts](int a, int b) {
        return QString::compare(texts.at(a), texts.at(b), Qt::CaseInsensitive) < 0;
    });
    QList<int> sorted;
    for (const Item &item : items)
        sorted << item.at;
    QCOMPARE(sorted, expected);
}

void TestTextIndex::sharedTextLivesWhileHeld()
{
    // An empty text is a text: "found, empty" and "not there" stay apart.
    QVERIFY(SharedText().isNull());
    QVERIFY(SharedText().view().isNull());
    const SharedText empty{QStringView(u"")};
    QVERIFY(!empty.isNull());
    QVERIFY(!empty.view().isNull());
    QCOMPARE(empty.view().size(), 0);

    // Every holder sees the one copy, and the last one to let go frees it.
    auto *first = new SharedText(QStringView(u"zo\u00eb:\U0001F3B2"));
    SharedText second = *first;
    QCOMPARE(second.view().data(), first->view().data());
    delete first;
    QCOMPARE(second.toString(), QString::fromUtf16(u"zo\u00eb:\U0001F3B2"));
    SharedText third;
    third = second;
    const SharedText &same = third;
    third = same; // holds it still
    SharedText moved = std::move(second);
    QVERIFY(second.isNull());
    QCOMPARE(moved.view().data(), third.view().data());
    moved = SharedText(QStringView(u"other"));
    QCOMPARE(third.toString(), QString::fromUtf16(u"zo\u00eb:\U0001F3B2"));
    QCOMPARE(moved.toString(), QString("other"));
}

QTEST_MAIN(TestTextIndex)
#include "tst_textindex.moc"
