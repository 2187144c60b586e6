// The texts of chat, private messages, announcements and news, without windows.
#include "ChatText.h"
#include "ChatView.h"
#include "MessageText.h"
#include "NoticeText.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QTest>

using Strings = QStringList;

// Qt Test runs a slot once for each row of the table its _data twin fills, and a slot without a
// twin once. QFETCH and QTEST find cells by column name, so the names must agree in both functions
// and streamed values need the column's exact type.
class TestChatTexts : public QObject
{
    Q_OBJECT
private slots:
    void roomInputs_data();
    void roomInputs();
    void lobbyInputs_data();
    void lobbyInputs();
    void receivedLines_data();
    void receivedLines();
    void payloadSplitting_data();
    void payloadSplitting();
    void spamSteps();
    void privateMessages_data();
    void privateMessages();
    void refusalIsRecognised();
    void windowPlaces_data();
    void windowPlaces();
    void announcements_data();
    void announcements();
    void announcementLines_data();
    void announcementLines();
    void news_data();
    void news();
    void dragBounds_data();
    void dragBounds();
    void rtfKeepsColours();
};

// The bytes run blue, green, red from the high one down: 0xFF0000 is blue, and red is 0x0000FF in
// the tables below. The unsigned type matches the quint32 columns.
constexpr quint32 blue = 0xFF0000, green = 0x008000, odd = 0x123456;

// A room line yields an echo for the typist and a payload for the wire. "/me " and "/24 " work in
// lower case with the space after them and turn the line green; the other lines keep the text
// colour.
void TestChatTexts::roomInputs_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("echo");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<QString>("payload");
    QTest::newRow("plain") << "hello"
                           << "Me: hello" << blue << "hello|clBlue";
    QTest::newRow("me") << "/me waves"
                        << "Me waves" << green << "/me waves|clGreen";
    // The echo replaces the command, but the payload keeps it, because the receiver words the line
    // itself: see the same text in receivedLines.
    QTest::newRow("tournament") << "/24 starts now"
                                << "[Tournament] Me starts now" << green
                                << "/24 starts now|clGreen";
    QTest::newRow("commands are case-sensitive") << "/ME waves"
                                                 << "Me: /ME waves" << blue << "/ME waves|clBlue";
    QTest::newRow("no space") << "/mewaves"
                              << "Me: /mewaves" << blue << "/mewaves|clBlue";
    QTest::newRow("announcement is plain here") << "/tn cup"
                                                << "Me: /tn cup" << blue << "/tn cup|clBlue";
    // Typed bars are not escaped, so this payload holds two; splitChatPayload ends a text at the
    // first one.
    QTest::newRow("bar typed") << "a|b"
                               << "Me: a|b" << blue << "a|b|clBlue";
}

void TestChatTexts::roomInputs()
{
    QFETCH(QString, typed);
    const RoomSend send = roomInput(typed, "Me", blue, green);
    QTEST(send.echo.line, "echo");
    QTEST(send.echo.color, "colour");
    QTEST(send.payload, "payload");
}

// Unlike in a room, "/24 " sends nothing here, and there is no echo to compare.
void TestChatTexts::lobbyInputs_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("payload"); // empty: nothing sent
    QTest::newRow("plain") << "hi all"
                           << "hi all|clBlue";
    QTest::newRow("me") << "/me dances"
                        << "/me dances|clGreen";
    QTest::newRow("tournament call is not sent") << "/24 x"
                                                 << "";
    QTest::newRow("announcement in text colour") << "/tn hello"
                                                 << "/tn hello|clBlue";
    QTest::newRow("odd colour") << "x"
                                << "x|clBlue";
}

void TestChatTexts::lobbyInputs()
{
    QFETCH(QString, typed);
    QFETCH(QString, payload);
    const auto sent = lobbyInput(typed, blue, green);
    // A line that is not sent comes back without a value; the empty default makes it match the
    // table's empty cell.
    QCOMPARE(sent.value_or(QString()), payload);
    // Independent of the row. This colour goes out as a dollar sign and eight hex digits, the form
    // that the "hex colour" row of payloadSplitting reads back.
    QCOMPARE(chatPayload("x", odd), QString("x|$00123456"));
}

// One text goes through three functions, because rooms, the lobby and announcements treat the
// commands differently. The "-" keeps a missing result apart from an empty line.
void TestChatTexts::receivedLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("room"); // "-" shows nothing
    QTest::addColumn<QString>("lobby");
    QTest::addColumn<QString>("announcement"); // "-" not one
    QTest::newRow("plain") << "hi"
                           << "bob: hi"
                           << "bob: hi"
                           << "-";
    QTest::newRow("me") << "/me waves"
                        << "bob waves"
                        << "bob waves"
                        << "-";
    QTest::newRow("tournament") << "/24 starts now"
                                << "[bob TOURNAMENT] - starts now:"
                                << "bob: /24 starts now"
                                << "-";
    // "/TA " straight after "/24 " makes roomLine return nothing, while the lobby, which has no
    // rule for "/24 ", prints the text as it came.
    QTest::newRow("silent tournament") << "/24 /TA starts now"
                                       << "-"
                                       << "bob: /24 /TA starts now"
                                       << "-";
    QTest::newRow("announcement") << "/tn hello"
                                  << "bob: /tn hello"
                                  << "bob: /tn hello"
                                  << "hello";
}

void TestChatTexts::receivedLines()
{
    QFETCH(QString, text);
    QFETCH(QString, room);
    QFETCH(QString, announcement);
    // The lobby cell of the "/tn hello" row is not compared: lobbyLine is tried just with texts
    // that are no announcement.
    QCOMPARE(roomLine("bob", text).value_or("-"), room);
    if (announcement == "-")
        QTEST(lobbyLine("bob", text), "lobby");
    QCOMPARE(announcementBody(text).value_or("-"), announcement);
}

// The colour after the bar may be a name, a hex number with "$" or a decimal one. Where it is
// missing or unreadable, navy (0x800000) takes its place and the text is still shown.
void TestChatTexts::payloadSplitting_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<QString>("ignoredBy"); // "-" not a notice
    QTest::addColumn<bool>("hidden");
    QTest::newRow("named colour") << "hi|clRed"
                                  << "hi" << 0x0000FFu << "-" << false;
    QTest::newRow("hex colour") << "hi|$00123456"
                                << "hi" << odd << "-" << false;
    QTest::newRow("decimal colour") << "hi|255"
                                    << "hi" << 0x0000FFu << "-" << false;
    QTest::newRow("unreadable colour") << "hi|xyz"
                                       << "hi" << 0x800000u << "-" << false;
    QTest::newRow("no bar") << "hi"
                            << "hi" << 0x800000u << "-" << false;
    // The text stops at the first bar, and the second spoils the colour, so the result is navy
    // although clRed is there.
    QTest::newRow("two bars") << "a|clRed|b"
                              << "a" << 0x800000u << "-" << false;
    QTest::newRow("ignored notice") << "/ignored+carol"
                                    << "/ignored+carol" << 0x800000u << "carol" << false;
    QTest::newRow("ignored needs exact head") << "/ignoredx+carol"
                                              << "/ignoredx+carol" << 0x800000u << "-" << false;
    QTest::newRow("announcement word") << "big ZVK-Announcement|clRed"
                                       << "big ZVK-Announcement" << 0x0000FFu << "-" << true;
}

void TestChatTexts::payloadSplitting()
{
    QFETCH(QString, payload);
    const ChatPayload split = splitChatPayload(payload);
    QTEST(split.text, "text");
    // The split leaves the colour as text and chatColorOrNavy makes the number. The two checks
    // below take the whole payload instead.
    QTEST(chatColorOrNavy(split.colorText), "colour");
    QTEST(ignoredNotice(payload).value_or("-"), "ignoredBy");
    QTEST(isHiddenAnnouncement(payload), "hidden");
}

void TestChatTexts::spamSteps()
{
    // Eleven lines pass, the twelfth is refused; 21 ticks take ten off, never below zero.
    QVERIFY(!spamRefused(10));
    // The argument is the number of lines already counted: 0 to 10 are the eleven that pass.
    QVERIFY(spamRefused(11));
    // spamStep changes both variables, and they carry over from one loop to the next, so the order
    // of the steps below matters.
    int count = 15, ticks = 0;
    for (int i = 0; i < 20; ++i)
        spamStep(count, ticks);
    QCOMPARE(count, 15);
    // The 21st tick takes 15 down to 5 and starts the tick count again.
    spamStep(count, ticks);
    QCOMPARE(count, 5);
    QCOMPARE(ticks, 0);
    for (int i = 0; i < 21; ++i)
        spamStep(count, ticks);
    // Another ten off 5 would give -5, so this is where the floor of zero shows.
    QCOMPARE(count, 0);
}

// A payload is the recipient, a bar, the time, a plus and the lines joined with "/r/".
void TestChatTexts::privateMessages_data()
{
    QTest::addColumn<Strings>("lines");
    QTest::addColumn<QString>("payload");
    QTest::newRow("two lines") << Strings{"hi", "there"} << "bob|10:15:02 PM+hi/r/there";
    QTest::newRow("one line") << Strings{"hi"} << "bob|10:15:02 PM+hi";
    // Nothing is escaped, so a typed "/r/" becomes a line break for the receiver, and the empty
    // last line leaves a closing "/r/".
    QTest::newRow("separators travel as typed")
        << Strings{"a|b+c/r/d", ""} << "bob|10:15:02 PM+a|b+c/r/d/r/";
}

void TestChatTexts::privateMessages()
{
    QFETCH(Strings, lines);
    const QString time = pmTimeText(QTime(22, 15, 2));
    QCOMPARE(time, QString("10:15:02 PM"));
    QTEST(pmPayload("bob", pmMessage(time, lines)), "payload");

    // The receiver's copy has no recipient in front. These fixed cases do not use the row.
    const ReceivedPm pm = splitReceivedPm("10:15:02 PM+hi/r/there");
    QCOMPARE(pm.time, QString("10:15:02 PM"));
    QCOMPARE(pm.body, QString("hi\nthere"));
    QCOMPARE(pm.lines, QStringList({"hi", "there"}));
    // Its lines are the "/r/" marks' alone: a line feed inside it is no line of the sender's.
    const ReceivedPm forged = splitReceivedPm("1:00:00 AM\n+hi\nWarden: banned/r/x\r");
    // A line feed or carriage return becomes a space, so "hi\nWarden: banned" stays one line and
    // cannot look like a message from someone else.
    QCOMPARE(forged.time, QString("1:00:00 AM "));
    QCOMPARE(forged.lines, QStringList({"hi Warden: banned", "x "}));
    QCOMPARE(splitReceivedPm("no time").time, QString());
    QCOMPARE(pmReceivedHeading(pm.time, "alice"), QString("At 10:15:02 PM alice wrote: "));
    QCOMPARE(pmSentHeading(pm.time, "bob"), QString("At 10:15:02 PM  You wrote to bob : "));
    // Seconds are dropped, 9:07:59 giving 09_07, so two logs saved within a minute are offered the
    // same name.
    QCOMPARE(pmLogFileName(QDateTime(QDate(2004, 3, 5), QTime(9, 7, 59))),
             QString("PMlog_2004_03_05_09_07.txt"));
}

// A refusal has no time in front, which tells it from a message whose sender typed the same words.
// Without that difference, one refusal could be answered with another.
void TestChatTexts::refusalIsRecognised()
{
    const QString payload = pmRefusalPayload("amy");
    QCOMPARE(payload, QString("amy|I have PRIVATE MESSAGES turned off. Please try back later!"));
    // What the other side receives is the part after the recipient.
    QVERIFY(isPmRefusal(payload.section('|', 1)));
    QVERIFY(!isPmRefusal("10:00:00 PM+I have PRIVATE MESSAGES turned off. Please try back later!"));
}

// The edge row takes the window as 397 by 251, so on this screen the last places that fit are left
// 883 and top 773. Past that, an axis goes back to 3 by itself: (165, 900) becomes (165, 3).
void TestChatTexts::windowPlaces_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("placed");
    QTest::newRow("fits") << QPoint(165, 171) << QPoint(165, 171);
    QTest::newRow("too low") << QPoint(165, 900) << QPoint(165, 3);
    QTest::newRow("at the edge") << QPoint(1280 - 397, 1024 - 251) << QPoint(883, 773);
    QTest::newRow("too far right") << QPoint(884, 10) << QPoint(3, 10);
}

void TestChatTexts::windowPlaces()
{
    QFETCH(QPoint, stored);
    QFETCH(QPoint, placed);
    QCOMPARE(placePmWindow(stored, QSize(1280, 1024)), placed);
    QCOMPARE(stored, placed); // the corrected place is kept for the next window
}

// The text is "/tn " and six parts, each closed by " / ". An empty game or place loses its wording
// too but keeps its separator, so the later parts stay in position. Check-in is open for exactly
// "Yes".
void TestChatTexts::announcements_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("checkIn");
    QTest::addColumn<QString>("text");
    QTest::newRow("full") << "Dice Poker"
                          << "Room 2"
                          << "Yes"
                          << "/tn Spring Cup / Dice Poker Tournament / In Lobby: Room 2 / Start "
                             "Time - 8:00pm / Checkin is open / Bring friends / ";
    QTest::newRow("no game, no place") << ""
                                       << ""
                                       << "Yes"
                                       << "/tn Spring Cup /  /  / Start Time - 8:00pm / Checkin "
                                          "is open / Bring friends / ";
    QTest::newRow("check-in typed") << ""
                                    << ""
                                    << "yes"
                                    << "/tn Spring Cup /  /  / Start Time - 8:00pm / Checkin not "
                                       "open / Bring friends / ";
}

void TestChatTexts::announcements()
{
    AnnouncementFields f;
    f.tourneyName = "Spring Cup";
    QFETCH(QString, game);
    QFETCH(QString, location);
    QFETCH(QString, checkIn);
    f.gameName = game;
    f.location = location;
    f.hour = "8";
    // The three time fields are joined with nothing between them, so the colon has to come with
    // the minutes: "8", ":00" and "pm" give "8:00pm".
    f.minutes = ":00";
    f.dayHalf = "pm";
    f.checkIn = checkIn;
    f.comments = "Bring friends";
    QTEST(announcementText(f), "text");
}

// The body comes without "/tn ", is cut at " / ", and each part gets a space in front. Fewer than
// six parts are filled up with blank lines, more are kept, and the tail follows.
void TestChatTexts::announcementLines_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<Strings>("lines");
    const Strings tail{" Contact CAROL for information", "   ***"};
    QTest::newRow("form's text")
        << "Spring Cup / Dice Poker Tournament / In Lobby: Room 2 / Start Time - 8:00pm / "
           "Checkin is open / Bring friends / "
        << Strings{" Spring Cup",          " Dice Poker Tournament", " In Lobby: Room 2",
                   " Start Time - 8:00pm", " Checkin is open",       " Bring friends"} +
               tail;
    // Without a separator the body is an ordinary chat line, with no filling and no tail.
    QTest::newRow("no separator") << "hello" << Strings{"carol : hello"};
    QTest::newRow("one separator") << "a / b" << Strings{" a", " b", " ", " ", " ", " "} + tail;
    QTest::newRow("more than six")
        << "1 / 2 / 3 / 4 / 5 / 6 / 7 / 8"
        << Strings{" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8"} + tail;
    QTest::newRow("only separators") << " /  / " << Strings{" ", " ", " ", " ", " ", " "} + tail;
}

void TestChatTexts::announcementLines()
{
    QFETCH(QString, body);
    // The leading :: is needed: inside the class the bare name means this slot, not the function
    // under test.
    QTEST(::announcementLines("carol", body), "lines");
}

// The id ends at the first bar, and later bars belong to the text; without a bar there is no id.
// Empty pieces between "/r/" marks are kept, so "3|" still gives one empty line.
void TestChatTexts::news_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");
    QTest::addColumn<Strings>("lines");
    QTest::newRow("two lines") << "17|Line one/r/Line two"
                               << "17" << Strings{"Line one", "Line two"};
    QTest::newRow("no bar") << "just text"
                            << "" << Strings{"just text"};
    QTest::newRow("empty body") << "3|"
                                << "3" << Strings{""};
    QTest::newRow("trailing break") << "3|a/r/"
                                    << "3" << Strings{"a", ""};
    QTest::newRow("bars in body") << "4|a|b"
                                  << "4" << Strings{"a|b"};
}

void TestChatTexts::news()
{
    QFETCH(QString, text);
    const News n = splitNews(text);
    QTEST(n.id, "id");
    QTEST(n.lines, "lines");
}

// A 100 by 100 panel in a 400 by 400 area. Dropped at x 350 it would end at 450, so it goes to 400
// - 100 - 4 = 296; 300 ends exactly at the edge and stays.
void TestChatTexts::dragBounds_data()
{
    QTest::addColumn<QPoint>("dropped");
    QTest::addColumn<QPoint>("kept");
    QTest::newRow("inside") << QPoint(50, 60) << QPoint(50, 60);
    QTest::newRow("past left") << QPoint(-30, 60) << QPoint(4, 60);
    QTest::newRow("past top") << QPoint(50, 2) << QPoint(50, 4);
    QTest::newRow("past right") << QPoint(350, 60) << QPoint(296, 60);
    QTest::newRow("past bottom") << QPoint(50, 500) << QPoint(50, 296);
    QTest::newRow("just fits right") << QPoint(300, 300) << QPoint(300, 300);
}

void TestChatTexts::dragBounds()
{
    QFETCH(QPoint, dropped);
    QTEST(clampPanel(dropped, QSize(100, 100), QSize(400, 400)), "kept");
}

// Reading the file back checks writer and reader together. The last check looks at the raw bytes,
// because a mistake shared by both would cancel out in the round trip.
void TestChatTexts::rtfKeepsColours()
{
    ChatView log(ChatViewKind::MessageLog);
    log.appendLogLine("At 10:15:02 PM  You wrote to bob : ", 0x000080, true);
    // The part up to the first colon is the name, which the RTF must show in bold.
    log.appendNamedLine("bob: braces {x} \\ and caf\u00e9", 0x800000);
    bool ok = false;
    const QByteArray rtf = chatViewToRtf(log);
    const auto lines = readRtf(rtf, &ok);
    QVERIFY(ok);
    // Each line a paragraph, and the empty line after the last.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], qMakePair(QString("At 10:15:02 PM  You wrote to bob : "), 0x000080u));
    QCOMPARE(lines[1], qMakePair(QString("bob: braces {x} \\ and caf\u00e9"), 0x800000u));
    QCOMPARE(lines[2].first, QString());
    // The name part bold, the rest not, each in the line's colour (the second in the table).
    QVERIFY(rtf.contains("{\\cf2\\b bob:}{\\cf2  braces \\{x\\} \\\\ and caf\\u233?}"));
}

// Supplies main with an application object. The .moc file is included after it because a Q_OBJECT
// class declared in a .cpp file needs its meta-object code in the same file.
QTEST_MAIN(TestChatTexts)
#include "tst_chattexts.moc"
