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
// carriage return or any other byte outside that set, and the set can be narrowed later by
// escaping one more byte.
//
//   HOST <name> <rounds>    the host's greeting: its player name and the number of rounds
//   JOIN <name>             the joiner's greeting
//   ROLL <round> <value>    this side's die for a round, rounds counted from 1
//   BYE                     this side has seen every round and is leaving
namespace DiceWire {

inline constexpr char terminator = ';';
inline constexpr char escapeMark = '-';
// The longest message body (terminator excluded); it fits a greeting with the longest name.
inline constexpr qsizetype maxMessageSize = 300;
inline constexpr int maxNameLength = 32;
inline constexpr int maxRounds = 99;

// Whether a byte may occur inside a message body. The terminator may not.
bool isMessageByte(char byte);

// Empty when the name may be played under, else why not.
QString nameProblem(const QString &name);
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

// The message with its terminator.
QByteArray encode(const Message &message);
// A message body (terminator excluded), or nothing with *error saying what is wrong.
std::optional<Message> decode(QByteArrayView body, QString *error);

// Moves the complete message bodies at the front of buffer to *bodies and keeps the
// unfinished tail. Returns false, with *error set, at a byte no message may hold or at more
// than maxMessageSize bytes without a terminator; the bodies before that point are still
// delivered, and the buffer is then worthless.
bool takeMessages(QByteArray &buffer, QList<QByteArray> *bodies, QString *error);

} // namespace DiceWire
