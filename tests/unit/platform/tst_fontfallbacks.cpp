// The Windows typefaces the lobby names, on a machine that lacks them.
#include "FontFallbacks.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

class TestFontFallbacks : public QObject
{
    Q_OBJECT
private slots:
    void comicSansComesOutPlainOrCasual();
};

void TestFontFallbacks::comicSansComesOutPlainOrCasual()
{
    const bool installed = QFontDatabase::hasFamily("Comic Sans MS");
    installFontFallbacks();
    const QFont chat("Comic Sans MS", 8);
    const QFontInfo shown(chat);
    // The view still asks for the family by its own name (the Options window shows it).
    QCOMPARE(chat.family(), QString("Comic Sans MS"));
    if (installed) {
        QCOMPARE(shown.family(), QString("Comic Sans MS"));
        return;
    }
    const QStringList acceptable{"Comic Neue", "Comic Relief",
                                 QFontInfo(QGuiApplication::font()).family()};
    QVERIFY2(acceptable.contains(shown.family()), qPrintable(shown.family()));
    QVERIFY(!shown.italic());
}

QTEST_MAIN(TestFontFallbacks)
#include "tst_fontfallbacks.moc"
