// Lines per second through the receive path (framing, descrambling, dispatch to a handler),
// next to a bare loop that only finds the line feeds in the same bytes.
#include "EncryptIt.h"
#include "QuarnConnection.h"
#include "WireText.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr quint16 key = 0x1B5A;

QByteArray makeStream(int lines)
{
    const char *const samples[] = {
        "SEND|player%1|GHAT|good game everyone, who wants a rematch?|clNavy",
        "SEND|player%1|CHAT|anyone up for a round of dice? i will host|clRed",
        "ADDGUEST|player%1+12+Word Blitz+player7 - Word Blitz",
        "REMOVEGUEST|player%1",
        "SEND|player%1|PMES|see you in the ladder room later 14:02",
    };
    QByteArray stream;
    for (int i = 0; i < lines; ++i) {
        const QString line = QString::fromLatin1(samples[i % 5]).arg(i % 997);
        stream += Encrypt(toWire(line), key);
        stream += '\n';
    }
    return stream;
}

// Keeps the fastest round, since interruptions by other work can only make a round slower.
template <typename F> double bestSeconds(int rounds, F &&run)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 500000;
    const QByteArray stream = makeStream(lines);
    constexpr qsizetype readSize = 4096;

    // Being volatile, the store counts as a visible effect, so the compiler can't discard the scan
    // of a round whose result is overwritten by the next.
    volatile qsizetype sink = 0;
    const double floorSeconds = bestSeconds(5, [&] {
        qsizetype found = 0;
        for (qsizetype at = 0; at < stream.size(); at += readSize) {
            const qsizetype end = std::min(stream.size(), at + readSize);
            for (qsizetype i = at; i < end; ++i)
                found += stream[i] == '\n';
        }
        sink = found;
    });

    qsizetype handled = 0;
    const double pathSeconds = bestSeconds(5, [&] {
        TQuarnConnection connection;
        connection.setOnDecryptString([](QByteArray &s) { s = Decrypt(std::move(s), key); });
        // Functors connected without a context object run directly inside the emit, so counting
        // needs no event loop, and main never starts one.
        auto count = [&](const QString &text, const QString &) { handled += text.size() > 0; };
        QObject::connect(&connection, &TQuarnConnection::OnGhatReceived, count);
        QObject::connect(&connection, &TQuarnConnection::OnChatReceived, count);
        QObject::connect(&connection, &TQuarnConnection::OnPmesReceived, count);
        QObject::connect(&connection, &TQuarnConnection::OnAddUser,
                         [&](const QString &t) { handled += t.size() > 0; });
        QObject::connect(&connection, &TQuarnConnection::OnRemoveUser,
                         [&](const QString &t) { handled += t.size() > 0; });
        // Pieces are cut without regard to line ends, so a line may span two calls. A 10000-byte
        // stream goes in as 4096, 4096 and 1808 bytes.
        for (qsizetype at = 0; at < stream.size(); at += readSize)
            connection.receiveBytes(
                QByteArrayView(stream).sliced(at, std::min(readSize, stream.size() - at)));
    });
    // handled adds up over all rounds, so the 5 must match the round count passed to bestSeconds:
    // 500000 lines need 2500000. sink holds one round's count, and would exceed lines if
    // scrambling produced a line feed inside a line.
    if (handled != qsizetype(lines) * 5 || sink != lines) {
        std::fprintf(stderr, "lost lines: handled %lld of %d\n", (long long)handled / 5, lines);
        return 1;
    }

    std::printf("lines: %d, bytes: %lld\n", lines, (long long)stream.size());
    std::printf("floor (find line feeds): %.0f lines/s\n", lines / floorSeconds);
    std::printf("receive, descramble, dispatch: %.0f lines/s\n", lines / pathSeconds);
    std::printf("ratio: %.2fx the floor's time\n", pathSeconds / floorSeconds);
    return 0;
}
