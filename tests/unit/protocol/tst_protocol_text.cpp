// The cut rule, the scrambler and the 8-bit wire text.
#include "EncryptIt.h"
#include "QuarnUtils.h"
#include "WireText.h"

#include <QTest>

// The tests cover three steps a line goes through: cutting fields at a separator, scrambling
// bytes, and converting between text and single-byte wire form. The scrambler's text form builds
// on that conversion.
class TestProtocolText : public QObject
{
    Q_OBJECT
private slots:
    void splitFirst_data();
    void splitFirst();
    void splitFirstViewsAgree();
    void scrambleBytes_data();
    void scrambleBytes();
    void scrambleTextUsesCodePageBytes();
    void wireTextRoundTripsEveryByte();
    void wireTextUnrepresentable();
};

// The head is what the call returns and the rest is what it leaves in its argument; the separator
// goes to neither. "a|" and "a" therefore give the same result.
void TestProtocolText::splitFirst_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("rest");
    QTest::newRow("two fields") << "a|b"
                                << "a"
                                << "b";
    QTest::newRow("no separator") << "abc"
                                  << "abc"
                                  << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("leading separator") << "|x"
                                       << ""
                                       << "x";
    QTest::newRow("trailing separator") << "a|"
                                        << "a"
                                        << "";
    QTest::newRow("empty middle field") << "a||b"
                                        << "a"
                                        << "|b";
    QTest::newRow("only the first is cut") << "a|b|c"
                                           << "a"
                                           << "b|c";
}

void TestProtocolText::splitFirst()
{
    QFETCH(QString, input);
    QFETCH(QString, head);
    QFETCH(QString, rest);
    // SplitFirst shortens its argument, so it works on a copy.
    QString working = input;
    QCOMPARE(SplitFirst(working, QLatin1Char('|')), head);
    QCOMPARE(working, rest);
}

void TestProtocolText::splitFirstViewsAgree()
{
    // Fields cut from the bytes and from the text must agree, including a trailing separator
    // (no extra field) and an empty middle field (stops list loops).
    const QByteArray line = "x||y|z|";
    // The view only refers to the bytes, so line has to outlive the loop.
    QByteArrayView bytes(line);
    QString text = QString::fromLatin1(line);
    QStringList fromBytes, fromText;
    // The loop ends when nothing is left, not at an empty field: "x||y|z|" gives x, an empty
    // field, y and z, and the last separator leaves nothing for a fifth.
    while (!bytes.isEmpty())
        fromBytes << QString::fromLatin1(SplitFirst(bytes, '|'));
    while (!text.isEmpty())
        fromText << SplitFirst(text, QLatin1Char('|'));
    QCOMPARE(fromBytes, QStringList({"x", "", "y", "z"}));
    QCOMPARE(fromText, fromBytes);
}

void TestProtocolText::scrambleBytes_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("scrambled");
    QTest::newRow("empty stays empty") << QByteArray() << 0x1B5A << QByteArray();
    // Each byte is XORed with the key's high byte: 0x41 ^ 0x20 = 0x61, so "A" becomes "a".
    QTest::newRow("high byte only") << QByteArray("AB") << 0x2000 << QByteArray("ab");
    QTest::newRow("low byte plays no part") << QByteArray("AB") << 0x20FF << QByteArray("ab");
    QTest::newRow("zero key") << QByteArray("PING|") << 0x00FF << QByteArray("PING|");
    // 0x80 ^ 0x80 gives a zero byte, so the length is passed explicitly; without it the expected
    // array would stop before that byte.
    QTest::newRow("high bytes") << QByteArray("\xFF\x80", 2) << 0x8000 << QByteArray("\x7F\x00", 2);
}

// Both directions are checked against fixed bytes, since a round trip alone would also pass if
// neither call changed anything.
void TestProtocolText::scrambleBytes()
{
    QFETCH(QByteArray, plain);
    QFETCH(int, key);
    QFETCH(QByteArray, scrambled);
    QCOMPARE(Encrypt(plain, quint16(key)), scrambled);
    QCOMPARE(Decrypt(scrambled, quint16(key)), plain);
}

void TestProtocolText::scrambleTextUsesCodePageBytes()
{
    // U+20AC is byte 0x80 in Windows-1252; 0x80 ^ 0x01 = 0x81, which maps to U+0081.
    QCOMPARE(Encrypt(QString(QChar(0x20AC)), 0x0100), QString(QChar(0x0081)));
    const QString password = QStringLiteral("s3cr\u00E9t\u20AC|^");
    QCOMPARE(Decrypt(Encrypt(password, 0x1B5A), 0x1B5A), password);
    // One character is one byte in the code page, so scrambling keeps the length.
    QCOMPARE(Encrypt(password, 0x1B5A).size(), password.size());
}

// Scrambling can produce any byte value, so all 256 must survive the conversion. Bytes without a
// Windows-1252 character, such as 0x81, map to the code point of the same number.
void TestProtocolText::wireTextRoundTripsEveryByte()
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = fromWire(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(toWire(text), all);
    QCOMPARE(text[0x80], QChar(0x20AC));
    QCOMPARE(text[0x81], QChar(0x0081));
    QCOMPARE(text[0xE9], QChar(0x00E9));
}

void TestProtocolText::wireTextUnrepresentable()
{
    // Replacement goes by UTF-16 unit: U+4E2D is one unit and gives one "?", U+1F600 is a
    // surrogate pair and gives two.
    QCOMPARE(toWire(QStringLiteral("a\u4E2Db\U0001F600")), QByteArray("a?b??"));
}

QTEST_GUILESS_MAIN(TestProtocolText)
#include "tst_protocol_text.moc"
