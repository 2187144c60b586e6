#pragma once

#include "QuarnConnection.h"

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>

// The scramble key and moderator code the tests write into the shared configuration; the
// server and the clients read them from there. 0x1C maps no printable byte to a line feed.
constexpr quint16 testKey = 0x1C33;
inline const QString testModeratorCode = QStringLiteral("Q7x2");
QString testConfig();

// A real lobbyd on a free loopback port with its own database in a temporary folder.
// Stopped (and waited for) when the object goes.
class LobbydProcess;
class TestEnvironment;

// Starts lobbyd (with a catalogue of the given lines when there are any), then adds the
// client's keys to the test's configuration: the server's address and port and a free
// game-link port, so the windows a test creates afterwards connect to it.
bool startLobbydForWindows(TestEnvironment &env, LobbydProcess &lobbyd,
                           const QByteArray &catalogue = {});

class LobbydProcess
{
public:
    LobbydProcess();
    ~LobbydProcess();

    // Starts with --port 0, a fresh database and cheap password hashing; returns once the
    // server has printed its port.
    bool start(const QStringList &extraArguments = {});
    void stop();
    quint16 port() const { return m_port; }
    QString database() const { return m_dir.filePath(QStringLiteral("accounts.sqlite")); }
    QString folder() const { return m_dir.path(); }
    QProcess &process() { return m_process; }

    // What the server printed so far.
    QString output();
    QString log();
    bool waitForLog(const QString &text, int timeoutMs = 5000);
    bool waitForOutput(const QString &text, int timeoutMs = 5000);

    // Runs "lobbyd --db <database> --set-level name letter" and returns its exit code.
    static int setLevel(const QString &database, const QString &name, const QString &letter);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_log;
    quint16 m_port = 0;
};

// A TQuarnConnection client that records every event it raises.
class TestClient : public QObject
{
    Q_OBJECT
public:
    struct Event
    {
        QString name;
        QStringList parameters;
    };

    explicit TestClient(quint16 port, QObject *parent = nullptr);

    TQuarnConnection &connection() { return m_connection; }
    const QList<Event> &events() const { return m_events; }
    int mark() const { return int(m_events.size()); }

    bool open();
    // Logs in (or creates the account) and waits for the answer; true on success.
    bool login(const QString &name, const QString &password);
    bool createAccount(const QString &name, const QString &password);
    bool createAccount(const QString &name, const TQuarnUser &record);
    void close() { m_connection.setActive(false); }

    using Match = std::function<bool(const QStringList &)>;
    // Index of the first event of that name (and matching) at or after `from`, waiting for it
    // up to timeoutMs; -1 when none came.
    int waitFor(const QString &event, int from = 0, int timeoutMs = 5000);
    int waitForMatch(const QString &event, const Match &match, int from = 0, int timeoutMs = 5000);
    int waitFor(const QString &event, const QString &firstParameter, int from = 0,
                int timeoutMs = 5000);
    int waitForExact(const QString &event, const QStringList &parameters, int from = 0,
                     int timeoutMs = 5000);
    int count(const QString &event, const Match &match = {}, int from = 0) const;
    QList<QStringList> all(const QString &event, int from = 0) const;
    // The user record of the last OnUserInfo for that name, asking the server for it.
    TQuarnUser userInfo(const QString &name);
    // Sends a lobby-wide line and waits until it comes back: everything the server sent
    // this client before it has then arrived.
    bool sync();

private:
    bool awaitLogin(int from);

    TQuarnConnection m_connection;
    QList<Event> m_events;
    int m_syncCount = 0;
};

// A client on a bare socket, for input a proper client never sends. Lines are scrambled and
// descrambled like the real ones.
class RawClient
{
public:
    bool open(quint16 port);
    void send(const QString &plain);
    void sendBytes(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // The lines received so far, descrambled.
    QStringList lines();
    // Waits for a line starting with prefix; returns it, or an empty text after the timeout.
    QString waitForLine(const QString &prefix, int timeoutMs = 5000);
    bool waitForClosed(int timeoutMs = 5000);
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_pending;
    QStringList m_lines;
    int m_seen = 0;
};

// Has a condition hold within the timeout, running the event loop meanwhile.
bool eventually(const std::function<bool()> &condition, int timeoutMs = 5000);
