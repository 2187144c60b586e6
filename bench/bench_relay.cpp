// Assisted hosting's relay over its whole real path: a joining game's bytes go through the
// joiner's lobby (its relay's listener, its paced send queue), a real lobbyd with its default
// relay budget, and the host's lobby (its receive path, its relay's connection to the game
// port) to the host's game, and back. Two main windows log in within this process; the games
// are this program's own sockets. Reports throughput in both directions and the round trip of
// a 100-byte message, the same over a direct loopback connection between the same two
// endpoints, the ratios, and whether the goals are met.
//
//   bench_relay [MiB per direction] [round trips]
#include "ConnectionInfoForm.h"
#include "GameLink.h"
#include "Hosting.h"
#include "LobbyConfig.h"
#include "LobbyWidgets.h"
#include "LobbydHarness.h"
#include "LoginFlow.h"
#include "Optionsform.h"
#include "PrivateProfile.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "Relay.h"
#include "Shell.h"
#include "TestEnvironment.h"
#include "TextTree.h"
#include "Tlobby.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString room = QStringLiteral("Dice Poker");
const QString annsGame = QStringLiteral("ann - Dice Poker");
constexpr int setupPatience = 20000;
// One send-flush interval of the lobby's connection, and the round trip's goal: one interval
// each way plus 5 ms for the rest of the path.
constexpr double flushMs = TQuarnConnection::FlushIntervalMs;
constexpr double roundTripGoalMs = 2 * flushMs + 5;
constexpr double throughputGoal = 20e6; // bytes a second
constexpr int messageSize = 100;

struct Player
{
    explicit Player(const QString &name)
    {
        lobby.attachOptions(&options);
        lobby.loginFlow().runLoginWindow = [name](TfrmConnectionInfo &form) {
            form.edtUserId->setText(name);
            form.edtPassword->setText(QStringLiteral("secret1"));
            TQuarnUser record;
            record.Name = name;
            record.Password = QStringLiteral("secret1");
            form.NewAccount = true;
            form.NewUser = record;
            return int(QDialog::Accepted);
        };
    }
    const LobbyUi &ui() const { return widgetsOf(lobby); }
    Tlobby lobby;
    TOptions options;
};

// Runs the event loop, sleeping between events, until the condition holds or time runs out.
bool runUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(50);
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Game bytes the relay carries unchanged: no line feed, and no byte the scrambler turns into
// one. Random, so nothing along the way gets an easy case.
QByteArray relayablePattern(qsizetype size, quint16 scrambleKey)
{
    const char lineFeed = '\n';
    const char scrambledFeed = char('\n' ^ (scrambleKey >> 8));
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(20240611);
    for (char &byte : bytes) {
        do
            byte = char(random.generate() & 0xFF);
        while (byte == lineFeed || byte == scrambledFeed);
    }
    return bytes;
}

// The two games' ends of one connection: through the relay, or direct.
struct Pipe
{
    QTcpSocket *joiner = nullptr;
    QTcpSocket *host = nullptr;
};

struct Transfer
{
    qint64 sent = 0;
    qint64 received = 0;
    bool intact = true;
    double seconds = 0;
    // The most lines the sending lobby held in its send queue at once (relay only).
    qsizetype mostQueued = 0;
    bool complete() const { return received == sent && intact; }
    double rate() const { return seconds > 0 ? received / seconds : 0; }
};

using QueueProbe = std::function<qsizetype()>;

// `total` bytes from one end to the other, written in 64 KiB pieces while less than 1 MiB
// waits unsent (a game that keeps its socket busy), read as they come and checked.
Transfer transfer(QTcpSocket &from, QTcpSocket &to, qint64 total, const QByteArray &pattern,
                  const QueueProbe &queued)
{
    constexpr qint64 piece = 64 * 1024;
    constexpr qint64 backlog = 1024 * 1024;
    Transfer result;
    result.sent = total;
    qint64 written = 0;
    const auto refill = [&] {
        while (written < total && from.bytesToWrite() < backlog) {
            const qint64 at = written % pattern.size();
            const qint64 n = std::min({piece, total - written, pattern.size() - at});
            from.write(pattern.constData() + at, n);
            written += n;
        }
    };
    const auto take = [&] {
        if (queued)
            result.mostQueued = std::max(result.mostQueued, queued());
        const QByteArray bytes = to.readAll();
        qsizetype done = 0;
        while (done < bytes.size()) {
            const qint64 at = result.received % pattern.size();
            const qsizetype n = qsizetype(std::min<qint64>(bytes.size() - done, pattern.size() - at));
            if (std::memcmp(bytes.constData() + done, pattern.constData() + at, size_t(n)) != 0)
                result.intact = false;
            done += n;
            result.received += n;
        }
    };
    const QMetaObject::Connection writes = QObject::connect(&from, &QTcpSocket::bytesWritten, refill);
    const QMetaObject::Connection reads = QObject::connect(&to, &QTcpSocket::readyRead, take);
    QElapsedTimer timer;
    timer.start();
    refill();
    // Stalls (a byte budget dropping data) end the run after a minute without progress.
    qint64 lastReceived = -1;
    QElapsedTimer quiet;
    quiet.start();
    runUntil(
        [&] {
            if (result.received != lastReceived) {
                lastReceived = result.received;
                quiet.restart();
            }
            return result.received >= total || !result.intact || quiet.elapsed() > 60000;
        },
        600000);
    result.seconds = timer.nsecsElapsed() / 1e9;
    QObject::disconnect(writes);
    QObject::disconnect(reads);
    return result;
}

struct RoundTrips
{
    std::vector<double> ms;
    bool intact = true;
    double percentile(double p) const
    {
        if (ms.empty())
            return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const size_t at = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
        return sorted[at];
    }
};

// The joiner's game sends 100 bytes, the host's game sends them back as soon as it has them
// all, and the joiner's game sends the next once they are back. The first few are not counted.
RoundTrips roundTrips(const Pipe &pipe, int count, const QByteArray &pattern)
{
    constexpr int warmUp = 5;
    RoundTrips result;
    QByteArray atHost;
    QByteArray atJoiner;
    QByteArray message;
    int round = 0;
    QElapsedTimer timer;
    const auto send = [&] {
        const qsizetype at = (qsizetype(round) * 7919) % (pattern.size() - messageSize);
        message = pattern.mid(at, messageSize);
        timer.start();
        pipe.joiner->write(message);
    };
    const QMetaObject::Connection echo = QObject::connect(pipe.host, &QTcpSocket::readyRead, [&] {
        atHost += pipe.host->readAll();
        if (atHost.size() >= messageSize) {
            pipe.host->write(atHost.left(messageSize));
            atHost.remove(0, messageSize);
        }
    });
    const QMetaObject::Connection back = QObject::connect(pipe.joiner, &QTcpSocket::readyRead, [&] {
        atJoiner += pipe.joiner->readAll();
        if (atJoiner.size() < messageSize)
            return;
        const double ms = timer.nsecsElapsed() / 1e6;
        if (atJoiner.left(messageSize) != message)
            result.intact = false;
        atJoiner.remove(0, messageSize);
        if (round >= warmUp)
            result.ms.push_back(ms);
        ++round;
        if (round < count + warmUp)
            send();
    });
    send();
    runUntil([&] { return round >= count + warmUp || !result.intact; }, 20000 + count * 1000);
    QObject::disconnect(echo);
    QObject::disconnect(back);
    return result;
}

struct Figures
{
    Transfer toHost;
    Transfer toJoiner;
    RoundTrips trips;
    bool complete() const
    {
        return toHost.complete() && toJoiner.complete() && trips.intact && !trips.ms.empty();
    }
};

// The probes give the number of lines waiting in the joiner's and the host's lobby, when the
// pipe goes through them.
Figures measure(const char *label, const Pipe &pipe, qint64 bytes, int trips,
                const QByteArray &pattern, const QueueProbe &joinerQueue = {},
                const QueueProbe &hostQueue = {})
{
    Figures f;
    f.toHost = transfer(*pipe.joiner, *pipe.host, bytes, pattern, joinerQueue);
    f.toJoiner = transfer(*pipe.host, *pipe.joiner, bytes, pattern, hostQueue);
    f.trips = roundTrips(pipe, trips, pattern);
    const auto line = [label](const char *direction, const Transfer &t) {
        std::printf("%-7s %-13s %9.1f MB/s  (%lld of %lld bytes in %.3f s%s)", label, direction,
                    t.rate() / 1e6, (long long)t.received, (long long)t.sent, t.seconds,
                    t.complete() ? "" : t.intact ? ", INCOMPLETE" : ", CORRUPTED");
        if (t.mostQueued > 0)
            std::printf(", up to %lld lines queued in the sending lobby",
                        (long long)t.mostQueued);
        std::printf("\n");
    };
    line("joiner->host", f.toHost);
    line("host->joiner", f.toJoiner);
    std::printf("%-7s round trip    median %.3f ms, p90 %.3f ms, min %.3f, max %.3f "
                "(%zu trips%s)\n",
                label, f.trips.percentile(0.5), f.trips.percentile(0.9), f.trips.percentile(0),
                f.trips.percentile(1), f.trips.ms.size(), f.trips.intact ? "" : ", CORRUPTED");
    std::fflush(stdout);
    return f;
}

int fail(const char *what, LobbydProcess &lobbyd)
{
    std::fprintf(stderr, "%s\n--- lobbyd's log ---\n%s\n", what, qPrintable(lobbyd.log()));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnvironment env;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 mebibytes = argc > 1 ? std::atoll(argv[1]) : 64;
    const int tripCount = argc > 2 ? std::atoi(argv[2]) : 200;
    const qint64 bytes = mebibytes * 1024 * 1024;

    // The server with its default relay budget and log level; its catalogue has the game.
    env.writeConfig(testConfig());
    const QString cataloguePath = env.path(QStringLiteral("catalogue.txt"));
    {
        QFile file(cataloguePath);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("game:Dice:Dice Poker:1.0.0:/dicepoker/setup.exe\n");
    }
    LobbydProcess lobbyd;
    if (!lobbyd.start({QStringLiteral("--catalogue"), cataloguePath, QStringLiteral("--log-level"),
                       QStringLiteral("info")}))
        return fail("lobbyd did not start", lobbyd);
    // Both windows live in this process: the joiner's relay listens on one port, the host's
    // relay connects to the host's game on another.
    const quint16 gamePort = freeLoopbackPort();
    quint16 relayPort = freeLoopbackPort();
    while (relayPort == gamePort)
        relayPort = freeLoopbackPort();
    env.writeClientConfig(testKey, lobbyd.port(),
                          QStringLiteral("ModeratorCode=%1\nGamePort=%2\nRelayPort=%3\n")
                              .arg(testModeratorCode)
                              .arg(gamePort)
                              .arg(relayPort));
    const LobbyConfig &config = LobbyConfig::instance();
    if (config.gamePort != gamePort || config.relayPort != relayPort)
        return fail("the configuration was read before it was written", lobbyd);
    QDir().mkpath(env.path(QStringLiteral("data/Zorvik")));
    PrivateProfile registry(env.path(QStringLiteral("data/Zorvik/registry.ini")));
    // Any existing file does as the installed game: no program is ever started.
    registry.writeString(QStringLiteral("Software\\Zorvik\\Dice Poker"),
                         QStringLiteral("InstallPath"), QCoreApplication::applicationFilePath());
    registry.writeString(QStringLiteral("Software\\Zorvik\\Dice Poker"), QStringLiteral("Version"),
                         QStringLiteral("1.0.0"));

    RecordingPrompts prompts;
    prompts.answer = false;
    bool joinerGameStarted = false;
    Shell::setStarterForTesting([&](const QString &, const QStringList &arguments) {
        if (arguments.value(2) == QLatin1String("false"))
            joinerGameStarted = true;
        return true;
    });

    // The host's game: every connection to the game port, in order.
    QTcpServer hostGame;
    std::deque<QTcpSocket *> hostEnds;
    QObject::connect(&hostGame, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *end = hostGame.nextPendingConnection())
            hostEnds.push_back(end);
    });
    if (!hostGame.listen(QHostAddress::LocalHost, gamePort))
        return fail("the game port is taken", lobbyd);

    const QByteArray pattern = relayablePattern(1024 * 1024, config.scrambleKey);
    Figures direct;
    Figures relayed;
    {
        auto ann = std::make_unique<Player>(QStringLiteral("ann"));
        auto ben = std::make_unique<Player>(QStringLiteral("ben"));
        // The second window finds the process-wide game-link port taken; it gets its own, so
        // that it counts as running no game.
        if (!ben->lobby.hosting().gameLink().listen(freeLoopbackPort()))
            return fail("no game-link port for the second window", lobbyd);
        for (Player *p : {ann.get(), ben.get()}) {
            p->lobby.loginFlow().showloginbox();
            if (!runUntil([p] { return p->lobby.connection().LoggedIn(); }, setupPatience))
                return fail("a window did not log in", lobbyd);
        }
        QAction *assisted = ann->ui().menu_assisted;
        if (!assisted->isChecked())
            assisted->trigger();
        for (Player *p : {ann.get(), ben.get()}) {
            p->lobby.connection().JoinSubject(room);
            if (!runUntil([p] { return p->lobby.state().currentRoom == room; }, setupPatience))
                return fail("a window did not enter the game's room", lobbyd);
        }

        ann->lobby.hosting().button_hostClick();
        TextTree *tree = ben->ui().TreeView_gamelist;
        if (!runUntil(
                [tree] {
                    tree->settle();
                    return !tree->nodes(annsGame).isEmpty();
                },
                setupPatience))
            return fail("the hosted game did not reach the joiner", lobbyd);
        ben->lobby.hosting().joinit(annsGame);
        if (!runUntil([&] { return joinerGameStarted && ben->lobby.relay().isListening(); },
                      setupPatience))
            return fail("the join did not go to assisted hosting", lobbyd);

        QTcpSocket joinerGame;
        joinerGame.connectToHost(QHostAddress::LocalHost, relayPort);
        if (!runUntil([&] { return !hostEnds.empty(); }, setupPatience))
            return fail("the host's relay did not reach the host's game", lobbyd);
        const Pipe viaRelay{&joinerGame, hostEnds.front()};
        hostEnds.pop_front();

        QTcpSocket directGame;
        directGame.connectToHost(QHostAddress::LocalHost, gamePort);
        if (!runUntil([&] { return !hostEnds.empty(); }, setupPatience))
            return fail("the direct connection did not come up", lobbyd);
        const Pipe viaLoopback{&directGame, hostEnds.front()};
        hostEnds.pop_front();

        std::printf("relayed game data: %lld MiB each way, %d round trips of %d bytes; "
                    "send-flush interval %g ms\n",
                    (long long)mebibytes, tripCount, messageSize, flushMs);
        direct = measure("direct", viaLoopback, bytes, tripCount, pattern);
        relayed = measure(
            "relay", viaRelay, bytes, tripCount, pattern,
            [&ben] { return ben->lobby.connection().queuedLineCount(); },
            [&ann] { return ann->lobby.connection().queuedLineCount(); });

        // The second window's own game-link port was taken care of above.
        prompts.messages.removeAll(QStringLiteral("Check to make sure there is only one Lobby open"));
        if (!prompts.messages.isEmpty())
            std::printf("boxes shown: %s\n", qPrintable(prompts.messages.join(QStringLiteral("; "))));
        Shell::setStarterForTesting({});
    }

    const QString log = lobbyd.log();
    if (log.contains(QLatin1String("too fast")))
        std::printf("lobbyd dropped relayed data:\n%s\n", qPrintable(log));

    const auto rateRatio = [](const char *direction, const Transfer &relay, const Transfer &floor) {
        std::printf("ratio   %-13s relay/direct %.4f (the floor is %.0f times faster)\n",
                    direction, relay.rate() / std::max(floor.rate(), 1.0),
                    floor.rate() / std::max(relay.rate(), 1.0));
    };
    rateRatio("joiner->host", relayed.toHost, direct.toHost);
    rateRatio("host->joiner", relayed.toJoiner, direct.toJoiner);
    std::printf("ratio   round trip    relay/direct median %.0f, p90 %.0f (%.2f ms over the floor)\n",
                relayed.trips.percentile(0.5) / std::max(direct.trips.percentile(0.5), 1e-6),
                relayed.trips.percentile(0.9) / std::max(direct.trips.percentile(0.9), 1e-6),
                relayed.trips.percentile(0.5) - direct.trips.percentile(0.5));
    const double relayRate = std::min(relayed.toHost.rate(), relayed.toJoiner.rate());
    const bool rateMet = relayed.complete() && relayRate >= throughputGoal;
    const bool tripMet = relayed.complete() && relayed.trips.percentile(0.9) <= roundTripGoalMs;
    std::printf("goal    throughput >= %.0f MB/s both ways: %s (%.1f MB/s)\n", throughputGoal / 1e6,
                rateMet ? "met" : "MISSED", relayRate / 1e6);
    std::printf("goal    round trip <= %.0f ms (p90): %s (p90 %.2f ms, median %.2f ms)\n",
                roundTripGoalMs, tripMet ? "met" : "MISSED", relayed.trips.percentile(0.9),
                relayed.trips.percentile(0.5));
    return relayed.complete() && direct.complete() ? 0 : 1;
}
