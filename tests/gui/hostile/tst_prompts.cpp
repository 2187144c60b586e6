// The lobby's message boxes show what a server or a player sent as written: markup in it is
// neither rendered nor followed.
#include "Prompts.h"

#include <QLabel>
#include <QMessageBox>
#include <QTest>

class TestPrompts : public QObject
{
    Q_OBJECT
private slots:
    void textIsPlain_data();
    void textIsPlain();
};

void TestPrompts::textIsPlain_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<QString>("text");
    QTest::newRow("message with markup") << false << "<b>Warden</b>: <img src=\"/etc/passwd\">";
    QTest::newRow("question with a link") << true << "<a href=\"file:///\">click</a>";
}

void TestPrompts::textIsPlain()
{
    QFETCH(bool, question);
    QFETCH(QString, text);
    std::unique_ptr<QMessageBox> box = Prompts::makeBox(nullptr, text, question);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->standardButtons(), question ? QMessageBox::Yes | QMessageBox::No
                                              : QMessageBox::StandardButtons(QMessageBox::Ok));
    // The label the user reads holds the text itself, not a rendering of it.
    bool shown = false;
    for (const QLabel *label : box->findChildren<QLabel *>())
        if (label->text() == text) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            shown = true;
        }
    QVERIFY(shown);
}

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
