// The messages of the dice game: what goes out, what is taken in, and how a stream of bytes
// from a peer that may be hostile is cut into messages, under every scramble key.
#include "DiceWire.h"

#include <QTest>

using namespace DiceWire;

Q_DECLARE_METATYPE(DiceWire::Message)

namespace {

// Its forbidden byte (DC1) is no symbol of the messages, so they keep their plain spelling.
constexpr quint16 plainKey = 0x1B5A;

// A key under which the byte scrambles to a line feed; the low byte plays no part.
constexpr quint16 keyForbidding(char byte)
{
    // XOR undoes itself, so putting '\n' ^ byte in the high half makes that byte scramble to '\n'.
    // For 'O' this is 0x4F ^ 0x0A = 0x45, giving key 0x455A. The cast to unsigned char keeps a
    // byte above 0x7F from being sign-extended into the shift.
    return quint16((('\n' ^ static_cast<unsigned char>(byte)) << 8) | 0x5A);
}

// True when the encoding is message bytes followed by exactly one terminator. The last byte is
// checked apart because the terminator is itself no message byte, so a second one earlier in the
// data fails the loop.
bool onlyMessageBytes(const QByteArray &encoded, quint16 key)
{
    // An empty array fails here, so the loop below always has a terminator to leave out.
    if (!encoded.endsWith(terminator(key)))
        return false;
    for (qsizetype i = 0; i + 1 < encoded.size(); ++i)
        if (!isMessageByte(encoded[i], key))
            return false;
    return true;
}

// Must match how the error texts spell a byte, since the tests search for this string in them:
// lower-case hex, two digits, so a line feed is 0x0a. Going through unsigned char keeps 0xC3 from
// turning into 0xffffffc3.
QString hex(char byte)
{
    return QStringLiteral("0x%1").arg(uint(static_cast<unsigned char>(byte)), 2, 16,
                                      QLatin1Char('0'));
}

// Names holding every kind of character: each printable ASCII byte (the message symbols,
// the stand-in and the terminator among them), and UTF-8 of two, three and four bytes.
QStringList namesOfEveryKind()
{
    QStringList names;
    QString ascii;
    // The loop ends with byte at 0x7F, which still fits a signed char; a limit of 0x7F itself
    // would overflow there and never end.
    for (char byte = ' '; byte <= '~'; ++byte)
        ascii += QLatin1Char(byte);
    // Cuts the printable characters into names of the greatest length allowed. The last piece may
    // be shorter, as mid() stops at the end of the string.
    for (qsizetype at = 0; at < ascii.size(); at += maxNameLength)
        names.append(ascii.mid(at, maxNameLength));
    names.append(QString::fromUtf8("Zoë 😀 Дмитрий"));
    // U+4E2D takes three bytes in UTF-8, and each of them has to be escaped, so this name is far
    // longer on the wire than its character count suggests.
    names.append(QString(maxNameLength, QChar(0x4E2D)));
    // U+00A0, U+FFFD and U+10FFFF. The middle one is the character a lenient UTF-8 decoder puts in
    // place of broken input, so a name that really holds it must not be taken for a decoding
    // error.
    names.append(QString::fromUtf8("\xC2\xA0\xEF\xBF\xBD\xF4\x8F\xBF\xBF"));
    return names;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data is not a test: it fills the table for the slot it is named after, so
// renaming one means renaming both.
class TestDiceWire : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void spelledExactly_data();
    void spelledExactly();
    void neverALineFeed();
    void underEveryKey_data();
    void underEveryKey();
    void refused_data();
    void refused();
    void cutIntoMessages_data();
    void cutIntoMessages();
    void oversizedTailIsRefusedBeforeItsEnd();
};

void TestDiceWire::roundTrip_data()
{
    QTest::addColumn<Message>("message");
    QTest::newRow("host greeting") << hostGreeting("alice", 5);
    QTest::newRow("join greeting") << joinGreeting("Bob99");
    // The apostrophe, blanks, dash and semicolon have to be escaped; a raw semicolon would end the
    // message in the middle of the name.
    QTest::newRow("name with blanks and marks") << joinGreeting("O'Neil - the 2nd; ok");
    // Goes out as -2DA-2D. The 'A' right after the first escape is itself a hex digit, so the
    // decoder must take exactly two digits after the mark.
    QTest::newRow("name with the escape mark") << hostGreeting("-A-", 1);
    QTest::newRow("name beyond ASCII") << hostGreeting(QString::fromUtf8("Zoë 😀 Дмитрий"), 99);
    QTest::newRow("longest name") << joinGreeting(QString(maxNameLength, QChar(0x4E2D)));
    QTest::newRow("roll") << roll(12, 6);
    QTest::newRow("last round") << roll(maxRounds, 1);
    QTest::newRow("goodbye") << goodbye();
}

// Encodes and decodes under the plain key and expects an equal message back. It cannot notice an
// encoder and decoder that are wrong in the same way; spelledExactly pins the bytes for that.
void TestDiceWire::roundTrip()
{
    QFETCH(Message, message);
    const QByteArray encoded = encode(message, plainKey);
    QVERIFY2(onlyMessageBytes(encoded, plainKey), encoded.constData());
    // The size bound covers the body alone, so the terminator is taken off before comparing.
    QVERIFY(encoded.size() - 1 <= maxMessageSize);
    QString error;
    // decode() expects a body without its terminator, the form in which takeMessages hands bodies
    // over. The view points into encoded, which therefore has to outlive the call.
    const auto decoded = decode(QByteArrayView(encoded).chopped(1), plainKey, &error);
    QVERIFY2(decoded, qPrintable(error));
    QCOMPARE(*decoded, message);
}

void TestDiceWire::spelledExactly_data()
{
    QTest::addColumn<quint16>("key");
    QTest::addColumn<Message>("message");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("host") << plainKey << hostGreeting("alice", 5) << QByteArray("HOST alice 5;");
    // A blank separates fields and '-' opens an escape, so inside a name both are written as the
    // mark and two upper-case hex digits: 0x20 becomes -20 and 0x2D becomes -2D.
    QTest::newRow("escaped") << plainKey << joinGreeting("a b-c") << QByteArray("JOIN a-20b-2Dc;");
    QTest::newRow("UTF-8 bytes") << plainKey << joinGreeting(QString::fromUtf8("é"))
                                 << QByteArray("JOIN -C3-A9;");
    QTest::newRow("roll") << plainKey << roll(3, 4) << QByteArray("ROLL 3 4;");
    QTest::newRow("bye") << plainKey << goodbye() << QByteArray("BYE;");

    // The forbidden byte goes as the stand-in wherever it occurs; the rest is unchanged.
    QTest::newRow("letter forbidden")
        << keyForbidding('O') << hostGreeting("Bob O", 5) << QByteArray("H.ST Bob-20. 5;");
    QTest::newRow("digit forbidden")
        << keyForbidding('1') << hostGreeting("x1", 10) << QByteArray("HOST x. .0;");
    QTest::newRow("hex digit of an escape forbidden")
        << keyForbidding('A') << joinGreeting(QString::fromUtf8("é")) << QByteArray("JOIN -C3-.9;");
    QTest::newRow("blank forbidden") << keyForbidding(' ') << roll(3, 4) << QByteArray("ROLL.3.4;");
    QTest::newRow("escape mark forbidden")
        << keyForbidding('-') << joinGreeting("a b") << QByteArray("JOIN a.20b;");
    QTest::newRow("terminator forbidden") << keyForbidding(';') << goodbye() << QByteArray("BYE.");
    // A dot in a name is escaped as -2E under this key as under the others. That leaves a raw dot
    // free to mean the forbidden byte and nothing else.
    QTest::newRow("stand-in forbidden")
        << keyForbidding('.') << joinGreeting("a.b") << QByteArray("JOIN a-2Eb;");
    // A high byte of zero scrambles nothing, so the forbidden byte is the line feed itself. The
    // encoder escapes the one in the name as -0A; it does not reject the name, which the decoder
    // would.
    QTest::newRow("line feed itself forbidden")
        << quint16(0x00FF) << joinGreeting("a\nb") << QByteArray("JOIN a-0Ab;");
}

void TestDiceWire::spelledExactly()
{
    QFETCH(quint16, key);
    QFETCH(Message, message);
    QFETCH(QByteArray, encoded);
    QCOMPARE(encode(message, key), encoded);
}

void TestDiceWire::neverALineFeed()
{
    // Every character of the first planes in a name, refused names included: whatever a
    // name holds, the bytes sent stay in the message set.
    for (uint code = 1; code < 0x3000; ++code) {
        // The range stops below the surrogates at 0xD800, so one UTF-16 unit is a whole character.
        // The letters on both sides keep it in the middle of the name.
        const QString name = QStringLiteral("x") + QChar(char16_t(code)) + QStringLiteral("y");
        const QByteArray encoded = encode(hostGreeting(name, 7), plainKey);
        QVERIFY2(onlyMessageBytes(encoded, plainKey), qPrintable(QString::number(code, 16)));
        QVERIFY(!encoded.contains('\n'));
        QVERIFY(!encoded.contains('\r'));
    }
    for (int round = 1; round <= maxRounds; ++round)
        for (int value = 1; value <= 6; ++value)
            QVERIFY(onlyMessageBytes(encode(roll(round, value), plainKey), plainKey));
    // The sets must stay disjoint: if the terminator counted as a message byte, a body could
    // contain it and would be cut in two.
    QVERIFY(!isMessageByte('\n', plainKey));
    QVERIFY(!isMessageByte('\r', plainKey));
    QVERIFY(!isMessageByte(terminator(plainKey), plainKey));
}

void TestDiceWire::underEveryKey_data()
{
    // Only the key's high byte scrambles, so its 256 values stand for all 65536 keys; the low
    // byte varies to show it plays no part.
    QTest::addColumn<quint16>("key");
    // The shift binds tighter than the OR, so mask 0x1B gives key 0x1BBE. That forbids the same
    // byte as plainKey although the low bytes differ.
    for (int mask = 0; mask <= 0xFF; ++mask)
        QTest::addRow("mask 0x%02x", mask) << quint16(mask << 8 | (mask ^ 0xA5));
}

// Sends every kind of message under one key, checks each encoding by itself, then joins them all
// into one stream and cuts it apart again. The later steps rely on messages and stream holding the
// same messages in the same order.
void TestDiceWire::underEveryKey()
{
    QFETCH(quint16, key);
    const char forbidden = forbiddenByte(key);
    // The XOR is computed as int and can be negative where char is signed, so both sides are
    // narrowed to unsigned char before they are compared.
    QCOMPARE(static_cast<unsigned char>(forbidden ^ '\n'), static_cast<unsigned char>(key >> 8));
    // A key that forbids no symbol of the plain spelling leaves every message as it was.
    const bool spellingChanges = isMessageByte(forbidden, plainKey) || forbidden == ';';

    QList<Message> messages;
    for (const QString &name : namesOfEveryKind()) {
        // Everything decoded below needs an acceptable name, so a name that breaks the rules is
        // reported here and not as a puzzling decode failure.
        QVERIFY2(nameProblem(name).isEmpty(), qPrintable(name));
        messages << hostGreeting(name, maxRounds) << joinGreeting(name);
    }
    for (int round = 1; round <= maxRounds; ++round)
        for (int value = 1; value <= 6; ++value)
            messages << roll(round, value);
    messages << goodbye();

    const char end = terminator(key);
    QVERIFY(end != '\n' && end != forbidden);
    QByteArray stream;
    for (const Message &message : std::as_const(messages)) {
        const QByteArray encoded = encode(message, key);
        QVERIFY2(onlyMessageBytes(encoded, key), encoded.constData());
        QVERIFY2(!encoded.contains('\n') && !encoded.contains(forbidden), encoded.constData());
        QVERIFY(encoded.size() - 1 <= maxMessageSize);
        const QByteArray plain = encode(message, plainKey);
        if (!spellingChanges)
            QCOMPARE(encoded, plain);
        QString error;
        const auto decoded = decode(QByteArrayView(encoded).chopped(1), key, &error);
        QVERIFY2(decoded, qPrintable(error));
        QCOMPARE(*decoded, message);
        // The plain spelling, where it holds the forbidden byte, is refused.
        if (plain.chopped(1).contains(forbidden)) {
            QVERIFY(!decode(QByteArrayView(plain).chopped(1), key, &error));
            QVERIFY2(error.contains(hex(forbidden)), qPrintable(error));
        }
        // Only messages known to decode are added. The encodings of refused names further down
        // stay out, or the final comparison would fail on them.
        stream += encoded;
    }

    // Refused names too: whatever a name holds, no byte sent cuts the relay's line.
    for (int code = 1; code < 0x80; ++code) {
        const QString name = QStringLiteral("x") + QChar(char16_t(code)) + QStringLiteral("y");
        const QByteArray encoded = encode(joinGreeting(name), key);
        QVERIFY2(onlyMessageBytes(encoded, key), qPrintable(hex(char(code))));
        QVERIFY(!encoded.contains('\n') && !encoded.contains(forbidden));
    }

    // The stream of them all is cut back into the same messages.
    QByteArray buffer = stream;
    QList<QByteArray> bodies;
    QString error;
    // takeMessages appends each body without its terminator and removes what it took from the
    // buffer, so an empty buffer afterwards shows that nothing was left over.
    QVERIFY2(takeMessages(buffer, key, &bodies, &error), qPrintable(error));
    QVERIFY(buffer.isEmpty());
    QCOMPARE(bodies.size(), messages.size());
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        const auto decoded = decode(bodies[i], key, &error);
        QVERIFY2(decoded, qPrintable(error));
        QCOMPARE(*decoded, messages[i]);
    }

    // The forbidden byte anywhere in a message is refused, however the message goes on.
    const QByteArray bye = encode(goodbye(), key);
    // Puts the byte before, behind and inside the word. The inner one is built as a QByteArray
    // because adding a char to the literal "BY" would move the pointer instead of joining text.
    for (const QByteArray &body : {forbidden + bye.chopped(1), bye.chopped(1) + forbidden,
                                   "BY" + QByteArray(1, forbidden) + "E"}) {
        QVERIFY(!decode(body, key, &error));
        QVERIFY2(error.contains(hex(forbidden)), qPrintable(error));
    }
    buffer = bye + "BY" + forbidden + end;
    // takeMessages adds to the list it is given, so the bodies of the whole stream have to go
    // before this result can be compared.
    bodies.clear();
    error.clear();
    QVERIFY(!takeMessages(buffer, key, &bodies, &error));
    // A bad byte stops the cutting but does not take back what came before it: the goodbye ahead
    // of it is still delivered.
    QCOMPARE(bodies, QList<QByteArray>{bye.chopped(1)});
    QVERIFY2(error.contains(hex(forbidden)), qPrintable(error));
}

void TestDiceWire::refused_data()
{
    QTest::addColumn<quint16>("key");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << plainKey << QByteArray("");
    QTest::newRow("unknown word") << plainKey << QByteArray("HELLO alice");
    QTest::newRow("lower case word") << plainKey << QByteArray("bye");
    QTest::newRow("goodbye with a word") << plainKey << QByteArray("BYE now");
    QTest::newRow("host without rounds") << plainKey << QByteArray("HOST alice");
    QTest::newRow("host with no rounds") << plainKey << QByteArray("HOST alice 0");
    QTest::newRow("host with too many rounds") << plainKey << QByteArray("HOST alice 100");
    // Each number has one accepted spelling, so 05 is refused although its value, 5, is within the
    // range.
    QTest::newRow("rounds with a leading zero") << plainKey << QByteArray("HOST alice 05");
    QTest::newRow("two blanks") << plainKey << QByteArray("HOST  alice 5");
    QTest::newRow("trailing blank") << plainKey << QByteArray("JOIN alice ");
    QTest::newRow("join with rounds") << plainKey << QByteArray("JOIN alice 5");
    QTest::newRow("empty name") << plainKey << QByteArray("JOIN ");
    QTest::newRow("cut escape") << plainKey << QByteArray("JOIN ab-2");
    QTest::newRow("lower-case escape") << plainKey << QByteArray("JOIN a-2d");
    QTest::newRow("escape of a non-hex digit") << plainKey << QByteArray("JOIN a-2G");
    // -41 is a well-formed escape for 'A', which could have been sent plainly. Refusing it leaves
    // one spelling per name.
    QTest::newRow("escaped letter") << plainKey << QByteArray("JOIN -41lice");
    QTest::newRow("escaped line feed") << plainKey << QByteArray("JOIN a-0Ab");
    // 0xC3 opens a two-byte UTF-8 sequence and nothing follows it. The escape itself is correct,
    // so only the check of the decoded bytes can catch this.
    QTest::newRow("broken UTF-8") << plainKey << QByteArray("JOIN a-C3");
    QTest::newRow("name too long")
        << plainKey << QByteArray("JOIN " + QByteArray(maxNameLength + 1, 'a'));
    QTest::newRow("roll without value") << plainKey << QByteArray("ROLL 1");
    QTest::newRow("roll of round 0") << plainKey << QByteArray("ROLL 0 3");
    QTest::newRow("roll of 0") << plainKey << QByteArray("ROLL 1 0");
    QTest::newRow("roll of 7") << plainKey << QByteArray("ROLL 1 7");
    QTest::newRow("roll past the last round") << plainKey << QByteArray("ROLL 100 3");
    QTest::newRow("negative roll") << plainKey << QByteArray("ROLL 1 -3");
    QTest::newRow("terminator inside") << plainKey << QByteArray("BYE;");
    QTest::newRow("line feed inside") << plainKey << QByteArray("BYE\n");
    QTest::newRow("stand-in where nothing is forbidden") << plainKey << QByteArray("JOIN a.b");
    // The sender must write H.ST under this key, so a raw 'O' shows that the bytes were not
    // encoded for it.
    QTest::newRow("forbidden letter in a word") << keyForbidding('O') << QByteArray("HOST al 5");
    QTest::newRow("forbidden letter in a name") << keyForbidding('a') << QByteArray("JOIN alice");
    QTest::newRow("forbidden digit") << keyForbidding('3') << QByteArray("ROLL 1 3");
    QTest::newRow("forbidden blank") << keyForbidding(' ') << QByteArray("ROLL 1 3");
    QTest::newRow("forbidden terminator") << keyForbidding(';') << QByteArray("BYE;");
    QTest::newRow("terminator stand-in inside") << keyForbidding(';') << QByteArray("BYE.");
    QTest::newRow("forbidden stand-in") << keyForbidding('.') << QByteArray("JOIN a.b");
}

// Asks only that an explanation is given, not which one, so the wording of the errors can change
// without touching the table.
void TestDiceWire::refused()
{
    QFETCH(quint16, key);
    QFETCH(QByteArray, body);
    QString error;
    QVERIFY(!decode(body, key, &error));
    QVERIFY(!error.isEmpty());
}

// Each chunk stands for one read from the peer. The left column is compared only in rows that
// succeed; in failing rows it is a filler, because the buffer's content after a refusal is not
// checked.
void TestDiceWire::cutIntoMessages_data()
{
    QTest::addColumn<quint16>("key");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("bodies");
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<bool>("ok");

    QTest::newRow("one whole") << plainKey << QList<QByteArray>{"BYE;"} << QList<QByteArray>{"BYE"}
                               << QByteArray() << true;
    QTest::newRow("joined in one read")
        << plainKey << QList<QByteArray>{"HOST a 2;ROLL 1 3;BYE;"}
        << QList<QByteArray>{"HOST a 2", "ROLL 1 3", "BYE"} << QByteArray() << true;
    QTest::newRow("split inside a message")
        << plainKey << QList<QByteArray>{"ROL", "L 1 ", "3;RO"} << QList<QByteArray>{"ROLL 1 3"}
        << QByteArray("RO") << true;
    QTest::newRow("split at the terminator")
        << plainKey << QList<QByteArray>{"ROLL 1 3", ";", "BYE", ";"}
        << QList<QByteArray>{"ROLL 1 3", "BYE"} << QByteArray() << true;
    QTest::newRow("byte by byte") << plainKey
                                  << QList<QByteArray>{"J", "O", "I", "N", " ", "b", ";"}
                                  << QList<QByteArray>{"JOIN b"} << QByteArray() << true;
    // Cutting does not judge content: a lone terminator yields an empty body, and it is left to
    // decode() to refuse that.
    QTest::newRow("empty reads and an empty message")
        << plainKey << QList<QByteArray>{"", ";", ""} << QList<QByteArray>{""} << QByteArray()
        << true;
    QTest::newRow("longest body") << plainKey
                                  << QList<QByteArray>{QByteArray(maxMessageSize, 'a') + ";"}
                                  << QList<QByteArray>{QByteArray(maxMessageSize, 'a')}
                                  << QByteArray() << true;
    QTest::newRow("one byte too long")
        << plainKey << QList<QByteArray>{QByteArray(maxMessageSize + 1, 'a') + ";"}
        << QList<QByteArray>{} << QByteArray() << false;
    // The goodbye is taken out first and does not count towards the bound. With a bound of 100 the
    // rest is 50 + 51 = 101 bytes, one too many even without a terminator. This needs an even
    // bound; an odd one would only be reached, not passed.
    QTest::newRow("too long over several reads, messages before it kept")
        << plainKey
        << QList<QByteArray>{"BYE;" + QByteArray(maxMessageSize / 2, 'a'),
                             QByteArray(maxMessageSize / 2 + 1, 'b')}
        << QList<QByteArray>{"BYE"} << QByteArray() << false;
    QTest::newRow("line feed") << plainKey << QList<QByteArray>{"BYE;", "ROLL 1\n3;"}
                               << QList<QByteArray>{"BYE"} << QByteArray() << false;
    QTest::newRow("line feed as a terminator")
        << plainKey << QList<QByteArray>{"BYE\n"} << QList<QByteArray>{} << QByteArray() << false;
    QTest::newRow("carriage return")
        << plainKey << QList<QByteArray>{"BYE\r;"} << QList<QByteArray>{} << QByteArray() << false;
    // The length is given because the constructor would otherwise stop at the NUL and drop the
    // bytes behind it.
    QTest::newRow("NUL") << plainKey << QList<QByteArray>{QByteArray("BY\0E;", 5)}
                         << QList<QByteArray>{} << QByteArray() << false;
    QTest::newRow("high byte") << plainKey << QList<QByteArray>{"JOIN \xC3\xA9;"}
                               << QList<QByteArray>{} << QByteArray() << false;
    QTest::newRow("other punctuation") << plainKey << QList<QByteArray>{"JOIN a.b;"}
                                       << QList<QByteArray>{} << QByteArray() << false;

    QTest::newRow("letter forbidden, spelled by the stand-in")
        << keyForbidding('O') << QList<QByteArray>{"H.ST a 2;R.LL 1 3;BYE;"}
        << QList<QByteArray>{"H.ST a 2", "R.LL 1 3", "BYE"} << QByteArray() << true;
    QTest::newRow("letter forbidden, sent as it is")
        << keyForbidding('O') << QList<QByteArray>{"BYE;", "ROLL 1 3;"} << QList<QByteArray>{"BYE"}
        << QByteArray() << false;
    QTest::newRow("terminator forbidden, the stand-in ends messages")
        << keyForbidding(';') << QList<QByteArray>{"BYE.ROLL 1 3.RO"}
        << QList<QByteArray>{"BYE", "ROLL 1 3"} << QByteArray("RO") << true;
    QTest::newRow("terminator forbidden, sent as it is")
        << keyForbidding(';') << QList<QByteArray>{"BYE.BYE;"} << QList<QByteArray>{"BYE"}
        << QByteArray() << false;
    QTest::newRow("stand-in forbidden") << keyForbidding('.') << QList<QByteArray>{"JOIN a.b;"}
                                        << QList<QByteArray>{} << QByteArray() << false;
}

// Feeds the chunks one after another into a single buffer, as a connection would, and stops at the
// first refusal. The bodies taken are compared for failing rows too, as messages ahead of the bad
// bytes must survive.
void TestDiceWire::cutIntoMessages()
{
    QFETCH(quint16, key);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, bodies);
    QFETCH(QByteArray, left);
    QFETCH(bool, ok);

    QByteArray buffer;
    QList<QByteArray> taken;
    bool allTaken = true;
    QString error;
    for (const QByteArray &chunk : chunks) {
        buffer += chunk;
        if (!takeMessages(buffer, key, &taken, &error)) {
            allTaken = false;
            break;
        }
    }
    QCOMPARE(allTaken, ok);
    QCOMPARE(taken, bodies);
    if (ok)
        QCOMPARE(buffer, left);
    else
        QVERIFY(!error.isEmpty());
}

// 'z' is an allowed message byte and not the terminator, so length is the only thing that can be
// refused. Seven bytes go in per round: with a bound of 100, 98 still pass and 105 do not.
void TestDiceWire::oversizedTailIsRefusedBeforeItsEnd()
{
    // A peer that never sends a terminator is caught as soon as it passes the bound, so the
    // buffer never holds more than one message's worth.
    QByteArray buffer;
    QList<QByteArray> taken;
    QString error;
    qsizetype fed = 0;
    while (takeMessages(buffer, plainKey, &taken, &error)) {
        QVERIFY(buffer.size() <= maxMessageSize);
        buffer += QByteArray(7, 'z');
        fed += 7;
        // Ends the loop with a failure if the bound is never enforced; without it the test would
        // go on feeding bytes.
        QVERIFY(fed < 10 * maxMessageSize);
    }
    // The error has to name the limit, which shows that the refusal was for size and not for a
    // byte.
    QVERIFY(error.contains(QString::number(maxMessageSize)));
    QVERIFY(taken.isEmpty());
}

// Runs the tests with a core application, without the GUI module or a display.
QTEST_GUILESS_MAIN(TestDiceWire)
#include "tst_dicewire.moc"
