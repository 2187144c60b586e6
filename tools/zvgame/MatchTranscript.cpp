/*
 * Words the events of a match as single lines of text and writes them, along with the raw
 * messages, to two files. The MatchText functions only build strings, and the caller passes their
 * results to addLine(). open() comes first: until it has opened the files, both add methods drop
 * what they are given.
 */
#include "MatchTranscript.h"

namespace MatchText {

QString header(const QString &host, const QString &joiner, int rounds)
{
    // One arg() call each: a name holding "%1" must not be taken for a place holder.
    return QStringLiteral("match %1 vs %2, %3 %4")
        .arg(host, joiner, QString::number(rounds),
             rounds == 1 ? QStringLiteral("round") : QStringLiteral("rounds"));
}

// Equal rolls put "draw" where the taker's name would stand: rolls 4 and 6 in round 2 give "round
// 2: A 4, B 6: B", rolls 3 and 3 give "round 2: A 3, B 3: draw".
QString round(int round, const QString &host, int hostRoll, const QString &joiner, int joinerRoll)
{
    const QString taker = hostRoll > joinerRoll   ? host
                          : joinerRoll > hostRoll ? joiner
                                                  : QStringLiteral("draw");
    return QStringLiteral("round %1: %2 %3, %4 %5: %6")
        .arg(QString::number(round), host, QString::number(hostRoll), joiner,
             QString::number(joinerRoll), taker);
}

QString score(const QString &host, int hostWins, const QString &joiner, int joinerWins)
{
    return QStringLiteral("score: %1 %2, %3 %4")
        .arg(host, QString::number(hostWins), joiner, QString::number(joinerWins));
}

QString winner(const QString &winnerName)
{
    return winnerName.isEmpty() ? QStringLiteral("winner: none, a draw")
                                : QStringLiteral("winner: %1").arg(winnerName);
}

QString failure(const QString &reason)
{
    return QStringLiteral("ended unfinished: %1").arg(reason);
}

} // namespace MatchText

bool MatchTranscript::open(const QString &path, QString *error)
{
    // Leaves both files closed, which is the state addLine() and addMessage() test, so callers
    // need not check whether a transcript was asked for.
    if (path.isEmpty())
        return true;
    // The match file is opened first and an earlier one is emptied. If the wire file then fails,
    // the match file has already been created and stays open, so the caller should give up on
    // false.
    for (QFile *file : {&m_match, &m_wire}) {
        file->setFileName(file == &m_match ? path : path + QStringLiteral(".wire"));
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            *error = QStringLiteral("cannot write the transcript %1: %2")
                         .arg(file->fileName(), file->errorString());
            return false;
        }
    }
    return true;
}

void MatchTranscript::addLine(const QString &line)
{
    if (!m_match.isOpen())
        return;
    m_match.write(line.toUtf8() + '\n');
    m_match.flush();
}

void MatchTranscript::addMessage(bool sent, const QByteArray &message)
{
    if (!m_wire.isOpen())
        return;
    // Messages hold no line feed, so one line each shows them byte for byte.
    m_wire.write((sent ? "sent " : "received ") + message + '\n');
    m_wire.flush();
}
