// lobbyd: the reference lobby server.
#include "AccountStore.h"
#include "AdminConsole.h"
#include "Catalogue.h"
#include "ClientConnection.h"
#include "DemoWorld.h"
#include "LobbyConfig.h"
#include "LobbyServer.h"
#include "PasswordHash.h"
#include "ServerLog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// Runs inside the signal, where only async-signal-safe calls such as write() are allowed. It
// therefore sends one byte through the pipe and leaves logging and quitting to the notifier in the
// event loop.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so the database is closed in order.
void quitOnSignals(QCoreApplication &app)
{
    // Without a pipe no handler is installed, and both signals keep their default action of ending
    // the process at once.
    if (::pipe(signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        // The byte is never read, so the pipe stays readable; left enabled, the notifier would
        // fire again and again until the loop ends.
        notifier->setEnabled(false);
        ServerLog::info(QStringLiteral("stopping on a signal"));
        QCoreApplication::quit();
    });
    // Installed last, so that the handler cannot run before its pipe exists.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

// Returns 2, the exit code for a bad command line; failures while starting return 1.
int usage(const QCommandLineParser &parser, const QString &problem)
{
    QTextStream err(stderr);
    err << "lobbyd: " << problem << "\n\n" << parser.helpText();
    return 2;
}

// An option that was not given counts as success and leaves *seconds alone, so the default already
// stored there stands. A refused value does not touch it either. readBytes() and readCount()
// follow the same rule.
bool readSeconds(const QCommandLineParser &parser, const QString &option, double *seconds)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const double value = parser.value(option).toDouble(&ok);
    if (!ok || value <= 0 || value > 86400)
        return false;
    *seconds = value;
    return true;
}

constexpr qint64 MaxRelayBytes = qint64(1) << 30;

bool readBytes(const QCommandLineParser &parser, const QString &option, qint64 least, double *bytes)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const qint64 value = parser.value(option).toLongLong(&ok);
    // toLongLong() takes whole numbers only, so 1.5 or 4M fails here, as does a number too large
    // for 64 bits. What passes is at most 2^30, which a double holds exactly.
    if (!ok || value < least || value > MaxRelayBytes)
        return false;
    *bytes = double(value);
    return true;
}

bool readCount(const QCommandLineParser &parser, const QString &option, int least, int most,
               int *count)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < least || value > most)
        return false;
    *count = value;
    return true;
}

QString defaultDatabase()
{
    // AppDataLocation ends in the application name, so main() must set that name first. Otherwise
    // the folder would follow the name of the executable.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("accounts.sqlite"));
}

// Carries out --set-level on the database directly, without a server. Returns the exit code of the
// program: 0 when the level was set, 2 for a bad letter, 1 when the database fails or no account
// has the name.
int setLevel(const QString &database, const QString &name, const QString &level)
{
    QTextStream err(stderr);
    // Checked before the database is opened, so a bad letter touches no file. Exactly one
    // character from A to Z passes: w and WS are both refused.
    if (level.size() != 1 || level.at(0) < QLatin1Char('A') || level.at(0) > QLatin1Char('Z')) {
        err << "lobbyd: the level is one capital letter (W, S, T, H, ...)\n";
        return 2;
    }
    AccountStore accounts;
    QString error;
    if (!accounts.open(database, &error)) {
        err << "lobbyd: cannot open " << database << ": " << error << "\n";
        return 1;
    }
    const int changed = accounts.setLevel(name, level);
    // A negative count is a failure, told apart from 0, which means that no account matched.
    if (changed < 0) {
        err << "lobbyd: cannot change the level: " << accounts.lastError() << "\n";
        return 1;
    }
    if (changed == 0) {
        err << "lobbyd: no account named " << name << "\n";
        return 1;
    }
    QTextStream(stdout) << "level of " << name << " set to " << level
                        << "; it counts from the next login\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lobbyd"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The reference lobby server. Commands on standard input: shout TEXT, news ID TEXT, "
        "who, stats, quit, help."));
    parser.addHelpOption();
    // An option that takes a value. The last field is the placeholder shown in the help, and its
    // presence is what makes the parser expect a value.
    struct ValueOption
    {
        const char *name;
        const char *description;
        const char *value;
    };
    // The defaults named in these texts are for the reader only; the parser is not given them. A
    // default changed in the settings has to be changed here too.
    const ValueOption valueOptions[] = {
        {"listen", "Address to listen on (default 127.0.0.1).", "ADDR"},
        {"port", "Port to listen on; 0 picks a free one (default: LobbyPort of the configuration).",
         "N"},
        {"db", "Account database (default: accounts.sqlite in the user's data folder).", "FILE"},
        {"catalogue", "Games catalogue, one catalogue line per line.", "FILE"},
        {"news", "News: the id on the first line, the news lines after it.", "FILE"},
        {"ping-interval", "Seconds between keep-alive PINGs (default 60).", "SECONDS"},
        {"ping-timeout", "Seconds a client has to answer a PING (default 30).", "SECONDS"},
        {"stats-interval", "Seconds between SERVERSTATS messages (default 300).", "SECONDS"},
        {"relay-burst",
         "Bytes of relayed game data a player may send to his game's host or players at once "
         "(default 4194304).",
         "BYTES"},
        {"relay-rate", "Bytes a second of relayed game data after the burst (default 33554432).",
         "BYTES"},
        {"send-burst",
         "Bytes of other lines (chat, messages, ...) a player may send at once (default "
         "262144).",
         "BYTES"},
        {"send-rate", "Bytes a second of other lines after the burst (default 32768).", "BYTES"},
        {"max-connections", "Connections open at once, in all (default 4096).", "N"},
        {"max-connections-per-address",
         "Connections open at once from one address (an IPv6 /64) (default 32).", "N"},
        {"max-new-accounts", "New accounts an hour from one address (default 10).", "N"},
        {"login-failures",
         "Failed logins of one name, over all connections, before each further attempt waits "
         "(default 3).",
         "N"},
        {"address-login-failures",
         "Failed logins from one address before each further attempt waits (default 10).", "N"},
        {"login-delay",
         "The first wait after those failures; each further failure doubles it (default 1).",
         "SECONDS"},
        {"login-delay-max", "The longest wait of a login attempt (default 60).", "SECONDS"},
        {"hash-threads", "Threads hashing passwords of clients not logged in yet (default 2).",
         "N"},
        {"hash-queue",
         "Login and new-account attempts waiting for those threads, at most (default 512).", "N"},
        {"log-level", "error, warning, info (default) or debug.", "LEVEL"},
        {"hash-cost",
         "Password hashing cost: interactive (default), moderate, or minimum (tests and "
         "benchmarks only).",
         "COST"},
        {"set-level",
         "Set the level of account NAME to the letter given as the argument, then "
         "exit.",
         "NAME"},
    };
    for (const ValueOption &option : valueOptions)
        parser.addOption({QString::fromLatin1(option.name), QString::fromLatin1(option.description),
                          QString::fromLatin1(option.value)});
    parser.addOption(
        {QStringLiteral("demo"), QStringLiteral("Run the demo world: sample catalogue and news, a "
                                                "moderator account and simulated players.")});
    // This only feeds the help text. The parser does not check the number of positional arguments,
    // so the code below does.
    parser.addPositionalArgument(QStringLiteral("LETTER"),
                                 QStringLiteral("The level letter, with --set-level."),
                                 QStringLiteral("[LETTER]"));

    // process() would print errors and help itself and exit. With parse() both stay in main(),
    // with its own output and exit codes.
    if (!parser.parse(app.arguments()))
        return usage(parser, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }

    const QString database =
        parser.isSet(QStringLiteral("db")) ? parser.value(QStringLiteral("db")) : defaultDatabase();
    // Handled before the configuration, the catalogue and the network are touched: this mode
    // changes one account and ends.
    if (parser.isSet(QStringLiteral("set-level"))) {
        if (parser.positionalArguments().size() != 1)
            return usage(parser, QStringLiteral("--set-level NAME needs the level letter"));
        return setLevel(database, parser.value(QStringLiteral("set-level")),
                        parser.positionalArguments().constFirst());
    }
    if (!parser.positionalArguments().isEmpty())
        return usage(parser, QStringLiteral("unexpected argument ") +
                                 parser.positionalArguments().constFirst());

    ServerLog::Level level = ServerLog::Level::Info;
    if (parser.isSet(QStringLiteral("log-level")) &&
        !ServerLog::parseLevel(parser.value(QStringLiteral("log-level")), &level))
        return usage(parser, QStringLiteral("unknown log level"));
    // Set before the configuration is loaded, so that the warnings about it already obey the
    // chosen level.
    ServerLog::setLevel(level);

    QStringList configProblems;
    const LobbyConfig config = LobbyConfig::load(LobbyConfig::configPath(), &configProblems);
    for (const QString &problem : configProblems)
        ServerLog::warning(QStringLiteral("configuration value %1 is unreadable; the default "
                                          "is used")
                               .arg(problem));

    LobbyServer::Settings settings;
    // The configuration comes first and the options after it, so --port wins over the configured
    // port.
    settings.port = config.lobbyPort;
    settings.scrambleKey = config.scrambleKey;
    settings.moderatorCode = config.moderatorCode;
    if (parser.isSet(QStringLiteral("listen")) &&
        !settings.address.setAddress(parser.value(QStringLiteral("listen"))))
        return usage(parser, QStringLiteral("--listen needs an IP address"));
    if (parser.isSet(QStringLiteral("port"))) {
        bool ok = false;
        // Read as a wider number and checked before the cast: 65536 cast to quint16 would become
        // 0, which asks for a free port.
        const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
        if (!ok || port > 65535)
            return usage(parser, QStringLiteral("--port must be 0 to 65535"));
        settings.port = quint16(port);
    }
    if (!readSeconds(parser, QStringLiteral("ping-interval"), &settings.pingIntervalSeconds) ||
        !readSeconds(parser, QStringLiteral("ping-timeout"), &settings.pingTimeoutSeconds) ||
        !readSeconds(parser, QStringLiteral("stats-interval"), &settings.statsIntervalSeconds))
        return usage(parser, QStringLiteral("times are seconds above 0, at most a day"));
    // The burst must hold the longest line, or relayed data of that length could never pass.
    if (!readBytes(parser, QStringLiteral("relay-burst"), ClientConnection::MaxLineLength,
                   &settings.relayBurstBytes) ||
        !readBytes(parser, QStringLiteral("relay-rate"), 1, &settings.relayBytesPerSecond))
        return usage(parser, QStringLiteral("--relay-burst must be %1 to %2 bytes, --relay-rate 1 "
                                            "to %2")
                                 .arg(ClientConnection::MaxLineLength)
                                 .arg(MaxRelayBytes));
    // The same floor as for the relay burst: a token bucket never holds more than its capacity, so
    // a longer line would be refused however long the sender waits.
    if (!readBytes(parser, QStringLiteral("send-burst"), ClientConnection::MaxLineLength,
                   &settings.sendBurstBytes) ||
        !readBytes(parser, QStringLiteral("send-rate"), 1, &settings.sendBytesPerSecond))
        return usage(parser, QStringLiteral("--send-burst must be %1 to %2 bytes, --send-rate 1 "
                                            "to %2")
                                 .arg(ClientConnection::MaxLineLength)
                                 .arg(MaxRelayBytes));
    AddressLimits::Limits &addressLimits = settings.addressLimits;
    LoginThrottle::Limits &loginLimits = settings.loginLimits;
    constexpr int MaxCount = 1000000;
    // These six share one message. A count with a range other than the one named there needs a
    // check of its own, as --hash-threads has.
    if (!readCount(parser, QStringLiteral("max-connections"), 1, MaxCount,
                   &addressLimits.maxConnections) ||
        !readCount(parser, QStringLiteral("max-connections-per-address"), 1, MaxCount,
                   &addressLimits.maxConnectionsPerAddress) ||
        !readCount(parser, QStringLiteral("max-new-accounts"), 0, MaxCount,
                   &addressLimits.newAccountsPerHour) ||
        !readCount(parser, QStringLiteral("login-failures"), 0, MaxCount,
                   &loginLimits.freeByName) ||
        !readCount(parser, QStringLiteral("address-login-failures"), 0, MaxCount,
                   &loginLimits.freeByAddress) ||
        !readCount(parser, QStringLiteral("hash-queue"), 1, MaxCount, &settings.hashQueue))
        return usage(parser, QStringLiteral("counts are whole numbers from 1 (0 for "
                                            "--max-new-accounts and the login failures) to %1")
                                 .arg(MaxCount));
    if (!readCount(parser, QStringLiteral("hash-threads"), 1, 64, &settings.hashThreads))
        return usage(parser, QStringLiteral("--hash-threads must be 1 to 64"));
    // The limits are kept in milliseconds but given in seconds, so the defaults are converted
    // first and stand when an option is absent.
    double firstDelay = double(loginLimits.firstDelayMs) / 1000;
    double maxDelay = double(loginLimits.maxDelayMs) / 1000;
    if (!readSeconds(parser, QStringLiteral("login-delay"), &firstDelay) ||
        !readSeconds(parser, QStringLiteral("login-delay-max"), &maxDelay))
        return usage(parser, QStringLiteral("times are seconds above 0, at most a day"));
    // At least one millisecond, since doubling 0 would never grow: 0.0004 seconds is 0.4 ms, which
    // the cast cuts to 0.
    loginLimits.firstDelayMs = qMax<qint64>(1, qint64(firstDelay * 1000));
    // The cap is never below the first wait: with --login-delay 90 and a cap of 60 seconds, the
    // cap becomes 90000 ms.
    loginLimits.maxDelayMs = qMax(loginLimits.firstDelayMs, qint64(maxDelay * 1000));
    if (parser.isSet(QStringLiteral("hash-cost")) &&
        !PasswordHash::parseCost(parser.value(QStringLiteral("hash-cost")), &settings.hashCost))
        return usage(parser, QStringLiteral("unknown hash cost"));

    const bool demo = parser.isSet(QStringLiteral("demo"));
    Catalogue catalogue;
    QString error;
    QStringList warnings;
    // A path from the command line wins. The demo falls back on a file built into the program
    // (":/" is Qt's resource prefix). Otherwise the path stays empty and nothing is loaded.
    const QString cataloguePath =
        parser.isSet(QStringLiteral("catalogue"))
            ? parser.value(QStringLiteral("catalogue"))
            : (demo ? QStringLiteral(":/lobbyd/catalogue.txt") : QString());
    if (!cataloguePath.isEmpty() && !catalogue.loadFile(cataloguePath, &error, &warnings)) {
        ServerLog::error(error);
        return 1;
    }
    for (const QString &warning : warnings)
        ServerLog::warning(warning);
    News news;
    // Chosen like the catalogue. Both files are read before the database is opened, so a bad one
    // ends the run without creating a database.
    const QString newsPath = parser.isSet(QStringLiteral("news"))
                                 ? parser.value(QStringLiteral("news"))
                                 : (demo ? QStringLiteral(":/lobbyd/news.txt") : QString());
    if (!newsPath.isEmpty() && !News::loadFile(newsPath, &news, &error)) {
        ServerLog::error(error);
        return 1;
    }

    if (!PasswordHash::initialise()) {
        ServerLog::error(QStringLiteral("libsodium cannot start"));
        return 1;
    }
    // SQLite creates a missing file but not a missing folder, so the folder is made first.
    QDir().mkpath(QFileInfo(database).absolutePath());
    AccountStore accounts;
    if (!accounts.open(database, &error)) {
        ServerLog::error(QStringLiteral("cannot open the database %1: %2").arg(database, error));
        return 1;
    }

    // Declared after accounts and therefore destroyed before it, because the server works on that
    // store. For the same reason world and console, which are built on the server, come after it.
    LobbyServer server(settings, accounts);
    server.setCatalogue(catalogue);
    server.setNews(news, false);
    // Comes before the port is printed, so that the line below shows the port really in use, also
    // with --port 0.
    if (!server.listen(&error)) {
        ServerLog::error(QStringLiteral("cannot listen on %1 port %2: %3")
                             .arg(settings.address.toString())
                             .arg(settings.port)
                             .arg(error));
        return 1;
    }

    QTextStream out(stdout);
    DemoWorld world(server);
    if (demo) {
        const QString password = world.start(&error);
        // Success is judged by the error text, because an empty password is no failure: it means
        // that the moderator account was there already.
        if (!error.isEmpty()) {
            ServerLog::error(error);
            return 1;
        }
        if (!password.isEmpty())
            out << "demo moderator: " << DemoWorld::ModeratorName << " password: " << password
                << "\n";
        else
            out << "demo moderator: " << DemoWorld::ModeratorName
                << " (existing account, password unchanged)\n";
    }
    // Scripts and tests read the port from this line.
    out << "lobbyd listening on " << settings.address.toString() << ":" << server.port() << "\n";
    // Without this the text could sit in the stream's buffer until main() returns, and a script
    // waiting for the port would hang.
    out.flush();
    // This copy goes to standard error and is dropped when the level is warning or error; the line
    // above does not depend on the level.
    ServerLog::info(QStringLiteral("listening on %1:%2, database %3, %4 rooms")
                        .arg(settings.address.toString())
                        .arg(server.port())
                        .arg(database)
                        .arg(catalogue.rooms().size()));

    AdminConsole console(server);
    QObject::connect(&console, &AdminConsole::quitRequested, &app, &QCoreApplication::quit);
    // Until here a signal ends the process at once. One that arrives between this call and exec()
    // is not lost: its byte waits in the pipe until the loop runs.
    quitOnSignals(app);
    // The quit command and the signals both make exec() return, so the locals are destroyed in
    // reverse order, console first and accounts after the server.
    const int result = app.exec();
    ServerLog::info(QStringLiteral("stopped"));
    return result;
}
