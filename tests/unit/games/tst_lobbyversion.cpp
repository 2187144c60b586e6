// The lobby's own version against the newest one a catalogue names.
#include "GameVersions.h"

#include <QTest>

// Checks lobbyUpdateVerdict row by row: each row gives the lobby's own version, the newest one and
// the expected verdict, and verdicts() compares them. The rows fix the rule that points are
// dropped and the remaining digits compared as one number.
Q_DECLARE_METATYPE(LobbyUpdateVerdict)

class TestLobbyVersion : public QObject
{
    Q_OBJECT
private slots:
    void verdicts_data();
    void verdicts();
};

void TestLobbyVersion::verdicts_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("newest");
    QTest::addColumn<LobbyUpdateVerdict>("verdict");
    using V = LobbyUpdateVerdict;
    QTest::newRow("same text") << "1.7.9" << "1.7.9" << V::Current;
    // Equal texts settle it before any number is read, so even a word counts as current.
    QTest::newRow("same text, not a number") << "beta" << "beta" << V::Current;
    QTest::newRow("newer") << "1.7.9" << "1.8.0" << V::Newer;
    QTest::newRow("1.7.10 is 1710, newer than 179") << "1.7.9" << "1.7.10" << V::Newer;
    QTest::newRow("2.0 is 20, older than 179") << "1.7.9" << "2.0" << V::Current;
    QTest::newRow("older") << "1.7.9" << "1.7.8" << V::Current;
    // Both become 179, so differing texts alone do not make an update.
    QTest::newRow("same number, other points") << "1.7.9" << "17.9" << V::Current;
    QTest::newRow("newest not a number") << "1.7.9" << "1.8.0b" << V::NotANumber;
    QTest::newRow("newest empty") << "1.7.9" << "" << V::NotANumber;
    QTest::newRow("newest only points") << "1.7.9" << "..." << V::NotANumber;
    QTest::newRow("newest with a blank") << "1.7.9" << " 1.8.0" << V::NotANumber;
    // Twenty nines exceed even an unsigned 64-bit integer, so the conversion has to report failure
    // rather than wrap.
    QTest::newRow("newest too long for a number") << "1.7.9" << "99999999999999999999"
                                                  << V::NotANumber;
    QTest::newRow("own not a number") << "dev" << "1.8.0" << V::NotANumber;
}

void TestLobbyVersion::verdicts()
{
    QFETCH(QString, own);
    QFETCH(QString, newest);
    QFETCH(LobbyUpdateVerdict, verdict);
    QCOMPARE(lobbyUpdateVerdict(own, newest), verdict);
}

QTEST_APPLESS_MAIN(TestLobbyVersion)
#include "tst_lobbyversion.moc"
