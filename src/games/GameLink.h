#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

class QTcpServer;

// The game link: a running game keeps one local TCP connection to the lobby. The listener
// takes one connection and then stops listening, so a listening link means no game of this
// client runs. What a game writes on the link is read and dropped.
class GameLink : public QObject
{
    Q_OBJECT
public:
    explicit GameLink(QObject *parent = nullptr);

    // Listens on 127.0.0.1 only; false when the port is taken.
    bool listen(quint16 port);
    // Listens again on the port it last listened on.
    bool listenAgain() { return listen(m_port); }
    void stopListening();
    bool isListening() const;
    // A game is connected now.
    bool isConnected() const { return m_link != nullptr; }
    quint16 port() const { return m_port; }

    // The listener, named "Sock11" as the lobby's other parts know it.
    QTcpServer *server() const { return m_server; }

signals:
    // A game connected; the link stopped listening by itself, so a listening link means
    // no game runs.
    void accepted();
    // The connected game's link closed: the game has gone.
    void closed();

private:
    void onNewConnection();
    void onLinkGone();

    QTcpServer *m_server;
    QPointer<QTcpSocket> m_link;
    quint16 m_port = 0;
};
