#include "GameLink.h"

#include <QTcpServer>
#include <QTcpSocket>

GameLink::GameLink(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    m_server->setObjectName(QStringLiteral("Sock11"));
    m_server->setMaxPendingConnections(1);
    connect(m_server, &QTcpServer::newConnection, this, &GameLink::onNewConnection);
}

bool GameLink::listen(quint16 port)
{
    m_port = port;
    if (m_server->isListening())
        return true;
    return m_server->listen(QHostAddress::LocalHost, port);
}

void GameLink::stopListening()
{
    m_server->close();
}

bool GameLink::isListening() const
{
    return m_server->isListening();
}

void GameLink::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_link) {
            // One game at a time: a second program that slipped in is turned away.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_link = socket;
        // Nothing a game writes here means anything to the lobby; drop it as it comes so it
        // never piles up.
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, &GameLink::onLinkGone);
        stopListening();
        emit accepted();
    }
}

void GameLink::onLinkGone()
{
    if (!m_link)
        return;
    m_link->deleteLater();
    m_link = nullptr;
    emit closed();
}
