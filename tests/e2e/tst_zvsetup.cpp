// The installer zvsetup as the lobby and its updater run it: an installer made with --make
// installs its program and record in the user's data folder (the lobby's installer also its
// desktop entry), a damaged, mislabelled or unknown-argument run writes nothing, and the demo
// site's installers carry signatures the lobby accepts.
#include "InstalledGames.h"
#include "PrivateProfile.h"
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

void setMagic(QByteArray &installer, const QByteArray &magic)
{
    installer.replace(installer.size() - 8, 8, magic);
}

// The keys of a desktop entry's "Desktop Entry" group, as written.
QMap<QString, QString> desktopKeys(const QString &path)
{
    QMap<QString, QString> keys;
    bool inGroup = false;
    for (const QByteArray &line : readFile(path).split('\n')) {
        if (line.startsWith('['))
            inGroup = line == "[Desktop Entry]";
        else if (inGroup && line.contains('='))
            keys.insert(QString::fromUtf8(line.left(line.indexOf('='))),
                        QString::fromUtf8(line.mid(line.indexOf('=') + 1)));
    }
    return keys;
}

// The program an Exec value starts, read the way a desktop reads it: the string value's
// escapes first, then one argument, quoted or not, with the quotes' own escapes.
QString execProgram(const QString &exec)
{
    QString value;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec.at(i) == u'\\' && i + 1 < exec.size()) {
            const QChar next = exec.at(++i);
            value += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next;
        } else {
            value += exec.at(i);
        }
    }
    if (!value.startsWith(u'"'))
        return value.contains(u' ') ? QString() : value.replace(QStringLiteral("%%"), "%");
    if (!value.endsWith(u'"') || value.size() < 2)
        return {};
    QString program;
    const QString quoted = value.mid(1, value.size() - 2);
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        QChar c = quoted.at(i);
        if (c == u'"' || c == u'`' || c == u'$')
            return {}; // must have been escaped
        if (c == u'\\') {
            if (i + 1 >= quoted.size())
                return {};
            c = quoted.at(++i);
            if (c != u'"' && c != u'`' && c != u'$' && c != u'\\')
                return {};
        }
        program += c;
    }
    return program.replace(QStringLiteral("%%"), "%");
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
    // A lobby installer when game is "--lobby".
    QString makeInstaller(const TestEnvironment &environment, const QString &fileName,
                          const QByteArray &program, const QString &game, const QString &version)
    {
        const QString programFile = environment.path(fileName + QStringLiteral(".program"));
        const QString installer = environment.path(fileName);
        if (!writeFile(programFile, program))
            return {};
        const QStringList kind =
            game == u"--lobby" ? QStringList{game} : QStringList{QStringLiteral("--game"), game};
        const Run made =
            run(QStringLiteral(ZVSETUP_PATH),
                QStringList{"--make", installer, "--program", programFile, "--version", version} +
                    kind);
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

    // The lobby's installer: the program in the lobby's install folder, replaced by a rename
    // so a running lobby keeps its file; the record; and a desktop entry whose Exec names the
    // program however odd the folder's name.
    void installsLobby_data()
    {
        QTest::addColumn<QString>("dataFolder"); // under the environment's root
        QTest::newRow("plain data folder") << QStringLiteral("data");
        QTest::newRow("data folder with a blank, a dollar, a percent and an accent")
            << QStringLiteral("my da$ta 100% \u00e9t\u00e9");
    }

    void installsLobby()
    {
        QFETCH(QString, dataFolder);
        TestEnvironment environment;
        const QString data = environment.path(dataFolder);
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("XDG_DATA_HOME"), data);
        QVERIFY(QDir(data).mkpath(QStringLiteral("Zorvik")));
        const QString registry = data + QStringLiteral("/Zorvik/registry.ini");
        QVERIFY(writeFile(registry, "[Software\\Zorvik\\Glimmix]\r\nInstallPath=/opt/glimmix/"
                                    "glimmix\r\nVersion=2.1.4\r\n"));

        const QByteArray first = patterned(2 * 1024 * 1024 + 3, 21);
        const QString installer = makeInstaller(environment, QStringLiteral("zvlsetup.exe"), first,
                                                QStringLiteral("--lobby"), QStringLiteral("1.8.0"));
        QVERIFY(!installer.isEmpty());
        QCOMPARE(QByteArray(readFile(installer).right(8)), QByteArray("ZVLSETUP"));
        const mode_t savedMask = ::umask(077);
        const auto restoreMask = qScopeGuard([&] { ::umask(savedMask); });
        const Run installed = run(installer, lobbyArguments, variables);
        QVERIFY2(installed.finished && installed.exitCode == 0, installed.err.constData());

        const QString program = data + QStringLiteral("/Zorvik/lobby/zorviklobby");
        QVERIFY(readFile(program) == first);
        QCOMPARE(modeOf(program), 0755);
        const PrivateProfile records(registry);
        const QString section = QStringLiteral("Software\\Zorvik\\VidUrovu");
        QCOMPARE(records.readString(section, QStringLiteral("InstallPath")), program);
        QCOMPARE(records.readString(section, QStringLiteral("Version")), QStringLiteral("1.8.0"));
        QCOMPARE(records.readString(QStringLiteral("Software\\Zorvik\\Glimmix"),
                                    QStringLiteral("Version")),
                 QStringLiteral("2.1.4"));
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/Zorvik/games")));

        const QString entry = data + QStringLiteral("/applications/net.zorvik.VidUrovu.desktop");
        const QMap<QString, QString> keys = desktopKeys(entry);
        QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Vid Urovu"));
        QCOMPARE(keys.value(QStringLiteral("Icon")), QStringLiteral("net.zorvik.VidUrovu"));
        QCOMPARE(keys.value(QStringLiteral("Categories")), QStringLiteral("Game;Network;Chat;"));
        QCOMPARE(execProgram(keys.value(QStringLiteral("Exec"))), program);
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (!validator.isEmpty()) {
            const Run validated = run(validator, {entry});
            QVERIFY2(validated.finished && validated.exitCode == 0 &&
                         !validated.out.contains("error") && !validated.err.contains("error"),
                     (validated.out + validated.err).constData());
        }

        // A newer lobby while the old one runs: the old program's open file keeps its bytes.
        QFile running(program);
        QVERIFY(running.open(QIODevice::ReadOnly));
        const QByteArray second = patterned(60000, 22);
        const QString newer = makeInstaller(environment, QStringLiteral("zvlsetup2.exe"), second,
                                            QStringLiteral("--lobby"), QStringLiteral("1.8.1"));
        QVERIFY(!newer.isEmpty());
        const Run updated = run(newer, lobbyArguments, variables);
        QVERIFY2(updated.finished && updated.exitCode == 0, updated.err.constData());
        QVERIFY(running.readAll() == first);
        QVERIFY(readFile(program) == second);
        QCOMPARE(modeOf(program), 0755);
        QCOMPARE(records.readString(section, QStringLiteral("Version")), QStringLiteral("1.8.1"));
        QCOMPARE(execProgram(desktopKeys(entry).value(QStringLiteral("Exec"))), program);
        // No temporary file is left beside the program or the entry.
        QCOMPARE(QDir(data + QStringLiteral("/Zorvik/lobby")).entryList(QDir::Files),
                 QStringList{QStringLiteral("zorviklobby")});
        QCOMPARE(QDir(data + QStringLiteral("/applications")).entryList(QDir::Files),
                 QStringList{QStringLiteral("net.zorvik.VidUrovu.desktop")});
    }

    void refusesDamagedInstaller_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("kind"); // of the installer damaged: "game" or "lobby"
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
            QTest::newRow(damage) << QString::fromLatin1(damage) << reason << "game";
        // Neither kind passes for the other, and a damaged lobby installer installs nothing.
        QTest::newRow("game installer marked as the lobby's")
            << "marked as the lobby's"
            << "the lobby's installer names the game Dicenook"
            << "game";
        QTest::newRow("lobby installer marked as a game's") << "marked as a game's"
                                                            << "a game's installer names the lobby"
                                                            << "lobby";
        QTest::newRow("lobby installer cut by one byte") << "cut by one byte" << noGame << "lobby";
        QTest::newRow("lobby installer, program size one short")
            << "program size one short" << sizes << "lobby";
    }

    void refusesDamagedInstaller()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        QFETCH(QString, kind);
        TestEnvironment environment;
        const QString good =
            makeInstaller(environment, QStringLiteral("good.exe"), patterned(100000, 5),
                          kind == u"lobby" ? QStringLiteral("--lobby") : QStringLiteral("Dicenook"),
                          QStringLiteral("2.2.0"));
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
        } else if (damage == u"marked as the lobby's") {
            setMagic(bytes, "ZVLSETUP");
        } else if (damage == u"marked as a game's") {
            setMagic(bytes, "ZVSETUP1");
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
        QTest::newRow("game named as the lobby") << with(5, "vidUROVU") << 1;
        const QStringList lobby{"--make",  "OUT",       "--program", "PROGRAM",
                                "--lobby", "--version", "1.8.0"};
        QTest::newRow("lobby and a game") << (lobby + QStringList{"--game", "Dicenook"}) << 2;
        QTest::newRow("lobby given twice") << (lobby + QStringList{"--lobby"}) << 2;
        QTest::newRow("lobby without version") << lobby.mid(0, 5) << 2;
        QTest::newRow("lobby with a value") << (lobby.mid(0, 5) + QStringList{"Other"}) << 2;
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
        // The site only carries the lobby's program: any program stands in for it here.
        const QString lobbyProgram = environment.path(QStringLiteral("zorviklobby_next"));
        QVERIFY(writeFile(lobbyProgram, patterned(70000, 31), true));
        variables.insert(QStringLiteral("ZVLOBBY"), lobbyProgram);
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
        // The lobby's installer, where the updater fetches it, signed the same way, of the
        // version the catalogue's "vers:" line announces.
        const QString lobbyInstaller = site + QStringLiteral("/lobby/zvlsetup.exe");
        const QByteArray lobbyBytes = readFile(lobbyInstaller);
        QVERIFY(lobbyBytes.endsWith("ZVLSETUP"));
        const SignatureCheck::Result lobbyChecked = SignatureCheck::verify(
            lobbyBytes, readFile(lobbyInstaller + QStringLiteral(".minisig")), key);
        QVERIFY2(lobbyChecked.ok, qPrintable(lobbyChecked.error));
        const QByteArray catalogue =
            readFile(QStringLiteral(ZORVIK_SOURCE_DIR "/tools/lobbyd/demo/catalogue.txt"));
        QVERIFY(catalogue.split('\n').contains("vers:1.8.0"));
        QVERIFY(readFile(site + QStringLiteral("/lobby/ladder.shtml")).contains("<html"));
        QVERIFY(readFile(site + QStringLiteral("/index.html")).contains("<html"));

        // The signed installer installs the stand-in game at the catalogue's version.
        const QString dicenook = site + QLatin1Char('/') + games.value(QStringLiteral("Dicenook"));
        const Run installed = run(dicenook, lobbyArguments);
        QVERIFY2(installed.finished && installed.exitCode == 0, installed.err.constData());
        const InstalledGame record = InstalledGames().lookup(QStringLiteral("Dicenook"));
        QCOMPARE(record.version, QStringLiteral("2.2.0"));
        QVERIFY(readFile(record.installPath) == readFile(QStringLiteral(ZVGAME_PATH)));
        const Run lobbyInstalled = run(lobbyInstaller, lobbyArguments);
        QVERIFY2(lobbyInstalled.finished && lobbyInstalled.exitCode == 0,
                 lobbyInstalled.err.constData());
        const InstalledGame lobby = InstalledGames().lookup(QStringLiteral("VidUrovu"));
        QCOMPARE(lobby.version, QStringLiteral("1.8.0"));
        QVERIFY(readFile(lobby.installPath) == readFile(lobbyProgram));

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
