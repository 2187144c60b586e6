// Every incoming message kind, fed through a real socket from a scripted loopback server.
#include "EncryptIt.h"
#include "EventLog.h"
#include "QuarnConnection.h"
#include "QueuedFence.h"
#include "ScriptedServer.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The server and both connection hooks must use the same value, or neither side could read the
// other's lines.
constexpr quint16 key = 0x1B5A;
const QString endMark = QStringLiteral("SHOUT|--end--");
// This must be exactly the string the event log lambda builds from endMark: event name, tab, first
// field. No test line may raise it, because eventsUntilEnd() cuts the list at its first
// occurrence.
const QString endEvent = QStringLiteral("OnShout\t--end--");
} // namespace

// One server and one connection serve all the tests, so the subject list, login and current room
// carry over from one test to the next; only the recorded events and errors are cleared in
// between. A test sends plain lines through the server, which scrambles them, and compares the
// strings the event log recorded. Two fences replace fixed delays: eventsUntilEnd() for what the
// connection raised, linesSentSince() for what it sent.
class TestDispatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void catalogue_data();
    void catalogue();
    void pingAnsweredOnce();
    void splitAndJoinedReads();
    void subjectList();
    void currentUserFromLoginAndUserInfo();
    void badRecordStopsTheRead();
    void joinSubjectSuppressedForCurrentRoom();

private:
    QStringList eventsUntilEnd();
    QStringList linesSentSince(int seen);
    bool sendRawAndWaitForRead(const QByteArray &bytes);
    void send(const QString &plain) { m_server.sendLine(plain); }

    ScriptedServer m_server{key};
    TQuarnConnection m_connection;
    QStringList m_events;
    QStringList m_errors;
};

// The hooks and the event log are in place before the connection is activated, so no line can pass
// unscrambled or unrecorded.
void TestDispatch::initTestCase()
{
    m_connection.setOnEncryptString([](QByteArray &s) { s = Encrypt(std::move(s), key); });
    m_connection.setOnDecryptString([](QByteArray &s) { s = Decrypt(std::move(s), key); });
    connectEventLog(
        &m_connection, this,
        [this](const QString &event, const QStringList &parameters) {
            // Each event becomes one string: the name, then its parameters, tab-separated. The
            // first tab depends on there being parameters, not on their text, so an empty last
            // parameter shows as a trailing tab, while an event without parameters is the bare
            // name.
            m_events << QStringList(event + (parameters.isEmpty() ? QString() : "\t") +
                                    parameters.join('\t'));
        },
        false);
    connect(&m_connection, &TQuarnConnection::errorReported, this,
            [this](const QString &message) { m_errors << message; });
    m_connection.setHost("127.0.0.1");
    m_connection.setPort(m_server.port());
    QVERIFY(m_connection.setActive(true));
    QVERIFY(m_server.waitForClient());
    QTRY_VERIFY(m_connection.Active());
}

void TestDispatch::init()
{
    m_events.clear();
    m_errors.clear();
}

// Lines are handled in the order sent, so once the end mark's event appears, everything the
// earlier lines raised is in front of it. The list is then emptied for the next call. On a timeout
// the returned text matches no expected list, so the caller's comparison fails.
QStringList TestDispatch::eventsUntilEnd()
{
    send(endMark);
    if (!QTest::qWaitFor([this] { return m_events.contains(endEvent); }, 5000))
        return {"timed out"};
    QStringList before = m_events.mid(0, m_events.indexOf(endEvent));
    m_events.clear();
    return before;
}

// The lines the server received after the first `seen`, up to a fence line the connection is
// made to send now: its send queue is first in, first out, so every line queued before has
// arrived by then.
QStringList TestDispatch::linesSentSince(int seen)
{
    // A new number for each call keeps a fence from an earlier call, still in the server's list,
    // from being taken for this one.
    static int fences = 0;
    const QString name = QString("--fence%1--").arg(++fences);
    const QString fence = "USERINFO|" + name + "|";
    m_connection.RequestUserInfo(name);
    if (!QTest::qWaitFor([&] { return m_server.lines().contains(fence); }, 5000))
        return {"fence not received"};
    const QStringList lines = m_server.lines();
    // With seen = 4 and the fence at index 6, this returns the lines at 4 and 5. The fence itself
    // stays in the server's list, so a later caller has to take a fresh count first.
    return lines.mid(seen, lines.indexOf(fence) - seen);
}

// Sends bytes and returns once the connection has read them. The spy is connected after the
// connection's own slot, so by the time it records the read the connection has handled it.
bool TestDispatch::sendRawAndWaitForRead(const QByteArray &bytes)
{
    QSignalSpy read(m_connection.socket(), &QIODevice::readyRead);
    m_server.sendRaw(bytes);
    return read.wait(5000);
}

// Each row gives one line and the complete list of events it may raise, in order. An empty list
// states that the line is dropped silently.
void TestDispatch::catalogue_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("events");
    auto row = [](const char *name, const QString &line, const QStringList &events) {
        QTest::newRow(name) << line << events;
    };
    row("login failed", "LOGIN|FAILED|Wrong password", {"OnLoginFailed\tWrong password"});
    // The result word is matched with its case, so "success" counts as a failure and the text
    // after it becomes the failure message.
    row("success in lower case fails", "LOGIN|success|bob^pw^", {"OnLoginFailed\tbob^pw^"});
    row("new success", "NEWSUCCESS|made|it", {"OnNewSuccess\tmade|it"});
    // The event has a second, empty parameter, hence the trailing tab.
    row("datasend", "DATASEND|a|b", {"OnDatasendReceived\ta|b\t"});
    // The event carries the text first and the sender second, the reverse of their order on the
    // wire. Separators inside the text stay.
    row("chat keeps the rest uncut", "SEND|bob|CHAT|hi|there", {"OnChatReceived\thi|there\tbob"});
    row("ghat", "SEND|amy|GHAT|hello|clBlue", {"OnGhatReceived\thello|clBlue\tamy"});
    row("pmes", "SEND|amy|PMES|psst", {"OnPmesReceived\tpsst\tamy"});
    row("invite", "SEND|amy|INVITE|come", {"OnInviteReceived\tcome\tamy"});
    row("iptj", "SEND|amy|IPTJ|10.0.0.1", {"OnIPTJReceived\t10.0.0.1\tamy"});
    row("igno", "SEND|amy|IGNO|host", {"OnIGNOReceived\thost\tamy"});
    row("join", "SEND|amy|JOIN|me", {"OnJOINReceived\tme\tamy"});
    row("data", "SEND|amy|DATA|x", {"OnDataReceived\tx\tamy"});
    row("unknown send kind", "SEND|amy|WHAT|x", {});
    row("send without kind", "SEND|amy", {});
    row("subjects", "SUBJECTS|r1|r2", {"OnAddSubject\tr1", "OnAddSubject\tr2"});
    // Cutting r1 leaves "|r2"; the next field is empty and ends the loop, so r2 is never reached.
    row("subjects stop at an empty name", "SUBJECTS|r1||r2", {"OnAddSubject\tr1"});
    row("add subject", "ADDSUBJECT|r3|ignored", {"OnAddSubject\tr3"});
    row("remove subject", "REMOVESUBJECT|r3|ignored", {"OnRemoveSubject\tr3"});
    row("join subject stops at an empty entry", "JOINSUBJECT|Room A|u1||u2",
        {"OnJoinSubject\tRoom A", "OnAddUser\tu1"});
    row("join subject without entries", "JOINSUBJECT|Lobby Chat", {"OnJoinSubject\tLobby Chat"});
    row("add guest uncut", "ADDGUEST|bob+3+Room+g|x", {"OnAddUser\tbob+3+Room+g|x"});
    row("add game first field only", "ADDGAME|g1|more", {"OnAddGame\tg1"});
    row("delete game first field only", "DELETEGAME|g1|more", {"OnDeletegame\tg1"});
    row("remove guest", "REMOVEGUEST|bob|x", {"OnRemoveUser\tbob|x"});
    row("global remove guest", "GREMOVEGUEST|bob", {"OnGRemoveUser\tbob"});
    row("begin subject", "BEGINSUBJECT|whatever", {"OnBeginSubject"});
    // Apart from 7.5, each value equals its position in the record, so the expected text shows the
    // reordering directly: fields 7, 8, 3, 6, 5, 1, 4, 2.
    row("server stats", "SERVERSTATS|1`2`3`4`5`6`7.5`8|ignored",
        {"OnServerStatus\t7.5,8,3,6,5,1,4,2"});
    row("renamed", "RENAMED|a|b", {"OnRenamedUser\ta|b"});
    row("shout first field", "SHOUT|hear ye|rest", {"OnShout\thear ye"});
    row("news", "NEWS|7|line/r/two", {"OnNews\t7|line/r/two"});
    row("games", "GAMES|a|b|c", {"OnGames\ta|b|c"});
    row("error", "ERROR|bad thing", {"OnServerError\tbad thing"});
    row("all users", "ALLUSERS|x|y", {"Onallusers\tx|y"});
    row("finished", "FINISHED|bye", {"Onfinished\tbye"});
    row("croom", "CROOM|x", {"Oncroom\tx"});
    row("lcroom", "LCROOM|x", {"OnLcroom\tx"});
    row("custom", "CUSTOM|kind|a|b", {"OnCustomMessage\tkind\ta|b"});
    row("lower-case word ignored", "login|SUCCESS|x^", {});
    row("unknown word ignored", "HELLO|x", {});
    row("empty line ignored", "", {});
    // Only the line feed ends a line; a carriage return before it belongs to the text.
    row("CR stays in the last field", "NEWS|text\r", {"OnNews\ttext\r"});
    row("8-bit text", QString("SEND|j\u00FCrgen|CHAT|\u20AC5 caf\u00E9"),
        {QString("OnChatReceived\t\u20AC5 caf\u00E9\tj\u00FCrgen")});
}

// Comparing the whole list catches surplus events as well as missing ones.
void TestDispatch::catalogue()
{
    QFETCH(QString, line);
    QFETCH(QStringList, events);
    send(line);
    QCOMPARE(eventsUntilEnd(), events);
    QVERIFY(m_errors.isEmpty());
}

// Fields after the word are not echoed: both forms get the same "PING|" back. The count is taken
// before sending, so the final comparison would also show a third answer.
void TestDispatch::pingAnsweredOnce()
{
    const int before = m_server.lines().size();
    send("PING");
    send("PING|with|more");
    QVERIFY(m_server.waitForLines(before + 2));
    // The answer is scrambled like every line.
    QVERIFY(m_server.rawReceived().endsWith(Encrypt(QByteArray("PING|"), key) + '\n'));
    // Once the line after them is handled both PINGs are answered, and the answers are queued
    // ahead of the fence.
    eventsUntilEnd();
    QCOMPARE(linesSentSince(before), QStringList({"PING|", "PING|"}));
}

void TestDispatch::splitAndJoinedReads()
{
    const QByteArray one = ScriptedServer::scrambledLine("SEND|bob|CHAT|split|line", key);
    // The cuts fall after bytes 3 and 10, both ahead of the line end, so the connection has to
    // keep the pieces and raise nothing until the rest arrives.
    QVERIFY(sendRawAndWaitForRead(one.left(3)));
    QVERIFY(sendRawAndWaitForRead(one.mid(3, 7)));
    QVERIFY(m_events.isEmpty());
    m_server.sendRaw(one.mid(10));
    QTRY_COMPARE(m_events, QStringList({"OnChatReceived\tsplit|line\tbob"}));
    // This part waited without the end mark, so the list has to be emptied by hand before the next
    // comparison.
    m_events.clear();

    m_server.sendRaw(ScriptedServer::scrambledLine("NEWS|1", key) +
                     ScriptedServer::scrambledLine("SHOUT|2", key) +
                     ScriptedServer::scrambledLine("GAMES|3", key));
    QCOMPARE(eventsUntilEnd(), QStringList({"OnNews\t1", "OnShout\t2", "OnGames\t3"}));
}

// Removing an unknown name changes nothing, and a new SUBJECTS line replaces the list instead of
// extending it. The event lists are discarded here; eventsUntilEnd() serves only to wait until the
// lines are handled.
void TestDispatch::subjectList()
{
    send("SUBJECTS|a|b|c");
    send("ADDSUBJECT|d");
    send("REMOVESUBJECT|b");
    send("REMOVESUBJECT|zzz");
    eventsUntilEnd();
    QCOMPARE(m_connection.subjects(), QStringList({"a", "c", "d"}));
    send("SUBJECTS|x");
    eventsUntilEnd();
    QCOMPARE(m_connection.subjects(), QStringList({"x"}));
}

void TestDispatch::currentUserFromLoginAndUserInfo()
{
    TQuarnUser me;
    me.Name = "bob";
    me.Hat = "5";
    send("LOGIN|SUCCESS|" + me.ToText());
    QCOMPARE(eventsUntilEnd(), QStringList({"OnLoginSuccess\t" + me.ToText()}));
    QVERIFY(m_connection.LoggedIn());
    QCOMPARE(m_connection.CurrentUser(), me);

    TQuarnUser other;
    other.Name = "amy";
    // Another user's record raises the event but must not replace the current user. Below, a
    // record with bob's own name does, changing Hat from 5 to 9.
    send("USERINFO|" + other.ToText() + "|ignored");
    QCOMPARE(eventsUntilEnd(), QStringList({"OnUserInfo\t" + other.ToText()}));
    QCOMPARE(m_connection.CurrentUser().Name, QString("bob"));

    me.Hat = "9";
    send("USERINFO|" + me.ToText());
    eventsUntilEnd();
    QCOMPARE(m_connection.CurrentUser().Hat, QString("9"));
}

void TestDispatch::badRecordStopsTheRead()
{
    // A bad login count fails the record: no event, LoggedIn still set, and the line behind
    // it in the same read waits for the next arrival.
    m_server.sendRaw(ScriptedServer::scrambledLine("LOGIN|SUCCESS|bob^^^^^^^^^^^abc^^0^", key) +
                     ScriptedServer::scrambledLine("NEWS|behind", key));
    // One small write arrives in one read, and the pass over that read reports the error and
    // would have handled the line behind it too; work it left queued runs before a call queued
    // now.
    QTRY_COMPARE(m_errors, QStringList({"'abc' is not a valid integer value"}));
    QVERIFY(queuedWorkDone());
    QVERIFY(m_events.isEmpty());
    QVERIFY(m_connection.LoggedIn());
    // The end mark sent here is the arrival that releases the waiting NEWS line, so its event
    // comes first. The check for no events has to stay ahead of this call.
    QCOMPARE(eventsUntilEnd(), QStringList({"OnNews\tbehind"}));

    // The third field is not a number, so the record raises no status event. The error count
    // reaches 2 because errors are cleared only between tests.
    m_server.sendRaw(ScriptedServer::scrambledLine("SERVERSTATS|1`2`x`4`5`6`7`8", key) +
                     ScriptedServer::scrambledLine("NEWS|after stats", key));
    QTRY_COMPARE(m_errors.size(), 2);
    QCOMPARE(eventsUntilEnd(), QStringList({"OnNews\tafter stats"}));
    QVERIFY(m_connection.Active());
}

void TestDispatch::joinSubjectSuppressedForCurrentRoom()
{
    // A JOINSUBJECT from the server sets the current room, so asking for Room B again sends
    // nothing and only the request for Room C goes out.
    send("JOINSUBJECT|Room B");
    eventsUntilEnd();
    QCOMPARE(m_connection.CurrentSubject(), QString("Room B"));
    const int before = m_server.lines().size();
    m_connection.JoinSubject("Room B");
    m_connection.JoinSubject("Room C");
    // Waiting for one line is not enough to prove that Room B was held back; the exact list up to
    // the fence does that.
    QVERIFY(m_server.waitForLines(before + 1));
    QCOMPARE(linesSentSince(before), QStringList({"JOINSUBJECT|Room C"}));
}

QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
