/*
 * Listens with the given settings and hands each accepted descriptor straight to a new
 * SiteConnection, so no QTcpSocket is made and nextPendingConnection() has nothing to return.
 */
#include "SiteServer.h"

#include "SiteConnection.h"

#include <QTextStream>

void siteLog(const QString &text)
{
    QTextStream(stderr) << "zvsite: " << text << "\n";
}

SiteServer::SiteServer(const SiteSettings &settings, QObject *parent)
    : QTcpServer(parent), m_settings(settings)
{
}

bool SiteServer::start(QString *error)
{
    if (listen(m_settings.address, m_settings.port))
        return true;
    *error = errorString();
    return false;
}

void SiteServer::incomingConnection(qintptr descriptor)
{
    new SiteConnection(int(descriptor), m_settings, this);
}
