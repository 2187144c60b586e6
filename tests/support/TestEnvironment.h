#pragma once

#include <QString>
#include <QTemporaryDir>

// Points HOME, the XDG folders and ZORVIK_CONF at a fresh temporary folder for the life of
// the object, so no test touches the real home folder and each test starts from nothing.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Writes the shared build configuration file (the "Build" section) that ZORVIK_CONF names.
    void writeConfig(const QString &buildSectionBody);
    QString configPath() const { return path(QStringLiteral("lobby.conf")); }
    // The configuration of a client of the lobby server on this machine's given port: the
    // scramble key, the server's address and port, a free game-link port, and extra lines.
    void writeClientConfig(quint16 scrambleKey, quint16 lobbyPort, const QString &extraLines = {});

private:
    QTemporaryDir m_dir;
    QByteArray m_saved[6];
};

// A loopback port nobody listens on at the moment of asking.
quint16 freeLoopbackPort();
