// A game installer's transfer: a 50 MB file served by zvsite, fetched by the curl program
// ("curl -s -o FILE URL") and by the lobby's download window (getbuttonClick, through the
// Downloads subsystem and HttpDownload), taking turns, for a number of rounds. Only the
// transfer is timed: the window's clock stops when the last byte is reported, before the
// signature check (the site serves no signature, so the install stops there). Prints MB/s
// (10^6 bytes a second) for both, the window's share of curl's speed against the goal of at
// least half, and the longest gap of a 10 ms timer of the window's thread during its
// transfers.
//
//   bench_download [rounds] [MB]
#include "Downloads.h"
#include "DownloadWindow.h"
#include "GamesCatalogue.h"
#include "HttpDownload.h"
#include "Prompts.h"
#include "Tlobby.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const QString gameName = QStringLiteral("Bench");

double mbPerSecond(qint64 bytes, qint64 nanoseconds)
{
    return nanoseconds > 0 ? bytes / (nanoseconds / 1e9) / 1e6 : 0;
}

// The best of the rounds: the run least disturbed by the other work of a shared machine.
double best(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

bool writeRandomFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()),
                                              block.size() / 4);
        const qint64 n = std::min<qint64>(left, block.size());
        if (file.write(block.constData(), n) != n)
            return false;
        left -= n;
    }
    return true;
}

// Time of one curl run in nanoseconds; -1 when it failed.
qint64 curlRun(const QString &curl, const QString &url, const QString &out, qint64 size)
{
    QFile::remove(out);
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(curl, {"-s", "-o", out, url});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    const qint64 elapsed = clock.nsecsElapsed();
    return QFileInfo(out).size() == size ? elapsed : -1;
}

struct WindowRun
{
    qint64 nanoseconds = -1;
    qint64 longestGapMs = 0;
};

// One transfer by the download window, with a 10 ms timer ticking on the window's thread.
WindowRun windowRun(Downloads &downloads, HttpDownload &http, const QString &target, qint64 size)
{
    WindowRun run;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(10);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.longestGapMs = std::max(run.longestGapMs, sinceTick.restart());
    });
    QEventLoop loop;
    // The last byte reported ends the transfer; the finish (signature check) is not timed.
    QMetaObject::Connection lastByte =
        QObject::connect(&http, &HttpDownload::progress, [&](qint64 received, qint64) {
            if (received == size && run.nanoseconds < 0)
                run.nanoseconds = clock.nsecsElapsed();
        });
    QMetaObject::Connection end = QObject::connect(
        &http, &HttpDownload::finished, &loop,
        [&](HttpDownload::Outcome outcome, int, const QString &error) {
            if (outcome != HttpDownload::Outcome::Success) {
                std::fprintf(stderr, "the window's download failed: %s\n", qPrintable(error));
                run.nanoseconds = -1;
            } else if (run.nanoseconds < 0) {
                run.nanoseconds = clock.nsecsElapsed();
            }
            loop.quit();
        });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    sinceTick.start();
    ticker.start();
    clock.start();
    downloads.downloadWindow()->getbutton->click();
    loop.exec();
    ticker.stop();
    QObject::disconnect(lastByte);
    QObject::disconnect(end);
    if (QFileInfo(target).size() != size)
        run.nanoseconds = -1;
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const qint64 size = qint64(argc > 2 ? std::max(1, std::atoi(argv[2])) : 50) * 1000 * 1000;

    // The window's settings, data folder and downloads go to a folder of their own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        std::printf("bench_download: skipped, the curl program is not installed\n");
        return 0;
    }

    const QString site = home.filePath("site");
    if (!QDir().mkpath(site) || !writeRandomFile(site + "/big.bin", size)) {
        std::fprintf(stderr, "bench_download: cannot write the file to serve\n");
        return 1;
    }
    QProcess zvsite;
    zvsite.start(QStringLiteral(ZVSITE_PATH), {"--root", site, "--port", "0"});
    QByteArray said;
    while (zvsite.waitForStarted(10000) && !said.contains('\n') && zvsite.waitForReadyRead(10000))
        said += zvsite.readAllStandardOutput();
    const uint port = QRegularExpression(QStringLiteral("listening on [^:]+:(\\d+)"))
                          .match(QString::fromUtf8(said))
                          .captured(1)
                          .toUInt();
    if (port == 0) {
        std::fprintf(stderr, "bench_download: zvsite did not start\n");
        return 1;
    }
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(port);

    const QString conf = home.filePath("lobby.conf");
    QFile file(conf);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("[Build]\nGameLinkPort=0\nSite=%1\n").arg(address).toUtf8());
    file.close();
    qputenv("ZORVIK_CONF", conf.toUtf8());

    RecordingPrompts prompts;
    Tlobby lobby;
    lobby.gamesCatalogue().addgame("game:Dice:" + gameName + ":1.0.0:/big.bin");
    Downloads &downloads = lobby.downloads();
    downloads.downloadpopup("get_" + gameName);
    if (downloads.url() != address + "/big.bin") {
        std::fprintf(stderr, "bench_download: the window would fetch %s\n",
                     qPrintable(downloads.url()));
        return 1;
    }
    auto *http = lobby.findChild<HttpDownload *>(QStringLiteral("HttpCli1"));
    if (!http) {
        std::fprintf(stderr, "bench_download: the lobby has no HttpCli1\n");
        return 1;
    }
    const QString windowTarget = QDir(QStandardPaths::writableLocation(
                                          QStandardPaths::GenericDataLocation))
                                     .filePath("Zorvik/big.bin");

    std::printf("a %.0f MB file from zvsite on loopback, %d rounds\n", size / 1e6, rounds);
    std::vector<double> curlSpeeds;
    std::vector<double> windowSpeeds;
    qint64 longestGap = 0;
    for (int r = 1; r <= rounds; ++r) {
        const qint64 curlNs = curlRun(curl, address + "/big.bin", home.filePath("curl.bin"), size);
        const WindowRun window = windowRun(downloads, *http, windowTarget, size);
        if (curlNs < 0 || window.nanoseconds < 0) {
            std::fprintf(stderr, "bench_download: round %d failed (%s)\n", r,
                         curlNs < 0 ? "curl" : "window");
            return 1;
        }
        curlSpeeds.push_back(mbPerSecond(size, curlNs));
        windowSpeeds.push_back(mbPerSecond(size, window.nanoseconds));
        longestGap = std::max(longestGap, window.longestGapMs);
        std::printf("round %d: curl %7.1f MB/s, window %7.1f MB/s, 10 ms timer's longest gap "
                    "%lld ms\n",
                    r, curlSpeeds.back(), windowSpeeds.back(),
                    static_cast<long long>(window.longestGapMs));
    }
    const double ratio = best(windowSpeeds) / best(curlSpeeds);
    std::printf("best: curl %.1f MB/s, window %.1f MB/s, ratio %.2f (goal >= 0.50: %s)\n",
                best(curlSpeeds), best(windowSpeeds), ratio, ratio >= 0.5 ? "met" : "NOT met");
    std::printf("the window's thread: longest gap of a 10 ms timer during the transfers %lld ms\n",
                static_cast<long long>(longestGap));
    zvsite.kill();
    zvsite.waitForFinished(10000);
    return 0;
}
