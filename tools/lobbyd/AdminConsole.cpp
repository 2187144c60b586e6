/*
 * Reads operator commands from standard input inside the event loop and carries them out on the
 * LobbyServer. Bytes gather in m_buffer until a line feed completes a line, which perform() splits
 * into a command and its argument. Answers go to standard output, while sent announcements and
 * news are noted in the server log.
 */
#include "AdminConsole.h"

#include "Catalogue.h"
#include "LobbyServer.h"
#include "Peer.h"
#include "ServerLog.h"

#include <unistd.h>

#include <algorithm>

AdminConsole::AdminConsole(LobbyServer &server, QObject *parent)
    : QObject(parent), m_server(server), m_out(stdout)
{
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &AdminConsole::readInput);
}

void AdminConsole::readInput()
{
    char chunk[4096];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // At the end of input the descriptor stays readable, so an enabled notifier would fire over
    // and over.
    if (n <= 0) {
        m_notifier->setEnabled(false);
        return;
    }
    m_buffer.append(chunk, n);
    qsizetype at;
    // One read may hold several lines or part of one: "sta" waits here until "ts" and a line feed
    // complete it.
    while ((at = m_buffer.indexOf('\n')) >= 0) {
        QString line = QString::fromUtf8(m_buffer.left(at)).trimmed();
        m_buffer.remove(0, at + 1);
        if (!line.isEmpty())
            perform(line);
    }
    // What is left has no line feed; past 65536 bytes it is dropped so that the buffer cannot grow
    // without end.
    if (m_buffer.size() > 64 * 1024)
        m_buffer.clear();
}

void AdminConsole::perform(const QString &line)
{
    // "news 7 Hello all" gives the command "news" and the argument "7 Hello all", which the news
    // branch splits again into id "7" and text "Hello all".
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    const QString command = space < 0 ? line : line.left(space);
    const QString argument = space < 0 ? QString() : line.mid(space + 1).trimmed();

    if (command == QLatin1String("shout")) {
        // The announcement is the first field of its line.
        if (argument.isEmpty() || argument.contains(QLatin1Char('|'))) {
            m_out << "shout: give a text without \"|\"\n";
        } else {
            m_server.shout(argument);
            ServerLog::info(QStringLiteral("announcement sent: ") + argument);
        }
    } else if (command == QLatin1String("news")) {
        const qsizetype gap = argument.indexOf(QLatin1Char(' '));
        const QString id = gap < 0 ? argument : argument.left(gap);
        const QString body = gap < 0 ? QString() : argument.mid(gap + 1).trimmed();
        if (id.isEmpty() || body.isEmpty() || id.contains(QLatin1Char('|'))) {
            m_out << "news: give an id without \"|\" and the text (\"/r/\" between lines)\n";
        } else {
            m_server.setNews(News{id, body}, true);
            ServerLog::info(QStringLiteral("news %1 sent").arg(id));
        }
    } else if (command == QLatin1String("who")) {
        QList<Peer *> players = m_server.onlinePlayers();
        std::sort(players.begin(), players.end(), [](const Peer *a, const Peer *b) {
            return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
        });
        for (const Peer *player : players) {
            m_out << player->name << "\t" << player->room << "\t" << player->game << "\t"
                  << player->describe() << "\n";
        }
        m_out << players.size() << " online\n";
    } else if (command == QLatin1String("stats")) {
        const LobbyServer::Stats s = m_server.stats();
        m_out << "online " << s.online << ", peak " << s.peakOnline << ", games " << s.games
              << ", rooms " << s.rooms << ", logins " << s.loginsSinceStart << ", connections "
              << m_server.connectionCount() << ", logins hashing " << m_server.hashesPending()
              << ", up " << s.uptimeMinutes << " min\n";
    } else if (command == QLatin1String("quit")) {
        // Only raises the signal; stopping is up to whoever is connected to it.
        emit quitRequested();
    } else {
        if (command != QLatin1String("help"))
            m_out << "unknown command: " << command << "\n";
        m_out << "commands: shout TEXT | news ID TEXT | who | stats | quit | help\n";
    }
    // m_out is buffered, so answers could otherwise stay unseen until later output.
    m_out.flush();
}
