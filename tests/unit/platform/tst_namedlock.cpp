// The named lock that the games and the lobby hold while they run.
#include "NamedLock.h"
#include "TestEnvironment.h"

#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <unistd.h>

// Checks that a named lock is seen by other processes and by its own, and ends with its holder.
// NamedLock holds a name for as long as the object lives, alreadyrunning asks whether anyone holds
// it, and lockFile gives the file behind it. The tests run in a TestEnvironment, so their lock
// files stay apart from those of a real session.
class TestNamedLock : public QObject
{
    Q_OBJECT
private slots:
    void heldByAnotherProcessUntilItDies();
    void heldByThisProcess_data();
    void heldByThisProcess();
    void namesStayInTheFolder();
};

void TestNamedLock::heldByAnotherProcessUntilItDies()
{
    TestEnvironment environment;
    const QString name = QStringLiteral("kivroz");
    QVERIFY(!alreadyrunning(name));

    QProcess holder;
    // LOCK_HOLDER is set by the build to a helper program that takes the lock named in its
    // argument and prints "held".
    holder.start(QStringLiteral(LOCK_HOLDER), {name});
    QVERIFY(holder.waitForStarted());
    // Waiting for the output matters: a started process may not have taken the lock yet.
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("held"));

    QVERIFY(alreadyrunning(name));
    QVERIFY(alreadyrunning(name)); // asking does not take or drop the lock
    QVERIFY(!alreadyrunning(QStringLiteral("lobby")));

    // Killed: no chance to clean up, and its lock file stays behind.
    holder.kill();
    QVERIFY(holder.waitForFinished(10000));
    // The file alone means nothing; the lock counts as held only while a live process holds it.
    QVERIFY(QFileInfo::exists(NamedLock::lockFile(name)));
    QVERIFY(!alreadyrunning(name));
}

void TestNamedLock::heldByThisProcess_data()
{
    QTest::addColumn<bool>("runtimeFolder");
    QTest::newRow("in the runtime folder") << true;
    QTest::newRow("in a private temporary folder") << false;
}

void TestNamedLock::heldByThisProcess()
{
    QFETCH(bool, runtimeFolder);
    TestEnvironment environment;
    const QByteArray savedTemporary = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&] {
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing, so both states are restored as they were.
        if (savedTemporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTemporary);
    });
    if (!runtimeFolder) {
        // Without a runtime folder the lock falls back to a folder under TMPDIR that carries the
        // user's id, for example zorvik-1000 for user 1000.
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(environment.root()));
    }
    const QString name = QStringLiteral("lobby");
    const QString file = NamedLock::lockFile(name);
    const QString folder = runtimeFolder
                               ? environment.path(QStringLiteral("runtime"))
                               : environment.path(QStringLiteral("zorvik-%1").arg(::getuid()));
    QCOMPARE(QFileInfo(file).absolutePath(), folder);
    QVERIFY(!alreadyrunning(name));
    {
        // The inner block ends both locks before the name is asked for again.
        const NamedLock lock(name);
        QVERIFY(lock.isHeld());
        QVERIFY(alreadyrunning(name));
        // Any number of holders, as with a semaphore.
        const NamedLock second(name);
        QVERIFY(second.isHeld());
    }
    QVERIFY(!alreadyrunning(name));
    QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    // The fallback folder sits in a place that other users may share, so the group is shut out as
    // well.
    if (!runtimeFolder)
        QCOMPARE(QFileInfo(folder).permissions() &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());
}

void TestNamedLock::namesStayInTheFolder()
{
    TestEnvironment environment;
    const QString file = NamedLock::lockFile(QStringLiteral("../../escape"));
    QCOMPARE(QFileInfo(file).absolutePath(), environment.path(QStringLiteral("runtime")));
    const NamedLock lock(QStringLiteral("../../escape"));
    QVERIFY(lock.isHeld());
    QVERIFY(alreadyrunning(QStringLiteral("../../escape")));
    // The whole name counts: "../../escape" is not cut down to "escape", which would make two
    // names share one lock.
    QVERIFY(!alreadyrunning(QStringLiteral("escape")));
}

QTEST_GUILESS_MAIN(TestNamedLock)
#include "tst_namedlock.moc"
