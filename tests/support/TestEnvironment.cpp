/*
 * Gives a test its own home, XDG and configuration folders by pointing environment variables into
 * a temporary folder. The constructor saves the old values before it changes them, and the
 * destructor puts them back before the temporary folder itself is removed. The config writers fill
 * the file that ZORVIK_CONF names, so they must run before the code under test reads it.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>

namespace {
const char *const variables[] = {"HOME",          "XDG_DATA_HOME",   "XDG_CONFIG_HOME",
                                 "XDG_DATA_DIRS", "XDG_RUNTIME_DIR", "ZORVIK_CONF"};
}

TestEnvironment::TestEnvironment()
{
    for (int i = 0; i < 6; ++i)
        m_saved[i] = qgetenv(variables[i]);
    const QString base = m_dir.path();
    for (const char *sub : {"home", "data", "config", "sysdata", "runtime"})
        QDir(base).mkpath(QString::fromLatin1(sub));
    // The XDG rules ask for a runtime folder that its owner alone can use.
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(base + QStringLiteral("/home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(base + QStringLiteral("/sysdata")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base + QStringLiteral("/runtime")));
    qputenv("ZORVIK_CONF", QFile::encodeName(configPath()));
    // With test mode on, QStandardPaths would use test folders of its own instead of the XDG ones
    // set above.
    QStandardPaths::setTestModeEnabled(false);
}

TestEnvironment::~TestEnvironment()
{
    for (int i = 0; i < 6; ++i) {
        // A null value means the variable was not set at all, which differs from set but empty.
        if (m_saved[i].isNull())
            qunsetenv(variables[i]);
        else
            qputenv(variables[i], m_saved[i]);
    }
}

void TestEnvironment::writeConfig(const QString &buildSectionBody)
{
    QFile file(configPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(("[Build]\n" + buildSectionBody + "\n").toUtf8());
}

void TestEnvironment::writeClientConfig(quint16 scrambleKey, quint16 lobbyPort,
                                        const QString &extraLines)
{
    writeConfig(QStringLiteral("ScrambleKey=%1\nServer=127.0.0.1\nLobbyPort=%2\nGameLinkPort=%3\n")
                    .arg(scrambleKey)
                    .arg(lobbyPort)
                    .arg(freeLoopbackPort()) +
                extraLines);
}

quint16 freeLoopbackPort()
{
    // Port 0 lets the system pick a free port; the probe lets go of it on return.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
