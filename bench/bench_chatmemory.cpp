// The resident memory a kept chat line costs: a flood of lobby-wide chat lines (60 characters
// of text each, as bench/lobby_burst_server sends them) through the main window's whole
// receive path into the lobby-wide view, which keeps every line. Prints the growth of VmRSS
// over the flood divided by the lines kept, and the time the flood took.
//
//   bench_chatmemory [lines] [--shown]
//
// lines defaults to 1,000,000. With --shown the window is shown on its "Lobby Chat" page and
// the event loop runs after every read, so the view also paints as the lines arrive. The
// stream is made piece by piece as it is fed, so only the view grows.
#include "ChatView.h"
#include "ConnectionInfoForm.h"
#include "EncryptIt.h"
#include "LobbyConfig.h"
#include "LoginFlow.h"
#include "ProcStatus.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "Tlobby.h"
#include "WireText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char chatText[] = "good game everyone, who wants a rematch? dice at eight, gl!!";
static_assert(sizeof(chatText) - 1 == 60);
const char *const colours[] = {"clNavy", "$00336699", "clRed", "clGreen"};

// Lines [from, to) of the flood, scrambled and framed as the server sends them.
QByteArray piece(int from, int to, quint16 key)
{
    QByteArray out;
    for (int i = from; i < to; ++i) {
        const QString line = QStringLiteral("SEND|player%1|GHAT|%2|%3")
                                 .arg(i % 997)
                                 .arg(QLatin1String(chatText), QLatin1String(colours[i % 4]));
        out += Encrypt(toWire(line), key);
        out += '\n';
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    // The window reads and writes its settings: keep them out of the real home folder.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("ZORVIK_CONF", (home.path() + "/lobby.conf").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RecordingPrompts prompts;
    int lines = 1000000;
    bool shown = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shown") == 0)
            shown = true;
        else
            lines = std::atoi(argv[i]);
    }
    if (lines < 1) {
        std::fprintf(stderr, "usage: bench_chatmemory [lines] [--shown]\n");
        return 2;
    }
    const quint16 key = LobbyConfig::instance().scrambleKey;

    Tlobby lobby;
    auto *alerts = lobby.findChild<ChatView *>(QStringLiteral("listbox_alerts"));
    auto *pages = lobby.findChild<QStackedWidget *>(QStringLiteral("topPages"));
    auto *alertsPage = lobby.findChild<QWidget *>(QStringLiteral("panel_alerts"));
    if (!alerts || !pages || !alertsPage) {
        std::fprintf(stderr, "the main window has no listbox_alerts on a topPages page\n");
        return 1;
    }
    if (shown) {
        pages->setCurrentWidget(alertsPage);
        // The login window the activation opens is declined at once: the lines come from
        // here.
        bool loginAsked = false;
        lobby.loginFlow().runLoginWindow = [&loginAsked](TfrmConnectionInfo &) {
            loginAsked = true;
            return int(QDialog::Rejected);
        };
        lobby.show();
        QElapsedTimer activation;
        activation.start();
        while (!loginAsked && activation.elapsed() < 1000)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();

    // A first thousand lines, outside the figures: the fonts, the view's first layout and
    // the allocator's first arenas are no cost of the lines that follow.
    constexpr int warmUp = 1000;
    lobby.connection().receiveBytes(piece(0, warmUp, key));
    QCoreApplication::processEvents();

    constexpr int linesPerRead = 800; // about 64 KiB, a loopback socket's read
    const qint64 before = procStatus(0);
    QElapsedTimer timer;
    timer.start();
    for (int at = 0; at < lines; at += linesPerRead) {
        lobby.connection().receiveBytes(
            piece(warmUp + at, warmUp + std::min(lines, at + linesPerRead), key));
        if (shown)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const qint64 after = procStatus(0);

    const qsizetype kept = alerts->lineCount() - warmUp;
    if (kept != lines) {
        std::fprintf(stderr, "lines kept: %lld, expected %d\n", qlonglong(kept), lines);
        return 1;
    }
    std::printf("lobby-wide chat flood: %d lines of %d characters kept, window %s\n", lines,
                int(sizeof(chatText) - 1), shown ? "shown" : "hidden");
    std::printf("  VmRSS before %lld KiB, after %lld KiB\n", before, after);
    std::printf("  resident growth per kept line: %.0f bytes (goal under 300)\n",
                double(after - before) * 1024.0 / lines);
    std::printf("  flood time: %.2f s (%.0f lines/s)\n", seconds, lines / seconds);
    return 0;
}
