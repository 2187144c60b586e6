// A lobby server for one real lobby window, for timing bursts the way bench/compare_hexchat
// does: it accepts the window's connection, answers its login, and on command sends a burst
// of lines followed by "PING|". The window answers the PING only once it has handled every
// line before it, so the time from the first burst byte written to that answer is the time
// the window needed for the burst. With the window's process id it also reads the window's
// resident memory (VmRSS) before the burst, at the answer, and after a settling pause.
//
//   lobby_burst_server [--port N] [--pid PID] [--settle MS] [--timeout S] [SCENARIO N]...
//
// Prints "listening on 127.0.0.1:PORT", then "logged in NAME" once the window has logged in.
// Scenarios on the command line run one after the other after the login, then the server
// quits; more come as lines on standard input:
//   pid PID       the window's process id, for its memory
//   chat N        N lobby-wide chat lines from other players
//   join N        the catalogue line that makes room Dicenook exist, then the room join
//                 "JOINSUBJECT|Dicenook|record|..." listing N players
//   quit
// Each scenario prints one line:
//   result chat N ms=... rss_before_kb=... rss_answer_kb=... rss_settled_kb=...
// (or "result ... timeout", and the server exits with 3, when no answer came in time). The
// key is the ScrambleKey of the lobby configuration (ZORVIK_CONF), as the window reads it.
#include "EncryptIt.h"
#include "LobbyConfig.h"
#include "ProcStatus.h"
#include "QuarnUser.h"
#include "WireText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <functional>
#include <unistd.h>

namespace {

// The same 60 characters the IRC listener sends, so both windows lay out the same text.
constexpr char chatText[] = "good game everyone, who wants a rematch? dice at eight, gl!!";
static_assert(sizeof(chatText) - 1 == 60);
const char *const colours[] = {"clNavy", "$00336699", "clRed", "clGreen"};

// The burst is made ahead in pieces and written a few at a time, as the socket takes them.
constexpr qint64 highWater = 4 << 20;
constexpr int pieceBytes = 64 << 10;

// The player at position i of a room of n: a scattered but distinct number, so the lists do
// not get their names in order.
int playerNumber(int i, int n)
{
    return n % 7919 == 0 ? i : int(qint64(i) * 7919 % n);
}

qint64 residentKb(qint64 pid)
{
    return pid > 0 ? procStatus(pid) : -1;
}

class BurstServer : public QObject
{
public:
    BurstServer(quint16 key, int settleMs, int timeoutS)
        : m_key(key), m_settleMs(settleMs), m_timeoutMs(timeoutS * 1000)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &BurstServer::accept);
        m_timeout.setSingleShot(true);
        // A window that never answers leaves nothing to measure after it: the answer could
        // still come and be taken for the next scenario's.
        connect(&m_timeout, &QTimer::timeout, this, [this] {
            std::printf("result %s timeout\n", m_running.constData());
            QCoreApplication::exit(3);
        });
    }

    bool listen(quint16 port)
    {
        if (!m_server.listen(QHostAddress::LocalHost, port))
            return false;
        std::printf("listening on 127.0.0.1:%u\n", unsigned(m_server.serverPort()));
        return true;
    }

    void setPid(qint64 pid) { m_pid = pid; }
    void setQuitAfterQueue(bool quit) { m_quitAfterQueue = quit; }

    // Takes one command line (from the command line or standard input).
    void command(const QByteArray &line)
    {
        const QList<QByteArray> words = line.simplified().split(' ');
        const QByteArray verb = words.value(0);
        if (verb.isEmpty())
            return;
        if (verb == "quit") {
            QCoreApplication::quit();
            return;
        }
        bool ok = false;
        const qint64 number = words.value(1).toLongLong(&ok);
        if (!ok || number < 0 || words.size() != 2) {
            std::printf("error: unreadable command: %s\n", line.simplified().constData());
            return;
        }
        if (verb == "pid") {
            m_pid = number;
            return;
        }
        if ((verb != "chat" && verb != "join") || number < 1 || number > 100'000'000) {
            std::printf("error: unknown scenario: %s\n", line.simplified().constData());
            return;
        }
        m_queue.push_back(verb + ' ' + QByteArray::number(number));
        startNext();
    }

private:
    void accept()
    {
        QTcpSocket *socket = m_server.nextPendingConnection();
        if (m_client) { // one window at a time
            socket->abort();
            socket->deleteLater();
            return;
        }
        m_client = socket;
        connect(socket, &QTcpSocket::readyRead, this, &BurstServer::readLines);
        connect(socket, &QTcpSocket::bytesWritten, this, &BurstServer::pump);
        connect(socket, &QTcpSocket::disconnected, this, [] {
            std::printf("client closed\n");
            QCoreApplication::quit();
        });
    }

    void sendLine(const QString &line) { m_client->write(Encrypt(toWire(line), m_key) + '\n'); }

    void readLines()
    {
        m_pending += m_client->readAll();
        qsizetype at;
        while ((at = m_pending.indexOf('\n')) >= 0) {
            QByteArray line = Decrypt(m_pending.left(at), m_key);
            m_pending.remove(0, at + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            handle(fromWire(line));
        }
        // A window that sends a line without end is refused rather than buffered.
        if (m_pending.size() > (1 << 20)) {
            std::printf("error: client line over 1 MiB\n");
            QCoreApplication::exit(1);
        }
    }

    void handle(const QString &line)
    {
        if (line.startsWith(QLatin1String("LOGIN|")) ||
            line.startsWith(QLatin1String("LOGINNEW|"))) {
            TQuarnUser me;
            me.Name = line.section(QLatin1Char('|'), 1, 1);
            me.Hat = QStringLiteral("4");
            sendLine(QStringLiteral("LOGIN|SUCCESS|") + me.ToText());
            m_loggedIn = true;
            std::printf("logged in %s\n", qPrintable(me.Name));
            startNext();
            return;
        }
        if (line == QLatin1String("PING|") && m_awaitedPings > 0 && --m_awaitedPings == 0) {
            auto next = std::move(m_onAnswer);
            m_onAnswer = nullptr;
            if (next)
                next();
        }
    }

    // Sends "PING|" and runs then() once the window has answered it.
    void fence(std::function<void()> then)
    {
        sendLine(QStringLiteral("PING|"));
        m_awaitedPings = 1;
        m_onAnswer = std::move(then);
    }

    void startNext()
    {
        if (!m_loggedIn || !m_running.isEmpty())
            return;
        if (m_queue.empty()) {
            if (m_quitAfterQueue)
                QCoreApplication::quit();
            return;
        }
        m_running = m_queue.front();
        m_queue.pop_front();
        const QList<QByteArray> words = m_running.split(' ');
        const bool join = words.at(0) == "join";
        const int n = words.at(1).toInt();
        m_timeout.start(m_timeoutMs);
        // The room must exist before it is joined; the window handles the catalogue outside
        // the timing. A pause lets the window finish whatever its last step started.
        QTimer::singleShot(m_settleMs, this, [this, join, n] {
            if (join)
                sendLine(QStringLiteral("GAMES|game:Dice:Dicenook:1.2:/d.exe"));
            fence([this, join, n] { startBurst(join, n); });
        });
    }

    void startBurst(bool join, int n)
    {
        m_next = 0;
        m_total = n;
        m_join = join;
        m_burstDone = false;
        // The whole burst is made before the clock starts, so that the figure is the
        // window's work and not this listener's.
        m_pieces.clear();
        for (QByteArray piece; nextPiece(piece); piece.clear())
            m_pieces.push_back(std::move(piece));
        m_rssBefore = residentKb(m_pid);
        m_clock.start();
        pump();
    }

    // Appends the next piece of the burst; false once all of it is out.
    bool nextPiece(QByteArray &out)
    {
        if (m_burstDone)
            return false;
        QString plain;
        plain.reserve(pieceBytes + 256);
        if (m_join) {
            if (m_next == 0)
                plain = QStringLiteral("JOINSUBJECT|Dicenook");
            // Everyone is in the joined room; one in sixteen hosts a game there.
            for (; m_next < m_total && plain.size() < pieceBytes; ++m_next) {
                const int number = playerNumber(m_next, m_total);
                plain += QStringLiteral("|player%1+%2+Dicenook+").arg(number).arg(m_next % 242);
                if (m_next % 16 == 0)
                    plain += QStringLiteral("host%1 - Dicenook").arg(number);
            }
            out += Encrypt(toWire(plain), m_key);
            if (m_next == m_total) {
                out += '\n';
                m_burstDone = true;
            }
        } else {
            for (; m_next < m_total && out.size() < pieceBytes; ++m_next) {
                plain = QStringLiteral("SEND|player%1|GHAT|%2|%3")
                            .arg(m_next % 997)
                            .arg(QLatin1String(chatText), QLatin1String(colours[m_next % 4]));
                out += Encrypt(toWire(plain), m_key);
                out += '\n';
            }
            m_burstDone = m_next == m_total;
        }
        return true;
    }

    // Keeps the socket's queue topped up to the high-water mark while the burst lasts.
    void pump()
    {
        if (m_running.isEmpty() || !m_clock.isValid() || m_pingSent)
            return;
        while (m_client->bytesToWrite() < highWater) {
            if (m_pieces.empty()) {
                m_pingSent = true;
                sendLine(QStringLiteral("PING|"));
                m_awaitedPings = 1;
                m_onAnswer = [this] { answered(); };
                return;
            }
            m_client->write(m_pieces.front());
            m_pieces.pop_front();
        }
    }

    void answered()
    {
        const double ms = m_clock.nsecsElapsed() / 1e6;
        const qint64 rssAnswer = residentKb(m_pid);
        m_timeout.stop();
        QTimer::singleShot(m_settleMs, this, [this, ms, rssAnswer] {
            std::printf("result %s ms=%.1f rss_before_kb=%lld rss_answer_kb=%lld "
                        "rss_settled_kb=%lld\n",
                        m_running.constData(), ms, m_rssBefore, rssAnswer, residentKb(m_pid));
            finishScenario();
        });
    }

    void finishScenario()
    {
        m_timeout.stop();
        m_running.clear();
        m_clock.invalidate();
        m_pingSent = false;
        m_awaitedPings = 0;
        m_onAnswer = nullptr;
        startNext();
    }

    quint16 m_key;
    int m_settleMs;
    int m_timeoutMs;
    QTcpServer m_server;
    QTcpSocket *m_client = nullptr;
    QByteArray m_pending;
    bool m_loggedIn = false;
    bool m_quitAfterQueue = false;
    qint64 m_pid = 0;

    std::deque<QByteArray> m_queue;
    QByteArray m_running;
    QTimer m_timeout;
    int m_awaitedPings = 0;
    std::function<void()> m_onAnswer;

    QElapsedTimer m_clock;
    qint64 m_rssBefore = -1;
    int m_next = 0;
    int m_total = 0;
    bool m_join = false;
    bool m_burstDone = false;
    std::deque<QByteArray> m_pieces; // the burst, made ahead, still to be written
    bool m_pingSent = false;
};

int usage()
{
    std::fprintf(stderr, "usage: lobby_burst_server [--port N] [--pid PID] [--settle MS] "
                         "[--timeout S] [chat N | join N]...\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments().mid(1);
    quint16 port = 0;
    qint64 pid = 0;
    int settleMs = 1000;
    int timeoutS = 900;
    QList<QByteArray> scenarios;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (i + 1 >= args.size())
            return usage();
        bool ok = false;
        const qint64 value = args.at(i + 1).toLongLong(&ok);
        if (!ok || value < 0)
            return usage();
        if (arg == QLatin1String("--port") && value <= 65535)
            port = quint16(value);
        else if (arg == QLatin1String("--pid"))
            pid = value;
        else if (arg == QLatin1String("--settle") && value <= 60000)
            settleMs = int(value);
        else if (arg == QLatin1String("--timeout") && value >= 1 && value <= 86400)
            timeoutS = int(value);
        else if (arg == QLatin1String("chat") || arg == QLatin1String("join"))
            scenarios << (arg + QLatin1Char(' ') + args.at(i + 1)).toLatin1();
        else
            return usage();
        ++i;
    }

    BurstServer server(LobbyConfig::instance().scrambleKey, settleMs, timeoutS);
    if (!server.listen(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", unsigned(port));
        return 1;
    }
    server.setPid(pid);
    for (const QByteArray &scenario : scenarios)
        server.command(scenario);
    server.setQuitAfterQueue(!scenarios.isEmpty());

    // Commands on standard input, a line at a time; its end stops nothing.
    QByteArray input;
    QSocketNotifier stdinReady(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinReady, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            stdinReady.setEnabled(false);
            return;
        }
        input.append(buffer, got);
        qsizetype at;
        while ((at = input.indexOf('\n')) >= 0) {
            server.command(input.left(at));
            input.remove(0, at + 1);
        }
        if (input.size() > 4096) {
            std::printf("error: command line too long\n");
            input.clear();
        }
    });
    return app.exec();
}
