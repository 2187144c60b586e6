#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Brings the two copies of a match together: the host waits on all interfaces for one
// player, the joiner connects to the host, trying again for a while since the host may
// still be starting.
class PeerConnector : public QObject
{
    Q_OBJECT
public:
    explicit PeerConnector(QObject *parent = nullptr);

    // False, with *error set, when the port cannot be listened on.
    bool listen(quint16 port, QString *error);
    void connectTo(const QString &address, quint16 port, int patienceMs = 10000);

signals:
    // The connection to the other copy; the receiver takes the socket over.
    void connected(QTcpSocket *socket);
    void failed(const QString &reason);

private:
    void onNewConnection();
    void attempt();
    void onAttemptFailed(const QString &why);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_attempt;
    QTimer m_attemptTimer;
    QElapsedTimer m_since;
    QString m_address;
    quint16 m_port = 0;
    int m_patienceMs = 0;
};
