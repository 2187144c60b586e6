#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTextStream>

class LobbyServer;

// The operator's commands on standard input, one per line:
//   shout TEXT        a server-wide announcement (SHOUT)
//   news ID TEXT      replaces the news and sends it to everyone; "/r/" separates its lines
//   who               lists the players online
//   stats             prints the server figures
//   quit              stops the server
//   help              lists these
// The end of input only stops the console, so the server also runs with no terminal.
class AdminConsole : public QObject
{
    Q_OBJECT
public:
    AdminConsole(LobbyServer &server, QObject *parent = nullptr);

    // Performs one command; answers go to out.
    void perform(const QString &line);

signals:
    void quitRequested();

private:
    void readInput();

    LobbyServer &m_server;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_buffer;
    QTextStream m_out;
};
