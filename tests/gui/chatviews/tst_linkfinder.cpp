/*
 * Checks how a link is found in chat text from a caret or a marked range. Data rows fill a
 * CharRange, which FindURLInRange reads as the place to look and then moves, so the returned link
 * and the new range are compared together. The word-break helpers are tested on their own first.
 * The last two tests cover what the rows can't: how few characters are read from a long text, and
 * a QTextDocument as the source.
 */
#include "LinkFinder.h"

#include <QTest>
#include <QTextDocument>

namespace {

// Counts the characters read, to show link finding stays near the range.
class CountingSource : public StringTextSource
{
public:
    using StringTextSource::StringTextSource;
    QChar at(int position) const override
    {
        ++reads;
        return StringTextSource::at(position);
    }
    // Mutable because at() is const, yet has to count its calls.
    mutable int reads = 0;
};

} // namespace

class TestLinkFinder : public QObject
{
    Q_OBJECT

private slots:
    void wordBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("wordStart");
        QTest::addColumn<int>("nextWord");
        // Here ab is at 0-1, the spaces at 2-3, cd at 4-5, the line end at 6 and ef at 7-8, so the
        // size is 9. White space counts with the word before it: position 3 gives word start 0 and
        // next word 4.
        const QString text = QStringLiteral("ab  cd\nef");
        QTest::newRow("first character") << text << 0 << 0 << 4;
        QTest::newRow("inside a word") << text << 1 << 0 << 4;
        QTest::newRow("white space after a word") << text << 3 << 0 << 4;
        QTest::newRow("start of a word") << text << 4 << 4 << 7;
        QTest::newRow("line end") << text << 6 << 4 << 7;
        QTest::newRow("last word") << text << 8 << 7 << 9;
        QTest::newRow("end of the text") << text << 9 << 7 << 9;
        // Past the end gives the same as the end itself; with no word following, the next word is
        // the size, 9.
        QTest::newRow("past the end") << text << 50 << 7 << 9;
        // No word lies before these spaces, so the start falls back to 0.
        QTest::newRow("white space at the start") << QStringLiteral("  ab") << 1 << 0 << 2;
        QTest::newRow("tab") << QStringLiteral("a\tb") << 2 << 2 << 3;
        QTest::newRow("empty") << QString() << 0 << 0 << 0;
    }

    void wordBreaks()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, wordStart);
        QFETCH(int, nextWord);
        const StringTextSource source(text);
        QCOMPARE(wordStartAtOrBefore(source, position), wordStart);
        QCOMPARE(nextWordStart(source, position), nextWord);
    }

    void findURLInRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("linkStart");
        QTest::addColumn<int>("linkEnd");
        // Without a link the range is left at the word examined.
        QTest::newRow("final full stop dropped")
            << "www.ab.cd/ef." << 0 << 12 << "www.ab.cd/ef" << 0 << 12;
        // A range that isn't empty isn't widened to whole words; its end only moves on by one.
        // Here 0-5 becomes 0-6, so the c stays out of the link.
        QTest::newRow("range grows by one character") << "www.abc" << 0 << 5 << "www.ab" << 0 << 6;
        QTest::newRow("word range grows by one too") << "hello there" << 0 << 5 << "" << 0 << 6;
        QTest::newRow("nothing but the prefix") << "www." << 0 << 0 << "" << 0 << 4;
        QTest::newRow("prefix inside the word") << "xftp://a" << 0 << 8 << "ftp://a" << 1 << 8;
        QTest::newRow("earlier row wins over earlier place")
            << "www.x.com?go=ftp://y.org" << 0 << 24 << "ftp://y.org" << 13 << 24;
        // An empty range is a caret and widens to the word around it, but both brackets stay
        // outside: 5 + 14 characters = 19.
        QTest::newRow("brackets and a caret inside")
            << "see (http://a.org/x) now" << 10 << 10 << "http://a.org/x" << 5 << 19;
        QTest::newRow("comma after")
            << "go to www.site.com, ok" << 8 << 8 << "www.site.com" << 6 << 18;
        QTest::newRow("question mark after")
            << "is it http://x.io?" << 6 << 6 << "http://x.io" << 6 << 17;
        QTest::newRow("mail") << "mail mailto:bob@x.org please" << 5 << 5 << "mailto:bob@x.org" << 5
                              << 21;
        QTest::newRow("capitals keep their case")
            << "HTTP://EXAMPLE.COM/Path" << 3 << 3 << "HTTP://EXAMPLE.COM/Path" << 0 << 23;
        QTest::newRow("at the very end of the text")
            << "visit www.end.org" << 6 << 17 << "www.end.org" << 6 << 17;
        QTest::newRow("followed by a line break")
            << "www.a.org\nnext" << 2 << 2 << "www.a.org" << 0 << 9;
        QTest::newRow("local file is still a link")
            << "file:///etc/passwd" << 0 << 0 << "file:///etc/passwd" << 0 << 18;
        // Only the space itself, 1-2, is examined; the caret moves to neither neighbour.
        QTest::newRow("caret on the space between words")
            << "a www.x.org" << 1 << 1 << "" << 1 << 2;
        QTest::newRow("no prefix") << "hello there" << 2 << 2 << "" << 0 << 6;
        QTest::newRow("prefix with only punctuation after") << "news:!!" << 0 << 0 << "" << 0 << 7;
        QTest::newRow("empty text") << "" << 0 << 0 << "" << 0 << 0;
    }

    void findURLInRange()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, link);
        QFETCH(int, linkStart);
        QFETCH(int, linkEnd);
        CharRange range{start, end};
        QCOMPARE(FindURLInRange(StringTextSource(text), range), link);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(range, (CharRange{linkStart, linkEnd}));
    }

    void readsOnlyAroundTheRange()
    {
        QString text;
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("some chat words ");
        // Each phrase has 16 characters, so at is 160000, a multiple of 16, and the link goes in
        // right after a space as a word of its own.
        const int at = int(text.size()) / 2;
        text.insert(at, QStringLiteral("www.middle.org "));
        const CountingSource source(text);
        CharRange range{at + 4, at + 4};
        QCOMPARE(FindURLInRange(source, range), QStringLiteral("www.middle.org"));
        QCOMPARE(range, (CharRange{at, at + 14}));
        // Scanning the whole text would take over 320000 reads.
        QVERIFY2(source.reads < 100, qPrintable(QString::number(source.reads)));
    }

    void documentLineEndsSeparateWords()
    {
        QTextDocument document;
        // QTextDocument turns the \n into a block boundary, read back as U+2029, so that character
        // must end a word too.
        document.setPlainText(QStringLiteral("first www.one.org\nwww.two.org last"));
        CharRange range{8, 8};
        QCOMPARE(FindURLInRange(&document, range), QStringLiteral("www.one.org"));
        QCOMPARE(range, (CharRange{6, 17}));
        // The first search moved the range, so it is set again, to a caret in the second line.
        range = {20, 20};
        QCOMPARE(FindURLInRange(&document, range), QStringLiteral("www.two.org"));
        QCOMPARE(range, (CharRange{18, 29}));
    }
};

QTEST_MAIN(TestLinkFinder)
#include "tst_linkfinder.moc"
