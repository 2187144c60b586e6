#pragma once

#include "Peer.h"
#include "RateLimiter.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

class LobbyServer;

// One client on a TCP socket: cuts the byte stream into lines, descrambles them, applies the
// line-length bound and the rate limits (lines, bytes of ordinary lines, and bytes of relayed
// game data), and hands each line to the server. Outgoing lines are written straight to the
// socket; a client that stops reading is dropped before its unsent data can eat the server's
// memory.
class ClientConnection : public QObject, public Peer
{
    Q_OBJECT
public:
    // Longest line accepted, line feed excluded: room for a relayed game read of 32 KiB
    // with its framing, twice over.
    static constexpr qsizetype MaxLineLength = 64 * 1024;
    // The socket's read buffer: reading pauses (and TCP pushes back) when it is full.
    static constexpr qint64 ReadBufferSize = 256 * 1024;
    // Unsent bytes beyond which the client counts as stalled and is dropped.
    static constexpr qint64 MaxPendingOutput = 8 * 1024 * 1024;
    // The rate limit: a burst of this many lines, then this many a second. Relayed game data
    // between players of one game counts against the relay's byte budget instead (the
    // server's settings).
    static constexpr double RateBurst = 200;
    static constexpr double RatePerSecond = 50;
    // Lines dropped by the rate limit in one flood before the client is disconnected; a flood
    // is over after this long without a dropped line.
    static constexpr int MaxDroppedInFlood = 400;
    static constexpr qint64 FloodQuietMs = 10000;

    // Without a socket, input comes through feed() and output goes nowhere.
    ClientConnection(quint64 id, QTcpSocket *socket, const QString &addressKey,
                     LobbyServer &server);
    ~ClientConnection() override;

    void deliver(const OutLine &line) override;
    void closeSession(const QString &message) override;
    QString describe() const override { return m_address; }
    // What the address limits count this client under.
    const QString &addressKey() const { return m_addressKey; }

    // Bytes as if they had come from the socket.
    void feed(QByteArrayView bytes);

    // While busy (a password is being checked) no further line is handled; they wait in the
    // buffers. setBusy(false) goes on with them.
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    bool closing() const { return m_closing; }

    // Keep-alive bookkeeping, driven by the server's housekeeping tick.
    qint64 connectedAtMs = 0;
    qint64 pingSentAtMs = 0;
    qint64 nextPingAtMs = 0;

    // Drops the connection at once, without a goodbye (stalled or unresponsive client).
    void abortConnection(const QString &why);

private:
    void readInput();
    void take(QByteArrayView bytes);
    void handleLine(const QByteArray &scrambled);
    bool isRelayToPartner(const QString &line) const;
    enum class Limit
    {
        Lines,
        Bytes
    };
    void lineDropped(qint64 now, Limit limit);
    void relayDataDropped(qint64 now);
    void onDisconnected();

    LobbyServer &m_server;
    QPointer<QTcpSocket> m_socket;
    QString m_address;
    QString m_addressKey;
    QByteArray m_buffer;
    bool m_discarding = false;
    bool m_busy = false;
    bool m_closing = false;
    bool m_gone = false;
    RateLimiter m_rate{RateBurst, RatePerSecond};
    RateLimiter m_sendBudget;
    int m_droppedInFlood = 0;
    // The last line dropped by the line limit, and by the byte budget.
    qint64 m_lastDropMs = 0;
    qint64 m_lastBytesDropMs = 0;
    RateLimiter m_relayBudget;
    qint64 m_lastRelayDropMs = 0;
};
