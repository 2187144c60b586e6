// The user record and the server statistics: text forms, round trips and failures.
#include "QuarnServerStats.h"
#include "QuarnUser.h"

#include <QTest>

// Pins down the caret-separated user record and the backtick-separated server statistics, both
// when they parse and when they do not. Qt Test runs the private slots in the order declared and
// calls a test once for each row of the slot that has its name plus "_data", so such a pair must
// be renamed together. Every test builds its own objects, so no state passes between them. Parsing
// stores fields as it reads them, and the failure tests preset some members to show how far it got
// before it stopped.
class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void newRecordText();
    void dateForm_data();
    void dateForm();
    void dateRead_data();
    void dateRead();
    void roundTrip();
    void trailingAndSurplusFields();
    void badIntegers_data();
    void badIntegers();
    void lenientIntegers();
    void serverStats();
    void serverStatsBadValue();
};

void TestRecords::newRecordText()
{
    // A record has 22 fields, each closed by a caret, so empty text fields still hold their
    // position. The only text defaults that are not empty are "W" and "1"; integers start as 0 and
    // dates as this 23-character zero.
    const QString zero = QStringLiteral(" 0.00000000000000E+0000");
    const QString expected = QStringLiteral("^^^^^^^^^") + zero + "^" + zero + "^0^^0^" + zero +
                             "^W^0^0^1^^" + zero + "^^";
    QCOMPARE(TQuarnUser().ToText(), expected);
}

void TestRecords::dateForm_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << " 0.00000000000000E+0000";
    QTest::newRow("half day") << 37000.5 << " 3.70005000000000E+0004";
    QTest::newRow("negative") << -1.25 << "-1.25000000000000E+0000";
    QTest::newRow("small") << 0.000123 << " 1.23000000000000E-0004";
    QTest::newRow("rounded to 15 digits") << 1.0 / 3.0 << " 3.33333333333333E-0001";
    // These nines need more than 15 digits, so the value rounds up to 10 and the exponent has to
    // step from 0 to 1.
    QTest::newRow("rounds up") << 9.999999999999999 << " 1.00000000000000E+0001";
    QTest::newRow("large exponent") << 1.5e300 << " 1.50000000000000E+0300";
    // The sign of a negative zero is dropped, so both zeros give the same text.
    QTest::newRow("negative zero") << -0.0 << " 0.00000000000000E+0000";
}

void TestRecords::dateForm()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    const QString written = formatRecordDate(value);
    QCOMPARE(written, text);
    // The width is fixed: sign or space, one digit, the point, 14 digits, "E", the exponent's sign
    // and four exponent digits, 1+1+1+14+1+1+4 = 23.
    QCOMPARE(written.size(), 23);
}

void TestRecords::dateRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("record form") << " 3.70005000000000E+0004" << 37000.5;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("plain decimal") << "12.5" << 12.5;
    QTest::newRow("negative") << "-1.25000000000000E+0000" << -1.25;
    QTest::newRow("garbage") << "abc" << 0.0;
    // Too large for a double; it has to read as 0, as garbage does, and not as infinity.
    QTest::newRow("overflow") << "1E+9999" << 0.0;
}

void TestRecords::dateRead()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(parseRecordDate(text), value);
}

void TestRecords::roundTrip()
{
    TQuarnUser user;
    user.Name = "bob";
    user.Password = "pw";
    user.FirstName = "Bob";
    user.LastName = "Builder";
    user.City = "Town";
    user.Country = "Land";
    user.EMail = "bob@example.org";
    user.HomePage = "http://example.org/bob";
    user.Comments = "hello/r/there";
    // This has 17 significant digits and is written as 4.51239876543210E+0004, so the last two are
    // lost on the way.
    user.FirstLogin = 45123.987654321012;
    user.ExtraDate1 = -2.5;
    user.LoginCount = -7;
    user.ICQ = "12345";
    user.ExtraNumber = 2147483647;
    user.MemberSince = 44000.25;
    user.ExtraDate2 = 1e-5;
    user.Level = "H";
    user.MinutesPlayed = 125;
    user.SilenceLeft = -3;
    user.Hat = "42";
    user.ExtraText = "x y";
    user.Gender = "Female";

    TQuarnUser back;
    QVERIFY(back.ParseText(user.ToText()));
    // Dates survive to 15 significant digits.
    QCOMPARE(formatRecordDate(back.FirstLogin), formatRecordDate(user.FirstLogin));
    // With the exact value put back, the comparison of the whole objects is not upset by the
    // digits lost in the text.
    back.FirstLogin = user.FirstLogin;
    QCOMPARE(back, user);
}

void TestRecords::trailingAndSurplusFields()
{
    TQuarnUser full;
    full.Name = "amy";
    full.Gender = "Male";
    QString text = full.ToText();

    TQuarnUser withoutTrailing;
    // Only the caret that closes the last field is cut off, so Gender still reads as "Male".
    QVERIFY(withoutTrailing.ParseText(text.chopped(1)));
    QCOMPARE(withoutTrailing, full);

    TQuarnUser surplus;
    QVERIFY(surplus.ParseText(text + "extra^fields^"));
    QCOMPARE(surplus, full);

    // Missing fields after the last integer that must be present come out empty or 0.
    TQuarnUser shortRecord;
    // The 5 is the twelfth field and the 0 the fourteenth; nothing of substance follows. Level
    // then comes out empty and not as the "W" of a new record, so an absent field overwrites the
    // default.
    QVERIFY(shortRecord.ParseText("amy^pw^^^^^^^^^^5^^0^"));
    QCOMPARE(shortRecord.Name, QString("amy"));
    QCOMPARE(shortRecord.LoginCount, 5);
    QCOMPARE(shortRecord.Level, QString());
    QCOMPARE(shortRecord.Hat, QString());
    QCOMPARE(shortRecord.MinutesPlayed, 0);
}

void TestRecords::badIntegers_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<int>("loginCount");
    QTest::addColumn<QString>("icqAfter");
    QTest::addColumn<QString>("error");
    // Eleven carets after the name put "abc" in the twelfth field, the login count. The 9 and
    // "old" expected here are the values badIntegers() sets before parsing.
    QTest::newRow("login count not a number") << "bob^^^^^^^^^^^abc^555^0^"
                                              << "bob" << 9 << "old"
                                              << "'abc' is not a valid integer value";
    QTest::newRow("login count empty") << "bob^^^^^^^^^^^^555^0^"
                                       << "bob" << 9 << "old"
                                       << "'' is not a valid integer value";
    // The login count and the ICQ field come before the failing fourteenth field, so this row
    // expects the record's 4 and "555" instead of the preset values.
    QTest::newRow("extra number not a number") << "bob^^^^^^^^^^^4^555^x1^"
                                               << "bob" << 4 << "555"
                                               << "'x1' is not a valid integer value";
    // One more than the largest 32-bit integer, 2147483647, which roundTrip() shows to be
    // accepted.
    QTest::newRow("login count out of range") << "bob^^^^^^^^^^^2147483648^555^0^"
                                              << "bob" << 9 << "old"
                                              << "'2147483648' is not a valid integer value";
    // Fields beyond the end of the text read as empty, so a record that stops early fails exactly
    // like one with an empty login count.
    QTest::newRow("missing fields") << "bob"
                                    << "bob" << 9 << "old"
                                    << "'' is not a valid integer value";
}

void TestRecords::badIntegers()
{
    QFETCH(QString, record);
    QFETCH(QString, nameAfter);
    QFETCH(int, loginCount);
    QFETCH(QString, icqAfter);
    QFETCH(QString, error);
    TQuarnUser user;
    user.LoginCount = 9;
    user.ICQ = "old";
    user.Level = "T";
    QString message;
    QVERIFY(!user.ParseText(record, &message));
    QCOMPARE(message, error);
    // Fields before the failure are stored, the rest keep their earlier values.
    QCOMPARE(user.Name, nameAfter);
    QCOMPARE(user.LoginCount, loginCount);
    QCOMPARE(user.ICQ, icqAfter);
    QCOMPARE(user.Level, QString("T"));
}

void TestRecords::lenientIntegers()
{
    TQuarnUser user;
    // Unlike the two earlier integers, the ones after the level may be bad: "abc" and an empty
    // field both give 0, and parsing goes on to read the hat.
    QVERIFY(user.ParseText("bob^^^^^^^^^^^1^^2^^W^abc^^7^"));
    QCOMPARE(user.MinutesPlayed, 0);
    QCOMPARE(user.SilenceLeft, 0);
    QCOMPARE(user.Hat, QString("7"));
}

void TestRecords::serverStats()
{
    TQuarnServerStats stats;
    // Eight different values show which member each position fills, because the order on the wire
    // is not the order of the numbers in the member names.
    QVERIFY(stats.ParseText("1`2`3`4`5`6`7.5`-0.25"));
    QCOMPARE(stats.Count4, 1);
    QCOMPARE(stats.Count6, 2);
    QCOMPARE(stats.Count1, 3);
    QCOMPARE(stats.Count5, 4);
    QCOMPARE(stats.Count3, 5);
    QCOMPARE(stats.Count2, 6);
    QCOMPARE(stats.Value1, 7.5);
    QCOMPARE(stats.Value2, -0.25);
}

void TestRecords::serverStatsBadValue()
{
    TQuarnServerStats stats;
    // The fifth value goes to Count3, so this 99 must survive when "x" fails there.
    stats.Count3 = 99;
    QString error;
    QVERIFY(!stats.ParseText("1`2`3`4`x`6`7`8", &error));
    QCOMPARE(error, QString("'x' is not a valid integer value"));
    // Values are stored as they are read: the first four are in, the rest untouched.
    QCOMPARE(stats.Count4, 1);
    QCOMPARE(stats.Count5, 4);
    QCOMPARE(stats.Count3, 99);
    QCOMPARE(stats.Value1, 0.0);

    TQuarnServerStats shortStats;
    // Seven values where eight are needed: a missing last value is a failure here, not a 0.
    QVERIFY(!shortStats.ParseText("1`2`3`4`5`6`7"));
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
