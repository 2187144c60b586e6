/*
 * Checks which links are passed on to be opened and how programs are started. The link test puts a
 * recording opener in place, so each row can check the result and the exact URL handed over
 * without opening anything. The program test runs the real touch command and judges by the files
 * it leaves behind.
 */
#include "Shell.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row as well. The opener set in openLink captures the local list seen by
    // reference, so it must not stay set once that list is gone.
    void cleanup() { Shell::setOpenerForTesting({}); }

    void openLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened"); // empty: refused
        QTest::newRow("web") << "http://example.com/a?b=1"
                             << "http://example.com/a?b=1";
        // QUrl puts the scheme and host in lower case.
        QTest::newRow("secure web, capitals") << "HTTPS://Example.com"
                                              << "https://example.com";
        QTest::newRow("www. goes out as http") << "www.example.com/x"
                                               << "http://www.example.com/x";
        QTest::newRow("mail") << "mailto:bob@example.com"
                              << "mailto:bob@example.com";
        // The link finder does return file: links, so the refusal has to come from openLink.
        QTest::newRow("local file") << "file:///etc/passwd"
                                    << "";
        QTest::newRow("telnet") << "telnet://example.com"
                                << "";
        QTest::newRow("gopher") << "gopher://example.com"
                                << "";
        QTest::newRow("ftp") << "ftp://example.com"
                             << "";
        QTest::newRow("news") << "news:comp.lang"
                              << "";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "";
        QTest::newRow("a program") << "/usr/bin/xterm"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void openLink()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        QList<QUrl> seen;
        // It returns true, so a false result can only mean that openLink refused the link.
        Shell::setOpenerForTesting([&](const QUrl &url) {
            seen.append(url);
            return true;
        });
        QCOMPARE(Shell::openLink(link), !opened.isEmpty());
        if (opened.isEmpty()) {
            QVERIFY(seen.isEmpty());
        } else {
            QCOMPARE(seen.size(), 1);
            QCOMPARE(seen.first().toString(), opened);
        }
    }

    void startProgramPassesArgumentsUnchanged()
    {
        TestEnvironment environment;
        const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
        QVERIFY(!touch.isEmpty());

        // A shell would split this name, run the command after ";" and expand "$(...)".
        const QString name = QStringLiteral("a b; touch ran $(echo x) 'q'");
        // The name is relative, so the file appears in the working folder given as the third
        // argument.
        QVERIFY(Shell::startProgram(touch, {name}, environment.root()));
        // touch runs as a separate process and may finish after startProgram returns, so the check
        // is repeated for a while.
        QTRY_VERIFY(QFileInfo::exists(environment.path(name)));
        // A name split at its spaces would have left several files.
        QCOMPARE(QDir(environment.root()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 1);

        QVERIFY(!Shell::startProgram(environment.path(QStringLiteral("no-such-program")), {}));
        QVERIFY(!Shell::startProgram(QString(), {}));
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
