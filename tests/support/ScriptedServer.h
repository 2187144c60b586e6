#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A lobby server for tests: listens on a loopback port, scrambles what the test tells it to
// send and keeps every line each client sent, descrambled.
class ScriptedServer : public QObject
{
    Q_OBJECT
public:
    explicit ScriptedServer(quint16 scrambleKey, QObject *parent = nullptr);
    ~ScriptedServer() override { qDeleteAll(m_clients); }

    quint16 port() const { return m_server.serverPort(); }
    int clientCount() const { return int(m_clients.size()); }
    QTcpSocket *client(int index = 0) const;

    bool waitForClient(int count = 1, int timeoutMs = 5000);
    bool waitForLines(int count, int client = 0, int timeoutMs = 5000);
    bool waitForClientClosed(int client = 0, int timeoutMs = 5000);
    // Connects a probe of its own and returns once it is accepted, then forgets it; connections
    // are accepted in the order they were made, so one made before the call is counted by
    // then. The probe connects from the event queue, after the work already queued there.
    bool acceptProbe(int timeoutMs = 5000);

    // Sends one protocol line (scrambled, line feed added).
    void sendLine(const QString &plain, int client = 0);
    // Sends bytes exactly as given, for split reads and malformed input.
    void sendRaw(const QByteArray &bytes, int client = 0);
    static QByteArray scrambledLine(const QString &plain, quint16 key);

    QStringList lines(int client = 0) const;
    QByteArray rawReceived(int client = 0) const;
    void closeClient(int client = 0);
    void stopListening() { m_server.close(); }

private:
    struct Peer
    {
        QTcpSocket *socket = nullptr;
        QByteArray raw;
        QByteArray pending;
        QStringList lines;
        bool closed = false;
    };

    void onNewConnection();
    void onReadyRead(Peer *peer);

    quint16 m_key;
    QTcpServer m_server;
    QList<Peer *> m_clients;
};
