// The per-user protection of the saved password.
#include "AppPaths.h"
#include "ProtectedData.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

class TestProtectedData : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void keyFileIsTheUsersAlone();
    void damagedValues_data();
    void damagedValues();
    void anotherUsersKey();
    void noKeyYet();
};

void TestProtectedData::roundTrip_data()
{
    QTest::addColumn<QString>("secret");
    QTest::newRow("typed password") << "hunter2";
    QTest::newRow("empty") << "";
    QTest::newRow("separators of the file and the protocol") << "a=b;[c]|d^e\"";
    QTest::newRow("beyond ASCII") << QString::fromUtf8("p\xC3\xA4ss\xE2\x82\xAC");
}

void TestProtectedData::roundTrip()
{
    QFETCH(QString, secret);
    TestEnvironment environment;
    const ProtectedData protection(AppPaths::protectionKeyFile());
    const QString stored = protection.protect(secret);
    QVERIFY(ProtectedData::isProtected(stored));
    if (!secret.isEmpty())
        QVERIFY(!stored.contains(secret));
    QVERIFY(!stored.contains(QLatin1Char('\n')));
    QCOMPARE(protection.unprotect(stored), std::optional<QString>(secret));
    // A fresh nonce each time: the same secret never gives the same text twice.
    QVERIFY(protection.protect(secret) != stored);
}

void TestProtectedData::keyFileIsTheUsersAlone()
{
    TestEnvironment environment;
    const QString keyFile = AppPaths::protectionKeyFile();
    QVERIFY(keyFile.startsWith(environment.root()));
    QVERIFY(!QFile::exists(keyFile));
    const ProtectedData protection(keyFile);
    protection.protect(QStringLiteral("x"));

    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(keyFile).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
    QCOMPARE(QFileInfo(keyFile).size(), 32);
    QCOMPARE(::stat(QFile::encodeName(QFileInfo(keyFile).absolutePath()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0700));

    // The key is made once and kept.
    QFile file(keyFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray key = file.readAll();
    file.close();
    protection.protect(QStringLiteral("y"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), key);
}

void TestProtectedData::damagedValues_data()
{
    QTest::addColumn<int>("position"); // of the character changed; -1: cut the last one
    QTest::newRow("nonce changed") << 0;
    QTest::newRow("tag changed") << 40;
    QTest::newRow("ciphertext changed") << 60;
    QTest::newRow("cut short") << -1;
}

void TestProtectedData::damagedValues()
{
    QFETCH(int, position);
    TestEnvironment environment;
    const ProtectedData protection(AppPaths::protectionKeyFile());
    QString stored = protection.protect(QStringLiteral("a password of some length"));
    if (position < 0) {
        stored.chop(4);
    } else {
        const qsizetype at = ProtectedData::protectedPrefix.size() + position;
        QVERIFY(at < stored.size());
        stored[at] = stored[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    }
    QCOMPARE(protection.unprotect(stored), std::nullopt);

    // Text after the prefix that is no base64 at all, or far too short.
    QCOMPARE(protection.unprotect(ProtectedData::protectedPrefix + QStringLiteral("%%%")),
             std::nullopt);
    QCOMPARE(protection.unprotect(ProtectedData::protectedPrefix + QStringLiteral("AAAA")),
             std::nullopt);
    QCOMPARE(protection.unprotect(ProtectedData::protectedPrefix), std::nullopt);
}

void TestProtectedData::anotherUsersKey()
{
    TestEnvironment environment;
    const ProtectedData mine(environment.path(QStringLiteral("mine/key")));
    const ProtectedData theirs(environment.path(QStringLiteral("theirs/key")));
    const QString stored = theirs.protect(QStringLiteral("secret"));
    mine.protect(QStringLiteral("make my key"));
    QCOMPARE(mine.unprotect(stored), std::nullopt);
    QCOMPARE(theirs.unprotect(stored), std::optional<QString>(QStringLiteral("secret")));
}

void TestProtectedData::noKeyYet()
{
    TestEnvironment environment;
    const ProtectedData writer(environment.path(QStringLiteral("writer/key")));
    const QString stored = writer.protect(QStringLiteral("secret"));
    const ProtectedData reader(environment.path(QStringLiteral("reader/key")));
    QCOMPARE(reader.unprotect(stored), std::nullopt);
    QVERIFY(!QFile::exists(reader.keyFile()));
    QCOMPARE(reader.unprotect(QStringLiteral("older scrambled text")), std::nullopt);
}

QTEST_GUILESS_MAIN(TestProtectedData)
#include "tst_protecteddata.moc"
