// The games' installation records in the user's and the system's data folders.
#include "InstalledGames.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// Checks how InstalledGames finds a game's install path and version in the registry.ini files of
// the user's and the system's data folders. writeRegistry puts such files into a TestEnvironment,
// and the lookups then run against them. A record in the user's file wins as a whole over the
// system's, and a game without a record gives empty strings.
void writeRegistry(const QString &dataFolder, const QByteArray &content)
{
    // mkpath also makes missing parent folders and succeeds if the folder is already there.
    QVERIFY(QDir().mkpath(dataFolder + QStringLiteral("/Zorvik")));
    QFile file(dataFolder + QStringLiteral("/Zorvik/registry.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class TestInstalledGames : public QObject
{
    Q_OBJECT
private slots:
    void lookup_data();
    void lookup();
    void noRegistryAtAll();
};

void TestInstalledGames::lookup_data()
{
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("installPath");
    QTest::addColumn<QString>("version");
    QTest::newRow("only in the system's file") << "Dice"
                                               << "/opt/zorvik/dice"
                                               << "1.2";
    QTest::newRow("the user's record wins") << "Word"
                                            << "/home/u/word"
                                            << "3.0";
    // The user's Card record has no version. The system's 1.0 must not fill the gap, since it
    // belongs to another installation in /opt/zorvik/card.
    QTest::newRow("records are not mixed across files") << "Card"
                                                        << "/home/u/card"
                                                        << "";
    QTest::newRow("names ignore case") << "misc"
                                       << "/opt/zorvik/misc"
                                       << "0.9";
    QTest::newRow("not installed") << "Chess"
                                   << ""
                                   << "";
    // "Wor" is the beginning of "Word", so a search by prefix would wrongly find a record.
    QTest::newRow("the whole section name must match") << "Wor"
                                                       << ""
                                                       << "";
}

void TestInstalledGames::lookup()
{
    QFETCH(QString, baseName);
    QFETCH(QString, installPath);
    QFETCH(QString, version);
    TestEnvironment environment;
    writeRegistry(environment.path(QStringLiteral("data")),
                  "[Software\\Zorvik\\Word]\nInstallPath=/home/u/word\nVersion=3.0\n"
                  "[Software\\Zorvik\\Card]\nInstallPath=/home/u/card\n");
    // Each game but Dice and MISC stands in both files with different values, so the result shows
    // which file it came from. MISC differs in the case of its section and of its keys.
    writeRegistry(environment.path(QStringLiteral("sysdata")),
                  "[Software\\Zorvik\\Word]\nInstallPath=/opt/zorvik/word\nVersion=2.0\n"
                  "[Software\\Zorvik\\Card]\nInstallPath=/opt/zorvik/card\nVersion=1.0\n"
                  "[Software\\Zorvik\\Dice]\nInstallPath=/opt/zorvik/dice\nVersion=1.2\n"
                  "[SOFTWARE\\zorvik\\MISC]\ninstallpath=/opt/zorvik/misc\nversion=0.9\n");

    const InstalledGames games;
    // Both files were written, so both are listed; noRegistryAtAll() shows that files which do not
    // exist are left out.
    QCOMPARE(games.files().size(), 2);
    const InstalledGame game = games.lookup(baseName);
    QCOMPARE(game.installPath, installPath);
    QCOMPARE(game.version, version);
}

void TestInstalledGames::noRegistryAtAll()
{
    TestEnvironment environment;
    const InstalledGames games;
    QVERIFY(games.files().isEmpty());
    // With no file to read, a lookup still returns a record, with both fields empty.
    const InstalledGame game = games.lookup(QStringLiteral("Word"));
    QVERIFY(game.installPath.isEmpty());
    QVERIFY(game.version.isEmpty());
}

QTEST_GUILESS_MAIN(TestInstalledGames)
#include "tst_installedgames.moc"
