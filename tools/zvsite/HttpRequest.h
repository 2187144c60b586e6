#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

// The head of an HTTP/1.x request (request line and headers), parsed from the bytes a client
// has sent so far. Nothing here touches a socket, so every rule can be checked by a table.
namespace HttpRequest {

// The most a request head may take, request line and headers together, blank line included.
constexpr qsizetype MaxHeadBytes = 16 * 1024;

struct Head
{
    QByteArray method;
    QByteArray target;
    int minorVersion = 0; // HTTP/1.0 or HTTP/1.1
    // Names as sent, values without the blanks around them, in the order sent.
    QList<QPair<QByteArray, QByteArray>> headers;
    // Content-Length, 0 when there is none.
    qint64 bodyLength = 0;

    // The values of every header of that name (names compare case-insensitively).
    QList<QByteArray> values(QByteArrayView name) const;
    // Whether the connection stays open after the reply: HTTP/1.1 unless "Connection: close".
    // HTTP/1.0 always closes; the site never keeps a 1.0 connection alive.
    bool keepAlive() const;
};

enum class State
{
    Incomplete,        // no blank line yet, and still within the bound
    Complete,          // head and headLength are set
    Malformed,         // answered with 400
    UnsupportedVersion // a well-formed version other than 1.x: answered with 505
};

struct Parse
{
    State state = State::Incomplete;
    // Bytes the head took, leading blank lines and its closing blank line included.
    qsizetype headLength = 0;
    Head head;
    // Why it is malformed, for the log.
    const char *problem = "";
};

// Parses the request at the start of buffer. Lines end with CRLF or a bare LF; blank lines
// before the request line are skipped. A head that does not end within MaxHeadBytes is
// malformed, as are an HTTP/1.1 request without exactly one Host header, a request with a
// Transfer-Encoding (the site takes no bodies) and an unreadable Content-Length.
Parse parse(QByteArrayView buffer);

} // namespace HttpRequest
