// The remembered name and password of the login window.
#include "EncryptIt.h"
#include "PrivateProfile.h"
#include "ProtectedData.h"
#include "SavedLogin.h"
#include "SettingsStore.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// Encrypt() and the reading functions must be given the same key, or the older form does not turn
// back into the password. writeSavedLogin() takes no such key, as it writes only the protected
// form.
constexpr quint16 scrambleKey = 0x1B5A;

// Creates the folder first, because QFile::open() does not. Call it only while a TestEnvironment
// is alive, since that decides where AppPaths points.
QString settingsFileWith(const QByteArray &content)
{
    QDir().mkpath(AppPaths::dataFolder());
    QFile file(AppPaths::settingsFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return AppPaths::settingsFile();
}

// A file that cannot be opened gives the same empty result as an empty file, so a check that some
// text is absent needs another check that the file was really written.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Covers the two stored forms of the password: the protected one, which is written, and the older
// scrambled one, which is only read. Each test first creates a TestEnvironment, then the settings
// file or the stored text and a ProtectedData on the key file, and then goes through the
// SavedLogin functions. One ProtectedData serves both writing and reading within a test, so both
// sides work with the same key file.
class TestSavedLogin : public QObject
{
    Q_OBJECT
private slots:
    void savedPasswordNeverInTheClear();
    void notSavedWritesEmpty();
    void olderScrambledFormReadThenReplaced();
    void storedPassword_data();
    void storedPassword();
    void saveTicksOnlyForTrue_data();
    void saveTicksOnlyForTrue();
};

void TestSavedLogin::savedPasswordNeverInTheClear()
{
    TestEnvironment environment;
    const QString path = settingsFileWith("[Setting]\nTop=5\n");
    const ProtectedData protection(AppPaths::protectionKeyFile());
    writeSavedLogin(path, {QStringLiteral("Ann"), QStringLiteral("Secret#42"), true}, protection);

    const QByteArray bytes = readFile(path);
    QVERIFY(!bytes.contains("Secret#42"));
    // Checks the scrambled form as well, because a file holding it would pass the check for plain
    // text.
    QVERIFY(!bytes.contains(Encrypt(QByteArray("Secret#42"), scrambleKey)));
    const QString stored = PrivateProfile(path).readString("Setting", "Password");
    QVERIFY(ProtectedData::isProtected(stored));
    QCOMPARE(PrivateProfile(path).readString("Setting", "Save"), QStringLiteral("true"));
    // "Top" was in the file before the login was written, so writing the login must leave the
    // other keys of the section alone.
    QCOMPARE(PrivateProfile(path).readString("Setting", "Top"), QStringLiteral("5"));

    const SavedLogin login = readSavedLogin(path, protection, scrambleKey);
    QCOMPARE(login.name, QStringLiteral("Ann"));
    QCOMPARE(login.password, QStringLiteral("Secret#42"));
    QVERIFY(login.save);
}

void TestSavedLogin::notSavedWritesEmpty()
{
    TestEnvironment environment;
    const QString path = settingsFileWith({});
    const ProtectedData protection(AppPaths::protectionKeyFile());
    writeSavedLogin(path, {"Ann", "Secret#42", true}, protection);
    // The first write leaves a protected password in the file; the second must empty that key and
    // not merely skip it. The name is kept either way.
    writeSavedLogin(path, {"Ann", "Secret#42", false}, protection);
    QCOMPARE(readFile(path), QByteArray("[Setting]\nName=Ann\nSave=false\nPassword=\n"));
    const SavedLogin login = readSavedLogin(path, protection, scrambleKey);
    QCOMPARE(login.password, QString());
    QVERIFY(!login.save);
}

// The login read from the older form is passed straight back to the writer, which is how a file
// moves to the protected form. The key file is checked between the two steps, as the write has to
// protect the password.
void TestSavedLogin::olderScrambledFormReadThenReplaced()
{
    TestEnvironment environment;
    const QByteArray scrambled = Encrypt(QByteArray("oldpass"), scrambleKey);
    const QString path =
        settingsFileWith("[Setting]\nName=Bob\nPassword=" + scrambled + "\nSave=true\n");
    const ProtectedData protection(AppPaths::protectionKeyFile());

    SavedLogin login = readSavedLogin(path, protection, scrambleKey);
    QCOMPARE(login.password, QStringLiteral("oldpass"));
    QVERIFY(login.save);
    QVERIFY(!QFile::exists(protection.keyFile())); // reading makes no key

    writeSavedLogin(path, login, protection);
    QVERIFY(!readFile(path).contains(scrambled));
    QVERIFY(ProtectedData::isProtected(PrivateProfile(path).readString("Setting", "Password")));
    QCOMPARE(readSavedLogin(path, protection, scrambleKey).password, QStringLiteral("oldpass"));
}

void TestSavedLogin::storedPassword_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("older form") << Encrypt(QStringLiteral("Pa ss-9"), scrambleKey) << "Pa ss-9";
    // The prefix alone decides that this is the protected form. When the rest cannot be read the
    // result is empty, without a second try as scrambled text.
    QTest::newRow("protected form damaged") << ProtectedData::protectedPrefix + "AAAAAAAAAAAA"
                                            << "";
    // The text unscrambles without trouble, but the tab in the result makes the whole password
    // empty; the other characters are not kept.
    QTest::newRow("unscrambles to control characters")
        << Encrypt(QStringLiteral("ab\tc"), scrambleKey) << "";
    // These three bytes are the UTF-8 form of U+2603, which is above 0xFF and so cannot be one
    // byte of scrambled text.
    QTest::newRow("characters no byte stands for") << QString::fromUtf8("\xE2\x98\x83") << "";
}

void TestSavedLogin::storedPassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    TestEnvironment environment;
    const ProtectedData protection(AppPaths::protectionKeyFile());
    QCOMPARE(readSavedPassword(stored, protection, scrambleKey), password);
}

void TestSavedLogin::saveTicksOnlyForTrue_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("save");
    QTest::newRow("true") << QByteArray("Save=true") << true;
    QTest::newRow("True") << QByteArray("Save=True") << false;
    QTest::newRow("1") << QByteArray("Save=1") << false;
    QTest::newRow("missing") << QByteArray() << false;
}

void TestSavedLogin::saveTicksOnlyForTrue()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, save);
    TestEnvironment environment;
    const ProtectedData protection(AppPaths::protectionKeyFile());
    // The password has to be protected with the same object that reads it later, or the last
    // comparison would fail whatever "Save" says.
    const QString stored = protection.protect(QStringLiteral("pw"));
    const QString path =
        settingsFileWith("[Setting]\n" + line + "\nPassword=" + stored.toLatin1() + "\n");
    const SavedLogin login = readSavedLogin(path, protection, scrambleKey);
    QCOMPARE(login.save, save);
    QCOMPARE(login.password, QStringLiteral("pw")); // read whatever "Save" says
}

QTEST_GUILESS_MAIN(TestSavedLogin)
#include "tst_savedlogin.moc"
