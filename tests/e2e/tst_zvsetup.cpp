// The installer zvsetup as the lobby runs it: an installer made with --make installs its
// program and record in the user's data folder, a damaged or unknown-argument run writes
// nothing, and the demo site's installers carry signatures the lobby accepts.
#include "InstalledGames.h"
#include "SignatureCheck.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

#include <cstring>
#include <utility>

#include <sys/stat.h>

namespace {

const QStringList lobbyArguments{QStringLiteral("/SP-"), QStringLiteral("/silent"),
                                 QStringLiteral("/noicons")};

// Where the trailer's numbers sit, counted back from the end of an installer.
constexpr qsizetype stubSizeAt = 32;
constexpr qsizetype programSizeAt = 24;
constexpr qsizetype nameSizeAt = 16;
constexpr qsizetype versionSizeAt = 12;
constexpr qsizetype trailerSize = 32;

struct Run
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    } else {
        result.finished = process.exitStatus() == QProcess::NormalExit;
        result.exitCode = process.exitCode();
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Bytes of every value in no simple order, so a lost or moved chunk shows.
QByteArray patterned(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = seed;
    for (char &byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !executable ||
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The permission bits of a file, or -1.
int modeOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

QStringList entriesUnder(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    return entries;
}

quint64 numberAt(const QByteArray &installer, qsizetype fromEnd, int size)
{
    const char *at = installer.constData() + installer.size() - fromEnd;
    return size == 8 ? qFromLittleEndian<quint64>(at) : qFromLittleEndian<quint32>(at);
}

void setNumberAt(QByteArray &installer, qsizetype fromEnd, int size, quint64 value)
{
    char *at = installer.data() + installer.size() - fromEnd;
    if (size == 8)
        qToLittleEndian<quint64>(value, at);
    else
        qToLittleEndian<quint32>(quint32(value), at);
}

// Overwrites the game's name in place, keeping its size.
void setName(QByteArray &installer, const QByteArray &name)
{
    const qsizetype nameSize = qsizetype(numberAt(installer, nameSizeAt, 4));
    const qsizetype versionSize = qsizetype(numberAt(installer, versionSizeAt, 4));
    const qsizetype at = installer.size() - trailerSize - versionSize - nameSize;
    Q_ASSERT(name.size() == nameSize);
    installer.replace(at, nameSize, name);
}

// The "game:" lines of a catalogue: name -> installer path.
QMap<QString, QString> catalogueInstallers(const QString &path)
{
    QMap<QString, QString> games;
    for (const QByteArray &line : readFile(path).split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(':');
        if (fields.size() >= 5 && fields[0] == "game" && !games.contains(fields[2]))
            games.insert(QString::fromUtf8(fields[2]), QString::fromUtf8(fields.mid(4).join(':')));
    }
    return games;
}

} // namespace

class TestZvsetup : public QObject
{
    Q_OBJECT

private:
    // Makes an installer of program bytes under the environment's root.
    QString makeInstaller(const TestEnvironment &environment, const QString &fileName,
                          const QByteArray &program, const QString &game, const QString &version)
    {
        const QString programFile = environment.path(fileName + QStringLiteral(".program"));
        const QString installer = environment.path(fileName);
        if (!writeFile(programFile, program))
            return {};
        const Run made =
            run(QStringLiteral(ZVSETUP_PATH), {"--make", installer, "--program", programFile,
                                               "--game", game, "--version", version});
        if (!made.finished || made.exitCode != 0) {
            qWarning("zvsetup --make failed: %s", made.err.constData());
            return {};
        }
        return installer;
    }

private slots:
    void installsProgramAndRecord()
    {
        TestEnvironment environment;
        const QString data = environment.path(QStringLiteral("data"));
        // Another game's record, which the install must keep.
        QDir(data).mkpath(QStringLiteral("Zorvik"));
        QVERIFY(writeFile(data + QStringLiteral("/Zorvik/registry.ini"),
                          "; kept\r\n[Software\\Zorvik\\Glimmix]\r\nInstallPath=/opt/glimmix/"
                          "glimmix\r\nVersion=2.1.4\r\n"));

        const QByteArray first = patterned(3 * 1024 * 1024 + 17, 1);
        const QString installer =
            makeInstaller(environment, QStringLiteral("dicenooksetup.exe"), first,
                          QStringLiteral("Dicenook"), QStringLiteral("2.2.0"));
        QVERIFY(!installer.isEmpty());
        QCOMPARE(modeOf(installer), 0755);
        // The installer runs as zvsetup itself: its program comes first, unchanged.
        QVERIFY(readFile(installer).startsWith(readFile(QStringLiteral(ZVSETUP_PATH))));

        // A strict umask must not take the program's execute bits away.
        const mode_t savedMask = ::umask(077);
        const auto restoreMask = qScopeGuard([&] { ::umask(savedMask); });
        const Run installed = run(installer, lobbyArguments);
        QVERIFY2(installed.finished && installed.exitCode == 0, installed.err.constData());

        const QString program = data + QStringLiteral("/Zorvik/games/Dicenook/zvgame");
        QVERIFY(readFile(program) == first);
        QCOMPARE(modeOf(program), 0755);
        InstalledGame record = InstalledGames().lookup(QStringLiteral("Dicenook"));
        QCOMPARE(record.installPath, program);
        QCOMPARE(record.version, QStringLiteral("2.2.0"));
        record = InstalledGames().lookup(QStringLiteral("Glimmix"));
        QCOMPARE(record.installPath, QStringLiteral("/opt/glimmix/glimmix"));
        QCOMPARE(record.version, QStringLiteral("2.1.4"));

        // A newer version, smaller than the old one: nothing of the old program may remain.
        const QByteArray second = patterned(40000, 2);
        const QString newer =
            makeInstaller(environment, QStringLiteral("dicenooksetup2.exe"), second,
                          QStringLiteral("Dicenook"), QStringLiteral("2.3.0"));
        QVERIFY(!newer.isEmpty());
        const Run updated = run(newer, lobbyArguments);
        QVERIFY2(updated.finished && updated.exitCode == 0, updated.err.constData());
        QVERIFY(readFile(program) == second);
        QCOMPARE(modeOf(program), 0755);
        record = InstalledGames().lookup(QStringLiteral("Dicenook"));
        QCOMPARE(record.installPath, program);
        QCOMPARE(record.version, QStringLiteral("2.3.0"));
        QCOMPARE(InstalledGames().lookup(QStringLiteral("Glimmix")).version,
                 QStringLiteral("2.1.4"));
        // No temporary file is left beside the program or the record.
        QCOMPARE(QDir(data + QStringLiteral("/Zorvik/games/Dicenook")).entryList(QDir::Files),
                 QStringList{QStringLiteral("zvgame")});
        QCOMPARE(QDir(data + QStringLiteral("/Zorvik")).entryList(QDir::Files),
                 QStringList{QStringLiteral("registry.ini")});
    }

    // An installer run to make another installer gives only its own program part to it, not
    // the game it carries.
    void makeByAnInstallerLeavesItsGameOut()
    {
        TestEnvironment environment;
        const QString installer =
            makeInstaller(environment, QStringLiteral("a.exe"), patterned(5000, 3),
                          QStringLiteral("Dicenook"), QStringLiteral("2.2.0"));
        QVERIFY(!installer.isEmpty());
        const QByteArray program = patterned(7000, 4);
        QVERIFY(writeFile(environment.path(QStringLiteral("b.program")), program));
        const QString second = environment.path(QStringLiteral("b.exe"));
        const Run made = run(installer, {"--make", second, "--program",
                                         environment.path(QStringLiteral("b.program")), "--game",
                                         "Rollstorm", "--version", "1.5.1"});
        QVERIFY2(made.finished && made.exitCode == 0, made.err.constData());
        const QByteArray stub = readFile(QStringLiteral(ZVSETUP_PATH));
        QCOMPARE(readFile(second).size(),
                 stub.size() + program.size() + qsizetype(strlen("Rollstorm1.5.1")) + trailerSize);

        const Run installed = run(second, lobbyArguments);
        QVERIFY2(installed.finished && installed.exitCode == 0, installed.err.constData());
        const InstalledGame record = InstalledGames().lookup(QStringLiteral("Rollstorm"));
        QCOMPARE(record.version, QStringLiteral("1.5.1"));
        QVERIFY(readFile(record.installPath) == program);
        QVERIFY(InstalledGames().lookup(QStringLiteral("Dicenook")).installPath.isEmpty());
    }

    void refusesDamagedInstaller_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        const QString noGame = QStringLiteral("carries no game");
        const QString sizes = QStringLiteral("sizes do not match");
        const QString name = QStringLiteral("no valid game");
        const QString version = QStringLiteral("no valid version");
        const std::pair<const char *, QString> rows[] = {
            {"cut by one byte", noGame},
            {"cut inside the program", noGame},
            {"bare zvsetup", noGame},
            {"magic changed", noGame},
            {"stub size past the end", sizes},
            {"program size past the end", sizes},
            {"program size one short", sizes},
            {"name size past the end", sizes},
            {"bytes added before the name", sizes},
            {"sizes wrapping around", sizes},
            {"empty program", sizes},
            {"name leaving the folder", name},
            {"name not ASCII", name},
            {"version with a slash", version},
        };
        for (const auto &[damage, reason] : rows)
            QTest::newRow(damage) << QString::fromLatin1(damage) << reason;
    }

    void refusesDamagedInstaller()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        TestEnvironment environment;
        const QString good =
            makeInstaller(environment, QStringLiteral("good.exe"), patterned(100000, 5),
                          QStringLiteral("Dicenook"), QStringLiteral("2.2.0"));
        QVERIFY(!good.isEmpty());
        QByteArray bytes = readFile(good);
        const quint64 stubSize = numberAt(bytes, stubSizeAt, 8);
        const quint64 programSize = numberAt(bytes, programSizeAt, 8);

        if (damage == u"cut by one byte") {
            bytes.chop(1);
        } else if (damage == u"cut inside the program") {
            bytes.truncate(qsizetype(stubSize + programSize / 2));
        } else if (damage == u"bare zvsetup") {
            bytes = readFile(QStringLiteral(ZVSETUP_PATH));
        } else if (damage == u"magic changed") {
            bytes[bytes.size() - 1] = char(bytes.back() ^ 1);
        } else if (damage == u"stub size past the end") {
            setNumberAt(bytes, stubSizeAt, 8, quint64(bytes.size()));
        } else if (damage == u"program size past the end") {
            setNumberAt(bytes, programSizeAt, 8, programSize + 1);
        } else if (damage == u"program size one short") {
            setNumberAt(bytes, programSizeAt, 8, programSize - 1);
        } else if (damage == u"name size past the end") {
            setNumberAt(bytes, nameSizeAt, 4, numberAt(bytes, nameSizeAt, 4) + 1);
        } else if (damage == u"bytes added before the name") {
            // Read from where the sizes put it, the name would be these bytes, a valid one.
            bytes.insert(qsizetype(stubSize + programSize), "Padding1");
        } else if (damage == u"sizes wrapping around") {
            // The two sizes still add up to the file's size, modulo 2^64.
            setNumberAt(bytes, stubSizeAt, 8, stubSize + (quint64(1) << 63));
            setNumberAt(bytes, programSizeAt, 8, programSize + (quint64(1) << 63));
        } else if (damage == u"empty program") {
            // The sizes still add up: the program's bytes counted as zvsetup's.
            setNumberAt(bytes, stubSizeAt, 8, stubSize + programSize);
            setNumberAt(bytes, programSizeAt, 8, 0);
        } else if (damage == u"name leaving the folder") {
            setName(bytes, "../../xx");
        } else if (damage == u"name not ASCII") {
            setName(bytes, "Dicen\xC3\xB6k");
        } else if (damage == u"version with a slash") {
            bytes.replace(bytes.size() - trailerSize - 5, 5, "2/2.0");
        }
        const QString installer = environment.path(QStringLiteral("damaged.exe"));
        QVERIFY(writeFile(installer, bytes, true));

        const Run refused = run(installer, lobbyArguments);
        QVERIFY(refused.finished);
        QCOMPARE_NE(refused.exitCode, 0);
        QVERIFY2(refused.err.startsWith("zvsetup: ") && refused.err.contains(reason.toUtf8()),
                 refused.err.constData());
        QCOMPARE(entriesUnder(environment.path(QStringLiteral("data"))), QStringList());
        QCOMPARE(entriesUnder(environment.path(QStringLiteral("sysdata"))), QStringList());
    }

    void refusesUnknownArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("one more") << (lobbyArguments + QStringList{"/DIR=/tmp/x"});
        QTest::newRow("unknown switch") << QStringList{"/verysilent"};
        QTest::newRow("without slash") << QStringList{"silent"};
        QTest::newRow("a word") << QStringList{"/silent", "now"};
        QTest::newRow("make without values") << QStringList{"--make"};
    }

    void refusesUnknownArguments()
    {
        QFETCH(QStringList, arguments);
        TestEnvironment environment;
        const QString installer =
            makeInstaller(environment, QStringLiteral("setup.exe"), patterned(1000, 6),
                          QStringLiteral("Dicenook"), QStringLiteral("2.2.0"));
        QVERIFY(!installer.isEmpty());
        const Run refused = run(installer, arguments);
        QVERIFY(refused.finished);
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.startsWith("zvsetup: "), refused.err.constData());
        QCOMPARE(entriesUnder(environment.path(QStringLiteral("data"))), QStringList());
    }

    void makeRefusesBadInput_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "OUT" and "PROGRAM" stand for the files
        QTest::addColumn<int>("exitCode");
        const QStringList good{"--make", "OUT",      "--program", "PROGRAM",
                               "--game", "Dicenook", "--version", "2.2.0"};
        auto with = [&](int index, const QString &value) {
            QStringList arguments = good;
            arguments[index] = value;
            return arguments;
        };
        QTest::newRow("no version") << good.mid(0, 6) << 2;
        QTest::newRow("game given twice") << (good + QStringList{"--game", "Rollstorm"}) << 2;
        QTest::newRow("unknown option") << (good + QStringList{"--icon", "x.png"}) << 2;
        QTest::newRow("empty game") << with(5, {}) << 2;
        QTest::newRow("game leaving the folder") << with(5, "../evil") << 1;
        QTest::newRow("game with a backslash") << with(5, "Dice\\nook") << 1;
        QTest::newRow("game too long") << with(5, QString(65, u'a')) << 1;
        QTest::newRow("version with a slash") << with(7, "2.2/0") << 1;
        QTest::newRow("missing program") << with(3, "NOWHERE") << 1;
        QTest::newRow("empty program") << with(3, "EMPTY") << 1;
        QTest::newRow("program is a folder") << with(3, "FOLDER") << 1;
        QTest::newRow("out in a missing folder") << with(1, "MISSING/setup.exe") << 1;
    }

    void makeRefusesBadInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        TestEnvironment environment;
        QVERIFY(writeFile(environment.path(QStringLiteral("program")), patterned(1000, 7)));
        QVERIFY(writeFile(environment.path(QStringLiteral("empty")), {}));
        const QString out = environment.path(QStringLiteral("setup.exe"));
        for (QString &argument : arguments) {
            if (argument == u"OUT")
                argument = out;
            else if (argument == u"PROGRAM")
                argument = environment.path(QStringLiteral("program"));
            else if (argument == u"NOWHERE")
                argument = environment.path(QStringLiteral("nowhere"));
            else if (argument == u"EMPTY")
                argument = environment.path(QStringLiteral("empty"));
            else if (argument == u"FOLDER")
                argument = environment.path(QStringLiteral("data"));
            else if (argument == u"MISSING/setup.exe")
                argument = environment.path(QStringLiteral("missing/setup.exe"));
        }
        const QStringList before = entriesUnder(environment.root());
        const Run refused = run(QStringLiteral(ZVSETUP_PATH), arguments);
        QVERIFY(refused.finished);
        QCOMPARE(refused.exitCode, exitCode);
        QVERIFY2(refused.err.startsWith("zvsetup: "), refused.err.constData());
        QCOMPARE(entriesUnder(environment.root()), before);
    }

    // The demo site's installers, signed with the key the script prints, as the download
    // window checks them; and one of them installing the game at the catalogue's version.
    void demoSiteIsSigned()
    {
        const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
        if (bash.isEmpty())
            QSKIP("bash is not installed");
        TestEnvironment environment;
        const QString site = environment.path(QStringLiteral("site"));
        const QString keys = environment.path(QStringLiteral("keys"));
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("ZVSETUP"), QStringLiteral(ZVSETUP_PATH));
        variables.insert(QStringLiteral("ZVGAME"), QStringLiteral(ZVGAME_PATH));
        const QString script = QStringLiteral(ZORVIK_SOURCE_DIR "/scripts/make-demo-site");
        const Run made = run(bash, {script, site, keys}, variables);
        QVERIFY2(made.finished && made.exitCode == 0, made.err.constData());

        const QString key = QString::fromLatin1(made.out).trimmed();
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]+=*$")).match(key).hasMatch(),
                 made.out.constData());
        QCOMPARE(key, QString::fromLatin1(
                          readFile(keys + QStringLiteral("/minisign.pub")).split('\n').value(1)));
        QCOMPARE(modeOf(keys + QStringLiteral("/minisign.key")) & 077, 0);

        const QMap<QString, QString> games = catalogueInstallers(
            QStringLiteral(ZORVIK_SOURCE_DIR "/tools/lobbyd/demo/catalogue.txt"));
        const QStringList offered{QStringLiteral("Dicenook"), QStringLiteral("Rollstorm")};
        for (const QString &game : offered) {
            const QString installer = site + QLatin1Char('/') + games.value(game);
            const QByteArray bytes = readFile(installer);
            QVERIFY2(!bytes.isEmpty(), qPrintable(installer));
            const SignatureCheck::Result checked = SignatureCheck::verify(
                bytes, readFile(installer + QStringLiteral(".minisig")), key);
            QVERIFY2(checked.ok, qPrintable(game + QStringLiteral(": ") + checked.error));
        }
        // Every catalogue game has its page, as "View Game Description" opens it.
        for (const QString &game : games.keys()) {
            if (!QRegularExpression(QStringLiteral("^[A-Za-z0-9]+$")).match(game).hasMatch())
                continue;
            const QString lower = game.toLower();
            const QByteArray page = readFile(site + QStringLiteral("/%1/%1.html").arg(lower));
            QVERIFY2(page.contains("<html") && page.contains(game.toUtf8()), qPrintable(game));
        }
        QVERIFY(readFile(site + QStringLiteral("/lobby/ladder.shtml")).contains("<html"));
        QVERIFY(readFile(site + QStringLiteral("/index.html")).contains("<html"));

        // The signed installer installs the stand-in game at the catalogue's version.
        const QString dicenook = site + QLatin1Char('/') + games.value(QStringLiteral("Dicenook"));
        const Run installed = run(dicenook, lobbyArguments);
        QVERIFY2(installed.finished && installed.exitCode == 0, installed.err.constData());
        const InstalledGame record = InstalledGames().lookup(QStringLiteral("Dicenook"));
        QCOMPARE(record.version, QStringLiteral("2.2.0"));
        QVERIFY(readFile(record.installPath) == readFile(QStringLiteral(ZVGAME_PATH)));

        // A second run keeps the key: the lobby's configuration still trusts the site.
        const Run again = run(bash, {script, site, keys}, variables);
        QVERIFY2(again.finished && again.exitCode == 0, again.err.constData());
        QCOMPARE(QString::fromLatin1(again.out).trimmed(), key);
        const QString rollstorm =
            site + QLatin1Char('/') + games.value(QStringLiteral("Rollstorm"));
        QVERIFY(SignatureCheck::verify(readFile(rollstorm),
                                       readFile(rollstorm + QStringLiteral(".minisig")), key)
                    .ok);
    }
};

QTEST_GUILESS_MAIN(TestZvsetup)
#include "tst_zvsetup.moc"
