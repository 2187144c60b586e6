// zvgame: a small dice game that stands in for the game programs the lobby starts.
#include "DiceMatch.h"
#include "GameOptions.h"
#include "GameWindow.h"
#include "LobbyConfig.h"
#include "LobbyLink.h"
#include "MatchTranscript.h"
#include "NamedLock.h"
#include "PeerConnector.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// In a window the rounds go at a pace a player can follow, and the result stays a while.
constexpr int windowRoundDelayMs = 1000;
constexpr int resultShownMs = 8000;

// Flushed at once because stdout is held back in a buffer when it goes to a pipe or file, and a
// program reading along would see the lines late.
void say(FILE *stream, const QString &text)
{
    std::fprintf(stream, "zvgame: %s\n", qPrintable(text));
    std::fflush(stream);
}

// An offscreen or minimal Qt platform counts as no display even when DISPLAY is set. Only the
// start of the value is compared, since options may follow the platform's name after a colon.
bool displayAvailable()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.startsWith(QLatin1String("offscreen")) ||
        platform.startsWith(QLatin1String("minimal")))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

// Returns 0 for help or a match played to its end, 2 for a refused command line, and 1 for a
// transcript that cannot be opened, a port that cannot be listened on or a match that ended early.
int main(int argc, char *argv[])
{
    // Collected by hand because QCoreApplication::arguments() needs an application object, and
    // which kind to make depends on the options parsed here.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (parsed.helpRequested) {
        const QCoreApplication app(argc, argv);
        std::fputs(qPrintable(helpText()), stdout);
        return 0;
    }
    if (!parsed.options) {
        say(stderr, parsed.error);
        std::fprintf(stderr, "%s\n", qPrintable(usageLine()));
        return 2;
    }
    const GameOptions options = *parsed.options;

    // Without a display the game is played all the same, only unseen.
    const bool windowed = !options.headless && displayAvailable();
    // Declared ahead of the window, match and sockets, so it is destroyed after them; widgets must
    // not outlive their QApplication.
    std::unique_ptr<QCoreApplication> app;
    if (windowed)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zvgame"));

    // Tells the lobby a game runs, for as long as this process lives.
    const NamedLock lock(QStringLiteral("kivroz"));
    if (!lock.isHeld())
        say(stderr, QStringLiteral("cannot take the games' lock; the lobby will not know that "
                                   "a game runs"));

    const LobbyConfig &config = LobbyConfig::instance();
    LobbyLink link;
    link.open(config.gameLinkPort);

    MatchTranscript transcript;
    QString error;
    // Opened before any contact with the other player, so a bad path ends the program without
    // leaving an opponent in a match that cannot be recorded.
    if (!transcript.open(options.transcriptPath, &error)) {
        say(stderr, error);
        return 1;
    }

    // Unseen games get a delay of 0, as nobody has to follow the rounds.
    DiceMatch match({options.playerName, options.hosting, options.rounds,
                     windowed ? windowRoundDelayMs : 0, config.scrambleKey});
    PeerConnector connector;
    // Connected before listen() or connectTo() is called further down, so no outcome of the
    // connector can be missed.
    QObject::connect(&connector, &PeerConnector::connected, &match, &DiceMatch::play);
    QObject::connect(&connector, &PeerConnector::failed, &match, &DiceMatch::abandon);

    std::unique_ptr<GameWindow> window;
    bool windowClosed = false;
    if (windowed) {
        window = std::make_unique<GameWindow>(options.playerName, options.hosting);
        QObject::connect(window.get(), &GameWindow::closed, app.get(), [&] {
            // Set before abandon(), so that if the ended handler runs from within that call it
            // takes the branch without a window and does not show a result in one that is closing.
            // Closing while the result is on show quits without waiting out resultShownMs.
            windowClosed = true;
            match.abandon(QStringLiteral("the window was closed before the match was over"));
            app->quit();
        });
    }

    // The handlers from here on capture main's local variables by reference, which holds because
    // those stay alive until app->exec() has returned. The transcript is written whether or not
    // there is a window.
    QObject::connect(&match, &DiceMatch::messageSent, app.get(),
                     [&](const QByteArray &message) { transcript.addMessage(true, message); });
    QObject::connect(&match, &DiceMatch::messageReceived, app.get(),
                     [&](const QByteArray &message) { transcript.addMessage(false, message); });
    QObject::connect(&match, &DiceMatch::started, app.get(),
                     [&](const QString &host, const QString &joiner, int rounds) {
                         transcript.addLine(MatchText::header(host, joiner, rounds));
                         if (window)
                             window->showMatch(host, joiner, rounds);
                     });
    QObject::connect(&match, &DiceMatch::roundPlayed, app.get(),
                     [&](int round, int hostRoll, int joinerRoll) {
                         transcript.addLine(MatchText::round(round, match.hostName(), hostRoll,
                                                             match.joinerName(), joinerRoll));
                         if (window)
                             window->showRound(round, hostRoll, joinerRoll);
                     });

    // Stays 1 unless the match reports that it finished, so any other way out of the event loop
    // counts as failure.
    int exitCode = 1;
    QObject::connect(
        &match, &DiceMatch::ended, app.get(), [&](bool finished, const QString &message) {
            if (finished) {
                exitCode = 0;
                transcript.addLine(MatchText::score(match.hostName(), match.hostWins(),
                                                    match.joinerName(), match.joinerWins()));
                // Any side other than host or joiner becomes an empty name, which
                // MatchText::winner() words as a draw.
                const Side winner = match.winner();
                transcript.addLine(MatchText::winner(winner == Side::Host     ? match.hostName()
                                                     : winner == Side::Joiner ? match.joinerName()
                                                                              : QString()));
                say(stdout, message);
            } else {
                transcript.addLine(MatchText::failure(message));
                say(stderr, message);
            }
            // An open window keeps the result up for resultShownMs before the program quits;
            // otherwise it quits as soon as the event loop is free.
            if (window && !windowClosed) {
                window->showResult(message);
                QTimer::singleShot(resultShownMs, app.get(), &QCoreApplication::quit);
            } else {
                // A timer fires only inside the event loop, so this also works if the match ends
                // before app->exec() is entered, where calling quit() directly would have no
                // effect.
                QTimer::singleShot(0, app.get(), &QCoreApplication::quit);
            }
        });

    QString waiting;
    if (options.hosting) {
        // The match never starts on this path and the ended handler is not involved, so the
        // failure is printed and written to the transcript here.
        if (!connector.listen(config.gamePort, &error)) {
            say(stderr, error);
            transcript.addLine(MatchText::failure(error));
            return 1;
        }
        waiting = QStringLiteral("Waiting for a player on port %1").arg(config.gamePort);
    } else {
        connector.connectTo(options.address, config.gamePort);
        waiting = QStringLiteral("Connecting to %1 on port %2")
                      .arg(options.address, QString::number(config.gamePort));
    }
    say(stdout, waiting);
    if (window) {
        window->showStatus(waiting);
        window->show();
    }
    app->exec();
    return exitCode;
}
