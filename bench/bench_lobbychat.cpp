// Lobby-wide chat lines from other players through the whole receive path of the main
// window: framing, descrambling, dispatch, the ignore check, the colour, the word filter and
// the lobby-wide view.
#include "ChatView.h"
#include "EncryptIt.h"
#include "EntryListView.h"
#include "LobbyConfig.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "Tlobby.h"
#include "WireText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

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
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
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
    for (int i = 0; i < 50; ++i)
        listbox_ignored->addItem(QStringLiteral("pest%1").arg(i));
    listbox_ignored->addItem(QStringLiteral("player996"));

    constexpr qsizetype readSize = 4096;
    QElapsedTimer timer;
    timer.start();
    for (qsizetype at = 0; at < stream.size(); at += readSize)
        lobby.connection().receiveBytes(
            QByteArrayView(stream).sliced(at, std::min(readSize, stream.size() - at)));
    const double seconds = timer.nsecsElapsed() / 1e9;

    const int shown = listbox_alerts->document()->blockCount() - 1;
    int ignored = 0;
    for (int i = 0; i < lines; ++i)
        ignored += i % 997 == 996;
    if (shown != lines - ignored) {
        std::fprintf(stderr, "lines shown: %d, expected %d\n", shown, lines - ignored);
        return 1;
    }
    std::printf("lobby-wide chat lines: %d (%d from an ignored player)\n", lines, ignored);
    std::printf("receive to view: %.0f lines/s (goal 36000)\n", lines / seconds);
    return 0;
}
