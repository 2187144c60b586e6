/*
 * Runs one match as a state machine driven by the channel's signals and two timers. play() sends
 * this side's greeting; the peer's greeting leads to begin(), and the roll timer then fires
 * rollOwnDie(). Own and peer rolls collect in two lists that resolveRounds() pairs by index,
 * scoring each pair and starting the timer for the next roll. Once every round is scored the
 * goodbye goes out, and finishIfDone() waits until one has passed each way. Faults, silence, a
 * departed peer and abandon() lead to end(), which takes effect once.
 */
#include "DiceMatch.h"

#include "DiceWire.h"
#include "MessageChannel.h"

#include <QRandomGenerator>

namespace {
// A peer silent this long has gone, even if its connection has not said so.
constexpr int idleLimitMs = 30000;
} // namespace

Side higherRoll(int hostRoll, int joinerRoll)
{
    if (hostRoll > joinerRoll)
        return Side::Host;
    if (joinerRoll > hostRoll)
        return Side::Joiner;
    return Side::Nobody;
}

DiceMatch::DiceMatch(const MatchSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
    // A joiner stays at 0 rounds until the host's greeting brings the number.
    if (settings.hosting)
        m_rounds = settings.rounds;
    m_rollTimer.setSingleShot(true);
    connect(&m_rollTimer, &QTimer::timeout, this, &DiceMatch::rollOwnDie);
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("the other player stopped answering")); });
}

QString DiceMatch::hostName() const
{
    return m_settings.hosting ? m_settings.playerName : m_peerName;
}

QString DiceMatch::joinerName() const
{
    return m_settings.hosting ? m_peerName : m_settings.playerName;
}

Side DiceMatch::winner() const
{
    // The comparison for single rolls serves for the win counts too, so equal counts give Nobody.
    // Before the last round this is merely the current leader.
    return higherRoll(m_hostWins, m_joinerWins);
}

void DiceMatch::play(QTcpSocket *socket)
{
    // abandon() can end the match before there is a connection. The match owns the socket from
    // this call on, so it has to dispose of it here.
    if (m_over) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_channel = new MessageChannel(socket, m_settings.scrambleKey, this);
    // The handlers are connected before the first send() and readPending(), so that no signal
    // raised by those calls is missed.
    connect(m_channel, &MessageChannel::messageArrived, this, &DiceMatch::handle);
    connect(m_channel, &MessageChannel::faulted, this, &DiceMatch::fail);
    connect(m_channel, &MessageChannel::peerLeft, this, [this] {
        fail(m_greeted ? QStringLiteral("the other player left the match")
                       : QStringLiteral("the other player left before the match began"));
    });
    connect(m_channel, &MessageChannel::closed, this, &DiceMatch::announceEnd);
    using namespace DiceWire;
    send(encode(m_settings.hosting ? hostGreeting(m_settings.playerName, m_rounds)
                                   : joinGreeting(m_settings.playerName),
                m_settings.scrambleKey));
    // Started before any message has come, so a peer that connects but never greets also runs into
    // the limit; handle() restarts it with each message.
    m_idleTimer.start(idleLimitMs);
    m_channel->readPending();
}

void DiceMatch::abandon(const QString &reason)
{
    end(false, reason);
}

void DiceMatch::send(const QByteArray &message)
{
    m_channel->send(message);
    emit messageSent(message);
}

void DiceMatch::handle(const QByteArray &body)
{
    // The body comes without its terminator, which is put back for listeners. This happens before
    // decoding, so a message that is then refused has been reported too.
    emit messageReceived(body + DiceWire::terminator(m_settings.scrambleKey));
    m_idleTimer.start(idleLimitMs);
    const auto refuse = [this](const QString &what) {
        fail(QStringLiteral("the other player sent %1").arg(what));
    };
    QString error;
    const auto message = DiceWire::decode(body, m_settings.scrambleKey, &error);
    if (!message)
        return refuse(error);

    switch (message->kind) {
    case DiceWire::Kind::Host:
    case DiceWire::Kind::Join: {
        const bool fromHost = message->kind == DiceWire::Kind::Host;
        if (m_greeted)
            return refuse(QStringLiteral("a second greeting"));
        // Equal flags mean that both copies host or both join.
        if (fromHost == m_settings.hosting)
            return refuse(fromHost ? QStringLiteral("a host's greeting to the host")
                                   : QStringLiteral("a joiner's greeting to the joiner"));
        if (fromHost)
            m_rounds = message->rounds;
        begin(message->name);
        return;
    }
    case DiceWire::Kind::Roll:
        // A fair peer rolls a round only once it has seen this side's roll of the last one.
        if (!m_greeted)
            return refuse(QStringLiteral("a roll before its greeting"));
        // The round must be the peer's next one and at most one ahead of this side's rolls. With 2
        // own and 2 peer rolls, round 3 is accepted; if round 4 follows before this side's third
        // roll, it is refused, since 4 > 2 + 1.
        if (message->round != m_peerRolls.size() + 1 || message->round > m_rounds ||
            message->round > m_ownRolls.size() + 1)
            return refuse(QStringLiteral("a roll out of turn (round %1)").arg(message->round));
        m_peerRolls.append(message->value);
        resolveRounds();
        return;
    case DiceWire::Kind::Bye:
        if (m_byeReceived)
            return refuse(QStringLiteral("a second goodbye"));
        if (!m_greeted || m_peerRolls.size() < m_rounds)
            return refuse(QStringLiteral("a goodbye before the match was over"));
        m_byeReceived = true;
        // Either goodbye may come first; the match ends with the later one.
        finishIfDone();
        return;
    }
}

void DiceMatch::begin(const QString &peerName)
{
    m_peerName = peerName;
    m_greeted = true;
    emit started(hostName(), joinerName(), m_rounds);
    m_rollTimer.start(m_settings.roundDelayMs);
}

void DiceMatch::rollOwnDie()
{
    if (m_over)
        return;
    // The upper bound is exclusive, so this gives 1 to 6.
    const int value = int(QRandomGenerator::global()->bounded(1, 7));
    m_ownRolls.append(value);
    // The roll is already in the list, so the list's size is its round number, counted from 1.
    send(DiceWire::encode(DiceWire::roll(int(m_ownRolls.size()), value), m_settings.scrambleKey));
    resolveRounds();
}

void DiceMatch::resolveRounds()
{
    // Only rounds with both rolls are scored. With 3 own and 2 peer rolls, two are resolved and
    // the third waits for the peer.
    while (m_resolved < qMin(m_ownRolls.size(), m_peerRolls.size())) {
        const int own = m_ownRolls[m_resolved];
        const int peer = m_peerRolls[m_resolved];
        const int hostRoll = m_settings.hosting ? own : peer;
        const int joinerRoll = m_settings.hosting ? peer : own;
        ++m_resolved;
        switch (higherRoll(hostRoll, joinerRoll)) {
        case Side::Host:
            ++m_hostWins;
            break;
        case Side::Joiner:
            ++m_joinerWins;
            break;
        case Side::Nobody:
            break;
        }
        // The win counts already include this round when listeners hear of it, and m_resolved,
        // raised above, is its number counted from 1.
        emit roundPlayed(m_resolved, hostRoll, joinerRoll);
    }
    if (m_resolved == m_rounds) {
        // Keeps the goodbye from going out twice should this branch be reached again.
        if (!m_byeSent) {
            m_byeSent = true;
            send(DiceWire::encode(DiceWire::goodbye(), m_settings.scrambleKey));
        }
        finishIfDone();
    } else if (m_ownRolls.size() == m_resolved && !m_rollTimer.isActive()) {
        // The next roll is due only when the peer has answered the last one. A peer's roll that
        // arrives during the pause finds the timer active and must not start the pause over.
        m_rollTimer.start(m_settings.roundDelayMs);
    }
}

QString DiceMatch::resultText() const
{
    const QString host = QString::number(m_hostWins);
    const QString joiner = QString::number(m_joinerWins);
    switch (winner()) {
    case Side::Host:
        // The three texts are filled in together, so a player name that holds something like %2 is
        // not itself replaced. The winner's count comes first.
        return QStringLiteral("%1 wins the match %2 to %3").arg(hostName(), host, joiner);
    case Side::Joiner:
        return QStringLiteral("%1 wins the match %2 to %3").arg(joinerName(), joiner, host);
    case Side::Nobody:
        break;
    }
    return QStringLiteral("the match is a draw, %1 to %2").arg(host, joiner);
}

void DiceMatch::finishIfDone()
{
    if (m_byeSent && m_byeReceived)
        end(true, resultText());
}

void DiceMatch::fail(const QString &reason)
{
    end(false, reason);
}

void DiceMatch::end(bool finished, const QString &message)
{
    if (m_over)
        return;
    m_over = true;
    m_finished = finished;
    m_endMessage = message;
    m_rollTimer.stop();
    m_idleTimer.stop();
    if (m_channel && finished) {
        // The goodbye goes out before the connection closes; closed() announces the end.
        m_channel->close();
        return;
    }
    // There is no channel yet when the match is abandoned before play().
    if (m_channel)
        m_channel->abort();
    announceEnd();
}

void DiceMatch::announceEnd()
{
    // Both end() and the channel's closed() lead here; the first call emits and later ones do
    // nothing.
    if (m_endAnnounced)
        return;
    m_endAnnounced = true;
    emit ended(m_finished, m_endMessage);
}
