// A room join carrying a whole server's players, through the receive path (framing,
// descrambling, dispatch) into the main window's player lists and rooms tree, up to the
// one repaint after it. Two mixes of players: a quarter of them in the joined room and the
// rest spread over other rooms, and everyone in the joined room (as bench/compare_hexchat
// sends it). Reports the best and worst of the rounds for each size, milliseconds per 1,000
// records, and the resident memory each listed player costs: the growth of VmRSS over a join
// of the larger size in a fresh process, divided by its players. With BENCH_PHASES set, also
// the time of each phase (receive, the burst's end, painting).
//
//   bench_playerlists [rounds] [size size]
//   bench_playerlists --memory quarter|all N     (the memory figure alone, one join)
#include "ConnectionInfoForm.h"
#include "EncryptIt.h"
#include "EntryListView.h"
#include "LoginFlow.h"
#include "ProcStatus.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "TextTree.h"
#include "Tlobby.h"
#include "WireText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr quint16 key = 0x1B5A;
const QStringList rooms = {"Glimmix", "Tullop", "Dicenook", "Lobby Chat"};

enum class Mix
{
    Quarter, // a quarter in the joined room, the rest in three others
    All      // everyone in the joined room
};

QByteArray scrambled(const QString &line)
{
    return Encrypt(toWire(line), key) + '\n';
}

// "JOINSUBJECT|Glimmix|record|record|...", one in sixteen players hosting a game in the
// room they are in.
QByteArray joinLine(int players, Mix mix)
{
    QString line = QStringLiteral("JOINSUBJECT|Glimmix");
    line.reserve(qsizetype(players) * 40);
    for (int i = 0; i < players; ++i) {
        const QString room = mix == Mix::All ? rooms.first() : rooms.at(i % rooms.size());
        const QString game =
            (i % 16 == 0) ? QStringLiteral("host%1 - %2").arg(i / 64).arg(room) : QString();
        line += QStringLiteral("|player%1+%2+%3+%4")
                    .arg(qint64(i) * 7919 % players)
                    .arg(i % 242)
                    .arg(room, game);
    }
    return scrambled(line);
}

struct Join
{
    double ms = 0;
    qint64 growthKb = 0; // VmRSS after the repaint minus before the first byte
};

struct Views
{
    EntryListView *lbnames;
    EntryListView *listbox_gameroom;
    TextTree *lbsubjects;
    TextTree *TreeView_gamelist;
};

// The measured part, a function of its own so that a profiler can be told to count only it
// (valgrind --tool=callgrind --toggle-collect='*receiveAndShow*'): the bytes go in as the
// socket hands them over, in 64 KiB reads, the burst ends, the views repaint. Gives the time
// of each phase in milliseconds.
Q_NEVER_INLINE std::array<double, 3> receiveAndShow(TQuarnConnection &quarn,
                                                    const QByteArray &bytes, const Views &views)
{
    QElapsedTimer timer;
    timer.start();
    for (qsizetype at = 0; at < bytes.size(); at += 65536)
        quarn.receiveBytes(
            QByteArrayView(bytes).sliced(at, qMin<qsizetype>(65536, bytes.size() - at)));
    const double received = timer.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents(); // the end of the burst
    const double settled = timer.nsecsElapsed() / 1e6;
    views.lbnames->viewport()->repaint();
    views.listbox_gameroom->viewport()->repaint();
    views.lbsubjects->viewport()->repaint();
    views.TreeView_gamelist->viewport()->repaint();
    const double painted = timer.nsecsElapsed() / 1e6;
    return {received, settled - received, painted - settled};
}

// Joins in the given window; the window stays as the join left it.
Join join(Tlobby &lobby, int players, Mix mix)
{
    // The login window the activation opens is declined at once: the bytes come from here. It
    // is done with before the timing starts.
    bool loginAsked = false;
    lobby.loginFlow().runLoginWindow = [&loginAsked](TfrmConnectionInfo &) {
        loginAsked = true;
        return int(QDialog::Rejected);
    };
    TQuarnConnection &quarn = lobby.connection();
    quarn.setOnDecryptString([](QByteArray &s) { s = Decrypt(std::move(s), key); });
    auto *lbnames = lobby.findChild<EntryListView *>(QStringLiteral("lbnames"));
    auto *listbox_gameroom = lobby.findChild<EntryListView *>(QStringLiteral("listbox_gameroom"));
    auto *lbsubjects = lobby.findChild<TextTree *>(QStringLiteral("lbsubjects"));
    auto *TreeView_gamelist = lobby.findChild<TextTree *>(QStringLiteral("TreeView_gamelist"));
    if (!lbnames || !listbox_gameroom || !lbsubjects || !TreeView_gamelist) {
        std::fprintf(stderr, "the main window lacks one of its player views\n");
        std::exit(1);
    }
    lobby.show();
    QCoreApplication::processEvents();
    QElapsedTimer activation;
    activation.start();
    while (!loginAsked && activation.elapsed() < 1000)
        QCoreApplication::processEvents();
    quarn.receiveBytes(scrambled(
        QStringLiteral("GAMES|game:Word:Glimmix:2.1.4:/g.exe/r/game:Word:Tullop:1.3.0:/t.exe/r/"
                       "game:Dice:Dicenook:2.2.0:/d.exe")));
    QCoreApplication::processEvents();
    const QByteArray bytes = joinLine(players, mix);

    const qint64 before = procStatus(0);
    const auto [received, settled, painted] =
        receiveAndShow(quarn, bytes, {lbnames, listbox_gameroom, lbsubjects, TreeView_gamelist});
    const double ms = received + settled + painted;
    if (qEnvironmentVariableIsSet("BENCH_PHASES"))
        std::printf("  receive %.1f, settle %.1f, paint %.1f\n", received, settled, painted);
    const qint64 after = procStatus(0);
    if (lbnames->count() != players)
        std::fprintf(stderr, "online list holds %d of %d players\n", lbnames->count(), players);
    return {ms, after - before};
}

Join join(int players, Mix mix)
{
    Tlobby lobby;
    return join(lobby, players, mix);
}

const char *mixName(Mix mix)
{
    return mix == Mix::All ? "all" : "quarter";
}

// The memory figure from a process of its own: freed memory of earlier rounds would be used
// again and hide part of the growth.
double bytesPerPlayer(const char *program, Mix mix, int players)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QString::fromLocal8Bit(program),
        {QStringLiteral("--memory"), QLatin1String(mixName(mix)), QString::number(players)});
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        std::fprintf(stderr, "the memory run failed: %s\n", qPrintable(child.errorString()));
        return -1;
    }
    bool ok = false;
    const double bytes = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? bytes : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The window's settings and locks go to a folder of its own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    const QString conf = home.filePath("lobby.conf");
    QFile file(conf);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("[Build]\nScrambleKey=%1\nGameLinkPort=0\n").arg(key).toUtf8());
    file.close();
    qputenv("ZORVIK_CONF", conf.toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RecordingPrompts prompts;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    if (argc == 4 && std::strcmp(argv[1], "--memory") == 0) {
        qunsetenv("BENCH_PHASES"); // the figure is all this prints
        const Mix mix = std::strcmp(argv[2], "all") == 0 ? Mix::All : Mix::Quarter;
        const int players = std::max(1, std::atoi(argv[3]));
        // The window stays up to the end: what is live then is what the join keeps (heaptrack
        // lists it as not freed), and taking it down would only add time.
        auto *lobby = new Tlobby;
        std::printf("%.1f\n", join(*lobby, players, mix).growthKb * 1024.0 / players);
        std::fflush(stdout);
        std::_Exit(0);
    }

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::printf("player records in one room join, whole receive path into the lists\n");
    QList<int> sizes = {10000, 100000};
    if (argc > 2)
        sizes = {std::max(1, std::atoi(argv[2])), std::max(1, std::atoi(argv[3 < argc ? 3 : 2]))};
    for (Mix mix : {Mix::Quarter, Mix::All}) {
        std::printf("%s\n", mix == Mix::All ? "everyone in the joined room:"
                                            : "a quarter in the joined room:");
        double perThousand[2] = {};
        int index = 0;
        for (int players : sizes) {
            double best = 1e30;
            double worst = 0;
            for (int r = 0; r < rounds; ++r) {
                const double ms = join(players, mix).ms;
                best = std::min(best, ms);
                worst = std::max(worst, ms);
            }
            perThousand[index++] = best / (players / 1000.0);
            std::printf("%9d records: %8.1f ms (worst %.1f), %6.2f ms per 1,000 records\n", players,
                        best, worst, best / (players / 1000.0));
        }
        std::printf("  ratio per 1,000 records, %d to %d: %.2f\n", sizes[1], sizes[0],
                    perThousand[1] / perThousand[0]);
        std::printf("  resident memory per listed player (VmRSS growth over a join of %d, "
                    "fresh process): %.0f bytes\n",
                    sizes[1], bytesPerPlayer(argv[0], mix, sizes[1]));
    }
    return 0;
}
