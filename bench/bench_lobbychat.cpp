// Lobby-wide chat lines from other players through the whole receive path of the main
// window: framing, descrambling, dispatch, the ignore check, the colour, the word filter and
// the lobby-wide view.
//
//   bench_lobbychat [lines] [--shown] [--read BYTES]
//
// The lines arrive in reads of BYTES (default 4096). With --shown the window is shown on its
// "Lobby Chat" page and the event loop runs after every read, as it does between a socket's
// reads, so the view's painting counts too.
#include "ChatView.h"
#include "ConnectionInfoForm.h"
#include "EncryptIt.h"
#include "EntryListView.h"
#include "LobbyConfig.h"
#include "LoginFlow.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "Tlobby.h"
#include "WireText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    int lines = 100000;
    bool shown = false;
    qsizetype readSize = 4096;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shown") == 0)
            shown = true;
        else if (std::strcmp(argv[i], "--read") == 0 && i + 1 < argc)
            readSize = std::atoi(argv[++i]);
        else
            lines = std::atoi(argv[i]);
    }
    if (lines < 1 || readSize < 1) {
        std::fprintf(stderr, "usage: bench_lobbychat [lines] [--shown] [--read BYTES]\n");
        return 2;
    }
    const quint16 key = LobbyConfig::instance().scrambleKey;

    const char *const samples[] = {
        "SEND|player%1|GHAT|good game everyone, who wants a rematch?|clNavy",
        "SEND|player%1|GHAT|/me rolls the dice and hopes for sixes|$00336699",
        "SEND|player%1|GHAT|anyone up for a round of word blitz? damn fast one|clRed",
        "SEND|player%1|GHAT|gg|unreadable",
    };
    QByteArray stream;
    for (int i = 0; i < lines; ++i) {
        stream += Encrypt(toWire(QString::fromLatin1(samples[i % 4]).arg(i % 997)), key);
        stream += '\n';
    }

    Tlobby lobby;
    auto *listbox_ignored = lobby.findChild<EntryListView *>(QStringLiteral("listbox_ignored"));
    auto *listbox_alerts = lobby.findChild<ChatView *>(QStringLiteral("listbox_alerts"));
    if (!listbox_ignored || !listbox_alerts) {
        std::fprintf(stderr, "the main window has no listbox_ignored or listbox_alerts\n");
        return 1;
    }
    if (shown) {
        auto *pages = lobby.findChild<QStackedWidget *>(QStringLiteral("topPages"));
        auto *alertsPage = lobby.findChild<QWidget *>(QStringLiteral("panel_alerts"));
        if (!pages || !alertsPage) {
            std::fprintf(stderr, "the main window has no panel_alerts on topPages\n");
            return 1;
        }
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
        QCoreApplication::processEvents();
    }

    // After the activation, which starts the lists afresh.
    for (int i = 0; i < 50; ++i)
        listbox_ignored->addItem(QStringLiteral("pest%1").arg(i));
    listbox_ignored->addItem(QStringLiteral("player996"));

    QElapsedTimer timer;
    timer.start();
    for (qsizetype at = 0; at < stream.size(); at += readSize) {
        lobby.connection().receiveBytes(
            QByteArrayView(stream).sliced(at, std::min(readSize, stream.size() - at)));
        if (shown)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const double seconds = timer.nsecsElapsed() / 1e9;

    const qsizetype kept = listbox_alerts->lineCount();
    int ignored = 0;
    for (int i = 0; i < lines; ++i)
        ignored += i % 997 == 996;
    if (kept != lines - ignored) {
        std::fprintf(stderr, "lines shown: %lld, expected %d\n", qlonglong(kept), lines - ignored);
        return 1;
    }
    std::printf("lobby-wide chat lines: %d (%d from an ignored player)\n", lines, ignored);
    std::printf("receive to view: %.0f lines/s (goal 36000), %.3f s, window %s, reads of %lld "
                "bytes\n",
                lines / seconds, seconds, shown ? "shown" : "hidden", qlonglong(readSize));
    return 0;
}
