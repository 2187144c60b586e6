// The lobby as Linux users install it: cmake --install into a temporary root puts the programs,
// the desktop entry, the AppStream metadata and the hicolor icons where desktops look for them,
// and the validators accept them; cpack makes the Debian package vidurovu holding exactly those
// files, with the Qt, libsodium, libcurl and libpulse run-time libraries among its dependencies.
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The desktop entry, the metainfo file and the icons are all named after this id, and the Icon
// key, the component id and the launchable are compared with it too. A rename has to reach all of
// them together.
const QString appId = QStringLiteral("net.zorvik.VidUrovu");
// PACKAGE_VERSION comes from the build as a string. The .deb's file name, its Version field, the
// program's --version output and the newest release in the metainfo must all agree with it.
const QString version = QStringLiteral(PACKAGE_VERSION);
// Feeds both the list of expected files and the rows of the icon test, so a size added here needs
// an installed picture of that size.
const QList<int> iconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// The outcome of one child process. The defaults describe a program that never started or was
// killed after the time limit.
struct Run
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // Both parts are needed: after a crash the exit code carries no meaning, even if it happens to
    // be 0.
    bool ok() const { return finished && exitCode == 0; }
    // What a failed check prints: the exit and the end of both outputs.
    QByteArray describe() const
    {
        // Only the last 3000 bytes of each output are kept, since tools usually print the reason
        // for a failure at the end.
        return "exit " + QByteArray::number(exitCode) + (finished ? "" : " (did not finish)") +
               "\n--- stdout\n" + out.right(3000) + "\n--- stderr\n" + err.right(3000);
    }
};

// Runs a program to its end, for at most two minutes, and reports failure in the result instead of
// failing the test itself. Standard input is the null device, so a program that asks a question
// reads end of file and does not hang.
Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    Run result;
    // False both for a program that could not start and for one that ran out of time. The second
    // wait lets the killed process go before the QProcess is destroyed, and what it printed until
    // then is still read below.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    } else {
        // A crashed program also counts as finished for waitForFinished, so the exit status has to
        // tell the two apart.
        result.finished = process.exitStatus() == QProcess::NormalExit;
        result.exitCode = process.exitCode();
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString iconPath(int size)
{
    // The first arg() fills both %1 places, so 16 gives share/icons/hicolor/16x16/apps/ followed
    // by the id and .png.
    return QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId);
}

// Every file the lobby installs, below the prefix, and whether it is a program.
QMap<QString, bool> expectedFiles()
{
    // The value is the execute bit. The installed tree and the package listing are each turned
    // into the same kind of map and compared with this one, so a newly installed file has to be
    // added here once for both tests.
    QMap<QString, bool> files{
        {QStringLiteral("bin/zorviklobby"), true},
        {QStringLiteral("lib/vidurovu/updater"), true},
        {QStringLiteral("share/applications/") + appId + QStringLiteral(".desktop"), false},
        {QStringLiteral("share/metainfo/") + appId + QStringLiteral(".metainfo.xml"), false},
    };
    for (const int size : iconSizes)
        files.insert(iconPath(size), false);
    return files;
}

// The desktop entry's keys of its main group.
QMap<QString, QString> desktopKeys(const QString &path)
{
    // A file that cannot be opened gives an empty map, and the caller's comparisons then fail on
    // the missing values.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, QString> keys;
    // Other groups, such as desktop actions, may carry their own Name and Exec. Each group header
    // switches this flag, so those keys cannot replace the ones of the main group.
    bool inMainGroup = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Only the first equals sign separates: "Exec=app --a=b" becomes the key Exec with the
        // value "app --a=b". A translated key such as Name[de] stays a key of its own.
        if (line.startsWith(u'['))
            inMainGroup = line == u"[Desktop Entry]";
        else if (inMainGroup && line.contains(u'=') && !line.startsWith(u'#'))
            keys.insert(line.section(u'=', 0, 0).trimmed(), line.section(u'=', 1).trimmed());
    }
    return keys;
}

} // namespace

// Qt Test runs initTestCase first and skips the other tests if it fails, so they may rely on
// m_prefix and m_package being set. After that they only read the installation and the package,
// and none depends on another having run.
class TestPackaging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void installsEveryFileAndNothingElse();
    void installedProgramReportsThePackageVersion();
    void desktopEntryIsValidAndNamesTheInstalledProgram();
    void metainfoIsValidAndNamesTheInstalledFiles();
    // Qt Test calls this before the slot of the same name without _data, which then runs once for
    // each row.
    void iconsArePicturesOfTheirFolderSize_data();
    void iconsArePicturesOfTheirFolderSize();

    void packageFields();
    void packageHoldsExactlyTheInstalledFiles();
    void packageResolvesWithApt();

private:
    QString installed(const QString &relative) const { return m_prefix + u'/' + relative; }

    TestEnvironment m_env;
    // Holds both the installed tree and the package, and is deleted with its contents when the
    // test object goes.
    QTemporaryDir m_work;
    QString m_prefix;  // the /usr of the temporary installation
    QString m_package; // the .deb cpack made
};

void TestPackaging::initTestCase()
{
    QVERIFY(m_work.isValid());
    const QString build = QStringLiteral(BUILD_DIR);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CMake puts DESTDIR in front of the prefix, so an installation to /usr lands in root/usr
    // below the temporary folder. The machine's own /usr stays untouched and no root rights are
    // needed.
    environment.insert(QStringLiteral("DESTDIR"), m_work.filePath(QStringLiteral("root")));
    const Run install = run(
        QStringLiteral(CMAKE_COMMAND_PATH),
        {QStringLiteral("--install"), build, QStringLiteral("--prefix"), QStringLiteral("/usr")},
        environment);
    QVERIFY2(install.ok(), install.describe().constData());
    m_prefix = m_work.filePath(QStringLiteral("root/usr"));

    // With Ninja, cpack installs from the finished build and builds nothing itself.
    const QString packageDir = m_work.filePath(QStringLiteral("package"));
    const Run cpack = run(QStringLiteral(CPACK_COMMAND_PATH),
                          {QStringLiteral("--config"), build + QStringLiteral("/CPackConfig.cmake"),
                           QStringLiteral("-B"), packageDir});
    QVERIFY2(cpack.ok(), cpack.describe().constData());
    const QStringList debs = QDir(packageDir).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // A failed comparison returns from the function, so first() below is not reached with an empty
    // list.
    QCOMPARE(debs.size(), 1);
    m_package = QDir(packageDir).filePath(debs.first());

    // The package's file name carries Debian's name for the architecture: on amd64, version 1.2
    // would give vidurovu_1.2_amd64.deb.
    const Run architecture = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    QVERIFY2(architecture.ok(), architecture.describe().constData());
    QCOMPARE(debs.first(), QStringLiteral("vidurovu_%1_%2.deb")
                               .arg(version, QString::fromUtf8(architecture.out.trimmed())));
}

void TestPackaging::installsEveryFileAndNothingElse()
{
    QMap<QString, bool> found;
    // The walk starts at the root above the prefix, so a file installed outside /usr is met as
    // well. The filters add dot files and broken links, which a plain file listing leaves out.
    QDirIterator it(m_work.filePath(QStringLiteral("root")),
                    QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QVERIFY2(path.startsWith(m_prefix + u'/'),
                 qPrintable(path + QStringLiteral(" lies outside the prefix")));
        // The extra 1 drops the slash, which leaves names like bin/zorviklobby as in the expected
        // map. The execute bit for others is the one looked at, because files owned by root are
        // run by ordinary users.
        found.insert(path.mid(m_prefix.size() + 1),
                     QFileInfo(path).permissions().testFlag(QFileDevice::ExeOther));
    }
    // A program without its execute bit, a data file with one, a stray file or a missing one
    // all show in the comparison.
    QCOMPARE(found, expectedFiles());
}

void TestPackaging::installedProgramReportsThePackageVersion()
{
    // Starts the installed copy, so this also shows that the program runs from its installed
    // place.
    const Run lobby =
        run(installed(QStringLiteral("bin/zorviklobby")), {QStringLiteral("--version")});
    QVERIFY2(lobby.ok(), lobby.describe().constData());
    QCOMPARE(QString::fromUtf8(lobby.out.trimmed()), QStringLiteral("Vid Urovu ") + version);
}

void TestPackaging::desktopEntryIsValidAndNamesTheInstalledProgram()
{
    const QString entry =
        installed(QStringLiteral("share/applications/") + appId + QStringLiteral(".desktop"));
    const Run validate = run(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY2(validate.ok(), validate.describe().constData());
    // The validator can exit with 0 and still print warnings, so its output is searched as well.
    QVERIFY2(!validate.out.contains("error:") && !validate.out.contains("warning:"),
             validate.describe().constData());

    const QMap<QString, QString> keys = desktopKeys(entry);
    QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Vid Urovu"));
    QCOMPARE(keys.value(QStringLiteral("Terminal")), QStringLiteral("false"));
    // Exec is looked up on the search path: it must be a program installed in bin.
    const QString program = keys.value(QStringLiteral("Exec")).section(u' ', 0, 0);
    // Only the first word of Exec names the program: "zorviklobby %U" would give zorviklobby.
    QVERIFY(!program.isEmpty() && !program.contains(u'/'));
    QVERIFY2(QFileInfo(installed(QStringLiteral("bin/") + program)).isExecutable(),
             qPrintable(program));
    // Qt names a window's X11 instance after the program file, which the entry must match for
    // the desktop to group the windows under it.
    QCOMPARE(keys.value(QStringLiteral("StartupWMClass")), program);
    QCOMPARE(keys.value(QStringLiteral("Icon")), appId);
    // The list usually ends with a semicolon, so "Game;" splits into "Game" and an empty string,
    // which contains() passes over.
    const QStringList categories = keys.value(QStringLiteral("Categories")).split(u';');
    QVERIFY(categories.contains(u"Game"));
}

void TestPackaging::metainfoIsValidAndNamesTheInstalledFiles()
{
    const QString metainfo =
        installed(QStringLiteral("share/metainfo/") + appId + QStringLiteral(".metainfo.xml"));
    // Without network access the result does not depend on whether linked pages can be reached,
    // and without colour the printed report holds no escape codes.
    const Run validate =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                             QStringLiteral("--no-color"), metainfo});
    QVERIFY2(validate.ok(), validate.describe().constData());

    QFile file(metainfo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString id, launchable, binary, type, newestRelease;
    // One pass over the start elements. For the id, launchable and binary a later element replaces
    // an earlier one, while for releases the first version found is kept.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // This view points into the reader and is valid only until the reader moves on. Each
        // branch therefore finishes its name comparison before readElementText advances it.
        const QStringView name = xml.name();
        if (name == u"component") {
            type = xml.attributes().value(QLatin1String("type")).toString();
        } else if (name == u"id") {
            id = xml.readElementText();
        } else if (name == u"launchable") {
            launchable = xml.readElementText();
        } else if (name == u"binary") {
            binary = xml.readElementText();
        } else if (name == u"release" && newestRelease.isEmpty()) {
            // Releases are listed newest first.
            newestRelease = xml.attributes().value(QLatin1String("version")).toString();
        }
    }
    // A malformed file also ends the loop, because atEnd() is true after an error. The values read
    // so far count only once this check has passed.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(type, QStringLiteral("desktop-application"));
    QCOMPARE(id, appId);
    QCOMPARE(launchable, appId + QStringLiteral(".desktop"));
    QVERIFY(QFile::exists(installed(QStringLiteral("share/applications/") + launchable)));
    QVERIFY2(QFileInfo(installed(QStringLiteral("bin/") + binary)).isExecutable(),
             qPrintable(binary));
    // Raising the package version therefore needs a new release entry at the top of the metainfo.
    QCOMPARE(newestRelease, version);
}

void TestPackaging::iconsArePicturesOfTheirFolderSize_data()
{
    QTest::addColumn<int>("size");
    for (const int size : iconSizes)
        QTest::addRow("%dx%d", size, size) << size;
}

void TestPackaging::iconsArePicturesOfTheirFolderSize()
{
    QFETCH(int, size);
    QImageReader reader(installed(iconPath(size)));
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());

    // A picture, not an empty or single-coloured square: see-through and drawn pixels both.
    int transparent = 0;
    // Only fully opaque pixels count as drawn, and the half-transparent ones of smoothed edges
    // count for neither side. At size 16, more than 16 of the 256 pixels must be opaque.
    int drawn = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            transparent += alpha == 0;
            drawn += alpha == 255;
        }
    }
    QVERIFY2(transparent > 0 && drawn > size,
             qPrintable(QStringLiteral("%1 transparent, %2 drawn").arg(transparent).arg(drawn)));
}

void TestPackaging::packageFields()
{
    // A field that cannot be read comes back empty, so the check made on it fails there.
    const auto field = [&](const char *name) {
        const Run dpkgDeb = run(QStringLiteral("dpkg-deb"),
                                {QStringLiteral("--field"), m_package, QString::fromLatin1(name)});
        return dpkgDeb.ok() ? QString::fromUtf8(dpkgDeb.out.trimmed()) : QString();
    };
    QCOMPARE(field("Package"), QStringLiteral("vidurovu"));
    QCOMPARE(field("Version"), version);
    QCOMPARE(field("Section"), QStringLiteral("games"));
    QVERIFY(field("Maintainer").contains(QRegularExpression(QStringLiteral(R"(^.+ <.+@.+>$)"))));
    QVERIFY(!field("Description").isEmpty());

    // What a clean machine needs to run the programs: what dpkg-shlibdeps found, and the
    // libraries opened at run time (downloads, sounds).
    const QString depends = field("Depends");
    // These are pieces of regular expressions, since the number in a library package's name can
    // differ between distributions.
    const char *libraries[] = {"libqt6widgets6", "libqt6network6", "libsodium\\d+",
                               "libcurl(4|3-gnutls)", "libpulse0"};
    for (const char *library : libraries) {
        // Matches whole package names only: "libpulse0 (>= 1)" counts, "libpulse0-dbg" does not.
        // The bar in the first group also accepts a library listed as an alternative.
        const QRegularExpression named(
            QStringLiteral(R"((^|[ ,|])%1( |,|$))").arg(QString::fromLatin1(library)));
        QVERIFY2(depends.contains(named),
                 qPrintable(library + (QStringLiteral(" is not in Depends: ") + depends)));
    }
}

void TestPackaging::packageHoldsExactlyTheInstalledFiles()
{
    const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_package});
    QVERIFY2(contents.ok(), contents.describe().constData());

    // "-rwxr-xr-x root/root 1234 2026-12-15 10:00 ./usr/bin/zorviklobby"
    static const QRegularExpression entry(
        QStringLiteral(R"(^(\S{10}) (\S+)\s+\d+ \S+ \S+ \./(.*)$)"));
    QMap<QString, bool> files;
    for (const QByteArray &raw : contents.out.split('\n')) {
        if (raw.isEmpty())
            continue;
        // For the sample line above, the three captures are -rwxr-xr-x, root/root and
        // usr/bin/zorviklobby.
        const QRegularExpressionMatch match = entry.match(QString::fromUtf8(raw));
        QVERIFY2(match.hasMatch(), raw.constData());
        QCOMPARE(match.captured(2), QStringLiteral("root/root"));
        const QString mode = match.captured(1);
        // Folders are checked for their mode and then left out, because the expected map lists
        // files only.
        if (mode.startsWith(u'd')) {
            QCOMPARE(mode, QStringLiteral("drwxr-xr-x"));
            continue;
        }
        const QString path = match.captured(3);
        // Stricter than the test of the installed tree: exactly these two modes pass, so a link, a
        // set-user-id program or a group-writable file fails here.
        QVERIFY2(mode == u"-rwxr-xr-x" || mode == u"-rw-r--r--", raw.constData());
        QVERIFY2(path.startsWith(u"usr/"), raw.constData());
        // Cuts off "usr/", four characters, to get the same relative names as in the expected map.
        files.insert(path.mid(4), mode == u"-rwxr-xr-x");
    }
    QCOMPARE(files, expectedFiles());
}

void TestPackaging::packageResolvesWithApt()
{
    // Simulated only, and without apt's package cache files, which it would otherwise rewrite.
    const Run apt =
        run(QStringLiteral("apt-get"),
            {QStringLiteral("install"), QStringLiteral("--simulate"), QStringLiteral("--reinstall"),
             QStringLiteral("-o"), QStringLiteral("Dir::Cache::pkgcache="), QStringLiteral("-o"),
             QStringLiteral("Dir::Cache::srcpkgcache="), m_package});
    // apt exits with an error if a dependency cannot be met from the package lists of this
    // machine. --reinstall keeps the package in the plan even where the same version is already
    // installed.
    QVERIFY2(apt.ok(), apt.describe().constData());
    // The simulation prints a line starting with Inst for each package it would install. The
    // newline and the closing space make sure that it is this package and not one whose name
    // merely starts the same.
    QVERIFY2(apt.out.contains("\nInst vidurovu "), apt.describe().constData());
}

// Needs no display: this main creates only a QCoreApplication, and QImage works without a GUI
// application. The moc file is included because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPackaging)
#include "tst_packaging.moc"
