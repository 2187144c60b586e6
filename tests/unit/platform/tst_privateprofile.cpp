// Reading and writing single values of an ini file the way the Windows profile calls do.
#include "PrivateProfile.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks PrivateProfile by the values it reads and by the exact bytes it leaves in the file. The
// tables give an ini text, a section and a key, with the expected value or the whole expected
// file. Other tests make the write fail, through a locked folder, a file-size limit, a missing
// folder or a bad name, and check that the old file stays as it was. The text defined here is
// passed as the default when reading, so that a key that is not found differs from a key with an
// empty value.
const QString missing = QStringLiteral("<missing>");

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opened without text mode, so line ends reach the file exactly as the tables spell them.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, just like an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes a folder refuse new entries for the life of the object: by its mode, or, for a
// process that ignores modes (root), by the file system's immutable flag.
class ReadOnlyFolder
{
public:
    // Tries the folder's mode first and the immutable flag only if a file can still be made.
    // Neither is certain to work, so a test asks refusesNewFiles() before relying on the folder.
    explicit ReadOnlyFolder(const QString &path) : m_path(QFile::encodeName(path))
    {
        ::chmod(m_path.constData(), S_IRUSR | S_IXUSR);
        if (refusesNewFiles())
            return;
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The current flags are read first because setting them replaces the whole set; the others
        // must survive.
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            // Setting the flag needs a special privilege and support from the file system; when it
            // fails, the member stays false and the folder remains open to new files.
            m_immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // The flag has to go before the mode is changed, since an immutable folder refuses chmod too.
    // Afterwards the owner has full access again, so the folder can be removed.
    ~ReadOnlyFolder()
    {
        if (m_immutable) {
            const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
        ::chmod(m_path.constData(), S_IRWXU);
    }
    // Finds out by trying, because mode bits say nothing about a process that ignores them. O_EXCL
    // keeps it from opening a file that already exists, and a probe that was made is deleted
    // again.
    bool refusesNewFiles() const
    {
        const QByteArray probe = m_path + "/probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }

private:
    QByteArray m_path;
    // True only after the flag was set here, so the destructor leaves the flags alone in every
    // other case.
    bool m_immutable = false;
};

} // namespace

class TestPrivateProfile : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void missingFileGivesDefaults();
    void write_data();
    void write();
    void batchOfWrites();
    void writeIntoReadOnlyFolder();
    void failedWriteLeavesOldFile();
    void writeIntoMissingFolder();
    void valuesStayOnTheirLine_data();
    void valuesStayOnTheirLine();
    void namesThatWouldBreakTheFileAreRefused_data();
    void namesThatWouldBreakTheFileAreRefused();
};

void TestPrivateProfile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("names ignore case") << QByteArray("[Setting]\nName=bob\n") << "SETTING"
                                       << "name"
                                       << "bob";
    // Blanks and tabs are dropped around the line, inside the brackets, and on both sides of the
    // equals sign.
    QTest::newRow("blanks around names and =")
        << QByteArray("  [ Setting ]  \n \t Name \t =  bob \t\n") << "Setting"
        << "Name"
        << "bob";
    QTest::newRow("blanks inside the value stay") << QByteArray("[S]\nk= a  b \n") << "S"
                                                  << "k"
                                                  << "a  b";
    QTest::newRow("first duplicate section wins") << QByteArray("[S]\nk=1\n[s]\nk=2\nj=3\n") << "S"
                                                  << "k"
                                                  << "1";
    // The search ends with the first section of that name: j exists only in the second [s] and so
    // is not found.
    QTest::newRow("later duplicate section is not searched")
        << QByteArray("[S]\nk=1\n[s]\nk=2\nj=3\n") << "S"
        << "j" << missing;
    QTest::newRow("first duplicate key wins") << QByteArray("[S]\nk=1\nK=2\n") << "S"
                                              << "k"
                                              << "1";
    // Quotes protect blanks at the ends: only the quote marks go, the padding inside stays.
    QTest::newRow("quoted value without its quotes") << QByteArray("[S]\nk=\"  padded  \"\n") << "S"
                                                     << "k"
                                                     << "  padded  ";
    QTest::newRow("lone quote mark kept") << QByteArray("[S]\nk=\"open\n") << "S"
                                          << "k"
                                          << "\"open";
    // The single mark is both the first and the last character. It must not be taken for a pair,
    // which needs at least two characters.
    QTest::newRow("a quote mark alone is the value") << QByteArray("[S]\nk=\"\n") << "S"
                                                     << "k"
                                                     << "\"";
    // An empty value is a real value, so the default must not take its place.
    QTest::newRow("empty value is found") << QByteArray("[S]\nk=\n") << "S"
                                          << "k"
                                          << "";
    // Only the first equals sign separates the key from the value.
    QTest::newRow("value holding =") << QByteArray("[S]\nk=a=b\n") << "S"
                                     << "k"
                                     << "a=b";
    QTest::newRow("line without = is no key") << QByteArray("[S]\nk\n") << "S"
                                              << "k" << missing;
    QTest::newRow("keys before the first section are not found")
        << QByteArray("k=1\n[S]\nj=2\n") << "S"
        << "k" << missing;
    QTest::newRow("missing section") << QByteArray("[S]\nk=1\n") << "T"
                                     << "k" << missing;
    QTest::newRow("CRLF line ends") << QByteArray("[S]\r\nk=v\r\nj=w\r\n") << "S"
                                    << "k"
                                    << "v";
    // These three bytes are the UTF-8 byte-order mark. If they were not skipped, the first line
    // would not begin with a bracket and the section would be lost.
    QTest::newRow("byte-order mark before the first section")
        << QByteArray("\xEF\xBB\xBF[S]\nk=v\n") << "S"
        << "k"
        << "v";
    QTest::newRow("last line without a line end") << QByteArray("[S]\nk=v") << "S"
                                                  << "k"
                                                  << "v";
    QTest::newRow("UTF-8 text") << QByteArray("[S]\nk=Zo\xC3\xAB\n") << "S"
                                << "k" << QString::fromUtf8("Zo\xC3\xAB");
    // 3000 characters are cut to 2047 without an error.
    QTest::newRow("at most 2047 characters")
        << QByteArray("[S]\nk=" + QByteArray(3000, 'x') + "\n") << "S"
        << "k" << QString(2047, QLatin1Char('x'));
    QTest::newRow("a key's name may hold blanks") << QByteArray("[S]\nmy key=v\n") << "S"
                                                  << "MY KEY"
                                                  << "v";
}

void TestPrivateProfile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TestEnvironment environment;
    const QString path = environment.path(QStringLiteral("test.ini"));
    writeFile(path, content);
    QCOMPARE(PrivateProfile(path).readString(section, key, missing), expected);
}

void TestPrivateProfile::missingFileGivesDefaults()
{
    TestEnvironment environment;
    const PrivateProfile profile(environment.path(QStringLiteral("none.ini")));
    QCOMPARE(profile.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")),
             QStringLiteral("d"));
    // Without a default of its own, a missing value reads as an empty string.
    QCOMPARE(profile.readString(QStringLiteral("S"), QStringLiteral("k")), QString());
}

void TestPrivateProfile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // The new line keeps the file's spelling of the key (k, not the K asked for) but loses its
    // blanks: "  k = old  " becomes "k=new". The comment, the line without a key and the CRLF ends
    // stay.
    QTest::newRow("value replaced in place, every other line as it was")
        << QByteArray("; note\r\n[A]\r\n  k = old  \r\nno key here\r\n\r\n[B]\r\nx=1\r\n") << "a"
        << "K"
        << "new" << QByteArray("; note\r\n[A]\r\nk=new\r\nno key here\r\n\r\n[B]\r\nx=1\r\n");
    // The key goes after the section's last line with content, so the blank line before [B] still
    // separates the two sections.
    QTest::newRow("new key at the end of its section")
        << QByteArray("[A]\nk=1\n\n[B]\nx=1\n") << "A"
        << "j"
        << "2" << QByteArray("[A]\nk=1\nj=2\n\n[B]\nx=1\n");
    QTest::newRow("new key in a section with no keys") << QByteArray("[A]\n[B]\nx=1\n") << "A"
                                                       << "j"
                                                       << "2" << QByteArray("[A]\nj=2\n[B]\nx=1\n");
    // A new section is set off by a blank line, except in a new file, as the next row shows.
    QTest::newRow("new section at the end of the file")
        << QByteArray("[A]\nk=1\n") << "B"
        << "x"
        << "1" << QByteArray("[A]\nk=1\n\n[B]\nx=1\n");
    QTest::newRow("new file") << QByteArray() << "A"
                              << "k"
                              << "1" << QByteArray("[A]\nk=1\n");
    // New lines take the line end already used in the file.
    QTest::newRow("CRLF file gets CRLF lines") << QByteArray("[A]\r\nk=1\r\n") << "A"
                                               << "j"
                                               << "2" << QByteArray("[A]\r\nk=1\r\nj=2\r\n");
    // The open last line has to be ended first, or the new key would run on as "k=1j=2".
    QTest::newRow("last line without a line end") << QByteArray("[A]\nk=1") << "A"
                                                  << "j"
                                                  << "2" << QByteArray("[A]\nk=1\nj=2\n");
    QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBF[A]\nk=1\n") << "A"
                                          << "k"
                                          << "2" << QByteArray("\xEF\xBB\xBF[A]\nk=2\n");
    // Writing changes the same duplicate that reading finds, so a written value can be read back.
    QTest::newRow("first of duplicate keys changed") << QByteArray("[A]\nk=1\nk=2\n") << "A"
                                                     << "k"
                                                     << "3" << QByteArray("[A]\nk=3\nk=2\n");
    // The j in the second [a] is out of reach for reading, so the first section gets a j of its
    // own and the second stays unchanged.
    QTest::newRow("first of duplicate sections changed")
        << QByteArray("[A]\nk=1\n[a]\nj=1\n") << "A"
        << "j"
        << "2" << QByteArray("[A]\nk=1\nj=2\n[a]\nj=1\n");
    QTest::newRow("keys before the first section untouched")
        << QByteArray("k=1\n[A]\n") << "A"
        << "k"
        << "2" << QByteArray("k=1\n[A]\nk=2\n");
    // The byte E9 on its own is not valid UTF-8. Decoding the whole file and encoding it again
    // would replace it, so untouched lines must be carried over as bytes.
    QTest::newRow("lines that are not UTF-8 kept byte for byte")
        << QByteArray("[A]\nname=caf\xE9\nk=1\n") << "A"
        << "k"
        << "2" << QByteArray("[A]\nname=caf\xE9\nk=2\n");
    QTest::newRow("value written as UTF-8")
        << QByteArray("[A]\n") << "A"
        << "k" << QString::fromUtf8("Zo\xC3\xAB") << QByteArray("[A]\nk=Zo\xC3\xAB\n");
}

void TestPrivateProfile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TestEnvironment environment;
    const QString path = environment.path(QStringLiteral("test.ini"));
    // An empty start means that no file is made at all, so the "new file" row also checks that
    // writing creates it.
    if (!before.isEmpty())
        writeFile(path, before);
    PrivateProfile profile(path);
    profile.writeString(section, key, value);
    QCOMPARE(readFile(path), after);
    // Reading through the same object must show the value just written.
    QCOMPARE(profile.readString(section, key, missing), value);
}

void TestPrivateProfile::batchOfWrites()
{
    TestEnvironment environment;
    const QString path = environment.path(QStringLiteral("test.ini"));
    writeFile(path, "[Setting]\nFriends=0\n[Friends]\n0=old\n");
    PrivateProfile profile(path);
    // The entries take effect in order: key 1 of [Friends] is first "bob", then "cy", and only one
    // line remains. The key Friends in [Setting] must not be mixed up with the section of that
    // name.
    profile.writeStrings(
        {{QStringLiteral("Setting"), QStringLiteral("Friends"), QStringLiteral("1")},
         {QStringLiteral("Friends"), QStringLiteral("0"), QStringLiteral("ann")},
         {QStringLiteral("Friends"), QStringLiteral("1"), QStringLiteral("bob")},
         {QStringLiteral("Friends"), QStringLiteral("1"), QStringLiteral("cy")}});
    QCOMPARE(readFile(path), QByteArray("[Setting]\nFriends=1\n[Friends]\n0=ann\n1=cy\n"));
}

void TestPrivateProfile::writeIntoReadOnlyFolder()
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/zorvlobby.ini");
    const QByteArray old("[Setting]\nTop=7\n");
    writeFile(path, old);

    // Made after the old file is in place and declared after the environment, so it is destroyed
    // first and the folder is unlocked before the environment goes.
    const ReadOnlyFolder readOnly(folder);
    if (!readOnly.refusesNewFiles())
        QSKIP("this process can write into any folder");

    // Only the folder is locked; the file itself could still be changed in place. The expected
    // failure therefore means that a write has to go through a new file in the folder.
    PrivateProfile profile(path);
    try {
        profile.writeString(QStringLiteral("Setting"), QStringLiteral("Top"), QStringLiteral("9"));
        // Reached only if nothing was thrown; QFAIL then ends the test.
        QFAIL("the write did not fail");
    } catch (const ProfileWriteError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Unable to write to ") + path);
        QCOMPARE(error.path(), path);
    }
    QCOMPARE(readFile(path), old);
    // After the failure the object must still give the old value 7, not the 9 that never reached
    // the disk.
    QCOMPARE(profile.readString(QStringLiteral("Setting"), QStringLiteral("Top")),
             QStringLiteral("7"));
}

// A write that breaks off half way (here: at the file-size limit) must leave the old file
// whole and no temporary file behind.
void TestPrivateProfile::failedWriteLeavesOldFile()
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("settings"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/zorvlobby.ini");
    const QByteArray old("[Setting]\nTop=7\n");
    writeFile(path, old);

    // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is
    // ignored, the write returns an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    rlimit small = saved;
    // The old file has 16 bytes and fits; the new one, with 4000 characters, breaks off at 64.
    // Only the soft limit is lowered, so an ordinary process may raise it again.
    small.rlim_cur = 64;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    // The result is only noted here and checked after the limit and the signal handler are
    // restored. A failing check returns at once and would leave the 64-byte limit on the rest of
    // the run.
    bool thrown = false;
    try {
        PrivateProfile(path).writeString(QStringLiteral("Setting"), QStringLiteral("Long"),
                                         QString(4000, QLatin1Char('x')));
    } catch (const ProfileWriteError &error) {
        thrown = QString::fromUtf8(error.what()) == QStringLiteral("Unable to write to ") + path;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(thrown);
    QCOMPARE(readFile(path), old);
    // Hidden files are listed as well, so a leftover temporary file whose name starts with a dot
    // would be noticed.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("zorvlobby.ini")});
}

void TestPrivateProfile::writeIntoMissingFolder()
{
    TestEnvironment environment;
    const QString path = environment.path(QStringLiteral("no/such/folder/zorvlobby.ini"));
    PrivateProfile profile(path);
    QVERIFY_THROWS_EXCEPTION(
        ProfileWriteError,
        profile.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
    // Missing folders are not created on the way; the write throws and leaves nothing.
    QVERIFY(!QFile::exists(path));
}

// Values come from elsewhere (a player's name, the server's news id): whatever they hold, each
// stays on its own line, and no line of it reads as a section or key.
void TestPrivateProfile::valuesStayOnTheirLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    // If the line feeds were kept, this value would add a second [Setting] and a Password key to
    // the file.
    QTest::newRow("a section and a key after line feeds") << "7\n[Setting]\nPassword=x"
                                                          << "7 [Setting] Password=x";
    // Each character becomes one blank, so the pair CR LF gives two.
    QTest::newRow("carriage returns") << "a\r\nb\rc"
                                      << "a  b c";
    // QStringLiteral keeps the text beyond its null character, where a plain C string would end
    // after "a". The six characters between the letters each become a blank.
    QTest::newRow("other controls and separators")
        << QStringLiteral("a\u0000b\u000bc\u0085d\u2028e\u2029f\u007fg") << "a b c d e f g";
    // A tab cannot end a line, so it is the one control character shown here that is kept.
    QTest::newRow("tabs stay") << "a\tb"
                               << "a\tb";
}

void TestPrivateProfile::valuesStayOnTheirLine()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    TestEnvironment environment;
    const QString path = environment.path(QStringLiteral("zorvlobby.ini"));
    writeFile(path, "[Setting]\nTop=7\n");
    PrivateProfile profile(path);
    // The same value goes into a section that exists and into one that has to be made, so both
    // ways of adding a line are covered.
    profile.writeStrings({{QStringLiteral("Setting"), QStringLiteral("News"), value},
                          {QStringLiteral("Friends"), QStringLiteral("0"), value}});
    QCOMPARE(readFile(path), QByteArray("[Setting]\nTop=7\nNews=" + stored.toUtf8() +
                                        "\n\n[Friends]\n0=" + stored.toUtf8() + "\n"));
    QCOMPARE(profile.readString(QStringLiteral("Setting"), QStringLiteral("News")), stored);
    // For the first row this shows that the text after the line feeds did not become a key.
    QCOMPARE(profile.readString(QStringLiteral("Setting"), QStringLiteral("Password"), missing),
             missing);
}

void TestPrivateProfile::namesThatWouldBreakTheFileAreRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reason");
    QTest::newRow("line feed in a key") << "Friends"
                                        << "0\n[Setting]"
                                        << "holds a line break";
    QTest::newRow("line feed in a section") << "Friends\nTop=1"
                                            << "0"
                                            << "holds a line break";
    // Written out, this would be the line "Top=9=v", which reads back as key Top with the value
    // "9=v" and would hide the real Top below or above it.
    QTest::newRow("key holding =") << "Setting"
                                   << "Top=9"
                                   << "would read as another key or section";
    // A line starting with this key would look like the header of another section.
    QTest::newRow("key that reads as a section") << "Setting"
                                                 << "[Other]"
                                                 << "would read as another key or section";
}

void TestPrivateProfile::namesThatWouldBreakTheFileAreRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, reason);
    TestEnvironment environment;
    const QString path = environment.path(QStringLiteral("zorvlobby.ini"));
    const QByteArray old("[Setting]\nTop=7\n");
    writeFile(path, old);
    // Values are cleaned, but a bad name is refused, since a changed name would store the value
    // under another key. The first entry is valid, and its 8 must not reach the file either, so
    // the names have to be checked before anything is written.
    try {
        // Nothing of a batch holding such a name is written.
        PrivateProfile(path).writeStrings(
            {{QStringLiteral("Setting"), QStringLiteral("Top"), QStringLiteral("8")},
             {section, key, QStringLiteral("v")}});
        QFAIL("the write was not refused");
    } catch (const ProfileWriteError &error) {
        const QString text = QString::fromUtf8(error.what());
        // Unlike the failure in the locked folder, this message goes on after the path with a
        // colon and the reason.
        QVERIFY2(text.startsWith(QStringLiteral("Unable to write to ") + path + ": "),
                 qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        // The bad name may hold a line feed itself, so the message must not repeat it raw; it
        // stays on one line.
        QVERIFY2(!text.contains(QLatin1Char('\n')), qPrintable(text));
    }
    QCOMPARE(readFile(path), old);
}

QTEST_GUILESS_MAIN(TestPrivateProfile)
#include "tst_privateprofile.moc"
