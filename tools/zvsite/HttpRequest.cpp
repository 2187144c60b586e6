/*
 * Turns the bytes a client has sent so far into a request head, or tells that more are needed or
 * that the request has to be refused. parse() keeps nothing between calls: the caller passes its
 * unread input from the start each time and removes headLength bytes itself once the head is
 * complete. The end of the head is found first, then the request line, the headers and the rules
 * across headers are checked in that order, and the first one broken decides the result. Lines and
 * words are views into the buffer while parsing, and what goes into Head is copied.
 */
#include "HttpRequest.h"

namespace HttpRequest {

namespace {

// The characters of a token (method, header name).
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

// Visible ASCII only: anything else in a target must come percent-encoded.
bool isTargetText(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

// A header value may hold blanks, tabs and bytes above ASCII, but no other control byte.
bool isFieldValue(QByteArrayView text)
{
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            return false;
    }
    return true;
}

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

Parse malformed(const char *problem)
{
    Parse result;
    result.state = State::Malformed;
    result.problem = problem;
    return result;
}

// "HTTP/1.x": the minor version, 1 for anything above 0 (a later 1.x is answered as 1.1).
// -1 for a well-formed other major version, -2 for anything else.
int minorOf(QByteArrayView version)
{
    // The length of 8 is tested first, so the fixed positions exist. "HTTP/1.7" gives 1,
    // "HTTP/2.0" gives -1, and "http/1.1" or "HTTP/1.10" gives -2.
    if (version.size() != 8 || !version.startsWith("HTTP/") || !isDigit(version[5]) ||
        version[6] != '.' || !isDigit(version[7]))
        return -2;
    if (version[5] != '1')
        return -1;
    return version[7] == '0' ? 0 : 1;
}

bool parseContentLength(QByteArrayView text, qint64 *length)
{
    // Eighteen digits cannot overflow a qint64.
    if (text.isEmpty() || text.size() > 18)
        return false;
    // Only digits are taken, so "+5", "-1" and "5 5" fail, and *length is written only on success.
    qint64 value = 0;
    for (char c : text) {
        if (!isDigit(c))
            return false;
        value = value * 10 + (c - '0');
    }
    *length = value;
    return true;
}

} // namespace

QList<QByteArray> Head::values(QByteArrayView name) const
{
    QList<QByteArray> found;
    for (const auto &header : headers)
        if (QByteArrayView(header.first).compare(name, Qt::CaseInsensitive) == 0)
            found.append(header.second);
    return found;
}

bool Head::keepAlive() const
{
    if (minorVersion == 0)
        return false;
    // Both repeated headers and comma-separated lists count: "Connection: keep-alive, Close"
    // closes the connection.
    for (const QByteArray &value : values("Connection"))
        for (const QByteArray &option : value.split(','))
            if (trimmedBlanks(option).compare("close", Qt::CaseInsensitive) == 0)
                return false;
    return true;
}

Parse parse(QByteArrayView buffer)
{
    // The lines of the head, up to its blank line, found within the bound.
    const QByteArrayView bounded = buffer.first(qMin(buffer.size(), MaxHeadBytes));
    QList<QByteArrayView> lines;
    // at is where the next line starts. In "GET / HTTP/1.1\r\nHost: a\r\n\r\n" it moves to 16, 25
    // and 27, and 27 becomes headLength.
    qsizetype at = 0;
    qsizetype headLength = -1;
    while (headLength < 0) {
        const qsizetype end = bounded.indexOf('\n', at);
        if (end < 0)
            break;
        QByteArrayView line = bounded.sliced(at, end - at);
        if (line.endsWith('\r'))
            line.chop(1);
        at = end + 1;
        // An empty line ends the head only after a request line was seen; before that it is
        // skipped but still counts towards the bound.
        if (!line.isEmpty())
            lines.append(line);
        else if (!lines.isEmpty())
            headLength = at;
    }
    if (headLength < 0) {
        // A buffer that has reached the bound is refused rather than called incomplete, because a
        // caller that stops reading at MaxHeadBytes would otherwise wait for bytes it never takes
        // in.
        if (buffer.size() >= MaxHeadBytes)
            return malformed("request head too long");
        return {};
    }

    Parse result;
    Head &head = result.head;
    // Each single blank separates, so two in a row make an empty word: "GET  / HTTP/1.1" gives
    // four words and is refused.
    const QList<QByteArrayView> words = [&] {
        QList<QByteArrayView> parts;
        for (QByteArrayView rest = lines.first();;) {
            const qsizetype blank = rest.indexOf(' ');
            if (blank < 0) {
                parts.append(rest);
                return parts;
            }
            parts.append(rest.first(blank));
            rest = rest.sliced(blank + 1);
        }
    }();
    if (words.size() != 3)
        return malformed("the request line is not method, target and version");
    if (!isToken(words[0]))
        return malformed("bad method");
    if (!isTargetText(words[1]))
        return malformed("bad target");
    const int minor = minorOf(words[2]);
    if (minor == -2)
        return malformed("bad version");
    // Returned before the headers are looked at, so another major version gets its own state even
    // if the rest follows different rules.
    if (minor == -1) {
        result.state = State::UnsupportedVersion;
        result.problem = "unsupported version";
        return result;
    }
    // Copies, because the caller may remove the parsed bytes from its buffer while it still uses
    // the head.
    head.method = words[0].toByteArray();
    head.target = words[1].toByteArray();
    head.minorVersion = minor;

    for (qsizetype i = 1; i < lines.size(); ++i) {
        // front() below needs a non-empty line, and only such lines were collected above.
        const QByteArrayView line = lines[i];
        // A folded continuation line is obsolete and a known way to confuse proxies.
        if (line.front() == ' ' || line.front() == '\t')
            return malformed("folded header line");
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            return malformed("header line without a colon");
        const QByteArrayView name = line.first(colon);
        // This also refuses an empty name and a blank before the colon, as in "Host : a".
        if (!isToken(name))
            return malformed("bad header name");
        const QByteArrayView value = trimmedBlanks(line.sliced(colon + 1));
        if (!isFieldValue(value))
            return malformed("control byte in a header value");
        head.headers.append({name.toByteArray(), value.toByteArray()});
    }

    // minorVersion is 1 for later 1.x versions too, so they need a Host as well; a 1.0 request may
    // have none or several.
    if (head.minorVersion == 1 && head.values("Host").size() != 1)
        return malformed("HTTP/1.1 without exactly one Host");
    if (!head.values("Transfer-Encoding").isEmpty())
        return malformed("request body with a transfer coding");
    // Repeated lengths are accepted only if their text is identical: "5" twice passes, "5" and
    // "05" do not.
    const QList<QByteArray> lengths = head.values("Content-Length");
    for (const QByteArray &text : lengths) {
        qint64 length = 0;
        if (!parseContentLength(text, &length) || (text != lengths.first()))
            return malformed("bad Content-Length");
        head.bodyLength = length;
    }

    result.state = State::Complete;
    result.headLength = headLength;
    return result;
}

} // namespace HttpRequest
