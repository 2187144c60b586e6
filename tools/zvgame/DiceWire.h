#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The messages two copies of zvgame exchange over their one TCP connection.
//
// A message is short ASCII text ended by ';'. Inside a message only letters, digits, the
// blank and '-' occur: a name is escaped ('-' and two capital hex digits for every byte of
// its UTF-8 text that is not a letter or digit), so no message ever holds a line feed, a
// carriage return or any other byte outside that set.
//
//   HOST <name> <rounds>    the host's greeting: its player name and the number of rounds
//   JOIN <name>             the joiner's greeting
//   ROLL <round> <value>    this side's die for a round, rounds counted from 1
//   BYE                     this side has seen every round and is leaving
//
// The messages may travel through the lobby's relay, which puts each read of them in one
// line and scrambles it with the configured scramble key: the byte that scrambles to a line
// feed would cut that line. So under every key one byte is forbidden (forbiddenByte()); when
// it is one of the symbols above, that symbol is sent as '.' instead, wherever it occurs
// (the terminator included). Both copies read the same key, so they spell alike; the
// forbidden byte itself is refused like any byte outside the set.
namespace DiceWire {

// The spelling under a key that forbids no symbol of the messages.
inline constexpr char plainTerminator = ';';
inline constexpr char escapeMark = '-';
// Sent in place of the forbidden byte; never a symbol of its own.
inline constexpr char standIn = '.';
// The longest message body (terminator excluded); it fits a greeting with the longest name.
inline constexpr qsizetype maxMessageSize = 300;
inline constexpr int maxNameLength = 32;
inline constexpr int maxRounds = 99;

// The byte the relay turns into a line feed: only the key's high byte scrambles.
char forbiddenByte(quint16 scrambleKey);
// The byte that ends each message under the key.
char terminator(quint16 scrambleKey);
// Whether a byte may occur inside a message body under the key. The terminator may not.
bool isMessageByte(char byte, quint16 scrambleKey);

// Empty when the name may be played under, else why not.
QString nameProblem(const QString &name);
// A name in the plain spelling, before the key's stand-in.
QByteArray encodeName(const QString &name);
// Nothing for a malformed, non-canonical or unacceptable name.
std::optional<QString> decodeName(QByteArrayView encoded);

enum class Kind
{
    Host,
    Join,
    Roll,
    Bye
};

struct Message
{
    Kind kind = Kind::Bye;
    QString name;   // Host, Join
    int rounds = 0; // Host
    int round = 0;  // Roll
    int value = 0;  // Roll

    bool operator==(const Message &) const = default;
};

Message hostGreeting(const QString &name, int rounds);
Message joinGreeting(const QString &name);
Message roll(int round, int value);
Message goodbye();

// The message with its terminator, as sent under the key.
QByteArray encode(const Message &message, quint16 scrambleKey);
// A message body as received under the key (terminator excluded), or nothing with *error
// saying what is wrong.
std::optional<Message> decode(QByteArrayView body, quint16 scrambleKey, QString *error);

// Moves the complete message bodies at the front of buffer to *bodies and keeps the
// unfinished tail. Returns false, with *error set, at a byte no message may hold under the
// key or at more than maxMessageSize bytes without a terminator; the bodies before that
// point are still delivered, and the buffer is then worthless.
bool takeMessages(QByteArray &buffer, quint16 scrambleKey, QList<QByteArray> *bodies,
                  QString *error);

} // namespace DiceWire
