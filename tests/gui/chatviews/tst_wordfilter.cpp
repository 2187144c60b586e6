#include "WordFilter.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

namespace {

// The word filter's rule spelled out the slow way: each listed word in turn, every occurrence
// replaced by the mask, searching on from the mask.
QString maskWordByWord(const QString &text)
{
    static const QString mask = QStringLiteral("****");
    QString result = text;
    QString lower = lowerSameLength(text);
    for (const char *word : FilteredWords) {
        const QLatin1String needle(word);
        for (qsizetype at = lower.indexOf(needle); at >= 0; at = lower.indexOf(needle, at)) {
            lower.replace(at, needle.size(), mask);
            result.replace(at, needle.size(), mask);
        }
    }
    return result;
}

} // namespace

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

    // Texts packed with overlapping words, compounds and pieces of them come out as masking
    // one word after the other, in the list's order, gives them: the list's order decides
    // between overlapping words, not their places ("dumbasshole": "asshole" comes first).
    void sameAsMaskingWordByWord()
    {
        QCOMPARE(FilterWords("dumbasshole"), QString("dumb****"));
        QStringList pieces = {"fuck",   "shit", "head", "ass",  "hole",  "dumb",
                              "mother", "er",   "piss", "SHIT", "Idiot", "bitch",
                              "tch",    " ",    "x",    "dam",  "n",     "goddamn"};
        // Letters whose lower case is a plain letter, and one outside the basic plane.
        pieces << QStringLiteral("\u0130d") << QStringLiteral("fuc\u212a")
               << QStringLiteral("\U0001F600");
        QRandomGenerator random(20240601);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            const int count = random.bounded(1, 12);
            for (int i = 0; i < count; ++i)
                text += pieces.at(random.bounded(int(pieces.size())));
            QCOMPARE(FilterWords(text), maskWordByWord(text));
        }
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
