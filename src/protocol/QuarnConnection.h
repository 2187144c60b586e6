#pragma once

#include "QuarnServerStats.h"
#include "QuarnUser.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <optional>

// The one link to the lobby server: owns the TCP socket, cuts the byte stream into lines,
// descrambles and dispatches them (one signal per message kind), keeps the logged-in
// player's record, and sends lines through a queue flushed at most every 20 ms.
//
// Signals carry the parameters of the lobby's event types; the sender is QObject::sender().
class TQuarnConnection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(QString Host READ Host WRITE setHost)
    Q_PROPERTY(bool LoggedIn READ LoggedIn)
    Q_PROPERTY(int Port READ Port WRITE setPort)

public:
    // The scrambling hooks replace the line they are given (8-bit text, no line feed).
    using TEncryptEvent = std::function<void(QByteArray &sMessage)>;

    // Longest line the receive buffer holds without a line feed before the connection is
    // dropped as a protocol error. A room join lists the room's players in one line: 16 MiB
    // holds a join of several hundred thousand players.
    static constexpr qsizetype MaxLineLength = 16 << 20;
    static constexpr int FlushIntervalMs = 20;
    static constexpr int ConnectTimeoutMs = 20000;

    explicit TQuarnConnection(QObject *parent = nullptr);
    ~TQuarnConnection() override;

    bool Active() const { return m_active; }
    // Opening: false when the address cannot be used or the host name does not resolve;
    // lastOpenError() then tells why. Writing the current value does nothing, so closing
    // while a connection attempt is pending lets the attempt go on.
    bool setActive(bool value);
    QString lastOpenError() const { return m_lastOpenError; }

    QString Host() const { return m_host; }
    void setHost(const QString &host);
    int Port() const { return m_port; }
    void setPort(int port);
    bool LoggedIn() const { return m_loggedIn; }

    bool hasCurrentUser() const { return m_currentUser.has_value(); }
    // The logged-in player's record; a new record before the first login.
    const TQuarnUser &CurrentUser() const;
    TQuarnUser &CurrentUser();
    QString CurrentSubject() const { return m_currentSubject; }
    QStringList subjects() const { return m_subjects; }
    const TQuarnServerStats &ServerStats() const { return m_serverStats; }

    void setOnEncryptString(TEncryptEvent handler) { m_onEncryptString = std::move(handler); }
    void setOnDecryptString(TEncryptEvent handler) { m_onDecryptString = std::move(handler); }

    static bool IsIPAddress(const QString &host);

    // Outgoing operations; each queues one line, or nothing while inactive.
    void Login(const QString &name, const QString &password);
    void LoginNew(const QString &name, const QString &record);
    void JoinSubject(const QString &room);
    void RequestUserInfo(const QString &name);
    void SendUserUpdate();
    void SendChat(const QString &text);
    void SendGhat(const QString &text);
    void SendPmes(const QString &text);
    void SendDatasend(const QString &text);
    void SendIPTJ(const QString &text);
    void SendIGNO(const QString &text);
    void SendJOIN(const QString &text);
    void SendInvite(const QString &text);
    void SendAdmin(const QString &text);
    void SendDeleteGame(const QString &text);
    void SendPrivate(const QString &text);
    void SendAddGame(const QString &text);
    void SendAddAssisted(const QString &text);

    void setModeratorCode(const QString &code) { m_moderatorCode = code; }
    QString moderatorCode() const { return m_moderatorCode; }

    // The receive step: appends bytes to the receive buffer and handles every complete line.
    // The socket's read notification calls it; tests, benchmarks and fuzzers call it directly.
    void receiveBytes(QByteArrayView bytes);

    // Hands queued lines to the socket while it takes them. Runs from the pacing timer.
    void Flush();
    qsizetype queuedLineCount() const { return qsizetype(m_sendQueue.size()); }
    // Bytes of the lines waiting in the queue (a relay stops reading its game while many wait).
    qint64 queuedBytes() const { return m_queuedBytes; }
    // The socket counts as "would block" while more than this many bytes wait unsent.
    void setWriteBufferLimit(qint64 bytes) { m_writeBufferLimit = bytes; }

    // Lets a test hand over its own socket (taken over; an already connected socket counts
    // as the connect notification).
    void attachSocket(QTcpSocket *socket);
    QTcpSocket *socket() const { return m_socket; }

    // The platform's code for a socket error and the text shown for it.
    static int socketErrorCode(QAbstractSocket::SocketError error);
    static QString socketErrorMessage(int code);

signals:
    // A flush handed lines to the socket (the queue may have room again).
    void sendQueueFlushed();
    // The lines of one read are handled between these two (nested when a handler runs an
    // event loop that reads again), so what they change can be brought up to date once per
    // read rather than once per line.
    void readStarted();
    void readFinished();
    void OnAddSubject(const QString &Text);
    void OnAddUser(const QString &Text);
    void OnAddGame(const QString &Text);
    void OnDeletegame(const QString &Text);
    void OnBeginSubject();
    void OnChatReceived(const QString &Text, const QString &Id);
    void OnGhatReceived(const QString &Text, const QString &Id);
    void OnPmesReceived(const QString &Text, const QString &Id);
    void OnDatasendReceived(const QString &Text, const QString &Id);
    void OnInviteReceived(const QString &Text, const QString &Id);
    void OnIPTJReceived(const QString &Text, const QString &Id);
    void OnIGNOReceived(const QString &Text, const QString &Id);
    void OnJOINReceived(const QString &Text, const QString &Id);
    void OnConnected();
    void OnCustomMessage(const QString &MessageType, const QString &MessageText);
    void OnDataReceived(const QString &Text, const QString &Id);
    void OnDisconnected();
    void OnJoinSubject(const QString &Text);
    void OnLoginFailed(const QString &Text);
    void OnLoginSuccess(const TQuarnUser &AUser);
    void OnRemoveSubject(const QString &Text);
    void OnGRemoveUser(const QString &Text);
    void OnRenamedUser(const QString &Text);
    void OnNewSuccess(const QString &Text);
    void OnRemoveUser(const QString &Text);
    void OnServerError(const QString &Text);
    void Onallusers(const QString &Text);
    void Onfinished(const QString &Text);
    void Oncroom(const QString &Text);
    void OnLcroom(const QString &Text);
    void OnServerStatus(const TQuarnServerStats &ServerStats);
    void OnShout(const QString &Text);
    void OnNews(const QString &Text);
    void OnGames(const QString &Text);
    void OnStringRead(const QString &Text);
    void OnUserInfo(const TQuarnUser &AUser);

    // Errors for the owner to show: the socket-error texts, and the text of a conversion
    // error that stopped the handling of a line. The connection shows nothing itself.
    void errorReported(const QString &message);

protected:
    // Dispatches one line (command word cut off). Returns false when handling failed, which
    // ends the current read; the remaining lines wait for the next arrival.
    virtual bool HandleMessage(QByteArrayView rest, QByteArrayView command);

    void SendLine(const QString &line);

    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    using Handler = bool (TQuarnConnection::*)(QByteArrayView rest);
    struct CatalogueEntry
    {
        QByteArrayView word;
        Handler handler;
    };
    static const CatalogueEntry catalogue[];

    bool onLogin(QByteArrayView rest);
    bool onNewSuccess(QByteArrayView rest);
    bool onDatasend(QByteArrayView rest);
    bool onSend(QByteArrayView rest);
    bool onPing(QByteArrayView rest);
    bool onSubjects(QByteArrayView rest);
    bool onAddSubject(QByteArrayView rest);
    bool onRemoveSubject(QByteArrayView rest);
    bool onJoinSubject(QByteArrayView rest);
    bool onAddGuest(QByteArrayView rest);
    bool onAddGame(QByteArrayView rest);
    bool onDeleteGame(QByteArrayView rest);
    bool onRemoveGuest(QByteArrayView rest);
    bool onGRemoveGuest(QByteArrayView rest);
    bool onBeginSubject(QByteArrayView rest);
    bool onServerStats(QByteArrayView rest);
    bool onRenamed(QByteArrayView rest);
    bool onUserInfo(QByteArrayView rest);
    bool onShout(QByteArrayView rest);
    bool onNews(QByteArrayView rest);
    bool onGames(QByteArrayView rest);
    bool onError(QByteArrayView rest);
    bool onAllUsers(QByteArrayView rest);
    bool onFinished(QByteArrayView rest);
    bool onCroom(QByteArrayView rest);
    bool onLcroom(QByteArrayView rest);
    bool onCustom(QByteArrayView rest);

    void handleBuffer();
    bool handleLine(QByteArray &line);
    void protocolError();

    void ensureSocket();
    void wireSocket();
    void onSocketConnected();
    void onSocketDisconnected();
    void onSocketReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onConnectTimeout();
    void armFlushTimer();

    QPointer<QTcpSocket> m_socket;
    QString m_host = QStringLiteral("localhost");
    int m_port = 0;
    bool m_active = false;
    bool m_loggedIn = false;
    bool m_disconnecting = false;
    QString m_lastOpenError;
    QString m_moderatorCode;

    QByteArray m_receiveBuffer;
    qsizetype m_consumed = 0;
    int m_readDepth = 0;
    int m_stringReadListeners = 0;
    // One line buffer per nesting level of the receive step, reused from line to line.
    std::deque<QByteArray> m_lineBuffers;
    // The texts the events of a message carry, per nesting level of message handling (a
    // receiver may run an event loop that handles the next message): the next message's
    // texts reuse their buffers unless a receiver kept a copy.
    std::deque<std::array<QString, 2>> m_eventTexts;
    int m_messageDepth = 0;
    const QString &eventText(int which, QByteArrayView bytes);

    QStringList m_subjects;
    QString m_currentSubject;
    TQuarnServerStats m_serverStats;
    std::optional<TQuarnUser> m_currentUser;

    TEncryptEvent m_onEncryptString;
    TEncryptEvent m_onDecryptString;

    std::deque<QByteArray> m_sendQueue;
    qint64 m_queuedBytes = 0;
    QTimer m_flushTimer;
    // Since the last flush that had lines to send: flushes are at least FlushIntervalMs apart,
    // and a line queued after a quiet spell leaves as soon as the current step ends.
    QElapsedTimer m_sinceFlush;
    QTimer m_connectTimer;
    // With the 20 ms pacing this bounds what the client sends: 512 KiB and a last line per
    // flush is about 27 MB/s, room for relayed game data at 20 MB/s and still under the
    // server's relay budget of 32 MiB/s, beyond which it drops data.
    qint64 m_writeBufferLimit = 512 * 1024;
};
