// Catalogue lines, names derived from a game's name, versions and the icon table.
#include "CatalogueText.h"
#include "GameIconTable.h"
#include "GameVersions.h"

#include <QFile>
#include <QSet>
#include <QTest>

// Lets the enum sit in a test data column, which carries its values as QVariant.
Q_DECLARE_METATYPE(CatalogueLineKind)

class TestCatalogue : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the slot ending in _data first to build a table, then calls the slot of the
    // same name without that ending once for each row. The slots share no state, so one row's
    // failure does not affect another.
    void splitsPayloads_data();
    void splitsPayloads();
    void parsesLines_data();
    void parsesLines();
    void namesEntries_data();
    void namesEntries();
    void baseNames_data();
    void baseNames();
    void roomKindLetters_data();
    void roomKindLetters();
    void installStates_data();
    void installStates();
    void iconTableShape();
    void iconLookups_data();
    void iconLookups();
    void demoCatalogueHasIcons();
};

// The separator is the three characters /r/ as plain text, not a carriage return. The result has
// one more element than there are separators, so a break at the end or an empty payload still
// gives an empty line.
void TestCatalogue::splitsPayloads_data()
{
    // The values streamed into a row must follow the order and types of these columns, and QFETCH
    // finds a column by the variable's name.
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("two lines") << "game:Dice:A:1:/a/r/vers:1"
                               << QStringList{"game:Dice:A:1:/a", "vers:1"};
    QTest::newRow("empty payload") << "" << QStringList{""};
    QTest::newRow("trailing break") << "a/r/" << QStringList{"a", ""};
    QTest::newRow("only breaks") << "/r//r/" << QStringList{"", "", ""};
    // A backslash and a letter stay text, /rc lacks the closing slash and /R/ has the wrong
    // capital, so nothing is cut.
    QTest::newRow("no control characters") << "a\\r\\nb/rc/R/d" << QStringList{"a\\r\\nb/rc/R/d"};
}

void TestCatalogue::splitsPayloads()
{
    QFETCH(QString, payload);
    QFETCH(QStringList, lines);
    QCOMPARE(splitGamesPayload(payload), lines);
}

// The kind is the text before the first colon, matched exactly. The next three colons end the
// first three fields and the fourth field takes the rest; fields the line lacks come back empty.
void TestCatalogue::parsesLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<CatalogueLineKind>("kind");
    QTest::addColumn<QStringList>("fields");
    using K = CatalogueLineKind;
    QTest::newRow("game") << "game:Dice:Dicenook:2.2.0:/dicenook/setup.exe" << K::Game
                          << QStringList{"Dice", "Dicenook", "2.2.0", "/dicenook/setup.exe"};
    QTest::newRow("vornll") << "vornll:Card:Spadework:4.0.1:/s.exe" << K::Vornll
                            << QStringList{"Card", "Spadework", "4.0.1", "/s.exe"};
    QTest::newRow("dralll") << "dralll::Dicenook:2.2.0:/d.exe" << K::Dralll
                            << QStringList{"", "Dicenook", "2.2.0", "/d.exe"};
    QTest::newRow("vers") << "vers:1.8.0:later:fields" << K::Vers
                          << QStringList{"1.8.0", "later", "fields", ""};
    // The kind and three fields use up four colons, so /a:b:c stays whole; a split at every colon
    // would tear the path apart.
    QTest::newRow("path keeps its colons") << "game:Word:Tullop:1.3:/a:b:c" << K::Game
                                           << QStringList{"Word", "Tullop", "1.3", "/a:b:c"};
    QTest::newRow("short line") << "game:Dice:Lone" << K::Game
                                << QStringList{"Dice", "Lone", "", ""};
    // An unknown kind blanks the fields too, even though this line has four well-formed ones.
    QTest::newRow("kind has capitals")
        << "Game:Dice:A:1:/a" << K::Other << QStringList{"", "", "", ""};
    QTest::newRow("kind with a blank")
        << " game:Dice:A:1:/a" << K::Other << QStringList{"", "", "", ""};
    QTest::newRow("longer kind") << "games:Dice:A:1:/a" << K::Other << QStringList{"", "", "", ""};
    QTest::newRow("no colon") << "game" << K::Other << QStringList{"", "", "", ""};
    QTest::newRow("empty") << "" << K::Other << QStringList{"", "", "", ""};
}

void TestCatalogue::parsesLines()
{
    QFETCH(QString, line);
    QFETCH(CatalogueLineKind, kind);
    QFETCH(QStringList, fields);
    const CatalogueLine parsed = parseCatalogueLine(line);
    QCOMPARE(parsed.kind, kind);
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments. A
    // null field counts as equal to an empty text here.
    QCOMPARE((QStringList{parsed.field1, parsed.field2, parsed.field3, parsed.field4}), fields);
}

// A game line names the entry by its second field and takes the category from its first. The
// ladder kinds add their marker to the name and use a fixed category instead, so a game and its
// ladder rooms have different names.
void TestCatalogue::namesEntries_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("adultRoom");
    QTest::newRow("game") << "game:Dice:Dicenook:1:/d"
                          << "Dicenook"
                          << "Dice"
                          << "";
    QTest::newRow("vornll ignores its first field") << "vornll:Word:Glimmix:1:/g"
                                                    << "GlimmixVORNLADDER"
                                                    << "VORNLadder"
                                                    << "";
    QTest::newRow("dralll") << "dralll:Dice:Dicenook:1:/d"
                            << "DicenookDRALLADDER"
                            << "DRALLadder"
                            << "";
    QTest::newRow("glimmix has an adult room") << "game:Word:Glimmix:1:/g"
                                               << "Glimmix"
                                               << "Word"
                                               << "ADULTGlimmix";
    // The match ignores capitals, but ADULT goes in front of the name as written, so the result is
    // ADULTGLIMMIX and not ADULTGlimmix.
    QTest::newRow("in any capitals") << "game:Word:GLIMMIX:1:/g"
                                     << "GLIMMIX"
                                     << "Word"
                                     << "ADULTGLIMMIX";
    // The whole name has to match; starting with Glimmix is not enough.
    QTest::newRow("its slow room has none") << "game:Word:GlimmixSLOW:1:/g"
                                            << "GlimmixSLOW"
                                            << "Word"
                                            << "";
    QTest::newRow("vers names nothing") << "vers:1.0"
                                        << ""
                                        << ""
                                        << "";
}

void TestCatalogue::namesEntries()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QString, adultRoom);
    const CatalogueEntryName entry = entryNameOf(parseCatalogueLine(line));
    QCOMPARE(entry.name, name);
    QCOMPARE(entry.category, category);
    QCOMPARE(adultRoomOf(entry.name), adultRoom);
}

// baseName takes out the first ADULT wherever it stands and makes one cut at a suffix marker,
// looked for in the order VORNLADDER, DRALLADDER, SLOW. isHiddenEntry is true for the rows that
// hold a marker.
void TestCatalogue::baseNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("plain") << "Glimmix"
                           << "Glimmix" << false;
    QTest::newRow("adult") << "ADULTGlimmix"
                           << "Glimmix" << true;
    QTest::newRow("vorn ladder") << "GlimmixVORNLADDER"
                                 << "Glimmix" << true;
    QTest::newRow("drall ladder") << "DicenookDRALLADDER"
                                  << "Dicenook" << true;
    QTest::newRow("slow") << "GlimmixSLOW"
                          << "Glimmix" << true;
    QTest::newRow("adult slow") << "ADULTGlimmixSLOW"
                                << "Glimmix" << true;
    QTest::newRow("only the first ADULT") << "XADULTYADULT"
                                          << "XYADULT" << true;
    // The cut at VORNLADDER drops the marker and the C behind it. DRALLADDER stands earlier in the
    // text but stays, since a single cut is made.
    QTest::newRow("vorn before drall") << "ADRALLADDERBVORNLADDERC"
                                       << "ADRALLADDERB" << true;
    // Looking for SLOW first would leave just A.
    QTest::newRow("drall before slow") << "ASLOWBDRALLADDER"
                                       << "ASLOWB" << true;
    QTest::newRow("markers match their capitals only") << "Slowpoke"
                                                       << "Slowpoke" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TestCatalogue::baseNames()
{
    QFETCH(QString, name);
    QFETCH(QString, base);
    QFETCH(bool, hidden);
    QCOMPARE(baseName(name), base);
    QCOMPARE(isHiddenEntry(name), hidden);
}

// Hosting checks the markers in the order ADULT, ladder, slow for the letters a, t and s, with e
// when there is none. Joining gives a for the adult rooms of Glimmix and Tullop and e in the other
// rows, so host and joiner can have different letters for the same room.
void TestCatalogue::roomKindLetters_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("hosting");
    QTest::addColumn<QString>("joining");
    QTest::newRow("plain") << "Dicenook"
                           << "e"
                           << "e";
    QTest::newRow("adult glimmix") << "ADULTGlimmix"
                                   << "a"
                                   << "a";
    QTest::newRow("adult tullop") << "ADULTTullop"
                                  << "a"
                                  << "a";
    QTest::newRow("adult other game") << "ADULTDicenook"
                                      << "a"
                                      << "e";
    QTest::newRow("adult before ladder") << "ADULTGlimmixVORNLADDER"
                                         << "a"
                                         << "a";
    QTest::newRow("vorn ladder") << "GlimmixVORNLADDER"
                                 << "t"
                                 << "e";
    QTest::newRow("drall ladder") << "DicenookDRALLADDER"
                                  << "t"
                                  << "e";
    QTest::newRow("ladder before slow") << "GlimmixDRALLADDERSLOW"
                                        << "t"
                                        << "e";
    QTest::newRow("slow") << "GlimmixSLOW"
                          << "s"
                          << "e";
}

void TestCatalogue::roomKindLetters()
{
    QFETCH(QString, room);
    QFETCH(QString, hosting);
    QFETCH(QString, joining);
    QCOMPARE(hostingRoomKindLetter(room), hosting);
    QCOMPARE(joiningRoomKindLetter(room), joining);
}

// State 0 means current, 1 means the installed version counts as older and 2 means none is
// recorded. Versions are compared as whole numbers with the points taken out, so the number of
// digits can outweigh the first part: 3.0 becomes 30, which is below the 214 made from 2.1.4.
void TestCatalogue::installStates_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("state");
    QTest::newRow("1.9 < 1.10 as 19 < 110") << "1.9"
                                            << "1.10" << 1;
    QTest::newRow("2.0 < 1.9.9 as 20 < 199") << "2.0"
                                             << "1.9.9" << 1;
    QTest::newRow("3.0 older than 2.1.4") << "3.0"
                                          << "2.1.4" << 1;
    QTest::newRow("equal texts") << "2.1.4"
                                 << "2.1.4" << 0;
    QTest::newRow("equal numbers, other texts") << "2.14"
                                                << "2.1.4" << 0;
    QTest::newRow("newer installed counts as current") << "2.1.5"
                                                       << "2.1.4" << 0;
    // When one side is no number and the texts differ, the answer is 1.
    QTest::newRow("installed not a number") << "2.1b"
                                            << "2.1.4" << 1;
    QTest::newRow("catalogue not a number") << "2.1.4"
                                            << "new" << 1;
    // Equal texts settle the matter without a number, so beta against beta is current.
    QTest::newRow("equal texts that are no numbers") << "beta"
                                                     << "beta" << 0;
    QTest::newRow("a blank is no digit") << "2.1.4 "
                                         << "2.1.4" << 1;
    // Twenty digits overflow the integer, so the conversion fails and the state is 1, although the
    // value is far above 10.
    QTest::newRow("too long for a number") << "99999999999999999999"
                                           << "1.0" << 1;
    QTest::newRow("only points") << "..."
                                 << "1.0" << 1;
    QTest::newRow("nothing recorded") << ""
                                      << "1.0" << 2;
    // The check for an empty installed version has to come before the comparison of texts, or
    // these two equal texts would give 0.
    QTest::newRow("nothing recorded, nothing offered") << ""
                                                       << "" << 2;
}

void TestCatalogue::installStates()
{
    QFETCH(QString, installed);
    QFETCH(QString, catalogue);
    QFETCH(int, state);
    QCOMPARE(int(installState(installed, catalogue)), state);
}

// Checks the table as a whole: unique keys and indexes, no gap but the fallback's, and a fixed
// order of games and ladder rooms. Adding a picture means changing the counts, the upper bound 218
// and perhaps the list of single rooms together.
void TestCatalogue::iconTableShape()
{
    const auto table = gameIconTable();
    QCOMPARE(int(table.size()), 216);
    QSet<QString> keys;
    QMap<int, QString> byIndex;
    for (const GameIconKey &entry : table) {
        const QString key = QString::fromLatin1(entry.key);
        QVERIFY2(!keys.contains(key), qPrintable(key));
        keys.insert(key);
        QVERIFY2(!byIndex.contains(entry.index), qPrintable(key));
        byIndex.insert(entry.index, key);
        // Room names are lower-cased before a lookup, as demoCatalogueHasIcons does, so a key with
        // capitals would not be found that way. The lobby's key is the one exception.
        if (key != "Lobby Chat") {
            QCOMPARE(key, key.toLower());
            QVERIFY(!key.contains(' '));
        }
    }
    // 2 to 218 is 217 numbers; without the fallback that leaves the 216 entries counted above. As
    // the indexes are unique, this also shows that no entry lies outside the range.
    for (int index = 2; index <= 218; ++index)
        QCOMPARE(byIndex.contains(index), index != fallbackGameImage);

    QCOMPARE(byIndex.value(2), QString("Lobby Chat"));
    QCOMPARE(byIndex.value(3), QString("glimmix"));
    QCOMPARE(byIndex.value(4), QString("adultglimmix"));
    // From 5 on: games with both ladder rooms right behind them, and twelve rooms on their own
    // at fixed places.
    const QList<int> single{164, 165, 194, 195, 202, 206, 207, 208, 209, 210, 217, 218};
    int triples = 0;
    // The step is taken in the body: 1 past the fallback or a single room, 3 past a game and its
    // two ladder rooms. A single room missing from the list would be read as a game and fail the
    // name checks.
    for (int index = 5; index <= 218;) {
        if (index == fallbackGameImage || single.contains(index)) {
            ++index;
            continue;
        }
        const QString game = byIndex.value(index);
        QCOMPARE(byIndex.value(index + 1), game + "dralladder");
        QCOMPARE(byIndex.value(index + 2), game + "vornladder");
        ++triples;
        index += 3;
    }
    // 5 to 218 is 214 numbers; less the fallback and the 12 single rooms, 201 remain, and 201 / 3
    // = 67.
    QCOMPARE(triples, 67);
    for (int index : single)
        QVERIFY2(!keys.contains(byIndex.value(index) + "dralladder"),
                 qPrintable(byIndex.value(index)));
}

// Keys are compared exactly, capitals and blanks included, and a key that is not in the table
// gives 181. Changing the case is left to the caller.
void TestCatalogue::iconLookups_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("index");
    QTest::newRow("lobby") << "Lobby Chat" << 2;
    QTest::newRow("glimmix") << "glimmix" << 3;
    QTest::newRow("adult glimmix") << "adultglimmix" << 4;
    QTest::newRow("first game") << "tullop" << 5;
    QTest::newRow("its drall ladder") << "tullopdralladder" << 6;
    QTest::newRow("its vorn ladder") << "tullopvornladder" << 7;
    QTest::newRow("glimmix slow") << "glimmixslow" << 194;
    QTest::newRow("capitals are another key") << "Glimmix" << 181;
    QTest::newRow("lobby in lower case") << "lobby chat" << 181;
    QTest::newRow("bracketed lobby") << "[lobby chat]" << 181;
    QTest::newRow("unknown") << "nosuchgame" << 181;
    QTest::newRow("empty") << "" << 181;
}

void TestCatalogue::iconLookups()
{
    QFETCH(QString, key);
    QFETCH(int, index);
    QCOMPARE(getgameimage(key), index);
}

void TestCatalogue::demoCatalogueHasIcons()
{
    // The demo server's catalogue uses the same game identifiers: every room it names has a
    // picture of its own.
    QFile file(DEMO_CATALOGUE);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    int rooms = 0;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
        // Without the trimming, a leading blank would turn the kind into Other with empty fields,
        // and the room would go unchecked.
        const CatalogueEntryName entry = entryNameOf(parseCatalogueLine(line.trimmed()));
        // The main lobby's node is no game's room; it has the picture every unknown name has.
        if (entry.name.isEmpty() || entry.name == "[Lobby Chat]")
            continue;
        for (const QString &room : {entry.name, adultRoomOf(entry.name)}) {
            if (room.isEmpty())
                continue;
            ++rooms;
            QVERIFY2(getgameimage(room.toLower()) != fallbackGameImage, qPrintable(room));
        }
    }
    // A lower limit on the count, so that an empty catalogue, or one whose lines no longer parse,
    // cannot pass by checking nothing.
    QVERIFY(rooms >= 17);
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
