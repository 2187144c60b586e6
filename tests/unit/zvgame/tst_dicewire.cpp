// The messages of the dice game: what goes out, what is taken in, and how a stream of bytes
// from a peer that may be hostile is cut into messages.
#include "DiceWire.h"

#include <QTest>

using namespace DiceWire;

Q_DECLARE_METATYPE(DiceWire::Message)

namespace {

bool onlyMessageBytes(const QByteArray &encoded)
{
    if (!encoded.endsWith(terminator))
        return false;
    for (qsizetype i = 0; i + 1 < encoded.size(); ++i)
        if (!isMessageByte(encoded[i]))
            return false;
    return true;
}

} // namespace

class TestDiceWire : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void spelledExactly_data();
    void spelledExactly();
    void neverALineFeed();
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
    QTest::newRow("name with blanks and marks") << joinGreeting("O'Neil - the 2nd; ok");
    QTest::newRow("name with the escape mark") << hostGreeting("-A-", 1);
    QTest::newRow("name beyond ASCII") << hostGreeting(QString::fromUtf8("Zoë 😀 Дмитрий"), 99);
    QTest::newRow("longest name") << joinGreeting(QString(maxNameLength, QChar(0x4E2D)));
    QTest::newRow("roll") << roll(12, 6);
    QTest::newRow("last round") << roll(maxRounds, 1);
    QTest::newRow("goodbye") << goodbye();
}

void TestDiceWire::roundTrip()
{
    QFETCH(Message, message);
    const QByteArray encoded = encode(message);
    QVERIFY2(onlyMessageBytes(encoded), encoded.constData());
    QVERIFY(encoded.size() - 1 <= maxMessageSize);
    QString error;
    const auto decoded = decode(QByteArrayView(encoded).chopped(1), &error);
    QVERIFY2(decoded, qPrintable(error));
    QCOMPARE(*decoded, message);
}

void TestDiceWire::spelledExactly_data()
{
    QTest::addColumn<Message>("message");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("host") << hostGreeting("alice", 5) << QByteArray("HOST alice 5;");
    QTest::newRow("escaped") << joinGreeting("a b-c") << QByteArray("JOIN a-20b-2Dc;");
    QTest::newRow("UTF-8 bytes") << joinGreeting(QString::fromUtf8("é"))
                                 << QByteArray("JOIN -C3-A9;");
    QTest::newRow("roll") << roll(3, 4) << QByteArray("ROLL 3 4;");
    QTest::newRow("bye") << goodbye() << QByteArray("BYE;");
}

void TestDiceWire::spelledExactly()
{
    QFETCH(Message, message);
    QFETCH(QByteArray, encoded);
    QCOMPARE(encode(message), encoded);
}

void TestDiceWire::neverALineFeed()
{
    // Every character of the first planes in a name, refused names included: whatever a
    // name holds, the bytes sent stay in the message set.
    for (uint code = 1; code < 0x3000; ++code) {
        const QString name = QStringLiteral("x") + QChar(char16_t(code)) + QStringLiteral("y");
        const QByteArray encoded = encode(hostGreeting(name, 7));
        QVERIFY2(onlyMessageBytes(encoded), qPrintable(QString::number(code, 16)));
        QVERIFY(!encoded.contains('\n'));
        QVERIFY(!encoded.contains('\r'));
    }
    for (int round = 1; round <= maxRounds; ++round)
        for (int value = 1; value <= 6; ++value)
            QVERIFY(onlyMessageBytes(encode(roll(round, value))));
    QVERIFY(!isMessageByte('\n'));
    QVERIFY(!isMessageByte('\r'));
    QVERIFY(!isMessageByte(terminator));
}

void TestDiceWire::refused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("unknown word") << QByteArray("HELLO alice");
    QTest::newRow("lower case word") << QByteArray("bye");
    QTest::newRow("goodbye with a word") << QByteArray("BYE now");
    QTest::newRow("host without rounds") << QByteArray("HOST alice");
    QTest::newRow("host with no rounds") << QByteArray("HOST alice 0");
    QTest::newRow("host with too many rounds") << QByteArray("HOST alice 100");
    QTest::newRow("rounds with a leading zero") << QByteArray("HOST alice 05");
    QTest::newRow("two blanks") << QByteArray("HOST  alice 5");
    QTest::newRow("trailing blank") << QByteArray("JOIN alice ");
    QTest::newRow("join with rounds") << QByteArray("JOIN alice 5");
    QTest::newRow("empty name") << QByteArray("JOIN ");
    QTest::newRow("cut escape") << QByteArray("JOIN ab-2");
    QTest::newRow("lower-case escape") << QByteArray("JOIN a-2d");
    QTest::newRow("escape of a non-hex digit") << QByteArray("JOIN a-2G");
    QTest::newRow("escaped letter") << QByteArray("JOIN -41lice");
    QTest::newRow("escaped line feed") << QByteArray("JOIN a-0Ab");
    QTest::newRow("broken UTF-8") << QByteArray("JOIN a-C3");
    QTest::newRow("name too long") << QByteArray("JOIN " + QByteArray(maxNameLength + 1, 'a'));
    QTest::newRow("roll without value") << QByteArray("ROLL 1");
    QTest::newRow("roll of round 0") << QByteArray("ROLL 0 3");
    QTest::newRow("roll of 0") << QByteArray("ROLL 1 0");
    QTest::newRow("roll of 7") << QByteArray("ROLL 1 7");
    QTest::newRow("roll past the last round") << QByteArray("ROLL 100 3");
    QTest::newRow("negative roll") << QByteArray("ROLL 1 -3");
}

void TestDiceWire::refused()
{
    QFETCH(QByteArray, body);
    QString error;
    QVERIFY(!decode(body, &error));
    QVERIFY(!error.isEmpty());
}

void TestDiceWire::cutIntoMessages_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("bodies");
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<bool>("ok");

    QTest::newRow("one whole") << QList<QByteArray>{"BYE;"} << QList<QByteArray>{"BYE"}
                               << QByteArray() << true;
    QTest::newRow("joined in one read")
        << QList<QByteArray>{"HOST a 2;ROLL 1 3;BYE;"}
        << QList<QByteArray>{"HOST a 2", "ROLL 1 3", "BYE"} << QByteArray() << true;
    QTest::newRow("split inside a message")
        << QList<QByteArray>{"ROL", "L 1 ", "3;RO"} << QList<QByteArray>{"ROLL 1 3"}
        << QByteArray("RO") << true;
    QTest::newRow("split at the terminator")
        << QList<QByteArray>{"ROLL 1 3", ";", "BYE", ";"} << QList<QByteArray>{"ROLL 1 3", "BYE"}
        << QByteArray() << true;
    QTest::newRow("byte by byte") << QList<QByteArray>{"J", "O", "I", "N", " ", "b", ";"}
                                  << QList<QByteArray>{"JOIN b"} << QByteArray() << true;
    QTest::newRow("empty reads and an empty message")
        << QList<QByteArray>{"", ";", ""} << QList<QByteArray>{""} << QByteArray() << true;
    QTest::newRow("longest body") << QList<QByteArray>{QByteArray(maxMessageSize, 'a') + ";"}
                                  << QList<QByteArray>{QByteArray(maxMessageSize, 'a')}
                                  << QByteArray() << true;
    QTest::newRow("one byte too long")
        << QList<QByteArray>{QByteArray(maxMessageSize + 1, 'a') + ";"} << QList<QByteArray>{}
        << QByteArray() << false;
    QTest::newRow("too long over several reads, messages before it kept")
        << QList<QByteArray>{"BYE;" + QByteArray(maxMessageSize / 2, 'a'),
                             QByteArray(maxMessageSize / 2 + 1, 'b')}
        << QList<QByteArray>{"BYE"} << QByteArray() << false;
    QTest::newRow("line feed") << QList<QByteArray>{"BYE;", "ROLL 1\n3;"}
                               << QList<QByteArray>{"BYE"} << QByteArray() << false;
    QTest::newRow("line feed as a terminator")
        << QList<QByteArray>{"BYE\n"} << QList<QByteArray>{} << QByteArray() << false;
    QTest::newRow("carriage return")
        << QList<QByteArray>{"BYE\r;"} << QList<QByteArray>{} << QByteArray() << false;
    QTest::newRow("NUL") << QList<QByteArray>{QByteArray("BY\0E;", 5)} << QList<QByteArray>{}
                         << QByteArray() << false;
    QTest::newRow("high byte") << QList<QByteArray>{"JOIN \xC3\xA9;"} << QList<QByteArray>{}
                               << QByteArray() << false;
    QTest::newRow("other punctuation")
        << QList<QByteArray>{"JOIN a.b;"} << QList<QByteArray>{} << QByteArray() << false;
}

void TestDiceWire::cutIntoMessages()
{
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
        if (!takeMessages(buffer, &taken, &error)) {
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

void TestDiceWire::oversizedTailIsRefusedBeforeItsEnd()
{
    // A peer that never sends a terminator is caught as soon as it passes the bound, so the
    // buffer never holds more than one message's worth.
    QByteArray buffer;
    QList<QByteArray> taken;
    QString error;
    qsizetype fed = 0;
    while (takeMessages(buffer, &taken, &error)) {
        QVERIFY(buffer.size() <= maxMessageSize);
        buffer += QByteArray(7, 'z');
        fed += 7;
        QVERIFY(fed < 10 * maxMessageSize);
    }
    QVERIFY(error.contains(QString::number(maxMessageSize)));
    QVERIFY(taken.isEmpty());
}

QTEST_GUILESS_MAIN(TestDiceWire)
#include "tst_dicewire.moc"
