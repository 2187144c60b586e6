#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The lines of a match as both sides tell it: names in host, joiner order, so the host's
// and the joiner's lines of one match are the same text.
namespace MatchText {
QString header(const QString &host, const QString &joiner, int rounds);
QString round(int round, const QString &host, int hostRoll, const QString &joiner, int joinerRoll);
QString score(const QString &host, int hostWins, const QString &joiner, int joinerWins);
// winnerName empty: a draw.
QString winner(const QString &winnerName);
QString failure(const QString &reason);
} // namespace MatchText

// The match written down as it goes: one line per event in FILE, and every message sent
// and received, exactly as it went over the wire, in FILE.wire. Each line is flushed, so a
// match cut short leaves what happened up to then.
class MatchTranscript
{
public:
    // Without a path nothing is written. False, with *error set, when a file cannot be made.
    bool open(const QString &path, QString *error);
    void addLine(const QString &line);
    void addMessage(bool sent, const QByteArray &message);

private:
    QFile m_match;
    QFile m_wire;
};
