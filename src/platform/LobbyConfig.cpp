/*
 * Builds the configuration from the compiled defaults, replacing only what the ini file's Build
 * section supplies. load() takes each key through textValue() and checks the ones that have a
 * range or a fixed length. instance() runs load() once on configPath() without a problem list, so
 * a rejected value there keeps its default unreported.
 */
#include "LobbyConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// QSettings splits comma-separated values into lists; join them back into the text.
QString textValue(const QSettings &ini, const QString &key)
{
    // "Hosts=a,b" comes back from QSettings as a list of two texts, which the join turns into
    // "a,b" again.
    const QVariant value = ini.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void readPort(const QSettings &ini, const QString &key, quint16 &port, QStringList *problems)
{
    if (!ini.contains(key))
        return;
    bool ok = false;
    const uint value = textValue(ini, key).trimmed().toUInt(&ok);
    // The range is checked before the cast, which would otherwise wrap: 70000 would become port
    // 4464.
    if (ok && value >= 1 && value <= 65535)
        port = quint16(value);
    else if (problems)
        problems->append(key);
}

void readText(const QSettings &ini, const QString &key, QString &target)
{
    // A key that is present but empty replaces the default with an empty text.
    if (ini.contains(key))
        target = textValue(ini, key).trimmed();
}

} // namespace

QString LobbyConfig::configPath()
{
    const QString fromEnvironment = qEnvironmentVariable("ZORVIK_CONF");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // Qt knows the program's folder only once the application object exists; before that the
    // current folder stands in.
    const QString programFolder =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(programFolder).filePath(QStringLiteral("lobby.conf"));
}

LobbyConfig LobbyConfig::load(const QString &path, QStringList *problems)
{
    LobbyConfig config;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return config;

    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Build"));

    readText(ini, QStringLiteral("Server"), config.server);
    if (ini.contains(QStringLiteral("Hosts"))) {
        // The key replaces the default list as a whole. "a,,b" gives two hosts, and an empty value
        // leaves none.
        config.hosts.clear();
        const QStringList parts = textValue(ini, QStringLiteral("Hosts")).split(QLatin1Char(','));
        for (const QString &part : parts)
            if (!part.trimmed().isEmpty())
                config.hosts.append(part.trimmed());
    }
    readText(ini, QStringLiteral("Site"), config.site);
    readText(ini, QStringLiteral("Community"), config.community);
    readText(ini, QStringLiteral("PublisherKey"), config.publisherKey);

    if (ini.contains(QStringLiteral("ScrambleKey"))) {
        bool ok = false;
        const uint key = textValue(ini, QStringLiteral("ScrambleKey")).trimmed().toUInt(&ok);
        if (ok && key <= 0xFFFF)
            config.scrambleKey = quint16(key);
        else if (problems)
            problems->append(QStringLiteral("ScrambleKey"));
    }
    if (ini.contains(QStringLiteral("ModeratorCode"))) {
        // Not trimmed here, so any blanks QSettings hands over count towards the four characters.
        const QString code = textValue(ini, QStringLiteral("ModeratorCode"));
        if (code.size() == 4 && !code.contains(QLatin1Char('|')))
            config.moderatorCode = code;
        else if (problems)
            problems->append(QStringLiteral("ModeratorCode"));
    }
    readPort(ini, QStringLiteral("LobbyPort"), config.lobbyPort, problems);
    readPort(ini, QStringLiteral("GameLinkPort"), config.gameLinkPort, problems);
    readPort(ini, QStringLiteral("RelayPort"), config.relayPort, problems);
    readPort(ini, QStringLiteral("GamePort"), config.gamePort, problems);
    return config;
}

const LobbyConfig &LobbyConfig::instance()
{
    // The first call fixes the values for the life of the process, so ZORVIK_CONF and the
    // application object must be in place before it.
    static const LobbyConfig config = load(configPath());
    return config;
}

QString LobbyConfig::siteAddress() const
{
    QString address = site.trimmed();
    if (!address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("http://"));
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}
