#pragma once

#include "Peer.h"

#include <QHash>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

#include <memory>
#include <vector>

class LobbyServer;

// One simulated player of the demo. It speaks the protocol through the server's own
// dispatcher, so it is bound by the same rules as a real client, and it hears what a client
// would hear.
class SimulatedPlayer : public QObject, public Peer
{
    Q_OBJECT
public:
    SimulatedPlayer(quint64 id, const QString &name, LobbyServer &server, QRandomGenerator &random);

    void deliver(const OutLine &line) override;
    void closeSession(const QString &message) override;
    bool isSimulated() const override { return true; }
    QString describe() const override { return QStringLiteral("demo"); }

    void start();

private:
    void act();
    void scheduleNext();
    void say(const QString &line);
    void reply(const QString &to, const QString &text);
    void comeBack();

    LobbyServer &m_server;
    QRandomGenerator &m_random;
    QTimer m_timer;
    QString m_colour;
    qint64 m_gameEndsAtMs = 0;
    QHash<QString, qint64> m_lastReplyMs;
};

// The demo world: a moderator account for the person trying the lobby and a handful of
// simulated players who move between rooms, chat, host games and answer private messages.
class DemoWorld : public QObject
{
    Q_OBJECT
public:
    explicit DemoWorld(LobbyServer &server, QObject *parent = nullptr);
    ~DemoWorld() override;

    static inline const QString ModeratorName = QStringLiteral("Warden");

    // Creates the accounts that are missing and brings the simulated players in. Returns the
    // moderator's new password when the account was made now, else an empty text.
    QString start(QString *error);

private:
    LobbyServer &m_server;
    QRandomGenerator m_random;
    std::vector<std::unique_ptr<SimulatedPlayer>> m_players;
};
