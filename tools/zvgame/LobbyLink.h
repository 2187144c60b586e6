#pragma once

#include <QObject>
#include <QTcpSocket>

// The connection to the lobby client that started the game, held open for the game's whole
// life: its closing is how the lobby learns that the game has ended. Nothing is ever written
// on it. Without a lobby to reach the game is still played.
class LobbyLink : public QObject
{
    Q_OBJECT
public:
    explicit LobbyLink(QObject *parent = nullptr);

    void open(quint16 port);

private:
    QTcpSocket m_socket;
    quint16 m_port = 0;
    bool m_reached = false;
};
