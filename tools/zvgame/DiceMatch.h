#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class MessageChannel;
class QTcpSocket;

// Who took a round or the match.
enum class Side
{
    Nobody,
    Host,
    Joiner
};
Side higherRoll(int hostRoll, int joinerRoll);

struct MatchSettings
{
    QString playerName;
    bool hosting = false;
    // Only the host's count counts; the joiner takes the one in the host's greeting.
    int rounds = 5;
    // The pause before each of this side's rolls, so that a player can watch.
    int roundDelayMs = 0;
    // The lobby's, which both copies read: the messages avoid the byte its relay would
    // scramble into a line feed.
    quint16 scrambleKey = 0;
};

// One dice duel over a connection to the other copy: greetings, then each round both sides
// roll one die and send it, the higher wins the round; after the last round both say
// goodbye. Everything the other side sends is checked, and the first fault ends the match.
class DiceMatch : public QObject
{
    Q_OBJECT
public:
    explicit DiceMatch(const MatchSettings &settings, QObject *parent = nullptr);

    // Plays over a connected socket, which the match takes over.
    void play(QTcpSocket *socket);
    // Ends the match unfinished.
    void abandon(const QString &reason);

    bool isOver() const { return m_over; }
    QString hostName() const;
    QString joinerName() const;
    int rounds() const { return m_rounds; }
    int hostWins() const { return m_hostWins; }
    int joinerWins() const { return m_joinerWins; }
    Side winner() const;

signals:
    void started(const QString &hostName, const QString &joinerName, int rounds);
    void roundPlayed(int round, int hostRoll, int joinerRoll);
    // Whole messages, terminator included, as spelled on the wire.
    void messageSent(const QByteArray &message);
    void messageReceived(const QByteArray &message);
    // Emitted once. finished: the match was played to the end and both said goodbye.
    void ended(bool finished, const QString &message);

private:
    void send(const QByteArray &message);
    void handle(const QByteArray &body);
    void begin(const QString &peerName);
    void rollOwnDie();
    void resolveRounds();
    void finishIfDone();
    void fail(const QString &reason);
    void end(bool finished, const QString &message);
    void announceEnd();
    QString resultText() const;

    MatchSettings m_settings;
    MessageChannel *m_channel = nullptr;
    QString m_peerName;
    int m_rounds = 0;
    bool m_greeted = false;
    QList<int> m_ownRolls;
    QList<int> m_peerRolls;
    int m_resolved = 0;
    int m_hostWins = 0;
    int m_joinerWins = 0;
    bool m_byeSent = false;
    bool m_byeReceived = false;
    bool m_over = false;
    bool m_finished = false;
    bool m_endAnnounced = false;
    QTimer m_rollTimer;
    QTimer m_idleTimer;
    QString m_endMessage;
};
