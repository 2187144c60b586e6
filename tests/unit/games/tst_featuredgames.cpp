// The featured game of a day, the next one after a click, and the descriptions.
#include "FeaturedGames.h"

#include <QSet>
#include <QTest>

// Pins down how a date becomes an index, how a click moves that index on, and which indexes have a
// text and a picture.
class TestFeaturedGames : public QObject
{
    Q_OBJECT
private slots:
    void indexOfADay_data();
    void indexOfADay();
    void clicksCycleOverTheFirstMonth();
    void everyIndexOfTheYearHasADescription();
    void descriptionsAreTitleAndSentence();
    void picturesForTheFirstSixty();
};

// The rows fit two runs: in odd months the index is the day less 1, in even months the day plus
// 30. So 5 March gives 4 and 5 April gives 35, whatever the year. A click adds 1 below 30 and goes
// to 0 from 30 upwards.
void TestFeaturedGames::indexOfADay_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("afterClick");
    QTest::newRow("1 January") << QDate(2024, 1, 1) << 0 << 1;
    QTest::newRow("5 March") << QDate(2024, 3, 5) << 4 << 5;
    QTest::newRow("30 March") << QDate(2024, 3, 30) << 29 << 30;
    QTest::newRow("31 March") << QDate(2024, 3, 31) << 30 << 0;
    QTest::newRow("1 February") << QDate(2024, 2, 1) << 31 << 0;
    QTest::newRow("5 April") << QDate(2024, 4, 5) << 35 << 0;
    QTest::newRow("29 February") << QDate(2024, 2, 29) << 59 << 0;
    QTest::newRow("30 June") << QDate(2023, 6, 30) << 60 << 0;
    // 31 + 30 = 61 is the highest index, reached on the last day of August, October and December.
    QTest::newRow("31 August") << QDate(2024, 8, 31) << 61 << 0;
    QTest::newRow("31 October") << QDate(2024, 10, 31) << 61 << 0;
    QTest::newRow("31 December") << QDate(2024, 12, 31) << 61 << 0;
    QTest::newRow("31 July") << QDate(2024, 7, 31) << 30 << 0;
}

void TestFeaturedGames::indexOfADay()
{
    QFETCH(QDate, date);
    QFETCH(int, index);
    QFETCH(int, afterClick);
    QCOMPARE(FeaturedGames::indexOn(date), index);
    QCOMPARE(FeaturedGames::nextIndex(index), afterClick);
}

void TestFeaturedGames::clicksCycleOverTheFirstMonth()
{
    // From any start, clicks reach 0 and then run 0, 1, ... 30, 0 for ever.
    for (int start = 0; start < FeaturedGames::descriptionCount; ++start) {
        int index = start;
        QSet<int> seen;
        for (int click = 0; click < 100; ++click) {
            index = FeaturedGames::nextIndex(index);
            QVERIFY(index >= 0 && index <= 30);
            seen.insert(index);
        }
        // With the range check above, 31 different values mean that each of 0 to 30 came up.
        QCOMPARE(seen.size(), 31);
    }
}

void TestFeaturedGames::everyIndexOfTheYearHasADescription()
{
    // Every day of a leap year gives an index with a text.
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
        // A leap year brings in 29 February, index 59.
        const int index = FeaturedGames::indexOn(day);
        QVERIFY2(index >= 0 && index < FeaturedGames::descriptionCount,
                 qPrintable(day.toString(Qt::ISODate)));
        QVERIFY(!FeaturedGames::description(index).isEmpty());
    }
}

void TestFeaturedGames::descriptionsAreTitleAndSentence()
{
    QSet<QString> titles;
    for (int i = 0; i < FeaturedGames::descriptionCount; ++i) {
        const QString text = FeaturedGames::description(i);
        const qsizetype dash = text.indexOf(QStringLiteral(" - "));
        // Rejects both a missing separator, which gives -1, and an empty title, which gives 0.
        QVERIFY2(dash > 0, qPrintable(text));
        QVERIFY2(text.endsWith(u'.'), qPrintable(text));
        titles.insert(text.left(dash));
    }
    QCOMPARE(titles.size(), FeaturedGames::descriptionCount);
    // -1 and 62 lie just outside the valid range 0 to 61 and give an empty text.
    QVERIFY(FeaturedGames::description(-1).isEmpty());
    QVERIFY(FeaturedGames::description(62).isEmpty());
}

// Pictures end at index 59, so 30 June (60) and 31 August (61) have a text but no picture.
void TestFeaturedGames::picturesForTheFirstSixty()
{
    QVERIFY(FeaturedGames::hasPicture(0));
    QVERIFY(FeaturedGames::hasPicture(59));
    QVERIFY(!FeaturedGames::hasPicture(60));
    QVERIFY(!FeaturedGames::hasPicture(61));
    QVERIFY(!FeaturedGames::hasPicture(-1));
}

QTEST_APPLESS_MAIN(TestFeaturedGames)
#include "tst_featuredgames.moc"
