// Which file a request target names: the files of the folder are found, and every way of
// naming something outside it (or something that is no file) is refused.
#include "SitePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace SitePath;

// QTest::addColumn and QFETCH carry the verdict column through Qt's metatype system, which this
// makes the enum known to.
Q_DECLARE_METATYPE(SitePath::Verdict)

class TestSitePath : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots, and they all use the tree and the root it
    // leaves behind. If a check fails in it, none of them runs.
    void initTestCase();
    // Paired with resolve() by the _data suffix: the test function runs once for every row added
    // here.
    void resolve_data();
    void resolve();
    void canonicalRoots();
    void contentTypes_data();
    void contentTypes();

private:
    // Paths count from m_base, not from the served folder, so the helper can also place files
    // beside it. Missing folders are made on the way.
    bool write(const QString &relative, const QByteArray &bytes = "x");
    // A relative target counts from the folder the link lies in, as usual for symbolic links; only
    // the link's own name counts from m_base.
    bool link(const QString &target, const QString &relative);

    // Removed with everything in it when the test object goes. The served folder is a subfolder of
    // it, which leaves room for files that a bad target could reach.
    QTemporaryDir m_base;
    // The canonical path of site/, set at the end of initTestCase(). The temporary folder may
    // itself lie behind a link, so the plain path would not do for comparing results.
    QString m_root;
};

bool TestSitePath::write(const QString &relative, const QByteArray &bytes)
{
    const QString path = m_base.filePath(relative);
    // The result needs no check of its own: without the folder the open below fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too, so a true result means that all the bytes were
    // accepted.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool TestSitePath::link(const QString &target, const QString &relative)
{
    // Fails when the name is already taken, so each link can be made only once in a run.
    return QFile::link(target, m_base.filePath(relative));
}

// site/ is served; outside/ and site2/ (whose name starts like the root's) lie beside it.
void TestSitePath::initTestCase()
{
    QVERIFY(m_base.isValid());
    QVERIFY(write(QStringLiteral("site/notes.txt")));
    QVERIFY(write(QStringLiteral("site/setup.exe")));
    QVERIFY(write(QStringLiteral("site/sub/inner.txt")));
    QVERIFY(write(QStringLiteral("site/with space.txt")));
    QVERIFY(write(QString::fromUtf8("site/ünï.txt")));
    QVERIFY(write(QStringLiteral("site/a..b")));
    QVERIFY(write(QStringLiteral("site/.hidden")));
    // The percent signs are part of the name on disk. The file has to exist for the double-encoded
    // row to expect Found.
    QVERIFY(write(QStringLiteral("site/%2e%2e")));
    QVERIFY(write(QStringLiteral("outside/secret.txt")));
    // A check that only compares the start of the path would take ".../site2/secret.txt" for
    // something under ".../site".
    QVERIFY(write(QStringLiteral("site2/secret.txt")));
    // Has the same name as a file inside the root, one level up. canonicalRoots() also uses it as
    // a root that is no folder.
    QVERIFY(write(QStringLiteral("notes.txt")));
    QVERIFY(link(QStringLiteral("sub/inner.txt"), QStringLiteral("site/link-in")));
    // Read from site/, where the link lies, this leads one level up and into outside/.
    QVERIFY(link(QStringLiteral("../outside/secret.txt"), QStringLiteral("site/link-out")));
    // Here the link is a middle part of the request, so looking at the last segment alone would
    // not notice it.
    QVERIFY(link(QStringLiteral("../outside"), QStringLiteral("site/folder-out")));
    QVERIFY(link(QStringLiteral("../site2/secret.txt"), QStringLiteral("site/link-sibling")));
    QVERIFY(link(m_base.filePath(QStringLiteral("outside/secret.txt")),
                 QStringLiteral("site/sub/link-absolute")));
    QVERIFY(link(QStringLiteral("nowhere"), QStringLiteral("site/dangling")));
    // Leads back to the root, so a path through it leaves the plain spelling but not the folder.
    QVERIFY(link(QStringLiteral("."), QStringLiteral("site/self")));
    // A pipe exists but is no regular file, and opening one for reading normally waits until a
    // writer comes.
    QVERIFY(::mkfifo(QFile::encodeName(m_base.filePath(QStringLiteral("site/pipe"))).constData(),
                     0600) == 0);
    QVERIFY(write(QStringLiteral("site/unreadable.txt")));
    // Done after the file is written; only the owner's write bit stays, so reading is denied even
    // to the owner.
    QVERIFY(QFile::setPermissions(m_base.filePath(QStringLiteral("site/unreadable.txt")),
                                  QFile::WriteOwner));
    // The folder must exist by now, since canonicalRoot() answers a missing one with an empty
    // string.
    m_root = canonicalRoot(m_base.filePath(QStringLiteral("site")));
    QVERIFY(!m_root.isEmpty());
}

void TestSitePath::resolve_data()
{
    // The values of each row must follow in this column order and with these types. That is why
    // the targets are spelled QByteArray(...): Qt Test stores a bare literal as a QString.
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QString>("file"); // under the root, when found

    const Verdict found = Verdict::Found;
    const Verdict refused = Verdict::Forbidden;
    const Verdict missing = Verdict::NotFound;
    const Verdict bad = Verdict::BadTarget;
    // Only fills the column: resolve() does not use the file of a row whose verdict is not Found.
    const QString none;

    QTest::newRow("a file") << QByteArray("/notes.txt") << found << "notes.txt";
    // The ".." after the question mark must not count: the path ends at the first "?", which
    // leaves "/notes.txt".
    QTest::newRow("query ignored") << QByteArray("/notes.txt?v=1&x=/../y") << found << "notes.txt";
    QTest::newRow("fragment ignored") << QByteArray("/notes.txt#../x") << found << "notes.txt";
    QTest::newRow("in a folder") << QByteArray("/sub/inner.txt") << found << "sub/inner.txt";
    QTest::newRow("encoded blank") << QByteArray("/with%20space.txt") << found << "with space.txt";
    // The escapes mix capital and small hex digits: C3 BC is "ü" and c3 af is "ï".
    QTest::newRow("encoded UTF-8")
        << QByteArray("/%C3%BCn%c3%af.txt") << found << QString::fromUtf8("ünï.txt");
    QTest::newRow("encoded letters") << QByteArray("/%6Eotes.txt") << found << "notes.txt";
    // Two dots matter only when they are the whole segment.
    QTest::newRow("dots inside a name") << QByteArray("/a..b") << found << "a..b";
    QTest::newRow("a hidden name") << QByteArray("/.hidden") << found << ".hidden";
    // The path reported is that of the link's target, while the name stays the link's;
    // canonicalRoots() checks the latter.
    QTest::newRow("a link inside") << QByteArray("/link-in") << found << "sub/inner.txt";
    QTest::newRow("through a link to the root itself")
        << QByteArray("/self/notes.txt") << found << "notes.txt";
    // Decoded once: "%252e%252e" is the name "%2e%2e", never "..".
    QTest::newRow("double-encoded dots name a file")
        << QByteArray("/%252e%252e") << found << "%2e%2e";
    // The first segment decodes to "%2e%2e", a regular file, so nothing lies below it. Decoding
    // twice would give ".." and a refusal instead.
    QTest::newRow("double-encoded dots lead nowhere")
        << QByteArray("/%252e%252e/outside/secret.txt") << missing << none;

    QTest::newRow("missing") << QByteArray("/missing.txt") << missing << none;
    QTest::newRow("missing in a folder") << QByteArray("/sub/missing") << missing << none;
    QTest::newRow("a file taken for a folder") << QByteArray("/notes.txt/x") << missing << none;
    // The slash asks for a folder, and notes.txt is none.
    QTest::newRow("a file with a trailing slash") << QByteArray("/notes.txt/") << missing << none;
    QTest::newRow("a dangling link") << QByteArray("/dangling") << missing << none;
    // The escapes themselves are well formed, so this is a name that matches nothing and not a bad
    // target.
    QTest::newRow("not UTF-8") << QByteArray("/%FF%FE.txt") << missing << none;
    QTest::newRow("no home folders") << QByteArray("/~root/notes.txt") << missing << none;

    // A folder that exists is refused rather than reported missing, and no index file or listing
    // stands in for it.
    QTest::newRow("the root") << QByteArray("/") << refused << none;
    QTest::newRow("the root with a query") << QByteArray("/?x") << refused << none;
    QTest::newRow("a folder") << QByteArray("/sub") << refused << none;
    QTest::newRow("a folder with a slash") << QByteArray("/sub/") << refused << none;
    QTest::newRow("a pipe") << QByteArray("/pipe") << refused << none;
    // The superuser reads any file.
    if (::geteuid() != 0)
        QTest::newRow("an unreadable file") << QByteArray("/unreadable.txt") << refused << none;

    // Every way out of the folder.
    QTest::newRow("..") << QByteArray("/../outside/secret.txt") << refused << none;
    QTest::newRow(".. alone") << QByteArray("/..") << refused << none;
    QTest::newRow(".. with a slash") << QByteArray("/../") << refused << none;
    // This would end at an existing file inside the root. It is refused for having a ".." segment,
    // wherever that leads.
    QTest::newRow(".. that stays inside") << QByteArray("/sub/../notes.txt") << refused << none;
    QTest::newRow(".. deep") << QByteArray("/sub/../../outside/secret.txt") << refused << none;
    QTest::newRow("encoded ..") << QByteArray("/%2e%2e/outside/secret.txt") << refused << none;
    QTest::newRow("encoded .. in capitals")
        << QByteArray("/%2E%2E/outside/secret.txt") << refused << none;
    // Only after decoding does "%2e." become "..", so the segment has to be judged in its decoded
    // form.
    QTest::newRow("half-encoded .. (first)")
        << QByteArray("/%2e./outside/secret.txt") << refused << none;
    QTest::newRow("half-encoded .. (second)")
        << QByteArray("/.%2E/outside/secret.txt") << refused << none;
    // Decoded, this would spell the existing sub/inner.txt. An escaped slash is refused instead of
    // being taken as a separator.
    QTest::newRow("encoded slash") << QByteArray("/sub%2finner.txt") << refused << none;
    QTest::newRow("encoded slash in capitals") << QByteArray("/sub%2Finner.txt") << refused << none;
    QTest::newRow("encoded slashes and dots")
        << QByteArray("/..%2f..%2foutside%2fsecret.txt") << refused << none;
    QTest::newRow("all encoded") << QByteArray("/%2e%2e%2f%2e%2e%2foutside%2fsecret.txt") << refused
                                 << none;
    // Decodes to "//etc/passwd", yet the verdict differs from the literal spelling in the next
    // row, because the slashes are escaped.
    QTest::newRow("encoded absolute path") << QByteArray("/%2fetc%2fpasswd") << refused << none;
    // Repeated slashes count as one: they stay inside the root.
    QTest::newRow("double slash") << QByteArray("//etc/passwd") << missing << none;
    QTest::newRow("double slash to a file") << QByteArray("//notes.txt") << found << "notes.txt";
    QTest::newRow("slashes inside") << QByteArray("/sub//inner.txt") << found << "sub/inner.txt";
    // Collapses to "/", so it gets the root's verdict.
    QTest::newRow("only slashes") << QByteArray("///") << refused << none;
    QTest::newRow("backslash") << QByteArray("/..\\outside\\secret.txt") << refused << none;
    // No such file exists, so Forbidden rather than NotFound shows that the backslash itself is
    // refused.
    QTest::newRow("backslash alone") << QByteArray("/sub\\inner.txt") << refused << none;
    QTest::newRow("encoded backslash") << QByteArray("/%5c..%5coutside") << refused << none;
    QTest::newRow("encoded backslash in capitals") << QByteArray("/..%5Csecret") << refused << none;
    // A NUL ends a C string: the system would open notes.txt while the name still ended in ".png".
    QTest::newRow("encoded NUL") << QByteArray("/notes.txt%00.png") << refused << none;
    QTest::newRow("encoded line feed") << QByteArray("/notes%0a.txt") << refused << none;
    QTest::newRow("encoded DEL") << QByteArray("/notes%7f.txt") << refused << none;
    QTest::newRow("a dot segment") << QByteArray("/./notes.txt") << refused << none;
    QTest::newRow("an encoded dot segment") << QByteArray("/%2e/notes.txt") << refused << none;
    // Links are judged by where they end, not by where they lie.
    QTest::newRow("a link out") << QByteArray("/link-out") << refused << none;
    QTest::newRow("a link to a folder out")
        << QByteArray("/folder-out/secret.txt") << refused << none;
    QTest::newRow("a link to a sibling starting like the root")
        << QByteArray("/link-sibling") << refused << none;
    QTest::newRow("an absolute link out") << QByteArray("/sub/link-absolute") << refused << none;

    // Not a path at all.
    QTest::newRow("empty") << QByteArray() << bad << none;
    QTest::newRow("relative") << QByteArray("notes.txt") << bad << none;
    QTest::newRow("asterisk") << QByteArray("*") << bad << none;
    QTest::newRow("full URL") << QByteArray("http://x/notes.txt") << bad << none;
    QTest::newRow("only a query") << QByteArray("?/notes.txt") << bad << none;
    // "%2." has one hex digit where two are needed. Such a target is malformed as a whole, and no
    // part of it is looked up as a name.
    QTest::newRow("broken escape") << QByteArray("/notes%2.txt") << bad << none;
    QTest::newRow("escape at the end") << QByteArray("/notes.txt%") << bad << none;
    QTest::newRow("escape cut short") << QByteArray("/notes.txt%2") << bad << none;
    QTest::newRow("escape not hex") << QByteArray("/%zz") << bad << none;
    // Number parsers often accept a sign, which would turn "+1" into 1; both characters must be
    // hex digits.
    QTest::newRow("escape with a sign") << QByteArray("/%+1") << bad << none;
}

void TestSitePath::resolve()
{
    QFETCH(QByteArray, target);
    QFETCH(Verdict, verdict);
    QFETCH(QString, file);

    // Qualified because inside this class the plain name means the test function.
    const Resolution resolution = SitePath::resolve(m_root, target);
    // QCOMPARE leaves the function on a mismatch, so the path is compared only when the verdict is
    // right.
    QCOMPARE(resolution.verdict, verdict);
    if (verdict == Verdict::Found) {
        QCOMPARE(resolution.filePath, QDir(m_root).filePath(file));
        QVERIFY(!resolution.name.isEmpty());
    } else {
        // A refusal must not carry a path that a caller could open by mistake.
        QCOMPARE(resolution.filePath, QString());
    }
}

void TestSitePath::canonicalRoots()
{
    const QString real = m_base.filePath(QStringLiteral("site"));
    // Lies beside site/, not in it, so the served tree stays as initTestCase() made it.
    QVERIFY(link(real, QStringLiteral("site-link")));
    QCOMPARE(canonicalRoot(m_base.filePath(QStringLiteral("site-link"))), m_root);
    // Unlike a request target, a root may contain "..", which is resolved away.
    QCOMPARE(canonicalRoot(real + QStringLiteral("/sub/..")), m_root);
    // A root has to be an existing folder; a file and a missing path both give an empty string.
    QCOMPARE(canonicalRoot(m_base.filePath(QStringLiteral("notes.txt"))), QString());
    QCOMPARE(canonicalRoot(m_base.filePath(QStringLiteral("missing"))), QString());

    // A root given through a link serves the same files, and still nothing outside.
    const QString viaLink = canonicalRoot(m_base.filePath(QStringLiteral("site-link")));
    QCOMPARE(SitePath::resolve(viaLink, "/notes.txt").verdict, Verdict::Found);
    QCOMPARE(SitePath::resolve(viaLink, "/link-out").verdict, Verdict::Forbidden);

    // The name the type goes by is the one asked for, not the link's target.
    QCOMPARE(SitePath::resolve(m_root, "/link-in").name, QStringLiteral("link-in"));
    QCOMPARE(SitePath::resolve(m_root, "/with%20space.txt").name, QStringLiteral("with space.txt"));
}

void TestSitePath::contentTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("html") << "index.html" << QByteArray("text/html");
    QTest::newRow("shtml") << "news.shtml" << QByteArray("text/html");
    // Extensions are compared without regard to case.
    QTest::newRow("capitals") << "INDEX.HTML" << QByteArray("text/html");
    QTest::newRow("txt") << "notes.txt" << QByteArray("text/plain");
    // Only the part after the last dot counts, so the "exe" before it has no say.
    QTest::newRow("minisig") << "setup.exe.minisig" << QByteArray("text/plain");
    QTest::newRow("png") << "logo.png" << QByteArray("image/png");
    QTest::newRow("exe") << "setup.exe" << QByteArray("application/octet-stream");
    QTest::newRow("last extension counts")
        << "notes.txt.exe" << QByteArray("application/octet-stream");
    // Without a known extension the type falls back to plain bytes.
    QTest::newRow("no extension") << "README" << QByteArray("application/octet-stream");
    QTest::newRow("unknown") << "data.bin" << QByteArray("application/octet-stream");
}

void TestSitePath::contentTypes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, type);
    QCOMPARE(contentType(name), type);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSitePath)
#include "tst_sitepath.moc"
