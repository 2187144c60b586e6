#pragma once

#include "AccountStore.h"
#include "AddressLimits.h"
#include "Catalogue.h"
#include "HashQueue.h"
#include "LoginThrottle.h"
#include "PasswordHash.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <vector>

class ClientConnection;
class Peer;

// The lobby: accounts, rooms, hosted games and the forwarding of players' messages. One
// event-driven object on the main thread; only password hashing runs on worker threads.
class LobbyServer : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 9020;
        quint16 scrambleKey = 0;
        QString moderatorCode;
        double pingIntervalSeconds = 60;
        double pingTimeoutSeconds = 30;
        double statsIntervalSeconds = 300;
        // A connection that has not logged in by then is closed.
        double loginTimeoutSeconds = 60;
        PasswordHash::Cost hashCost = PasswordHash::Cost::Interactive;
        // Game data relayed between players of one game is not held to the chat line limit
        // (a game sends hundreds of lines a second) but to a byte budget of its own per
        // client: a burst of relayBurstBytes, then relayBytesPerSecond. 32 MiB/s carries a
        // 20 MB/s game with half as much again to spare for the line framing and for catching
        // up after a pause, while one client still cannot make the server copy more than that
        // for it. The burst is half the unsent output a receiver may fall behind by, so a full
        // burst alone cannot get its receiver dropped as stalled.
        double relayBurstBytes = 4.0 * 1024 * 1024;
        double relayBytesPerSecond = 32.0 * 1024 * 1024;
        // Every other line counts in bytes too, against a budget of its own: the line limit
        // alone would let a client have 64 KiB lines copied 50 times a second. The burst holds
        // a few of the longest lines; the rate is far more than anybody types.
        double sendBurstBytes = 256.0 * 1024;
        double sendBytesPerSecond = 32.0 * 1024;
        AddressLimits::Limits addressLimits;
        LoginThrottle::Limits loginLimits;
        // Password hashing for clients not logged in: threads, and attempts waiting at most.
        int hashThreads = 2;
        int hashQueue = 512;
    };

    static constexpr int MaxFailedLogins = 5;
    static constexpr int MaxSilenceMinutes = 7 * 24 * 60;
    // The longest chat text (the colour after it aside): far more than a line of talk, and the
    // client's typing limit of 400 leaves room for a paste.
    static constexpr qsizetype MaxChatLength = 1024;
    static constexpr qsizetype MaxColourLength = 16;

    LobbyServer(const Settings &settings, AccountStore &accounts, QObject *parent = nullptr);
    ~LobbyServer() override;

    bool listen(QString *error);
    quint16 port() const;
    // Takes on a client. Without a socket, its input comes through ClientConnection::feed()
    // and its output goes nowhere (the fuzz target feeds the server that way). Returns nullptr
    // when the address limits refuse it; the socket is then closed with a message.
    ClientConnection *addConnection(QTcpSocket *socket, const QHostAddress &address);
    const Settings &settings() const { return m_settings; }
    quint16 scrambleKey() const { return m_settings.scrambleKey; }

    void setCatalogue(const Catalogue &catalogue) { m_catalogue = catalogue; }
    const Catalogue &catalogue() const { return m_catalogue; }
    // Replaces the news; with broadcast, every logged-in player gets it now.
    void setNews(const News &news, bool broadcast);
    void shout(const QString &text);

    // Entry points of the peers.
    void handleLine(Peer &peer, const QString &line);
    // The session is over (close, drop or goodbye): the player leaves the lobby. Idempotent.
    void sessionEnded(Peer &peer);
    void connectionGone(ClientConnection &connection);
    void overlongLine(ClientConnection &connection);
    // Whether `from` and the named player play together, so that relayed game data between
    // them runs under the relay's byte budget instead of the line limit.
    bool playTogether(const Peer &from, const QString &name) const;

    // The simulated players of the demo come in through here; they need no password.
    void admitSimulated(Peer &peer, const Account &account);
    // The same with the account taken as given and the store left alone: no login is counted.
    // The fuzz target seats its players so on every input, where reading and writing the
    // store would cost many times the input's own work.
    void admitUnrecorded(Peer &peer, const Account &account);

    AccountStore &accounts() { return m_accounts; }
    QList<Peer *> onlinePlayers() const { return {m_onlineList.begin(), m_onlineList.end()}; }
    Peer *findOnline(const QString &name) const;
    int connectionCount() const { return int(m_connections.size()); }
    // Password checks and new-account hashes of clients not logged in, running or waiting.
    int hashesPending() const { return m_hashQueue.running() + m_hashQueue.waiting(); }

    // Figures for SERVERSTATS and the admin console.
    struct Stats
    {
        int online = 0;
        int rooms = 0;
        int games = 0;
        int peakOnline = 0;
        int loginsSinceStart = 0;
        int uptimeMinutes = 0;
        double linesInPerSecond = 0;
        double linesOutPerSecond = 0;
    };
    Stats stats() const;
    QString statsText() const;

private:
    using Handler = void (LobbyServer::*)(Peer &, QString &rest);
    struct Command
    {
        QLatin1String word;
        Handler handler;
        bool needsLogin;
    };
    static const Command commands[];

    void onNewConnection();
    void refuseConnection(QTcpSocket *socket, const QString &message);
    void housekeeping();
    void sendStatsToAll();

    // Commands; rest is the line after the command word.
    void onLogin(Peer &peer, QString &rest);
    void onLoginNew(Peer &peer, QString &rest);
    void onPing(Peer &peer, QString &rest);
    void onJoinSubject(Peer &peer, QString &rest);
    void onUserInfo(Peer &peer, QString &rest);
    void onUserUpdate(Peer &peer, QString &rest);
    void onSend(Peer &peer, QString &rest);
    void onInvite(Peer &peer, QString &rest);
    void onAdmin(Peer &peer, QString &rest);
    void onAddGame(Peer &peer, QString &rest);
    void onAddAssisted(Peer &peer, QString &rest);
    void onPrivate(Peer &peer, QString &rest);
    void onDeleteGame(Peer &peer, QString &rest);

    ClientConnection *loginConnection(Peer &peer);
    bool refuseUnsupportedRevision(Peer &peer, const QString &revision);
    void refuseLogin(Peer &peer, const QString &reason);
    void refuseServerBusy(Peer &peer);
    void checkLogin(quint64 connectionId, const QString &address, const QString &name,
                    const QString &password);
    // The connection with that id, unless it is gone or closing.
    ClientConnection *liveConnection(quint64 connectionId) const;
    void finishLogin(Peer &peer, const Account &account, const QString &password,
                     bool record = true);
    void hostGame(Peer &peer, QString &rest, bool assisted);
    void endGame(Peer &host);
    void leaveGame(Peer &peer);
    void setGame(Peer &peer, const QString &game, bool hosting);
    void forward(Peer &from, const QString &kind, QString &rest);

    // Runs work on a worker thread and then done on this thread, unless the connection with
    // that id has gone by then.
    void runOffThread(quint64 connectionId, std::function<QVariant()> work,
                      std::function<void(Peer &, const QVariant &)> done);
    // The same for a client not logged in, through the hash queue; false when it is full.
    bool hashBeforeLogin(ClientConnection &connection, std::function<QVariant()> work,
                         std::function<void(Peer &, const QVariant &)> done);

    void sendTo(Peer &peer, const QString &text);
    // Puts a logged-in player among those online, or takes him out (both lists).
    void addOnline(Peer &peer);
    void removeOnline(Peer &peer);
    void broadcast(const QString &text, const Peer *except = nullptr);
    void sendToRoom(const QString &room, const QString &text, const Peer *except = nullptr);
    void sendError(Peer &peer, const QString &text)
    {
        sendTo(peer, QStringLiteral("ERROR|") + text);
    }
    QString userRecordText(const Account &account, const Peer *viewer) const;
    bool isSilenced(const Peer &peer) const;

    Settings m_settings;
    AccountStore &m_accounts;
    Catalogue m_catalogue;
    News m_news;
    QTcpServer m_listener;
    QTimer m_housekeeping;
    QTimer m_statsTimer;
    QElapsedTimer m_uptime;
    quint64 m_nextId = 1;
    QHash<quint64, ClientConnection *> m_connections;
    AddressLimits m_addressLimits;
    LoginThrottle m_loginThrottle;
    HashQueue m_hashQueue;
    qint64 m_lastPruneMs = 0;
    // Sockets refused for the address limits, closing; past a bound they are cut at once.
    int m_refusedClosing = 0;
    int m_refusedSinceLog = 0;
    qint64 m_refusalLoggedMs = 0;
    QHash<QString, Peer *> m_online; // by lower-case name
    // The same players in a plain list, for the walks that send to everyone: a copy of it is
    // one block, where the hash's values are gathered bucket by bucket.
    std::vector<Peer *> m_onlineList;
    QHash<QString, QSet<Peer *>> m_rooms;
    int m_peakOnline = 0;
    int m_logins = 0;
    qint64 m_linesIn = 0;
    qint64 m_linesOut = 0;
    qint64 m_statsLinesIn = 0;
    qint64 m_statsLinesOut = 0;
    qint64 m_statsSinceMs = 0;
    double m_lastInRate = 0;
    double m_lastOutRate = 0;
};
