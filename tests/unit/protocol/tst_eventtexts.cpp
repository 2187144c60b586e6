// The texts events carry: each receiver sees its own message's texts, whether it keeps a copy
// or handles the next message before it returns.
#include "QuarnConnection.h"

#include <QTest>

class TestEventTexts : public QObject
{
    Q_OBJECT
private slots:
    void keptCopiesStayTheirOwn();
    void nestedMessageLeavesTheOuterTexts();
    void emptyPartsAreNull();
};

void TestEventTexts::keptCopiesStayTheirOwn()
{
    TQuarnConnection connection;
    QStringList kept;
    connect(&connection, &TQuarnConnection::OnGhatReceived, this,
            [&](const QString &text, const QString &id) { kept << id + ": " + text; });
    QStringList names;
    connect(&connection, &TQuarnConnection::OnAddUser, this,
            [&](const QString &record) { names << record; });
    connection.receiveBytes("SEND|amy|GHAT|a rather long first line of chat|\n"
                            "SEND|bo|GHAT|short|\n"
                            "JOINSUBJECT|Dicenook|cat+1+Dicenook+|dan+2+Dicenook+|\n"
                            "SEND|christopher|GHAT|\x80uro|\n");
    QCOMPARE(kept, (QStringList{"amy: a rather long first line of chat|", "bo: short|",
                                "christopher: " + QString(QChar(0x20AC)) + "uro|"}));
    QCOMPARE(names, (QStringList{"cat+1+Dicenook+", "dan+2+Dicenook+"}));
}

void TestEventTexts::nestedMessageLeavesTheOuterTexts()
{
    // A receiver that runs an event loop (a message box) may handle the next message before
    // it returns; its own texts must be as they were.
    TQuarnConnection connection;
    QStringList seen;
    bool nested = false;
    connect(&connection, &TQuarnConnection::OnPmesReceived, this,
            [&](const QString &text, const QString &id) {
                if (!std::exchange(nested, true))
                    connection.receiveBytes("SEND|zed|PMES|second and longer message|\n");
                seen << id + ": " + text;
            });
    connection.receiveBytes("SEND|amy|PMES|first|\n");
    QCOMPARE(seen, (QStringList{"zed: second and longer message|", "amy: first|"}));
}

void TestEventTexts::emptyPartsAreNull()
{
    TQuarnConnection connection;
    QList<bool> nulls;
    connect(&connection, &TQuarnConnection::OnChatReceived, this,
            [&](const QString &text, const QString &id) { nulls << text.isNull() << id.isNull(); });
    connection.receiveBytes("SEND|amy|CHAT|hello|\nSEND||CHAT|\n");
    QCOMPARE(nulls, (QList<bool>{false, false, true, true}));
}

QTEST_MAIN(TestEventTexts)
#include "tst_eventtexts.moc"
