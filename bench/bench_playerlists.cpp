// A room join carrying a whole server's players, through the receive path (framing,
// descrambling, dispatch) into the main window's player lists and rooms tree, up to the
// one repaint after it. Reports milliseconds per 1,000 records for each size; with
// BENCH_PHASES set, also the time of each phase (receive, the burst's end, painting).
//
//   bench_playerlists [rounds] [size size]
#include "ConnectionInfoForm.h"
#include "EncryptIt.h"
#include "EntryListView.h"
#include "LoginFlow.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "TextTree.h"
#include "Tlobby.h"
#include "WireText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr quint16 key = 0x1B5A;
const QStringList rooms = {"Glimmix", "Tullop", "Dicenook", "Lobby Chat"};

QByteArray scrambled(const QString &line)
{
    return Encrypt(toWire(line), key) + '\n';
}

// "JOINSUBJECT|Glimmix|record|record|...": a quarter of the players in the joined room, some
// of those in hosted games, the rest spread over the other rooms.
QByteArray joinLine(int players)
{
    QString line = QStringLiteral("JOINSUBJECT|Glimmix");
    line.reserve(players * 40);
    for (int i = 0; i < players; ++i) {
        const QString room = rooms.at(i % rooms.size());
        const QString game =
            (i % 16 == 0) ? QStringLiteral("host%1 - %2").arg(i / 64).arg(room) : QString();
        line += QStringLiteral("|player%1+%2+%3+%4")
                    .arg(i * 7919 % players)
                    .arg(i % 242)
                    .arg(room, game);
    }
    return scrambled(line);
}

double joinMilliseconds(int players)
{
    Tlobby lobby;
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
    const QByteArray bytes = joinLine(players);

    QElapsedTimer timer;
    timer.start();
    // As the socket hands it over: 64 KiB reads.
    for (qsizetype at = 0; at < bytes.size(); at += 65536)
        quarn.receiveBytes(
            QByteArrayView(bytes).sliced(at, qMin<qsizetype>(65536, bytes.size() - at)));
    const double t1 = timer.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents(); // the end of the burst
    const double t2 = timer.nsecsElapsed() / 1e6;
    lbnames->viewport()->repaint();
    listbox_gameroom->viewport()->repaint();
    lbsubjects->viewport()->repaint();
    TreeView_gamelist->viewport()->repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (qEnvironmentVariableIsSet("BENCH_PHASES"))
        std::printf("  receive %.1f, settle %.1f, paint %.1f\n", t1, t2 - t1, ms - t2);
    if (lbnames->count() != players)
        std::fprintf(stderr, "online list holds %d of %d players\n", lbnames->count(), players);
    return ms;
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

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("player records in one room join, whole receive path into the lists\n");
    double perThousand[2] = {};
    int index = 0;
    QList<int> sizes = {10000, 100000};
    if (argc > 2)
        sizes = {std::atoi(argv[2]), std::atoi(argv[3 < argc ? 3 : 2])};
    for (int players : sizes) {
        double best = 1e30;
        for (int r = 0; r < rounds; ++r)
            best = std::min(best, joinMilliseconds(players));
        perThousand[index++] = best / (players / 1000.0);
        std::printf("%7d records: %8.1f ms, %6.2f ms per 1,000 records\n", players, best,
                    best / (players / 1000.0));
    }
    std::printf("ratio per 1,000 records, 100,000 to 10,000: %.2f\n",
                perThousand[1] / perThousand[0]);
    return 0;
}
