/*
 * Opens a TCP connection to a port on this machine and reports on stderr when it fails or ends.
 * open() only starts the attempt; the outcome arrives later through the handlers set up in the
 * constructor.
 */
#include "LobbyLink.h"

#include <QHostAddress>

#include <cstdio>

namespace {
void say(const QString &text)
{
    std::fprintf(stderr, "zvgame: %s\n", qPrintable(text));
}
} // namespace

LobbyLink::LobbyLink(QObject *parent) : QObject(parent)
{
    // Once connected, errors stay silent here, because the disconnected handler below reports the
    // loss; otherwise one closing would be told twice.
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (!m_reached)
            say(QStringLiteral("the lobby's game link on port %1 cannot be reached (%2); "
                               "playing on without it")
                    .arg(QString::number(m_port), m_socket.errorString()));
    });
    connect(&m_socket, &QTcpSocket::connected, this, [this] { m_reached = true; });
    // Whatever the lobby might send is of no use to the game.
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_socket.readAll(); });
    connect(&m_socket, &QTcpSocket::disconnected, this,
            [] { say(QStringLiteral("the lobby closed the game link")); });
}

void LobbyLink::open(quint16 port)
{
    m_port = port;
    m_socket.connectToHost(QHostAddress::LocalHost, port);
}
