/*
 * Checks ChatLines, a store of styled text lines addressed both by line number and by character
 * position, against a plain QList put through the same edits. After a change the tests call
 * compare, which walks the list and asks the store for texts, lengths, styles and both directions
 * of the position mapping. The other tests look at the length limit and at the memory held after
 * many rewrites.
 */
#include "ChatLines.h"

#include <QTest>

#include <random>

namespace {

struct Line
{
    QString text;
    LineStyle style;
};

// Compares the store with a plain list of the same lines: texts, styles and every position.
void compare(const ChatLines &lines, const QList<Line> &model)
{
    QCOMPARE(lines.count(), model.size());
    // A line takes up its text plus one for its break: lines of 3 and 0 characters start at 0 and
    // 4, and the end is 5.
    qint64 position = 0;
    for (qsizetype i = 0; i < model.size(); ++i) {
        QCOMPARE(lines.text(i), model.at(i).text);
        QCOMPARE(lines.length(i), model.at(i).text.size());
        QCOMPARE(lines.style(i), model.at(i).style);
        QCOMPARE(lines.positionOfLine(i), position);
        QCOMPARE(lines.lineOfPosition(position), i);
        // The line break belongs to its line.
        QCOMPARE(lines.lineOfPosition(position + model.at(i).text.size()), i);
        position += model.at(i).text.size() + 1;
    }
    // The end lies one past the last break, so lineOfPosition gives count() there, a number no
    // line has. Positions beyond it give count() as well, and negative ones give 0.
    QCOMPARE(lines.endPosition(), position);
    QCOMPARE(lines.positionOfLine(lines.count()), position);
    QCOMPARE(lines.lineOfPosition(position), lines.count());
    QCOMPARE(lines.lineOfPosition(position + 100), lines.count());
    QCOMPARE(lines.lineOfPosition(-5), 0);
}

} // namespace

class TestChatLines : public QObject
{
    Q_OBJECT

private slots:
    void keepsTextAndStyle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bold");
        QTest::newRow("ascii") << "Ann: hi there" << 4;
        QTest::newRow("latin-1 letters") << QStringLiteral("J\u00fcrgen: caf\u00e9 \u00ff") << 7;
        QTest::newRow("beyond latin-1") << QStringLiteral("\u674e: \u4f60\u597d \u20ac") << 2;
        QTest::newRow("surrogate pairs") << QStringLiteral("Bo: \U0001F3B2\U0001F3B2") << 3;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("bold longer than the text") << "Ann" << 9;
    }

    void keepsTextAndStyle()
    {
        QFETCH(QString, text);
        QFETCH(int, bold);
        ChatLines lines;
        lines.append(u"before", {0x123456, false, 0});
        lines.append(text, {0xFF0000, false, bold});
        lines.append(u"after", {0, true, 0});
        // The bold length comes back cut to the text, so 9 for "Ann" is expected as 3. The
        // neighbours show that the row's text disturbs neither side.
        compare(lines, {{"before", {0x123456, false, 0}},
                        {text, {0xFF0000, false, std::min(bold, int(text.size()))}},
                        {"after", {0, true, 0}}});
    }

    // A text past the longest line is cut there, never inside a surrogate pair.
    void longLinesAreCut()
    {
        ChatLines lines;
        lines.append(QString(ChatLines::maxLineLength + 10, QLatin1Char('x')), {});
        QCOMPARE(lines.length(0), ChatLines::maxLineLength);
        QString pairs;
        // Pairs start at even offsets, so an odd limit falls between the halves of one. The cut
        // then gives up the whole pair, which leaves one less than the limit.
        while (pairs.size() < ChatLines::maxLineLength + 2)
            pairs += QStringLiteral("\U0001F3B2");
        lines.append(pairs, {});
        QCOMPARE(lines.length(1), ChatLines::maxLineLength - 1);
        QVERIFY(lines.text(1).back().isLowSurrogate());
    }

    // Positions over many groups of lines, and after edits anywhere in them.
    void positionsFollowEdits()
    {
        ChatLines lines;
        QList<Line> model;
        // The fixed seed makes the texts the same on every run.
        std::mt19937 random(7);
        auto someText = [&](int n) {
            QString text;
            for (int i = 0; i < n; ++i)
                text += QChar(random() % 3 == 0 ? 0x4E00 + int(random() % 50)
                                                : 'a' + int(random() % 26));
            return text;
        };
        for (int i = 0; i < 1000; ++i) {
            const Line line{someText(int(random() % 40)), {quint32(i), i % 2 == 0, i % 5}};
            lines.append(line.text, line.style);
            model.append({line.text,
                          {line.style.color, line.style.viewColor,
                           std::min(line.style.boldLength, int(line.text.size()))}});
        }
        compare(lines, model);

        // The places lie at both ends and around multiples of 256. With 17 characters and a bold
        // length of 3 nothing is clamped, so the model can take the line as it is.
        for (qsizetype at : {0, 255, 256, 257, 511, 999}) {
            const Line line{someText(17), {7, false, 3}};
            lines.replace(at, line.text, line.style);
            model[at] = line;
            compare(lines, model);
        }
        // The last at the end.
        for (qsizetype at : {qsizetype(0), qsizetype(256), qsizetype(500), qsizetype(-1)}) {
            // -1 stands for the end, looked up at its turn because the three inserts before it
            // have moved the end from 1000 to 1003.
            if (at < 0)
                at = model.size();
            const Line line{someText(5), {9, true, 0}};
            lines.insert(at, line.text, line.style);
            model.insert(at, line);
            compare(lines, model);
        }
        lines.remove(250, 300);
        model.remove(250, 300);
        compare(lines, model);
        lines.remove(model.size() - 3, 10); // past the end: up to the end
        model.remove(model.size() - 3, 3);
        compare(lines, model);
        lines.remove(0, model.size());
        model.clear();
        compare(lines, model);
        lines.append(u"again", {});
        compare(lines, {{"again", {}}});
    }

    // Rewriting a line over and over (typing into it) costs memory by what the lines hold,
    // not by how often they were written.
    void rewritingStaysCompact()
    {
        ChatLines lines;
        for (int i = 0; i < 100; ++i)
            lines.append(QStringLiteral("Ann: line %1").arg(i), {});
        const QString long1(1000, QLatin1Char('a'));
        const QString long2(1000, QChar(0x4E00));
        for (int i = 0; i < 20000; ++i)
            lines.replace(50, i % 2 ? long1 : long2, {1, false, 2});
        // If old texts were kept, 20000 rewrites of 1000 characters would hold 20 million
        // characters, far above this limit of 4 MiB. The last round, 19999, is odd, so long1 has
        // to remain.
        QVERIFY2(lines.storedBytes() < 4 << 20, qPrintable(QString::number(lines.storedBytes())));
        QCOMPARE(lines.text(50), long1);
        QCOMPARE(lines.text(49), QStringLiteral("Ann: line 49"));
        QCOMPARE(lines.text(99), QStringLiteral("Ann: line 99"));
        QCOMPARE(lines.style(50), (LineStyle{1, false, 2}));

        lines.clear();
        QCOMPARE(lines.count(), 0);
        QCOMPARE(lines.endPosition(), 0);
        QCOMPARE(lines.storedBytes(), 0);
    }
};

// The store needs no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestChatLines)
#include "tst_chatlines.moc"
