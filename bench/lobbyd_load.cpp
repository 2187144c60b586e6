// Load check of lobbyd: many protocol clients logged in at once, spread over the game rooms,
// chatting in their rooms and now and then lobby-wide. Reports the lines the server forwarded
// per second, its peak memory, and whether every line arrived and every client stayed on.
//
//   lobbyd_load [--clients N] [--rooms R] [--seconds S] [--interval-ms MS] [--ghats-per-second G]
//
// It starts its own lobbyd on a free loopback port with a throw-away database and cheap
// password hashing (the check is about forwarding, not about Argon2).
#include "EncryptIt.h"
#include "ProcStatus.h"
#include "QuarnConnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Starts the server as a child process and drives it with client objects that all live in this
// process on one Qt event loop. The run is a strict sequence: log in, join rooms, send a marker,
// chat, then wait for the last deliveries. Each step ends in waitUntil, which keeps the event loop
// turning while signal handlers and timers update the Client records that its condition reads.
// Expected deliveries are worked out from what the clients sent and compared with what they
// counted, and that decides the exit code.
constexpr quint16 key = 0x1C33;

// State of one simulated player, written by the signal handlers that main connects. Those handlers
// keep references to the record, so it must not move once its connection is made.
struct Client
{
    std::unique_ptr<TQuarnConnection> connection;
    QString name;
    QString room;
    bool loggedIn = false;
    bool joined = false;
    // Set by a failed login or a disconnect and never cleared. The waits for joining and for the
    // marker pass over such a client instead of holding out for it.
    bool dropped = false;
    qint64 chatReceived = 0;
    qint64 ghatReceived = 0;
    // Numbers the client's own lines and is also the source for the expected deliveries, so every
    // room line sent has to go through it.
    qint64 chatSent = 0;
    bool sawMarker = false;
};

// Runs the event loop until the condition holds or the time is up. A condition that is already
// true returns at once without handling any event. The condition is tested before the clock, so
// one that comes true in the last round still counts.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Sleeps between events instead of spinning, and looks at the condition every 20 ms.
    QTimer wake;
    wake.start(20);
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// CPU seconds the process has used so far.
double cpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // The second field of the stat line is the program name in parentheses, which may itself hold
    // spaces or parentheses, so splitting starts two characters after the last ")". Index 0 is
    // then field 3, the state, which makes 11 and 12 fields 14 and 15: user and system time in
    // clock ticks.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

// Lifts the soft limit on open files to the hard one, since each client needs a socket here and
// another in the server. It has to run before the server starts, because a child process inherits
// the limit. If it fails, the run goes on with the old limit.
void raiseFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"clients", "Clients logged in at once (default 2000).", "N", "2000"});
    parser.addOption({"rooms", "Game rooms the clients spread over (default 20).", "R", "20"});
    parser.addOption({"seconds", "Length of the chat phase (default 20).", "S", "20"});
    parser.addOption(
        {"interval-ms", "Each client's time between room lines (default 4000).", "MS", "4000"});
    parser.addOption({"ghats-per-second",
                      "Lobby-wide lines a second, from random clients (default 2).", "G", "2"});
    parser.addOption({"lobbyd", "The server program.", "PATH", QStringLiteral(LOBBYD_PATH)});
    parser.process(app);
    const int clientCount = parser.value("clients").toInt();
    // At least one room, because the client number is taken modulo this count.
    const int roomCount = qMax(1, parser.value("rooms").toInt());
    const int seconds = parser.value("seconds").toInt();
    const int intervalMs = qMax(50, parser.value("interval-ms").toInt());
    const double ghatsPerSecond = parser.value("ghats-per-second").toDouble();
    raiseFileLimit();

    QTemporaryDir dir;
    QFile config(dir.filePath("lobby.conf"));
    config.open(QIODevice::WriteOnly);
    // The server must scramble with the same key as the clients' callbacks below, or neither side
    // could read the other.
    config.write(QStringLiteral("[Build]\nScrambleKey=%1\n").arg(key).toUtf8());
    config.close();
    QFile catalogue(dir.filePath("catalogue.txt"));
    catalogue.open(QIODevice::WriteOnly);
    QStringList rooms;
    for (int i = 0; i < roomCount; ++i) {
        // The same names go into the catalogue and into the clients' join requests, so the two
        // must stay in step.
        rooms << QStringLiteral("Loadgame%1").arg(i);
        catalogue.write(QStringLiteral("game:Misc:Loadgame%1:1.0:/load%1.exe\n").arg(i).toUtf8());
    }
    catalogue.close();

    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZORVIK_CONF", config.fileName());
    server.setProcessEnvironment(environment);
    // Only the error channel is passed through. Standard output stays readable here, because the
    // port is parsed from it.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Every client comes from 127.0.0.1: the limits by address must let all of them in and
    // let each make its account.
    const QString everyone = QString::number(clientCount + 100);
    server.start(parser.value("lobbyd"),
                 {"--port", "0", "--db", dir.filePath("accounts.sqlite"), "--hash-cost", "minimum",
                  "--log-level", "warning", "--catalogue", catalogue.fileName(), "--stats-interval",
                  "3600", "--max-connections", everyone, "--max-connections-per-address", everyone,
                  "--max-new-accounts", everyone});
    QByteArray serverOutput;
    quint16 port = 0;
    waitUntil(
        [&] {
            // Output may arrive in pieces, so it is gathered and searched afresh each time. The
            // pattern insists on the line's end: with "…:40" read first and "123\n" later, it
            // waits and yields 40123 rather than 40.
            serverOutput += server.readAllStandardOutput();
            const auto match =
                QRegularExpression("listening on [^\\n]*:(\\d+)\\n").match(QString(serverOutput));
            if (match.hasMatch())
                port = quint16(match.captured(1).toUInt());
            // Also stops when the server has exited, so a failed start is reported without sitting
            // out the ten seconds.
            return port != 0 || server.state() == QProcess::NotRunning;
        },
        10000);
    if (port == 0) {
        std::fprintf(stderr, "lobbyd did not start\n");
        return 1;
    }
    const qint64 pid = server.processId();
    std::printf("lobbyd pid %lld on port %u; %d clients, %d rooms\n", pid, port, clientCount,
                roomCount);
    std::fflush(stdout);

    // Sized once and never grown: the handlers and timers below hold references to its elements,
    // which a reallocation would leave dangling.
    std::vector<Client> clients(static_cast<size_t>(clientCount));
    QElapsedTimer phase;
    phase.start();
    // Logging in: a few at a time, the way people arrive, but fast.
    int next = 0;
    // Tops up the logins under way to 40. A client is under way from setActive until it is logged
    // in or dropped: with 50 started and 15 of them settled, 35 are in flight and 5 more are
    // opened.
    auto openMore = [&] {
        int inFlight = 0;
        for (int i = 0; i < next; ++i)
            if (!clients[size_t(i)].loggedIn && !clients[size_t(i)].dropped)
                ++inFlight;
        while (next < clientCount && inFlight < 40) {
            Client &c = clients[size_t(next)];
            c.name = QStringLiteral("load%1").arg(next);
            // Deals the rooms out in turn: with 20 rooms client 45 gets room 5, and 2000 clients
            // make 100 to a room.
            c.room = rooms[next % roomCount];
            c.connection = std::make_unique<TQuarnConnection>();
            TQuarnConnection *q = c.connection.get();
            q->setOnEncryptString([](QByteArray &l) { l = Encrypt(std::move(l), key); });
            q->setOnDecryptString([](QByteArray &l) { l = Decrypt(std::move(l), key); });
            q->setHost("127.0.0.1");
            q->setPort(port);
            // Logging in waits for the connection. The database is new for each run, so every
            // client logs in by creating its account.
            QObject::connect(q, &TQuarnConnection::OnConnected, q, [q, &c] {
                TQuarnUser record;
                record.Name = c.name;
                record.Password = QStringLiteral("secret7");
                q->LoginNew(c.name, record.ToText());
            });
            QObject::connect(q, &TQuarnConnection::OnLoginSuccess, q,
                             [&c](const TQuarnUser &) { c.loggedIn = true; });
            QObject::connect(q, &TQuarnConnection::OnLoginFailed, q, [&c](const QString &why) {
                std::fprintf(stderr, "%s: login failed: %s\n", qPrintable(c.name), qPrintable(why));
                c.dropped = true;
            });
            QObject::connect(q, &TQuarnConnection::OnJoinSubject, q, [&c](const QString &room) {
                if (room == c.room)
                    c.joined = true;
            });
            QObject::connect(q, &TQuarnConnection::OnDisconnected, q, [&c] { c.dropped = true; });
            QObject::connect(q, &TQuarnConnection::OnChatReceived, q,
                             [&c](const QString &, const QString &) { ++c.chatReceived; });
            QObject::connect(q, &TQuarnConnection::OnGhatReceived, q,
                             [&c](const QString &text, const QString &) {
                                 // The marker is kept out of the count. Lines of the chat phase
                                 // begin with "everyone," and so cannot be taken for it.
                                 if (text.startsWith(QLatin1String("marker")))
                                     c.sawMarker = true;
                                 else
                                     ++c.ghatReceived;
                             });
            // Comes last, after the callbacks, address and handlers are in place, so that no event
            // of the connection is missed.
            q->setActive(true);
            ++next;
            ++inFlight;
        }
    };
    QTimer feeder;
    QObject::connect(&feeder, &QTimer::timeout, openMore);
    feeder.start(5);
    const bool allIn = waitUntil(
        [&] {
            int in = 0;
            for (const Client &c : clients)
                in += c.loggedIn ? 1 : 0;
            // Dropped clients are not excused here, unlike in the later waits: the chat phase is
            // only worth measuring with everybody in.
            return in == clientCount;
        },
        600000);
    feeder.stop();
    const double loginSeconds = phase.elapsed() / 1000.0;
    int loggedIn = 0;
    for (const Client &c : clients)
        loggedIn += c.loggedIn ? 1 : 0;
    std::printf("logged in: %d of %d in %.1f s%s; server memory now %lld kB\n", loggedIn,
                clientCount, loginSeconds, allIn ? "" : " (gave up waiting)",
                procStatus(pid, "VmRSS"));
    std::fflush(stdout);
    if (!allIn)
        return 1;

    phase.restart();
    // Into the rooms, at the pace of the logins.
    int joining = 0;
    QTimer mover;
    // Keeps the cap of 40 again, this time on joins that have been asked for but not yet confirmed
    // by OnJoinSubject.
    QObject::connect(&mover, &QTimer::timeout, [&] {
        int inFlight = 0;
        for (int i = 0; i < joining; ++i)
            if (!clients[size_t(i)].joined && !clients[size_t(i)].dropped)
                ++inFlight;
        for (; joining < clientCount && inFlight < 40; ++joining, ++inFlight)
            clients[size_t(joining)].connection->JoinSubject(clients[size_t(joining)].room);
    });
    mover.start(5);
    waitUntil(
        [&] {
            for (const Client &c : clients)
                if (!c.joined && !c.dropped)
                    return false;
            return true;
        },
        600000);
    mover.stop();
    // Everything the joins set off has arrived once a later lobby-wide marker has.
    clients[0].connection->SendGhat("marker|clBlack");
    waitUntil(
        [&] {
            for (const Client &c : clients)
                if (!c.sawMarker && !c.dropped)
                    return false;
            return true;
        },
        600000);
    std::printf("rooms joined and settled in %.1f s; server memory now %lld kB\n",
                phase.elapsed() / 1000.0, procStatus(pid, "VmRSS"));
    std::fflush(stdout);
    // Starts the counts afresh, so that only lines of the chat phase are set against chatSent,
    // which is still zero here.
    for (Client &c : clients)
        c.chatReceived = c.ghatReceived = 0;

    // The chat phase.
    QRandomGenerator random(42);
    std::vector<std::unique_ptr<QTimer>> timers;
    qint64 ghatsSent = 0;
    for (Client &c : clients) {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(intervalMs);
        auto say = [&c] {
            c.connection->SendChat(
                QStringLiteral("line %1 from %2|clNavy").arg(++c.chatSent).arg(c.name));
        };
        QObject::connect(timer.get(), &QTimer::timeout, say);
        // Spread over the interval, so the lines come in evenly rather than in waves.
        QTimer::singleShot(int(random.bounded(intervalMs)), timer.get(), [say, t = timer.get()] {
            // The first line goes out at the offset itself and the timer runs from there. With an
            // interval of 4000 ms and an offset of 1300, lines leave at about 1300, 5300, 9300,
            // 13300 and 17300 ms.
            say();
            t->start();
        });
        timers.push_back(std::move(timer));
    }
    QTimer ghatTimer;
    if (ghatsPerSecond > 0) {
        // Two a second gives 500 ms and three gives 333, as the fraction is cut off. The test
        // above keeps zero, which means no lobby-wide lines, out of the division.
        ghatTimer.setInterval(int(1000 / ghatsPerSecond));
        QObject::connect(&ghatTimer, &QTimer::timeout, [&] {
            Client &c = clients[size_t(random.bounded(clientCount))];
            c.connection->SendGhat(QStringLiteral("everyone, %1|clGreen").arg(++ghatsSent));
        });
        ghatTimer.start();
    }
    const double cpuBefore = cpuSeconds(pid);
    phase.restart();
    // The timeout lies a second beyond the phase, so it is the condition that normally ends the
    // wait.
    waitUntil([&] { return phase.elapsed() >= qint64(seconds) * 1000; }, seconds * 1000 + 1000);
    // The senders stop before anything is added up, because the expected totals are computed just
    // once.
    for (auto &timer : timers)
        timer->stop();
    ghatTimer.stop();
    const double sendSeconds = phase.elapsed() / 1000.0;

    // Expected deliveries: a room line reaches the others in its room, a lobby-wide line all.
    std::map<QString, qint64> sentPerRoom;
    for (const Client &c : clients) {
        sentPerRoom[c.room] += c.chatSent;
    }
    qint64 expectedChat = 0;
    // Each client should hear its room's total less its own lines. If three clients in a room sent
    // 5, 4 and 6, they should hear 10, 11 and 9, together 30.
    for (const Client &c : clients)
        expectedChat += sentPerRoom[c.room] - c.chatSent;
    // The sender hears its own lobby-wide line too, so 40 lines to 2000 clients make 80000
    // deliveries.
    const qint64 expectedGhat = ghatsSent * clientCount;
    auto received = [&] {
        qint64 chat = 0, ghat = 0;
        for (const Client &c : clients) {
            chat += c.chatReceived;
            ghat += c.ghatReceived;
        }
        return std::pair{chat, ghat};
    };
    // Gives lines still on their way up to two minutes. Reaching the totals ends the wait; a
    // surplus does so as well, and is caught by the exact comparison at the end.
    waitUntil(
        [&] {
            const auto [chat, ghat] = received();
            return chat >= expectedChat && ghat >= expectedGhat;
        },
        120000);
    // The clock has run on since the chat began, so this covers sending and the wait for the rest.
    // The forwarding rate and CPU share are taken over it, the rate of lines sent over the sending
    // time alone.
    const double totalSeconds = phase.elapsed() / 1000.0;
    const double cpuUsed = cpuSeconds(pid) - cpuBefore;
    const auto [chat, ghat] = received();
    qint64 sent = 0;
    int dropped = 0;
    for (const Client &c : clients) {
        sent += c.chatSent;
        dropped += c.dropped ? 1 : 0;
    }
    // State and memory are read while the server should still be up, before it is told to stop
    // below.
    const bool serverAlive = server.state() == QProcess::Running;
    const long peakKb = procStatus(pid, "VmHWM");

    std::printf("chat phase: %.1f s of sending, all delivered after %.1f s\n", sendSeconds,
                totalSeconds);
    std::printf("lines received by the server: %lld room + %lld lobby-wide (%.0f/s)\n", sent,
                ghatsSent, (sent + ghatsSent) / sendSeconds);
    std::printf("lines forwarded: %lld room + %lld lobby-wide = %lld (%.0f lines/s)\n", chat, ghat,
                chat + ghat, (chat + ghat) / totalSeconds);
    std::printf("lost: %lld room, %lld lobby-wide; clients dropped: %d; server %s\n",
                expectedChat - chat, expectedGhat - ghat, dropped,
                serverAlive ? "running" : "GONE");
    std::printf("server CPU in the chat phase: %.1f s (%.0f%% of one core)\n", cpuUsed,
                100 * cpuUsed / totalSeconds);
    std::printf("server memory: peak (VmHWM) %.1f MB, at the end (VmRSS) %.1f MB\n",
                peakKb / 1024.0, procStatus(pid, "VmRSS") / 1024.0);
    std::fflush(stdout);

    // Closed only after the dropped clients were counted, so these disconnects do not weigh on the
    // result.
    for (Client &c : clients)
        c.connection.reset();
    server.terminate();
    if (!server.waitForFinished(10000))
        server.kill();
    // Lost or surplus lines, a dropped client or a dead server each make the exit code 1.
    return (expectedChat == chat && expectedGhat == ghat && dropped == 0 && serverAlive) ? 0 : 1;
}
