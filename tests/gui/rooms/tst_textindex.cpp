// The hash index of texts behind the player lists and the trees: every change checked against
// QHash, on a key set small enough that probe runs wrap around and deletions shift slots back.
#include "TextIndex.h"

#include <QHash>
#include <QSet>
#include <QRandomGenerator>
#include <QTest>

class TestTextIndex : public QObject
{
    Q_OBJECT
private slots:
    void behavesLikeAHash_data();
    void behavesLikeAHash();
    void insertTellsWhetherItMade();
    void reserveKeepsEntries();
    void hashSeparatesLikeTexts();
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

QTEST_MAIN(TestTextIndex)
#include "tst_textindex.moc"
