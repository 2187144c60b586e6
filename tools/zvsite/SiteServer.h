#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

struct SiteSettings
{
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 8080;
    // The served folder, canonical (SitePath::canonicalRoot).
    QString root;
    // The pace of each reply body; 0 sends as fast as the client reads.
    qint64 bytesPerSecond = 0;
    // A body longer than this is cut off after this many bytes; -1 never cuts.
    qint64 cutAfter = -1;
};

// Listens and gives each accepted connection to a SiteConnection. The connections work on
// the bare descriptor: a QTcpSocket closes at once when the client shuts down its sending
// side after the request, and would lose the reply.
class SiteServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit SiteServer(const SiteSettings &settings, QObject *parent = nullptr);

    bool start(QString *error);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    SiteSettings m_settings;
};

// One line on standard error.
void siteLog(const QString &text);
