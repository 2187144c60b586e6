// The main window against a hostile server: each row is what the server sends, and what must
// hold afterwards. The client answers a PING sent after it within a bound, its memory grows
// only in proportion to what the lines really hold, a received line shows as one line in its
// view (no forged lines), and the connection is kept, or closed with a message that says why.
#include "LoggedInWindow.h"
#include "PrivateProfile.h"
#include "ProcStatus.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "ShownText.h"

#include <QFile>

#include <memory>

namespace {

constexpr quint16 hostileKey = 0x2C41;

// The view's lines, the empty one after the last included.
QStringList blockTexts(const ChatView *view)
{
    QStringList texts;
    for (qsizetype line = 0; line < view->lineCount(); ++line)
        texts << view->lineText(line);
    texts << QString();
    return texts;
}

// How a row's lines are made: head, then unit repeated, then tail; "%1" in the head stands for
// the number of the message when several are sent.
struct Shape
{
    QString head;
    QString unit;
    int units = 0;
    QString tail;
    int messages = 1;
};

Shape once(const QString &line)
{
    return {line, {}, 0, {}, 1};
}

Shape repeated(const QString &head, const QString &unit, int units, const QString &tail = {})
{
    return {head, unit, units, tail, 1};
}

// Several messages, "%1" in the line standing for the number of each.
Shape messages(const QString &line, int count)
{
    return {line, {}, 0, {}, count};
}

QString messageText(const Shape &shape, int index)
{
    QString text = shape.head.contains(QLatin1String("%1")) ? shape.head.arg(index) : shape.head;
    text.reserve(text.size() + shape.unit.size() * qsizetype(shape.units) + shape.tail.size());
    for (int i = 0; i < shape.units; ++i)
        text += shape.unit;
    return text + shape.tail;
}

} // namespace

Q_DECLARE_METATYPE(Shape)

class TestHostileClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hostileLines_data();
    void hostileLines();

private:
    std::unique_ptr<ScriptedWorld> m_world;
    std::unique_ptr<RecordingPrompts> m_prompts;
};

void TestHostileClient::initTestCase()
{
    m_world = std::make_unique<ScriptedWorld>(hostileKey);
}

void TestHostileClient::init()
{
    m_prompts.reset();
    m_prompts = std::make_unique<RecordingPrompts>();
    QFile::remove(m_world->settingsFile());
}

void TestHostileClient::cleanup()
{
    m_prompts.reset();
}

void TestHostileClient::hostileLines_data()
{
    QTest::addColumn<Shape>("shape");
    // Growth of the process's resident memory the lines may cause at most, in MiB.
    QTest::addColumn<int>("growthLimit");
    // The view whose new lines are checked ("" for none), and the lines it must show.
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("shown");
    // Whether the client must drop the connection, and the message it then shows.
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("message");

    const QStringList none;
    QTest::newRow("room join of eight million empty fields")
        << repeated("JOINSUBJECT|Lobby Chat|", "|", 8'000'000) << 200 << "" << none << false << "";
    QTest::newRow("room join of five million nameless entries")
        << repeated("JOINSUBJECT|Lobby Chat|", "a|", 5'000'000) << 300 << "" << none << false << "";
    QTest::newRow("room join of one player eight hundred thousand times")
        << repeated("JOINSUBJECT|Lobby Chat|", "dup+1+Lobby Chat+|", 800'000) << 200 << "" << none
        << false << "";
    QTest::newRow("room chat with a line feed")
        << once("SEND|amy|CHAT|hi\nWarden: you are banned|clRed") << 64 << "mainchat_gameroom"
        << QStringList{"amy: hi Warden: you are banned"} << false << "";
    // The wire's code page gives these bytes as control characters.
    QTest::newRow("room chat with other control characters")
        << once(QStringLiteral("SEND|amy|CHAT|a\rb\vc\fd\u001ce\u0081f\u008dg\u007fh|clRed")) << 64
        << "mainchat_gameroom" << QStringList{"amy: a b c d e f g h"} << false << "";
    QTest::newRow("lobby-wide chat with a line feed")
        << once("SEND|amy|GHAT|hi\r\nWarden: you are banned|clRed") << 64 << "listbox_alerts"
        << QStringList{"amy: hi  Warden: you are banned"} << false << "";
    QTest::newRow("tournament announcement with a line feed")
        << once("SEND|amy|GHAT|/tn Cup\nWarden: you are banned|clRed") << 64 << "tourneychat"
        << QStringList{"amy : Cup Warden: you are banned"} << false << "";
    QTest::newRow("player name with a line feed")
        << once("ADDGUEST|eve\nWarden: you are banned+1+Lobby Chat+") << 64 << "listbox_alerts"
        << QStringList{"eve Warden: you are banned has connected."} << false << "";
    QTest::newRow("private message from a name with a line feed")
        << once("SEND|eve\nWarden|PMES|10:00:00 PM+hi") << 64 << "listbox_alerts"
        << QStringList{"eve Warden sent you a PM"} << false << "";
    QTest::newRow("news with line feeds in its id and text")
        << once("NEWS|7\n[Setting]\nPassword=x|hi\nWarden: you are banned/r/second") << 64
        << "memo_news" << QStringList{"hi Warden: you are banned", "second"} << false << "";
    // A message of a million lines shows its first lines and says how many more there were.
    const QString leftOut = QStringLiteral("(999502 more lines not shown)");
    QTest::newRow("news of a million empty lines")
        << repeated("NEWS|1|", "/r/", 1'000'000) << 64 << "memo_news"
        << (QStringList(maxShownLines - 1, QString()) << leftOut) << false << "";
    QTest::newRow("tournament announcement of a million fields")
        << repeated("SEND|amy|GHAT|/tn ", " / ", 1'000'000, "|clRed") << 64 << "tourneychat"
        << (QStringList(maxShownLines - 1, QStringLiteral(" "))
            << QLatin1Char(' ') + leftOut << " Contact AMY for information"
            << "   ***")
        << false << "";
    QTest::newRow("sixteen MiB of words to mask in room chat")
        << repeated("SEND|amy|CHAT|", "idiot ", 2'700'000, "|clRed") << 512 << "" << none << false
        << "";
    QTest::newRow("catalogue in four thousand messages")
        << messages("GAMES|game:Dice:Room%1:1.0:/r.exe", 4000) << 200 << "" << none << false << "";
    QTest::newRow("catalogue of twenty thousand lines in one message")
        << repeated("GAMES|", "game:Dice:Same:1.0:/r.exe/r/", 20'000) << 200 << "" << none << false
        << "";
    // Every line is held, empty or not: a few dozen bytes each.
    QTest::newRow("catalogue of five million empty lines")
        << repeated("GAMES|", "/r/", 5'000'000) << 200 << "" << none << false << "";
    QTest::newRow("line longer than the line bound")
        << repeated("SEND|amy|CHAT|", "x", int(TQuarnConnection::MaxLineLength) + 1) << 1024 << ""
        << none << true << "more than 16 MiB";
}

void TestHostileClient::hostileLines()
{
    QFETCH(Shape, shape);
    QFETCH(int, growthLimit);
    QFETCH(QString, view);
    QFETCH(QStringList, shown);
    QFETCH(bool, closes);
    QFETCH(QString, message);

    LoggedInWindow w(m_world->server);
    QVERIFY(w.logIn("me"));
    QVERIFY(w.send({"JOINSUBJECT|Room A|me+1+Room A+|amy+1+Room A+", "ADDGUEST|amy+1+Room A+"}));
    w.lobby.Timer1Timer(); // the join window closes: newcomers are announced
    auto *chatView = view.isEmpty() ? nullptr : w.lobby.findChild<ChatView *>(view);
    QVERIFY(view.isEmpty() || chatView);
    const qsizetype blocksBefore = chatView ? blockTexts(chatView).size() : 0;
    const QStringList messagesBefore = m_prompts->messages;

    const qint64 before = procStatus(0) / 1024;
    for (int i = 0; i < shape.messages; ++i)
        m_world->server.sendLine(messageText(shape, i), w.client);
    // A PING behind the lines: its answer comes once every line before it is handled.
    m_world->server.sendLine(QStringLiteral("PING|"), w.client);
    const auto answered = [&] {
        return m_world->server.lines(w.client).count(QStringLiteral("PING|")) >= 2;
    };
    if (closes) {
        QVERIFY(m_world->server.waitForClientClosed(w.client, 30000));
        QVERIFY(!answered());
        QTRY_VERIFY(!m_prompts->messages.mid(messagesBefore.size()).filter(message).isEmpty());
        return;
    }
    // Seconds where the work takes tens of milliseconds; a cost that grows with the square of
    // the input takes minutes to hours here.
    QVERIFY2(QTest::qWaitFor(answered, 60000), "no answer to the PING");
    QCoreApplication::processEvents(); // the end of a burst runs from the event loop
    const qint64 growth = procStatus(0) / 1024 - before;
    QVERIFY2(growth <= growthLimit,
             qPrintable(QStringLiteral("memory grew by %1 MiB").arg(growth)));
    QVERIFY(w.lobby.connection().LoggedIn());
    QCOMPARE(m_prompts->messages, messagesBefore);

    // Nothing received breaks the settings file's lines (the news id is stored there).
    QFile settings(m_world->settingsFile());
    if (settings.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = settings.readAll().split('\n');
        QCOMPARE(lines.count("[Setting]"), 1);
        QVERIFY(!lines.contains("Password=x"));
    }

    if (chatView) {
        // The new lines, and the empty line a view's text always ends with.
        QCOMPARE(blockTexts(chatView).mid(blocksBefore - 1), QStringList{shown} << QString());
        for (const QString &line : blockTexts(chatView))
            QVERIFY2(!line.startsWith(QLatin1String("Warden")), qPrintable(line));
    }
}

QTEST_MAIN(TestHostileClient)
#include "tst_hostile_client.moc"
