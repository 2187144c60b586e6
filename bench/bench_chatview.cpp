// 100,000 chat lines appended to the room view, shown at a usual size: the time of the first
// and of the last thousand lines, and the whole run's lines per second. Every line is kept.
//
// The event loop runs (and so the view repaints) once a frame of 16 ms has passed, as it would
// under a flood of lines arriving faster than the screen refreshes; "--every N" runs it after
// every N lines instead.
#include "ChatView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Processor time of this program, so other programs busy on the machine do not count
// against the view.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

const char *const samples[] = {
    "anyone up for a round of dice? i will host in a minute",
    "gg all, that was close",
    "Entered Word Blitz.",
    "who wants a rematch: winner stays on",
    "lol",
    "see you in the ladder room later, bring your best words",
};
const quint32 colors[] = {0x800000, 0x0000FF, 0xFF0000, 0x008000, 0x000080};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int lines = 100000;
    int every = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--every") == 0 && i + 1 < argc)
            every = std::atoi(argv[++i]);
        else
            lines = std::atoi(argv[i]);
    }

    ChatView view(ChatViewKind::RoomChat);
    view.resize(640, 360);
    view.show();
    QCoreApplication::processEvents();

    // Made up front, so the figures are the view's cost alone.
    QStringList text;
    text.reserve(lines);
    for (int i = 0; i < lines; ++i)
        text.append(QStringLiteral("player%1: %2").arg(i % 997).arg(QLatin1String(samples[i % 6])));

    QElapsedTimer whole;
    QElapsedTimer frame;
    QElapsedTimer thousand;
    double firstThousand = 0;
    const double cpuStart = cpuSeconds();
    double cpuFirstThousand = 0;
    double cpuLastStart = 0;
    whole.start();
    frame.start();
    thousand.start();
    for (int i = 0; i < lines; ++i) {
        if (i == lines - 1000) {
            thousand.restart();
            cpuLastStart = cpuSeconds();
        }
        view.appendNamedLine(text.at(i), colors[i % 5]);
        if (every > 0 ? (i + 1) % every == 0 : frame.hasExpired(16)) {
            QCoreApplication::processEvents();
            frame.restart();
        }
        if (i + 1 == 1000) {
            // Ended by a paint, as the last thousand are: the two compare alike.
            QCoreApplication::processEvents();
            frame.restart();
            firstThousand = thousand.nsecsElapsed() / 1e6;
            cpuFirstThousand = (cpuSeconds() - cpuStart) * 1e3;
        }
    }
    QCoreApplication::processEvents();
    const double lastThousand = thousand.nsecsElapsed() / 1e6;
    const double seconds = whole.nsecsElapsed() / 1e9;
    const double cpuLastThousand = (cpuSeconds() - cpuLastStart) * 1e3;
    const double cpuWhole = cpuSeconds() - cpuStart;

    std::printf("chat view: %d lines appended (%lld kept), event loop %s\n", lines,
                qlonglong(view.lineCount()),
                every > 0 ? qPrintable(QStringLiteral("every %1 lines").arg(every))
                          : "every 16 ms");
    std::printf("                         wall clock        processor time\n");
    std::printf("  first thousand lines: %8.1f ms       %8.1f ms\n", firstThousand,
                cpuFirstThousand);
    std::printf("  last thousand lines:  %8.1f ms       %8.1f ms\n", lastThousand, cpuLastThousand);
    std::printf("  last / first:         %8.2fx         %8.2fx   (goal 2x or less)\n",
                lastThousand / firstThousand, cpuLastThousand / cpuFirstThousand);
    std::printf("  whole run:            %8.2f s        %8.2f s\n", seconds, cpuWhole);
    std::printf("  lines per second:     %8.0f          %8.0f     (goal 36000 or more)\n",
                lines / seconds, lines / cpuWhole);
    return 0;
}
