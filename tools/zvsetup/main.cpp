// zvsetup: the installer of the stand-in game zvgame and of the lobby, as the lobby and its
// updater download and start them. Run as an installer ("/SP-", "/silent", "/noicons", in any
// number and order) it installs the game or the lobby appended to its own file; with --make
// it appends one to a copy of itself.
#include "GameInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

namespace {

const char usageText[] =
    "usage: zvsetup [/SP-] [/silent] [/noicons]\n"
    "       zvsetup --make OUT --program FILE --game NAME --version VERSION\n"
    "       zvsetup --make OUT --program FILE --lobby --version VERSION\n"
    "\n"
    "An installer (zvsetup with a game or the lobby appended) installs its program into the\n"
    "user's data folder and writes its installation record (the lobby also its desktop\n"
    "entry); it never asks anything. --make writes such an installer: this program, then\n"
    "FILE, the name and VERSION.\n";

int usage(const QString &problem)
{
    QTextStream(stderr) << "zvsetup: " << problem << "\n\n" << usageText;
    return 2;
}

int fail(const QString &problem)
{
    QTextStream(stderr) << "zvsetup: " << problem << '\n';
    return 1;
}

int make(const QStringList &arguments)
{
    const QString makeOption = QStringLiteral("--make");
    const QString programOption = QStringLiteral("--program");
    const QString gameOption = QStringLiteral("--game");
    const QString versionOption = QStringLiteral("--version");
    const QString lobbyOption = QStringLiteral("--lobby");
    const QStringList names{makeOption, programOption, gameOption, versionOption};
    QHash<QString, QString> values;
    bool lobby = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        if (option == lobbyOption) {
            if (lobby)
                return usage(option + QStringLiteral(" is given twice"));
            lobby = true;
            continue;
        }
        if (!names.contains(option))
            return usage(QStringLiteral("unknown argument ") + option);
        if (values.contains(option))
            return usage(option + QStringLiteral(" is given twice"));
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
            return usage(option + QStringLiteral(" needs a value"));
        values.insert(option, arguments.at(++i));
    }
    if (lobby && values.contains(gameOption))
        return usage(QStringLiteral("--lobby and --game exclude each other"));
    for (const QString &option : names) {
        if (!values.contains(option) && !(lobby && option == gameOption))
            return usage(option + (option == gameOption ? QStringLiteral(" or --lobby is needed")
                                                        : QStringLiteral(" is needed")));
    }
    const QString error = GameInstall::makeInstaller(
        QCoreApplication::applicationFilePath(), values.value(makeOption),
        values.value(programOption), lobby ? SetupPayload::Kind::Lobby : SetupPayload::Kind::Game,
        lobby ? SetupPayload::LobbyName : values.value(gameOption), values.value(versionOption));
    return error.isEmpty() ? 0 : fail(error);
}

// The installer's own file. Through /proc/self/exe it can be read even after whoever started
// it removed it (the updater deletes its copy a second after the start).
QString ownFile()
{
    const QString self = QStringLiteral("/proc/self/exe");
    return QFileInfo::exists(self) ? self : QCoreApplication::applicationFilePath();
}

int install(const QStringList &arguments)
{
    // The switches the lobby passes; none of them changes anything, as nothing is ever asked.
    static const QStringList switches{QStringLiteral("/sp-"), QStringLiteral("/silent"),
                                      QStringLiteral("/noicons")};
    for (const QString &argument : arguments) {
        if (!switches.contains(argument.toLower()))
            return usage(QStringLiteral("unknown argument ") + argument);
    }
    SetupPayload::Layout installed;
    const QString error = GameInstall::install(ownFile(), &installed);
    if (!error.isEmpty())
        return fail(error);
    QTextStream(stdout) << "zvsetup: installed " << installed.game << ' ' << installed.version
                        << " as " << QDir::toNativeSeparators(GameInstall::installedPath(installed))
                        << '\n';
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zvsetup"));
    const QStringList arguments = app.arguments().mid(1);
    if (arguments == QStringList{QStringLiteral("--help")}) {
        QTextStream(stdout) << usageText;
        return 0;
    }
    if (arguments.contains(QStringLiteral("--make")))
        return make(arguments);
    return install(arguments);
}
