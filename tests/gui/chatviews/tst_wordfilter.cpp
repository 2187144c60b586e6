#include "WordFilter.h"

#include <QSet>
#include <QTest>

class TestWordFilter : public QObject
{
    Q_OBJECT

private slots:
    void listHoldsLowerCaseWordsOfFourToTwelve()
    {
        QSet<QString> seen;
        for (const char *word : FilteredWords) {
            const QString text = QLatin1String(word);
            QVERIFY2(text.size() >= 4 && text.size() <= 12, word);
            QCOMPARE(text, text.toLower());
            QVERIFY2(!seen.contains(text), word);
            seen.insert(text);
        }
    }

    void filterWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("capitals, rest keeps its case") << "You BASTARD, Really"
                                                       << "You ****, Really";
        QTest::newRow("mixed case") << "Oh DaMn It"
                                    << "Oh **** It";
        QTest::newRow("inside a longer word") << "bitchy Remarks"
                                              << "****y Remarks";
        QTest::newRow("twice") << "shit and more Shit"
                               << "**** and more ****";
        QTest::newRow("a word and a compound of it") << "fuck the motherfucker"
                                                     << "**** the ****";
        QTest::newRow("back to back") << "idiotidiot"
                                      << "********";
        QTest::newRow("none") << "Good game, everyone!"
                              << "Good game, everyone!";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("letters around that lower-case differently")
            << QStringLiteral("\u0130\u0130 damn \u00c4rger")
            << QStringLiteral("\u0130\u0130 **** \u00c4rger");
        QTest::newRow("outside the basic plane before a word")
            << QStringLiteral("\U0001F600 Piss off") << QStringLiteral("\U0001F600 **** off");
    }

    void filterWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(FilterWords(text), expected);
    }

    void containsFilteredWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("contains");
        QTest::newRow("ordinary name") << "NiceName" << false;
        QTest::newRow("hidden in capitals") << "xXBiTcHXx" << true;
        QTest::newRow("at the very end") << "mr_wanker" << true;
        QTest::newRow("only a part of a word") << "dam" << false;
        QTest::newRow("empty") << "" << false;
    }

    void containsFilteredWord()
    {
        QFETCH(QString, text);
        QFETCH(bool, contains);
        QCOMPARE(ContainsFilteredWord(text), contains);
        // The two operations use one list: masked text no longer holds a listed word.
        QVERIFY(!ContainsFilteredWord(FilterWords(text)));
    }
};

QTEST_MAIN(TestWordFilter)
#include "tst_wordfilter.moc"
