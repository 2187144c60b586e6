// Player records, entry texts and the decisions around them.
#include "PlayerRecords.h"

#include <QTest>

// Runs the player-list text helpers on plain strings, with no window involved. A "+"-separated
// record is parsed and turned into the colon-separated entries of the online and room lists; such
// entries are then split again into parts and row text. Separate tests cover picture numbers,
// notice colours and moderator commands. Each _data slot fills a table, and Qt Test runs the slot
// of the same base name once per row, so the column names in both must match.
class TestPlayerRecords : public QObject
{
    Q_OBJECT
private slots:
    void records_data();
    void records();
    void entryParts_data();
    void entryParts();
    void pictures_data();
    void pictures();
    void notices_data();
    void notices();
    void moderation();
};

void TestPlayerRecords::records_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("online");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("game");

    // The record ends in "+", so the third separator is there and the game is empty. The online
    // entry stops at the colon after the room, while the room entry still adds brackets around
    // nothing.
    QTest::newRow("no game") << "player1+12+Room A+"
                             << "player1"
                             << "player1:12:Room A:"
                             << "player1:12:Room A:[]"
                             << "";
    QTest::newRow("in a game") << "player1+12+Room A+player2 - Room A"
                               << "player1"
                               << "player1:12:Room A:"
                               << "player1:12:Room A:[player2 - Room A]"
                               << "player2 - Room A";
    // An empty picture field comes out as 1 in both entries, the same fallback pictures() expects
    // for text that is no number.
    QTest::newRow("empty picture") << "player1++Room A+"
                                   << "player1"
                                   << "player1:1:Room A:"
                                   << "player1:1:Room A:[]"
                                   << "";
    // Only two "+": the room comes out empty and what is left is the game.
    QTest::newRow("two separators") << "player1+12+Room A"
                                    << "player1"
                                    << "player1:12::"
                                    << "player1:12::[Room A]"
                                    << "Room A";
    // Only the first three "+" separate fields. "amy+3+Dice+amy+x - Dice+2" gives amy, 3 and Dice,
    // and everything after the third "+" stays whole as the game, with its own plus signs.
    QTest::newRow("plus in the game") << "amy+3+Dice+amy+x - Dice+2"
                                      << "amy"
                                      << "amy:3:Dice:"
                                      << "amy:3:Dice:[amy+x - Dice+2]"
                                      << "amy+x - Dice+2";
    // Without any "+" the name stays empty and the whole text ends up as the game, so a bare name
    // is not taken for a player.
    QTest::newRow("name only") << "player1"
                               << ""
                               << ":1::"
                               << ":1::[player1]"
                               << "player1";
    QTest::newRow("empty name") << "+12+Room A+"
                                << ""
                                << ":12:Room A:"
                                << ":12:Room A:[]"
                                << "";
    QTest::newRow("nothing") << ""
                             << ""
                             << ":1::"
                             << ":1::[]"
                             << "";
}

void TestPlayerRecords::records()
{
    QFETCH(QString, record);
    const PlayerRecord parsed = parsePlayerRecord(record);
    QTEST(parsed.name, "name");
    QTEST(parsed.game, "game");
    // Both entries come from the same parsed record. If name and game pass and one of these fails,
    // the fault lies in the formatting or in the picture or room field.
    QTEST(lbnamesEntry(parsed), "online");
    QTEST(gameroomEntry(parsed), "room");
}

void TestPlayerRecords::entryParts_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("remainder");
    QTest::addColumn<QString>("shown");

    // An online entry has nothing after its last colon. The shown text then keeps a space behind
    // the name, "player1 ", which the "[]" of the next row does not give.
    QTest::newRow("online list") << "player1:12:Room A:"
                                 << "player1"
                                 << "12"
                                 << "Room A"
                                 << ""
                                 << "player1 ";
    QTest::newRow("room list, no game") << "player1:12:Room A:[]"
                                        << "player1"
                                        << "12"
                                        << "Room A"
                                        << "[]"
                                        << "player1";
    QTest::newRow("room list, game") << "player1:12:Room A:[player2 - Room A]"
                                     << "player1"
                                     << "12"
                                     << "Room A"
                                     << "[player2 - Room A]"
                                     << "player1 [player2 - Room A]";
    // Only the first three colons split the entry, so "bo:2:R:[x:y]" leaves "[x:y]" in one piece
    // as the remainder.
    QTest::newRow("colon in the game") << "bo:2:R:[x:y]"
                                       << "bo"
                                       << "2"
                                       << "R"
                                       << "[x:y]"
                                       << "bo [x:y]";
    // Text without a colon is all name. The remainder is empty as in an online entry, so the row
    // text gets the same trailing space.
    QTest::newRow("no colon") << "loner"
                              << "loner"
                              << ""
                              << ""
                              << ""
                              << "loner ";
}

void TestPlayerRecords::entryParts()
{
    QFETCH(QString, entry);
    const PlayerEntry parts = splitPlayerEntry(entry);
    QTEST(parts.name, "name");
    QTEST(parts.picture, "picture");
    QTEST(parts.room, "room");
    QTEST(parts.remainder, "remainder");
    QTEST(playerRowText(parts), "shown");
    // The two short forms take the raw entry and must agree with the full split on every row,
    // including the one without a colon.
    QCOMPARE(playerEntryName(entry), parts.name);
    QCOMPARE(playerEntryRoom(entry), parts.room);
}

void TestPlayerRecords::pictures_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << "0" << 0;
    QTest::newRow("twelve") << "12" << 12;
    QTest::newRow("last") << "241" << 241;
    // With 242 pictures the valid indexes are 0 to 241. Larger numbers stop at the last picture,
    // while text, an empty string and negative numbers all fall back to 1, not to 0.
    QTest::newRow("past the end") << "242" << 241;
    QTest::newRow("far past the end") << "99999999" << 241;
    QTest::newRow("not a number") << "hat" << 1;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("negative") << "-3" << 1;
}

void TestPlayerRecords::pictures()
{
    QFETCH(QString, picture);
    QTEST(playerPictureIndex(picture, 242), "index");
}

void TestPlayerRecords::notices_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("show");
    QTest::addColumn<int>("colour"); // -1: no notice

    // The table holds plain ints so that -1 can stand for no notice. This needs both colours to be
    // zero or above, because notices() takes any value from 0 up as a colour.
    const int blue = int(noticeBlue);
    const int navy = int(noticeNavy);
    // A friend shown offline is always announced, whatever the choice.
    for (int show : {-1, 0, 1, 2})
        QTest::addRow("friend offline, show %d", show) << false << true << show << blue;
    // Show is 0 for everyone, 1 for friends, 2 for nobody and -1 when no choice was made. A friend
    // online is announced in blue for 0 and 1; a stranger, with both flags false, only for 0 and
    // in navy.
    QTest::newRow("friend online, all") << true << false << 0 << blue;
    QTest::newRow("friend online, friends") << true << false << 1 << blue;
    QTest::newRow("friend online, none") << true << false << 2 << -1;
    QTest::newRow("friend online, no choice") << true << false << -1 << -1;
    QTest::newRow("stranger, all") << false << false << 0 << navy;
    QTest::newRow("stranger, friends") << false << false << 1 << -1;
    QTest::newRow("stranger, none") << false << false << 2 << -1;
    QTest::newRow("stranger, no choice") << false << false << -1 << -1;
}

void TestPlayerRecords::notices()
{
    QFETCH(bool, online);
    QFETCH(bool, offline);
    QFETCH(int, show);
    QFETCH(int, colour);
    const auto decided = noticeColour(online, offline, show);
    QCOMPARE(decided.has_value(), colour >= 0);
    // An empty result must not be dereferenced. Where no notice is expected, the comparison above
    // has already checked everything there is.
    if (decided)
        QCOMPARE(int(*decided), colour);
}

void TestPlayerRecords::moderation()
{
    // The commands end with a closing "|" after the last field, and the number is written as plain
    // decimal text.
    QCOMPARE(silenceCommand("mod", "bob", 5), QString("mod|SILENCE|bob|5|"));
    QCOMPARE(silenceCommand("mod", "bob", 60), QString("mod|SILENCE|bob|60|"));
    QCOMPARE(unsilenceCommand("mod", "bob"), QString("mod|UNSILENCE|bob|"));
    QCOMPARE(bootCommand("mod", "bob"), QString("mod|BOOT|bob|"));
    QVERIFY(isModeratorLevel("T"));
    QVERIFY(isModeratorLevel("H"));
    // The level must be exactly "T" or "H": lower case, the empty string and the two letters
    // together are all refused.
    for (const char *level : {"t", "h", "", "A", "TH", "B"})
        QVERIFY2(!isModeratorLevel(level), level);
    QCOMPARE(enterAlertRecord("Dice", "amy"), QString("Dice+amy+"));
    // The prefix runs against intuition: true gives "0" and false gives "1".
    QCOMPARE(friendEntry("Amy", true), QString("0Amy"));
    QCOMPARE(friendEntry("Amy", false), QString("1Amy"));
}

// This main creates no QApplication, so a test added here must not make widgets.
QTEST_GUILESS_MAIN(TestPlayerRecords)
#include "tst_playerrecords.moc"
