// The text form of colours: names where a colour has one, "$" and hex digits otherwise.
#include "ColorText.h"

#include <QTest>

using OptionalColor = std::optional<quint32>;
// Checks colorToText and colorFromText, first each against its own table and then chained
// together. Colours are 32-bit values with red in the lowest byte, and a missing optional stands
// for text that cannot be read. The metatype declaration lets that optional be a column of the
// test table.
Q_DECLARE_METATYPE(OptionalColor)

class TestColorText : public QObject
{
    Q_OBJECT
private slots:
    void toText_data();
    void toText();
    void fromText_data();
    void fromText();
    void everyWrittenFormReadsBack();
};

void TestColorText::toText_data()
{
    QTest::addColumn<quint32>("color");
    QTest::addColumn<QString>("text");
    // The low byte is red, the next green and the third blue: 0x000080 is therefore maroon and
    // 0x800000 navy.
    QTest::newRow("black") << 0x000000u << "clBlack";
    QTest::newRow("maroon") << 0x000080u << "clMaroon";
    QTest::newRow("green") << 0x008000u << "clGreen";
    QTest::newRow("olive") << 0x008080u << "clOlive";
    QTest::newRow("navy") << 0x800000u << "clNavy";
    QTest::newRow("purple") << 0x800080u << "clPurple";
    QTest::newRow("teal") << 0x808000u << "clTeal";
    QTest::newRow("gray") << 0x808080u << "clGray";
    QTest::newRow("silver") << 0xC0C0C0u << "clSilver";
    QTest::newRow("red") << 0x0000FFu << "clRed";
    QTest::newRow("lime") << 0x00FF00u << "clLime";
    QTest::newRow("yellow") << 0x00FFFFu << "clYellow";
    QTest::newRow("blue") << 0xFF0000u << "clBlue";
    QTest::newRow("fuchsia") << 0xFF00FFu << "clFuchsia";
    QTest::newRow("aqua") << 0xFFFF00u << "clAqua";
    QTest::newRow("white") << 0xFFFFFFu << "clWhite";
    // Position matters here: each name belongs to 0x80000000 plus its index, so clBtnFace at index
    // 15 is 0x8000000F. Inserting or reordering a name shifts the expected value of those after
    // it.
    const char *systemColors[] = {
        "clScrollBar",    "clBackground",  "clActiveCaption", "clInactiveCaption",
        "clMenu",         "clWindow",      "clWindowFrame",   "clMenuText",
        "clWindowText",   "clCaptionText", "clActiveBorder",  "clInactiveBorder",
        "clAppWorkSpace", "clHighlight",   "clHighlightText", "clBtnFace",
        "clBtnShadow",    "clGrayText",    "clBtnText",       "clInactiveCaptionText",
        "clBtnHighlight", "cl3DDkShadow",  "cl3DLight",       "clInfoText",
        "clInfoBk"};
    quint32 value = 0x80000000u;
    for (const char *name : systemColors)
        QTest::newRow(name) << value++ << name;
    // Guards the length of the list: 25 names, the last at 0x80000018, leave the counter at
    // 0x80000019. That is also the first value without a name, which a row below expects as plain
    // hex.
    QVERIFY(value == 0x80000019u);
    QTest::newRow("none") << 0x1FFFFFFFu << "clNone";
    QTest::newRow("unnamed") << 0x00123ABCu << "$00123ABC";
    // A top byte other than zero must survive in the text, and it keeps the colour from being
    // matched to a name.
    QTest::newRow("unnamed with top byte") << 0x02FF8040u << "$02FF8040";
    QTest::newRow("one past the system colours") << 0x80000019u << "$80000019";
}

void TestColorText::toText()
{
    QFETCH(quint32, color);
    QFETCH(QString, text);
    QCOMPARE(colorToText(color), text);
}

void TestColorText::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalColor>("color");
    QTest::newRow("name") << "clNavy" << OptionalColor(0x800000);
    // Black is the value 0, so this row also tells a colour that was read as zero from a failed
    // reading, which is an empty optional.
    QTest::newRow("settings default in lower case") << "clblack" << OptionalColor(0);
    QTest::newRow("name in capitals") << "CLBTNFACE" << OptionalColor(0x8000000F);
    QTest::newRow("hex after $") << "$00FF8040" << OptionalColor(0xFF8040);
    QTest::newRow("hex in small letters") << "$00ff8040" << OptionalColor(0xFF8040);
    QTest::newRow("short hex") << "$FF" << OptionalColor(0xFF);
    QTest::newRow("hex with top bit") << "$80000005" << OptionalColor(0x80000005);
    QTest::newRow("decimal") << "16711680" << OptionalColor(0xFF0000);
    // Read as a signed 32-bit number and taken as unsigned: 4294967296 - 2147483633 = 2147483663,
    // which is 0x8000000F, the same colour as clBtnFace.
    QTest::newRow("negative decimal is the signed form")
        << "-2147483633" << OptionalColor(0x8000000F);
    QTest::newRow("largest") << "$FFFFFFFF" << OptionalColor(0xFFFFFFFF);
    QTest::newRow("empty") << "" << OptionalColor();
    QTest::newRow("unknown name") << "clMauve" << OptionalColor();
    QTest::newRow("$ alone") << "$" << OptionalColor();
    QTest::newRow("bad hex digit") << "$00GG00" << OptionalColor();
    QTest::newRow("hex beyond 32 bits") << "$100000000" << OptionalColor();
    // This is 2 to the power 32, one more than the largest value that fits; wrapping it would
    // wrongly give black.
    QTest::newRow("decimal beyond 32 bits") << "4294967296" << OptionalColor();
    QTest::newRow("0x is not a form") << "0xFF" << OptionalColor();
    QTest::newRow("blanks are not digits") << " 12" << OptionalColor();
    QTest::newRow("sign alone") << "-" << OptionalColor();
}

void TestColorText::fromText()
{
    QFETCH(QString, text);
    QFETCH(OptionalColor, color);
    QCOMPARE(colorFromText(text), color);
}

void TestColorText::everyWrittenFormReadsBack()
{
    // The values cover each written form: plain names, system names at both ends of their range,
    // clNone, and hex with and without the top bit.
    for (quint32 color : {0x0u, 0xFFu, 0x800000u, 0x123456u, 0x80000000u, 0x80000018u, 0x1FFFFFFFu,
                          0xFFFFFFFFu, 0x7FFFFFFFu})
        QCOMPARE(colorFromText(colorToText(color)), OptionalColor(color));
}

QTEST_GUILESS_MAIN(TestColorText)
#include "tst_colortext.moc"
