// lobbycli: a headless lobby client for scripts and tests.
#include "CliSession.h"
#include "LobbyConfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <optional>

#include <termios.h>
#include <unistd.h>

namespace {

// Both the help text and the look-up below use this constant; the description given to the parser
// spells the name out a second time, so the two must be changed together.
const char passwordVariable[] = "ZORVIK_PASSWORD";

// Asks on the terminal with echo off. Reads byte by byte up to the line feed, so that nothing
// of the operations typed after it is taken. Nothing when there is no answer.
std::optional<QString> askPassword(QTextStream &err, const QString &user)
{
    // When standard input is not a terminal tcgetattr fails, echoOff stays false and no settings
    // are changed or restored.
    termios saved{};
    const bool echoOff = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (echoOff) {
        termios quiet = saved;
        // ECHO off hides the typed characters, while ECHONL still echoes the line feed, so that
        // the next output starts on a line of its own.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    err << "Password for " << user << ": ";
    // The stream is buffered, so without the flush the prompt could stay unseen while read()
    // waits.
    err.flush();
    QByteArray line;
    bool ended = false;
    char c = 0;
    // End of input and a read error both stop the loop; ended then stays false, which is how they
    // differ from an entered line.
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        if (c == '\n') {
            ended = true;
            break;
        }
        line.append(c);
    }
    if (echoOff)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // Just pressing Enter gives an empty password, not nothing. Characters cut off by the end of
    // input still count as an answer.
    if (!ended && line.isEmpty())
        return std::nullopt;
    if (line.endsWith('\r'))
        line.chop(1);
    // Decoded only once the line is whole, because a character outside ASCII arrives as several
    // bytes.
    return QString::fromUtf8(line);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lobbycli"));
    const LobbyConfig &config = LobbyConfig::instance();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Logs in to a lobby server, prints one line per event and performs the operations read "
        "from standard input (name, tab, argument), one per line; \"quit\" leaves.\n"
        "The password comes from the environment variable ZORVIK_PASSWORD; without it lobbycli "
        "asks for it on the terminal."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("host"), QStringLiteral("Server address."),
                      QStringLiteral("H"), config.server});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Server port."), QStringLiteral("P"),
                      QString::number(config.lobbyPort)});
    parser.addOption(
        {QStringLiteral("user"), QStringLiteral("Player name."), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("password"),
                      QStringLiteral("Password; for tests only: every user of the machine sees it "
                                     "in the process list. Without it the password is read from "
                                     "the environment variable %1, else asked for on the "
                                     "terminal.")
                          .arg(QLatin1String(passwordVariable)),
                      QStringLiteral("PASS")});
    parser.addOption({QStringLiteral("new"), QStringLiteral("Create the account (LOGINNEW).")});
    parser.addOption({QStringLiteral("raw"), QStringLiteral("Also print every line read.")});

    QTextStream err(stderr);
    // parse() leaves errors and help to this code, where process() would print and exit by itself.
    // Wrong usage ends with status 2.
    if (!parser.parse(app.arguments())) {
        err << parser.errorText() << "\n" << parser.helpText();
        return 2;
    }
    // Handled before the required options are checked, so that --help works alone.
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    bool portOk = false;
    const int port = parser.value(QStringLiteral("port")).toInt(&portOk);
    // Text that is no number clears portOk; "70000" converts but falls outside the range. A stray
    // positional argument is refused here too.
    if (!parser.isSet(QStringLiteral("user")) || parser.value(QStringLiteral("user")).isEmpty() ||
        !portOk || port < 1 || port > 65535 || !parser.positionalArguments().isEmpty()) {
        err << "lobbycli: --user is required; --port must be 1 to 65535\n" << parser.helpText();
        return 2;
    }
    const QString user = parser.value(QStringLiteral("user"));

    // The option wins over the environment variable, and that over the prompt. The prompt needs a
    // terminal, since piped input holds operations, not a password.
    std::optional<QString> password;
    if (parser.isSet(QStringLiteral("password"))) {
        err << "lobbycli: warning: --password shows the password to every user of this machine "
               "(in the process list); set "
            << passwordVariable << " or type it when asked instead\n";
        err.flush();
        password = parser.value(QStringLiteral("password"));
    } else if (qEnvironmentVariableIsSet(passwordVariable)) {
        password = qEnvironmentVariable(passwordVariable);
        qunsetenv(passwordVariable); // nothing started from here inherits it
    } else if (::isatty(STDIN_FILENO)) {
        password = askPassword(err, user);
    }
    // Tests for a missing password, not an empty one: a variable that is set but empty gets past
    // this.
    if (!password) {
        err << "lobbycli: no password: set " << passwordVariable
            << ", or run lobbycli on a terminal to be asked for it\n";
        return 2;
    }

    CliSession::Options options;
    options.host = parser.value(QStringLiteral("host"));
    options.port = port;
    options.user = user;
    options.password = *password;
    options.createAccount = parser.isSet(QStringLiteral("new"));
    options.raw = parser.isSet(QStringLiteral("raw"));
    options.scrambleKey = config.scrambleKey;
    options.moderatorCode = config.moderatorCode;

    QTextStream out(stdout);
    // The streams are declared before the session, so they are destroyed after it.
    CliSession session(options, out, err);
    // Queued, because exit() does nothing before the event loop runs: a session that finished
    // inside start() would otherwise leave exec() waiting. The signal's argument becomes the exit
    // status.
    QObject::connect(&session, &CliSession::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    session.start();
    return app.exec();
}
