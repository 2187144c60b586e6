// The decisions of hosting and joining that need no window: kind letters, the label, the cut
// of a hosting text, the join room, addresses and the game program's words.
#include "CatalogueText.h"
#include "HostingRules.h"

#include <QTest>

// The functions under test take plain values and return plain values, so the slots need no setup
// and can run alone.
class TestHostingRules : public QObject
{
    Q_OBJECT
private slots:
    void kindLetters_data();
    void kindLetters();
    void labels_data();
    void labels();
    void hostingTexts_data();
    void hostingTexts();
    void joinRooms_data();
    void joinRooms();
    void addresses_data();
    void addresses();
    void arguments_data();
    void arguments();
};

// The letters are chosen by priority: ADULT gives a, then either ladder gives t, then SLOW gives
// s, and a room with no marker gives e. The catalogue test checks the same function beside its
// joining counterpart, so a change of priority touches both tests.
void TestHostingRules::kindLetters_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("kind");
    QTest::newRow("plain") << "Dicenook"
                           << "e";
    QTest::newRow("adult") << "ADULTGlimmix"
                           << "a";
    QTest::newRow("vorn ladder") << "DicenookVORNLADDER"
                                 << "t";
    QTest::newRow("drall ladder") << "GlimmixDRALLADDER"
                                  << "t";
    QTest::newRow("slow") << "DicenookSLOW"
                          << "s";
    QTest::newRow("adult before slow") << "ADULTGlimmixSLOW"
                                       << "a";
    QTest::newRow("adult before ladder") << "ADULTGlimmixVORNLADDER"
                                         << "a";
    // SLOW stands first in the text, yet the answer is t: the priority of the markers decides, not
    // their position.
    QTest::newRow("ladder before slow") << "DicenookSLOWDRALLADDER"
                                        << "t";
    // Markers count in capitals only, so this name holds none and falls through to e.
    QTest::newRow("markers in small letters") << "adultdicenookslow"
                                              << "e";
    QTest::newRow("empty") << ""
                           << "e";
}

void TestHostingRules::kindLetters()
{
    QFETCH(QString, room);
    QFETCH(QString, kind);
    QCOMPARE(hostingRoomKindLetter(room), kind);
}

// The label shows the room's name, but its article is chosen from the first character of the base
// name. An upper-case vowel or a blank gives an, and the other characters tried here give a.
void TestHostingRules::labels_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("label");
    QTest::newRow("consonant") << "Dicenook"
                               << "Dicenook"
                               << "You are in a Dicenook Game";
    QTest::newRow("upper-case vowel") << "Echo"
                                      << "Echo"
                                      << "You are in an Echo Game";
    // Makes five rows, Ark to Urk. addRow formats the row's name, so a failure tells which vowel
    // it was.
    for (const char *vowel : {"A", "E", "I", "O", "U"})
        QTest::addRow("upper-case %s", vowel)
            << QString::fromLatin1(vowel) + "rk" << QString::fromLatin1(vowel) + "rk"
            << "You are in an " + QString::fromLatin1(vowel) + "rk Game";
    QTest::newRow("lower-case vowel") << "echo"
                                      << "echo"
                                      << "You are in a echo Game";
    // The label has two blanks after an: its own and the one the name begins with.
    QTest::newRow("a blank first") << " Dicenook"
                                   << " Dicenook"
                                   << "You are in an  Dicenook Game";
    QTest::newRow("Y is no vowel") << "Yarrow"
                                   << "Yarrow"
                                   << "You are in a Yarrow Game";
    // This row alone does not show which name picks the article, since ADULTEcho and Echo both
    // begin with a vowel; the next row does.
    QTest::newRow("adult room of a vowel game") << "ADULTEcho"
                                                << "Echo"
                                                << "You are in an ADULTEcho Game";
    // Room and base disagree on purpose. The room begins with O, which would give an, but the base
    // Dicenook begins with a consonant, so the label says a.
    QTest::newRow("ladder room of a consonant game") << "OboeVORNLADDER"
                                                     << "Dicenook"
                                                     << "You are in a OboeVORNLADDER Game";
    // An empty base name has no first character to look at, and the article falls back to a even
    // if the room is known.
    QTest::newRow("no base name") << "Dicenook"
                                  << ""
                                  << "You are in a Dicenook Game";
}

void TestHostingRules::labels()
{
    QFETCH(QString, room);
    QFETCH(QString, base);
    QFETCH(QString, label);
    QCOMPARE(hostingLabel(room, base), label);
}

// The host and the room are found by position, not by looking for a blank, a hyphen and a blank.
// The text is therefore cut correctly when the host's name has no hyphen in it.
void TestHostingRules::hostingTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("room");
    QTest::newRow("plain") << "alice - Dicenook"
                           << "alice"
                           << "Dicenook";
    // Cut at the first hyphen, one character taken off either side of it.
    QTest::newRow("hyphen in the host's name") << "al-ice - Dicenook"
                                               << "a"
                                               << "ce - Dicenook";
    // A hyphen in the room is harmless, because the one after alice comes first and the rest is
    // kept as it is.
    QTest::newRow("hyphen in the room") << "alice - Dice-nook"
                                        << "alice"
                                        << "Dice-nook";
    QTest::newRow("ladder room") << "bob - GlimmixVORNLADDER"
                                 << "bob"
                                 << "GlimmixVORNLADDER";
    // The hyphen is at position 5, so the host is the first 4 characters, alic, and the room
    // starts at position 7, icenook. The characters next to the hyphen are dropped without
    // checking that they are blanks.
    QTest::newRow("no blanks around the hyphen") << "alice-Dicenook"
                                                 << "alic"
                                                 << "icenook";
    // The hyphen is at position 0, so the host's length would be -1. QString::left returns the
    // whole text for a negative length, so this case needs care to give an empty host.
    QTest::newRow("hyphen first") << "- Dicenook"
                                  << ""
                                  << "Dicenook";
    // Without a hyphen both parts are empty; the text is not taken as a host's name.
    QTest::newRow("no hyphen") << "alice Dicenook"
                               << ""
                               << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestHostingRules::hostingTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(QString, room);
    const HostingTextParts parts = splitHostingText(text);
    QCOMPARE(parts.host, host);
    QCOMPARE(parts.room, room);
}

// The adult rooms of Glimmix and Tullop are joined under the game's name in small letters, with
// kind a and a question to the user. Ladder and slow rooms are joined under the base name with its
// capitals kept, as kind e and without a question.
void TestHostingRules::joinRooms_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("asks");
    QTest::newRow("plain") << "Dicenook"
                           << "Dicenook"
                           << "e" << false;
    QTest::newRow("adult glimmix") << "ADULTGlimmix"
                                   << "glimmix"
                                   << "a" << true;
    QTest::newRow("adult tullop") << "ADULTTullop"
                                  << "tullop"
                                  << "a" << true;
    QTest::newRow("adult glimmix slow") << "ADULTGlimmixSLOW"
                                        << "glimmix"
                                        << "a" << true;
    // For other games the ADULT prefix stays in the name and the kind is e, although hosting the
    // same room gives a.
    QTest::newRow("adult other game") << "ADULTDicenook"
                                      << "ADULTDicenook"
                                      << "e" << false;
    QTest::newRow("glimmix without adult") << "Glimmix"
                                           << "Glimmix"
                                           << "e" << false;
    QTest::newRow("vorn ladder") << "DicenookVORNLADDER"
                                 << "Dicenook"
                                 << "e" << false;
    QTest::newRow("drall ladder") << "GlimmixDRALLADDER"
                                  << "Glimmix"
                                  << "e" << false;
    QTest::newRow("slow") << "DicenookSLOW"
                          << "Dicenook"
                          << "e" << false;
}

void TestHostingRules::joinRooms()
{
    QFETCH(QString, room);
    QFETCH(QString, joined);
    QFETCH(QString, kind);
    QFETCH(bool, asks);
    const JoinRoom join = joinRoomOf(room);
    QCOMPARE(join.room, joined);
    QCOMPARE(join.kind, kind);
    QCOMPARE(join.adultQuestion, asks);
}

// An address is four parts of ASCII digits joined by single dots, each from 0 to 255. The text is
// not trimmed first, so a blank or a line break at either end makes it fail.
void TestHostingRules::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dotted");
    QTest::newRow("good") << "192.168.1.20" << true;
    QTest::newRow("all zero") << "0.0.0.0" << true;
    QTest::newRow("all highest") << "255.255.255.255" << true;
    QTest::newRow("256") << "256.1.1.1" << false;
    QTest::newRow("256 last") << "1.1.1.256" << false;
    QTest::newRow("four digits") << "1.1.1.1000" << false;
    QTest::newRow("three parts") << "1.2.3" << false;
    QTest::newRow("five parts") << "1.2.3.4.5" << false;
    QTest::newRow("letters") << "a.b.c.d" << false;
    QTest::newRow("a letter after a number") << "1.2.3.4a" << false;
    QTest::newRow("hex") << "0x1.2.3.4" << false;
    // QString::toInt reads +1 as 1, so a range check on the converted number would not be enough
    // to refuse this.
    QTest::newRow("sign") << "+1.2.3.4" << false;
    QTest::newRow("minus") << "1.-2.3.4" << false;
    QTest::newRow("blank inside") << "1.2. 3.4" << false;
    QTest::newRow("blank before") << " 1.2.3.4" << false;
    QTest::newRow("blank after") << "1.2.3.4 " << false;
    // In a regular expression, $ also matches just before a final line break, so a pattern that
    // ends with it would accept this text.
    QTest::newRow("line break after") << "1.2.3.4\n" << false;
    QTest::newRow("leading dot") << ".1.2.3" << false;
    QTest::newRow("trailing dot") << "1.2.3." << false;
    QTest::newRow("empty part") << "1..2.3" << false;
    QTest::newRow("dots only") << "..." << false;
    // These are Arabic-Indic digits, which Unicode also classes as digits; a check with
    // QChar::isDigit would let them through.
    QTest::newRow("other digits") << QString::fromUtf8("١.٢.٣.٤") << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("relay word") << "ASSISTED" << false;
    // The name stands for the loopback address, but it is not in dotted form, and the form is what
    // counts.
    QTest::newRow("host name") << "localhost" << false;
}

void TestHostingRules::addresses()
{
    QFETCH(QString, text);
    QFETCH(bool, dotted);
    QCOMPARE(isDottedIPv4(text), dotted);
}

// The game program gets its words by position: name, address, true for the host or false for a
// joiner, then the kind letter. A change of order here changes what the program reads.
void TestHostingRules::arguments_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("hosting");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("host") << "Me"
                          << "10.0.0.2" << true << "e"
                          << QStringList{"Me", "10.0.0.2", "true", "e"};
    QTest::newRow("joiner of an adult room") << "Me"
                                             << "1.2.3.4" << false << "a"
                                             << QStringList{"Me", "1.2.3.4", "false", "a"};
    // Every word stays one argument, blanks and all.
    QTest::newRow("blanks in a name") << "Mary Ann"
                                      << "127.0.0.1" << false << "t"
                                      << QStringList{"Mary Ann", "127.0.0.1", "false", "t"};
}

void TestHostingRules::arguments()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(bool, hosting);
    QFETCH(QString, kind);
    QFETCH(QStringList, words);
    QCOMPARE(gameArguments(name, address, hosting, kind), words);
}

QTEST_GUILESS_MAIN(TestHostingRules)
#include "tst_hostingrules.moc"
