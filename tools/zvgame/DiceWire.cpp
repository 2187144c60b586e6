#include "DiceWire.h"

#include <QStringDecoder>

namespace DiceWire {

namespace {

bool isAsciiLetterOrDigit(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9');
}

int hexDigit(char byte)
{
    if (byte >= '0' && byte <= '9')
        return byte - '0';
    if (byte >= 'A' && byte <= 'F')
        return byte - 'A' + 10;
    return -1; // lower case is not canonical
}

// Decimal digits without a leading zero, within [low, high].
std::optional<int> number(const QByteArray &text, int low, int high)
{
    // The limit of three digits keeps the sum below 1000, so it cannot overflow. "07" is refused
    // for its leading zero; "0" passes here and is left to the range check.
    if (text.isEmpty() || text.size() > 3 || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    int value = 0;
    for (const char byte : text) {
        if (byte < '0' || byte > '9')
            return std::nullopt;
        value = value * 10 + (byte - '0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// The symbols of the plain spelling, the terminator included.
bool isPlainSymbol(char byte)
{
    return isAsciiLetterOrDigit(byte) || byte == ' ' || byte == escapeMark ||
           byte == plainTerminator;
}

char toWire(char plain, char forbidden)
{
    return plain == forbidden ? standIn : plain;
}

// The plain symbol a received byte spells, or nothing for a byte no message may hold.
std::optional<char> fromWire(char byte, char forbidden)
{
    if (byte == forbidden)
        return std::nullopt;
    if (byte == standIn)
        return isPlainSymbol(forbidden) ? std::optional<char>(forbidden) : std::nullopt;
    if (isPlainSymbol(byte))
        return byte;
    return std::nullopt;
}

bool isBodyByte(char byte, char forbidden)
{
    // The terminator is tested after translation, so it is recognised as '.' too when the key
    // forbids ';'.
    const auto plain = fromWire(byte, forbidden);
    return plain && *plain != plainTerminator;
}

QString byteProblem(char byte)
{
    // Without the cast to unsigned char, a byte from 0x80 up could be sign-extended and print as
    // eight hex digits.
    return QStringLiteral("a byte no message may hold (0x%1)")
        .arg(uint(static_cast<unsigned char>(byte)), 2, 16, QLatin1Char('0'));
}

QString printable(QByteArrayView body)
{
    // Only called on bodies whose every byte is a message byte, so no control bytes.
    const QByteArray text =
        body.size() > 40 ? body.first(40).toByteArray() + "..." : body.toByteArray();
    return QString::fromLatin1(text);
}

} // namespace

char forbiddenByte(quint16 scrambleKey)
{
    // XOR undoes itself, so this is the byte that gives a line feed when combined with the high
    // byte. Key 0x3100 gives 0x0A ^ 0x31 = 0x3B, which is ';', and the terminator is then sent as
    // '.'. Key 0 forbids the line feed itself.
    return char('\n' ^ (scrambleKey >> 8));
}

char terminator(quint16 scrambleKey)
{
    return toWire(plainTerminator, forbiddenByte(scrambleKey));
}

bool isMessageByte(char byte, quint16 scrambleKey)
{
    return isBodyByte(byte, forbiddenByte(scrambleKey));
}

QString nameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("the player name is empty");
    // The size counts UTF-16 units, each at most 3 bytes in UTF-8 and 9 once escaped. The longest
    // name thus takes 32 * 9 = 288 bytes, and a host's greeting 5 + 288 + 1 + 2 = 296, within
    // maxMessageSize. Raising the name limit means checking that sum again.
    if (name.size() > maxNameLength)
        return QStringLiteral("the player name is longer than %1 characters").arg(maxNameLength);
    if (!name.isValidUtf16())
        return QStringLiteral("the player name is not valid text");
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            return QStringLiteral("the player name holds a control character");
    return {};
}

QByteArray encodeName(const QString &name)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray encoded;
    for (const char byte : name.toUtf8()) {
        if (isAsciiLetterOrDigit(byte)) {
            encoded.append(byte);
        } else {
            const auto value = static_cast<unsigned char>(byte);
            // A blank becomes "-20", and a letter of two UTF-8 bytes such as C3 A9 becomes
            // "-C3-A9".
            encoded.append(escapeMark).append(digits[value >> 4]).append(digits[value & 0xF]);
        }
    }
    return encoded;
}

std::optional<QString> decodeName(QByteArrayView encoded)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char byte = encoded[i];
        if (isAsciiLetterOrDigit(byte)) {
            bytes.append(byte);
            continue;
        }
        // Both hex digits must still lie inside the text, so a name ending in "-2" is refused
        // here.
        if (byte != escapeMark || i + 2 >= encoded.size())
            return std::nullopt;
        const int high = hexDigit(encoded[i + 1]);
        const int low = hexDigit(encoded[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        const char decoded = char(high * 16 + low);
        // Each name has one spelling: a letter or digit is never escaped.
        if (isAsciiLetterOrDigit(decoded))
            return std::nullopt;
        bytes.append(decoded);
        i += 2;
    }
    // Stateless makes a UTF-8 sequence cut off at the end an error, instead of holding it back for
    // a further call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8.decode(bytes);
    // A received name has to meet the same rules as one typed by the local player.
    if (utf8.hasError() || !nameProblem(name).isEmpty())
        return std::nullopt;
    return name;
}

Message hostGreeting(const QString &name, int rounds)
{
    // The values follow the field order of Message: kind, name, rounds, round, value. Fields a
    // kind does not use stay empty or 0, so a decoded message compares equal to the one that was
    // sent.
    return {Kind::Host, name, rounds, 0, 0};
}

Message joinGreeting(const QString &name)
{
    return {Kind::Join, name, 0, 0, 0};
}

Message roll(int round, int value)
{
    return {Kind::Roll, {}, 0, round, value};
}

Message goodbye()
{
    return {Kind::Bye, {}, 0, 0, 0};
}

QByteArray encode(const Message &message, quint16 scrambleKey)
{
    QByteArray body;
    switch (message.kind) {
    case Kind::Host:
        body = "HOST " + encodeName(message.name) + ' ' + QByteArray::number(message.rounds);
        break;
    case Kind::Join:
        body = "JOIN " + encodeName(message.name);
        break;
    case Kind::Roll:
        body =
            "ROLL " + QByteArray::number(message.round) + ' ' + QByteArray::number(message.value);
        break;
    case Kind::Bye:
        body = "BYE";
        break;
    }
    // Added before the substitution below, so that the terminator is replaced as well when it is
    // the forbidden byte.
    body += plainTerminator;
    const char forbidden = forbiddenByte(scrambleKey);
    for (char &byte : body)
        byte = toWire(byte, forbidden);
    return body;
}

std::optional<Message> decode(QByteArrayView body, quint16 scrambleKey, QString *error)
{
    const char forbidden = forbiddenByte(scrambleKey);
    QByteArray plain;
    plain.reserve(body.size());
    for (const char byte : body) {
        if (!isBodyByte(byte, forbidden)) {
            // Not quoted: the body may hold control bytes.
            if (error)
                *error = byteProblem(byte);
            return std::nullopt;
        }
        // isBodyByte() has just accepted the byte, so fromWire() holds a value here.
        plain.append(*fromWire(byte, forbidden));
    }
    const auto fail = [&](const QString &why) -> std::optional<Message> {
        if (error)
            *error = QStringLiteral("%1 in \"%2\"").arg(why, printable(body));
        return std::nullopt;
    };
    // Doubled, leading or trailing blanks give empty words. "ROLL  3 4" with two blanks splits
    // into four words and ends up as an unknown message. The list has at least one word even for
    // an empty body.
    const QList<QByteArray> words = plain.split(' ');
    const QByteArray &word = words.front();
    if (word == "HOST" && words.size() == 3) {
        const auto name = decodeName(words[1]);
        if (!name)
            return fail(QStringLiteral("a bad player name"));
        const auto rounds = number(words[2], 1, maxRounds);
        if (!rounds)
            return fail(QStringLiteral("a bad number of rounds"));
        return hostGreeting(*name, *rounds);
    }
    if (word == "JOIN" && words.size() == 2) {
        const auto name = decodeName(words[1]);
        if (!name)
            return fail(QStringLiteral("a bad player name"));
        return joinGreeting(*name);
    }
    if (word == "ROLL" && words.size() == 3) {
        const auto round = number(words[1], 1, maxRounds);
        const auto value = number(words[2], 1, 6);
        if (!round || !value)
            return fail(QStringLiteral("a bad roll"));
        return roll(*round, *value);
    }
    if (word == "BYE" && words.size() == 1)
        return goodbye();
    return fail(QStringLiteral("an unknown message"));
}

bool takeMessages(QByteArray &buffer, quint16 scrambleKey, QList<QByteArray> *bodies,
                  QString *error)
{
    const char forbidden = forbiddenByte(scrambleKey);
    const char end = toWire(plainTerminator, forbidden);
    qsizetype start = 0;
    for (qsizetype i = 0; i < buffer.size(); ++i) {
        const char byte = buffer.at(i);
        // Has to come before the isBodyByte() test, which refuses the terminator.
        if (byte == end) {
            bodies->append(buffer.mid(start, i - start));
            start = i + 1;
        } else if (!isBodyByte(byte, forbidden)) {
            // A bad byte is caught as soon as it arrives, without waiting for the message to be
            // complete.
            if (error)
                *error = byteProblem(byte);
            // The buffer is left uncut, so calling again with it would deliver the same bodies
            // twice.
            return false;
        } else if (i - start + 1 > maxMessageSize) {
            if (error)
                *error = QStringLiteral("a message longer than %1 bytes").arg(maxMessageSize);
            return false;
        }
    }
    // From "BYE;RO" the body "BYE" is delivered, start is 4 and "RO" stays for the next call.
    // Cutting once at the end avoids shifting the buffer for each message.
    buffer.remove(0, start);
    return true;
}

} // namespace DiceWire
