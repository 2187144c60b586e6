// zvsetup: the installer of the stand-in game zvgame, as the lobby downloads and starts it.
// Run as an installer ("/SP-", "/silent", "/noicons", in any number and order) it installs
// the game appended to its own file; with --make it appends a game to a copy of itself.
#include "GameInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QTextStream>

namespace {

const char usageText[] =
    "usage: zvsetup [/SP-] [/silent] [/noicons]\n"
    "       zvsetup --make OUT --program FILE --game NAME --version VERSION\n"
    "\n"
    "An installer (zvsetup with a game appended) installs its game into the user's data\n"
    "folder and writes the game's installation record; it never asks anything. --make writes\n"
    "such an installer: this program, then FILE, NAME and VERSION.\n";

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
    const QStringList names{QStringLiteral("--make"), QStringLiteral("--program"),
                            QStringLiteral("--game"), QStringLiteral("--version")};
    QHash<QString, QString> values;
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        const QString &option = arguments.at(i);
        if (!names.contains(option))
            return usage(QStringLiteral("unknown argument ") + option);
        if (values.contains(option))
            return usage(option + QStringLiteral(" is given twice"));
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
            return usage(option + QStringLiteral(" needs a value"));
        values.insert(option, arguments.at(i + 1));
    }
    for (const QString &option : names) {
        if (!values.contains(option))
            return usage(option + QStringLiteral(" is needed"));
    }
    const QString error = GameInstall::makeInstaller(
        QCoreApplication::applicationFilePath(), values.value(names.at(0)),
        values.value(names.at(1)), values.value(names.at(2)), values.value(names.at(3)));
    return error.isEmpty() ? 0 : fail(error);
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
    const QString error = GameInstall::install(QCoreApplication::applicationFilePath(), &installed);
    if (!error.isEmpty())
        return fail(error);
    QTextStream(stdout) << "zvsetup: installed " << installed.game << ' ' << installed.version
                        << " as "
                        << QDir::toNativeSeparators(GameInstall::programPath(installed.game))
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
