// Reading a request head from the bytes a client has sent so far: a complete head, one still
// coming, and every way a head can be malformed or too long.
#include "HttpRequest.h"

#include <QTest>

using namespace HttpRequest;

// Runs HttpRequest::parse over whole byte strings and compares the state it returns: complete,
// incomplete, malformed or of an unsupported version. Complete heads are checked field by field,
// with the number of input bytes they took, while refused ones must come with a reason. The tables
// vary one thing at a time around a small valid request, so a failing row points to the rule it
// breaks. Further tests fix the size limit to the exact byte and the lookup of headers by name.
Q_DECLARE_METATYPE(HttpRequest::State)

namespace {

// Wraps the (count, char) constructor in the opposite argument order, so that the rows read as a
// character and how often it comes.
QByteArray repeated(char c, qsizetype count)
{
    return QByteArray(count, c);
}

} // namespace

class TestHttpRequest : public QObject
{
    Q_OBJECT
private slots:
    void completeHeads_data();
    void completeHeads();
    void incompleteHeads_data();
    void incompleteHeads();
    void refusedHeads_data();
    void refusedHeads();
    void theBound_data();
    void theBound();
    void headersByName();
};

void TestHttpRequest::completeHeads_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("keepAlive");
    QTest::addColumn<qint64>("bodyLength");
    // Counts from the first input byte through the blank line that ends the head, so a caller can
    // find where the body or the next request starts.
    QTest::addColumn<qsizetype>("headLength");

    const QByteArray get11 = "GET /a.exe HTTP/1.1\r\nHost: x\r\n\r\n";
    QTest::newRow("1.1 GET") << get11 << QByteArray("GET") << QByteArray("/a.exe") << 1 << true
                             << qint64(0) << get11.size();
    // Host is demanded from 1.1 on, so this head is complete without it; the same request as 1.1
    // is refused in refusedHeads_data. The length is 14 + 2 + 2 = 18.
    QTest::newRow("1.0 GET without Host")
        << QByteArray("GET / HTTP/1.0\r\n\r\n") << QByteArray("GET") << QByteArray("/") << 0
        << false << qint64(0) << qsizetype(18);
    QTest::newRow("1.0 asking to keep alive still closes")
        << QByteArray("HEAD /x HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << QByteArray("HEAD")
        << QByteArray("/x") << 0 << false << qint64(0) << qsizetype(44);
    QTest::newRow("1.1 Connection: close")
        << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") << QByteArray("GET")
        << QByteArray("/") << 1 << false << qint64(0) << qsizetype(46);
    // The Connection value is a comma-separated list: each option is trimmed and compared whole,
    // without regard to case. The next row shows why whole: "closed" contains "close" but must not
    // close the connection.
    QTest::newRow("close among other options, any case")
        << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nconnection: Upgrade ,  CLOSE\r\n\r\n")
        << QByteArray("GET") << QByteArray("/") << 1 << false << qint64(0) << qsizetype(57);
    QTest::newRow("an option merely holding close")
        << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nConnection: closed\r\n\r\n")
        << QByteArray("GET") << QByteArray("/") << 1 << true << qint64(0) << qsizetype(47);
    QTest::newRow("bare line feeds")
        << QByteArray("GET /q?a=1 HTTP/1.1\nHost: x\n\n") << QByteArray("GET")
        << QByteArray("/q?a=1") << 1 << true << qint64(0) << qsizetype(29);
    // The four skipped bytes still count in the head's length: 4 + 16 + 9 + 2 = 31. Leaving them
    // out would place the next request four bytes too early.
    QTest::newRow("blank lines before the request line are skipped")
        << QByteArray("\r\n\r\nGET / HTTP/1.1\r\nHost: x\r\n\r\n") << QByteArray("GET")
        << QByteArray("/") << 1 << true << qint64(0) << qsizetype(31);
    QTest::newRow("a later 1.x is answered as 1.1")
        << QByteArray("GET / HTTP/1.7\r\nHost: x\r\n\r\n") << QByteArray("GET") << QByteArray("/")
        << 1 << true << qint64(0) << qsizetype(27);
    // Other methods parse; the server answers them with 405.
    QTest::newRow("another method, with a body")
        << QByteArray("POST /f HTTP/1.1\r\nHost: x\r\nContent-Length: 12\r\n\r\nhello=world!")
        << QByteArray("POST") << QByteArray("/f") << 1 << true << qint64(12) << qsizetype(49);
    // Repeating the header is accepted only while the values agree; refusedHeads_data has the pair
    // 1 and 2, which is refused.
    QTest::newRow("a repeated equal Content-Length")
        << QByteArray("GET / HTTP/1.0\r\nContent-Length: 0\r\nContent-Length: 0\r\n\r\n")
        << QByteArray("GET") << QByteArray("/") << 0 << false << qint64(0) << qsizetype(56);
    // A pipelined second request is not part of the first head.
    QTest::newRow("a second request behind")
        << get11 + "GET /b HTTP/1.1\r\nHost: x\r\n\r\n"
        << QByteArray("GET") << QByteArray("/a.exe") << 1 << true << qint64(0) << get11.size();
    // The tab and blanks around the Host value are allowed padding and count in the length: 16 +
    // 11 + 19 + 2 = 48. Bytes above ASCII pass in a header value, though not in the target.
    QTest::newRow("header values keep inner blanks and bytes above ASCII")
        << QByteArray("GET / HTTP/1.1\r\nHost:\t x \r\nUser-Agent: a b\xC3\xA9\r\n\r\n")
        << QByteArray("GET") << QByteArray("/") << 1 << true << qint64(0) << qsizetype(48);
}

void TestHttpRequest::completeHeads()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(int, minor);
    QFETCH(bool, keepAlive);
    QFETCH(qint64, bodyLength);
    QFETCH(qsizetype, headLength);

    // The call has to be qualified: the variable is already in scope in its own initializer, so a
    // bare parse would name the variable and not the function.
    const Parse parse = HttpRequest::parse(input);
    QVERIFY2(parse.state == State::Complete, parse.problem);
    QCOMPARE(parse.head.method, method);
    QCOMPARE(parse.head.target, target);
    QCOMPARE(parse.head.minorVersion, minor);
    QCOMPARE(parse.head.keepAlive(), keepAlive);
    QCOMPARE(parse.head.bodyLength, bodyLength);
    QCOMPARE(parse.headLength, headLength);
}

void TestHttpRequest::incompleteHeads_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("nothing") << QByteArray();
    // Blank lines ahead of a request are skipped, so they neither end a head nor make one
    // malformed; the parser goes on waiting for a request line.
    QTest::newRow("blank lines only") << QByteArray("\r\n\r\n\n");
    QTest::newRow("half a request line") << QByteArray("GET /a.e");
    QTest::newRow("a request line") << QByteArray("GET / HTTP/1.1\r\n");
    QTest::newRow("headers without the blank line") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n");
    // The final CR may be the first half of the closing line end, so the parser has to wait for
    // the next byte before it decides.
    QTest::newRow("the blank line half there") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r");
    // Even a line that is already wrong waits for the head to end: the reply is then 400.
    QTest::newRow("a bad line not yet ended") << QByteArray("GET  / HTTP/1.1\r\n");
}

void TestHttpRequest::incompleteHeads()
{
    QFETCH(QByteArray, input);
    QCOMPARE(HttpRequest::parse(input).state, State::Incomplete);
}

void TestHttpRequest::refusedHeads_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<State>("state");

    const State bad = State::Malformed;
    // Adds a valid Host header and the closing blank line, so the request line is the only thing
    // in the row that can be wrong.
    const auto head = [](const QByteArray &requestLine) {
        return requestLine + "\r\nHost: x\r\n\r\n";
    };
    // The request line.
    QTest::newRow("no version (0.9)") << head("GET /") << bad;
    QTest::newRow("two blanks") << head("GET  / HTTP/1.1") << bad;
    QTest::newRow("a leading blank") << head(" GET / HTTP/1.1") << bad;
    QTest::newRow("a trailing blank") << head("GET / HTTP/1.1 ") << bad;
    QTest::newRow("a fourth word") << head("GET / HTTP/1.1 x") << bad;
    QTest::newRow("a tab for a blank") << head("GET\t/ HTTP/1.1") << bad;
    QTest::newRow("method not a token") << head("G(T / HTTP/1.1") << bad;
    QTest::newRow("empty method") << head(" / HTTP/1.1") << bad;
    QTest::newRow("control byte in the target") << head("GET /a\x01 HTTP/1.1") << bad;
    QTest::newRow("DEL in the target") << head("GET /a\x7F HTTP/1.1") << bad;
    QTest::newRow("a byte above ASCII in the target") << head("GET /\xC3\xA9 HTTP/1.1") << bad;
    // The explicit 17 carries the literal past its NUL; without it the input would end after "/a"
    // and test something else.
    QTest::newRow("NUL in the target") << head(QByteArray("GET /a\0b HTTP/1.1", 17)) << bad;
    QTest::newRow("lowercase version") << head("GET / http/1.1") << bad;
    QTest::newRow("two-digit minor version") << head("GET / HTTP/1.10") << bad;
    QTest::newRow("version without minor") << head("GET / HTTP/1") << bad;
    QTest::newRow("version not numeric") << head("GET / HTTP/x.y") << bad;
    // With the line end added by head() this gives two CRs before the LF. Only the last belongs to
    // the line end, so the other is left behind the version.
    QTest::newRow("a stray CR") << head("GET / HTTP/1.1\r") << bad;
    // A well-formed version with another major number gets its own state, so it can be answered
    // differently from a broken line. HTTP/1.7 has the right major number and is accepted.
    QTest::newRow("HTTP/2.0") << head("GET / HTTP/2.0") << State::UnsupportedVersion;
    QTest::newRow("HTTP/0.9") << head("GET / HTTP/0.9") << State::UnsupportedVersion;

    // The headers.
    const QByteArray line = "GET / HTTP/1.1\r\nHost: x\r\n";
    QTest::newRow("no colon") << line + "Accept */*\r\n\r\n" << bad;
    QTest::newRow("blank before the colon") << line + "Accept : */*\r\n\r\n" << bad;
    QTest::newRow("empty name") << line + ": x\r\n\r\n" << bad;
    QTest::newRow("name not a token") << line + "Acc@pt: x\r\n\r\n" << bad;
    // A line opening with a blank or tab would continue the previous value in the old folded form.
    // It is refused, not joined to that value.
    QTest::newRow("folded continuation") << line + "Accept: a\r\n  b\r\n\r\n" << bad;
    QTest::newRow("tab-folded continuation") << line + "Accept: a\r\n\tb\r\n\r\n" << bad;
    // The letter after the escape must not be a hex digit, because \x takes as many as follow:
    // "\x02b" would be the single byte 0x2B, a plus sign.
    QTest::newRow("control byte in a value") << line + "Accept: a\x02z\r\n\r\n" << bad;
    QTest::newRow("CR inside a value") << line + "Accept: a\rb\r\n\r\n" << bad;
    QTest::newRow("NUL in a value") << line + QByteArray("Accept: a\0b\r\n\r\n", 15) << bad;

    // Host on 1.1, and bodies the site cannot frame.
    QTest::newRow("1.1 without Host") << QByteArray("GET / HTTP/1.1\r\n\r\n") << bad;
    // The second name is in lower case, so the row also shows that Hosts are counted without
    // regard to case.
    QTest::newRow("1.1 with two Hosts") << line + "host: y\r\n\r\n" << bad;
    QTest::newRow("Transfer-Encoding") << line + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
                                       << bad;
    QTest::newRow("Content-Length not a number") << line + "Content-Length: 1x\r\n\r\n" << bad;
    QTest::newRow("Content-Length negative") << line + "Content-Length: -1\r\n\r\n" << bad;
    QTest::newRow("Content-Length empty") << line + "Content-Length:\r\n\r\n" << bad;
    // Twenty digits, above the qint64 maximum of 9223372036854775807. The value must be refused,
    // since a wrapped or clipped length would misplace the end of the body.
    QTest::newRow("Content-Length overflowing")
        << line + "Content-Length: 99999999999999999999\r\n\r\n"
        << bad;
    QTest::newRow("two Content-Lengths differing")
        << line + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n"
        << bad;
}

void TestHttpRequest::refusedHeads()
{
    QFETCH(QByteArray, input);
    QFETCH(State, state);
    const Parse parse = HttpRequest::parse(input);
    QCOMPARE(parse.state, state);
    // A refusal has to carry a non-empty reason; the text itself is left open.
    QVERIFY(qstrlen(parse.problem) > 0);
}

void TestHttpRequest::theBound_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<State>("state");

    const QByteArray start = "GET / HTTP/1.1\r\nHost: x\r\nX-Pad: ";
    const QByteArray end = "\r\n\r\n";
    // The start is 32 bytes and the end 4, so the padding is MaxHeadBytes - 36 and the whole head
    // comes to exactly MaxHeadBytes.
    const qsizetype padToBound = MaxHeadBytes - start.size() - end.size();
    QTest::newRow("a head of exactly the bound")
        << start + repeated('a', padToBound) + end << State::Complete;
    // This head has its closing blank line and is otherwise valid, so size alone decides. The
    // limit therefore applies to finished heads too, not just to those still growing.
    QTest::newRow("a head one byte over")
        << start + repeated('a', padToBound + 1) + end << State::Malformed;
    // Bytes behind the head do not count against it, or a pipelined request would get the first
    // one refused.
    QTest::newRow("a head of the bound with a request behind it")
        << start + repeated('a', padToBound) + end + "GET / HTTP/1.1\r\n"
        << State::Complete;
    QTest::newRow("an endless request line")
        << "GET /" + repeated('a', MaxHeadBytes) << State::Malformed;
    // 5 + (MaxHeadBytes - 5) bytes fill the limit with no end in sight. Any ending would go past
    // it, so the parser refuses now and does not wait. The last row is one byte shorter and still
    // incomplete.
    QTest::newRow("a request line filling the bound, unended")
        << "GET /" + repeated('a', MaxHeadBytes - 5) << State::Malformed;
    // 200 repeats of 105 bytes make 21000, plus 32 for the start. The row depends on MaxHeadBytes
    // being no more than 21032; with a higher limit the input would merely be incomplete.
    QTest::newRow("endless headers")
        << start + (repeated('a', 100) + "\r\nX: ").repeated(200) << State::Malformed;
    // Skipped blank lines count as well: at two bytes each they come to twice the limit. Otherwise
    // a client could send them forever without being refused.
    QTest::newRow("endless blank lines")
        << QByteArray("\r\n").repeated(MaxHeadBytes) << State::Malformed;
    QTest::newRow("just under the bound, unended")
        << "GET /" + repeated('a', MaxHeadBytes - 6) << State::Incomplete;
}

void TestHttpRequest::theBound()
{
    QFETCH(QByteArray, input);
    QFETCH(State, state);
    QCOMPARE(HttpRequest::parse(input).state, state);
}

void TestHttpRequest::headersByName()
{
    const Parse parse = HttpRequest::parse("GET / HTTP/1.1\r\nHOST: x\r\nAccept: a\r\n"
                                           "X-Two: 1\r\nx-two:  2 \r\n\r\n");
    QCOMPARE(parse.state, State::Complete);
    QCOMPARE(parse.head.values("host"), QList<QByteArray>{"x"});
    // Both spellings of the name are found, in the order received, and the blanks around the 2 are
    // gone. The outer parentheses keep the macro from splitting its arguments at the comma inside
    // the braces.
    QCOMPARE(parse.head.values("X-TWO"), (QList<QByteArray>{"1", "2"}));
    // An absent header gives an empty list, which differs from a header that is there with an
    // empty value.
    QCOMPARE(parse.head.values("Missing"), QList<QByteArray>{});
    QCOMPARE(parse.head.headers.size(), 4);
    // Names are stored as the client wrote them, in order of arrival and with repeats kept apart;
    // case is ignored only during lookup.
    QCOMPARE(parse.head.headers[0].first, QByteArray("HOST"));
}

QTEST_GUILESS_MAIN(TestHttpRequest)
#include "tst_httprequest.moc"
