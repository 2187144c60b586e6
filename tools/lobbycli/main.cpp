// lobbycli: a headless lobby client for scripts and tests.
#include "CliSession.h"
#include "LobbyConfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lobbycli"));
    const LobbyConfig &config = LobbyConfig::instance();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Logs in to a lobby server, prints one line per event and performs the operations read "
        "from standard input (name, tab, argument), one per line; \"quit\" leaves."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("host"), QStringLiteral("Server address."),
                      QStringLiteral("H"), config.server});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Server port."), QStringLiteral("P"),
                      QString::number(config.lobbyPort)});
    parser.addOption(
        {QStringLiteral("user"), QStringLiteral("Player name."), QStringLiteral("NAME")});
    parser.addOption(
        {QStringLiteral("password"), QStringLiteral("Password."), QStringLiteral("PASS")});
    parser.addOption({QStringLiteral("new"), QStringLiteral("Create the account (LOGINNEW).")});
    parser.addOption({QStringLiteral("raw"), QStringLiteral("Also print every line read.")});

    QTextStream err(stderr);
    if (!parser.parse(app.arguments())) {
        err << parser.errorText() << "\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    bool portOk = false;
    const int port = parser.value(QStringLiteral("port")).toInt(&portOk);
    if (!parser.isSet(QStringLiteral("user")) || !parser.isSet(QStringLiteral("password")) ||
        parser.value(QStringLiteral("user")).isEmpty() || !portOk || port < 1 || port > 65535 ||
        !parser.positionalArguments().isEmpty()) {
        err << "lobbycli: --user and --password are required; --port must be 1 to 65535\n"
            << parser.helpText();
        return 2;
    }

    CliSession::Options options;
    options.host = parser.value(QStringLiteral("host"));
    options.port = port;
    options.user = parser.value(QStringLiteral("user"));
    options.password = parser.value(QStringLiteral("password"));
    options.createAccount = parser.isSet(QStringLiteral("new"));
    options.raw = parser.isSet(QStringLiteral("raw"));
    options.scrambleKey = config.scrambleKey;
    options.moderatorCode = config.moderatorCode;

    QTextStream out(stdout);
    CliSession session(options, out, err);
    QObject::connect(&session, &CliSession::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    session.start();
    return app.exec();
}
