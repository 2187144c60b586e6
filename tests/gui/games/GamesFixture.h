// What the hosting and relay tests share: the world with its recorded games, the starter that
// records game programs instead of starting them, and the helpers both sides of each topic use.
#pragma once

#include "LoggedInWindow.h"

#include "DownloadMenu.h"
#include "GameLink.h"
#include "GamesCatalogue.h"
#include "Hosting.h"
#include "LobbyConfig.h"
#include "PrivateProfile.h"
#include "Prompts.h"
#include "Relay.h"
#include "Shell.h"

#include <QDir>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

// A game program's end of the game link, as a started game keeps it.
inline std::unique_ptr<QTcpSocket> connectGameLink(const Tlobby &lobby)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, LobbyConfig::instance().gameLinkPort);
    if (!socket->waitForConnected(5000))
        return nullptr;
    if (!QTest::qWaitFor([&] { return lobby.hosting().gameLink().isConnected(); }, 5000))
        return nullptr;
    return socket;
}

class GamesFixture
{
protected:
    // The folders, an installed program for each base, and the starter that records instead.
    void prepareGames(const QStringList &bases)
    {
        QDir().mkpath(m_world->env.path("data/Zorvik"));
        QDir().mkpath(m_world->env.path("games"));
        for (const QString &base : bases) {
            QFile program(m_world->env.path(QString("games/%1.sh").arg(base)));
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\nexit 0\n");
        }
        m_address = LoginFlow::getipnumber().left(20);
        Shell::setStarterForTesting([this](const QString &program, const QStringList &arguments) {
            m_started << (QStringList{program} + arguments);
            return true;
        });
    }

    // Fresh prompts, nothing started, no settings and no recorded games.
    void clearRun()
    {
        m_prompts = std::make_unique<RecordingPrompts>();
        m_started.clear();
        QFile::remove(m_world->settingsFile());
        QFile::remove(m_world->env.path("data/Zorvik/registry.ini"));
    }

    static void stopRecordingStarts() { Shell::setStarterForTesting({}); }

    void writeRecord(const QString &base, const QString &version, const QString &path)
    {
        PrivateProfile registry(m_world->env.path("data/Zorvik/registry.ini"));
        const QString section = "Software\\Zorvik\\" + base;
        if (!version.isNull())
            registry.writeString(section, "Version", version);
        if (!path.isNull())
            registry.writeString(section, "InstallPath", path);
    }

    std::unique_ptr<ScriptedWorld> m_world;
    std::unique_ptr<RecordingPrompts> m_prompts;
    QList<QStringList> m_started; // program, then its arguments
    QString m_address;            // the own address the lobby hands out
};

// ---- hosting and joining ----

inline QStringList texts(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &call : spy)
        list << call.at(0).toString();
    return list;
}

inline QPushButton *privateButton(const Tlobby &lobby)
{
    return childNamed<QPushButton>(lobby, "button_private");
}

inline QString hostingSetting(const Tlobby &lobby)
{
    return PrivateProfile(lobby.state().inifilepath).readString("Setting", "Hosting");
}

class HostingFixture : protected GamesFixture
{
protected:
    // Rooms of every kind: the ladder lines make the ladder rooms, the Glimmix game line also
    // makes ADULTGlimmix.
    static inline const QString catalogue = QStringList{"game:Dice:Dicenook:1.2:/d.exe",
                                                        "vornll:Dice:Dicenook:1.2:/d.exe",
                                                        "game:Dice:DicenookSLOW:1.2:/d.exe",
                                                        "game:Word:Glimmix:2.0:/g.exe",
                                                        "dralll:Word:Glimmix:2.0:/g.exe",
                                                        "game:Misc:Echo:1.0:/e.exe"}
                                                .join("/r/");

    void setUpHostingWorld()
    {
        m_world = std::make_unique<ScriptedWorld>();
        prepareGames({"Dicenook", "Glimmix", "Echo"});
    }

    void clearHostingRun()
    {
        clearRun();
        writeRecord("Dicenook", "1.2", m_world->env.path("games/Dicenook.sh"));
        writeRecord("Glimmix", "2.0", m_world->env.path("games/Glimmix.sh"));
        writeRecord("Echo", "1.0", m_world->env.path("games/Echo.sh"));
    }

    // Logs in as "Me", sends the catalogue and joins the room.
    bool start(LoggedInWindow &w, const QString &room)
    {
        if (!w.logIn("Me"))
            return false;
        if (!w.send({"GAMES|" + catalogue, "JOINSUBJECT|" + room + "|"}))
            return false;
        return widgetsOf(w.lobby).label_gamename->text() == room &&
               w.lobby.gamesCatalogue().downloadMenu()->entry("Dicenook");
    }

    void automaticUpdates(LoggedInWindow &w, bool on)
    {
        w.options.setimage("image_updates", on ? 1 : 0);
        QCOMPARE(w.lobby.state().options.updates, on);
    }

    // Program and arguments of the game started by this test, joined.
    QStringList startedGame(const QString &base, const QString &address, bool hosting,
                            const QString &kind) const
    {
        return {m_world->env.path("games/" + base + ".sh"), "Me", address,
                hosting ? "true" : "false", kind};
    }
};

// ---- the relay ----

inline QString datasend(const QString &peer, const QString &payload)
{
    return "SEND|DATASEND|" + peer + "|" + payload;
}

// Waits for count bytes at a socket and takes everything there: fewer is a timeout, more
// shows in the comparison.
inline QByteArray receive(QTcpSocket *socket, qsizetype count)
{
    // A timeout shows as the bytes that did come.
    static_cast<void>(QTest::qWaitFor([&] { return socket->bytesAvailable() >= count; }, 5000));
    return socket->readAll();
}

inline bool closedByLobby(QTcpSocket *socket)
{
    return QTest::qWaitFor(
        [socket] { return socket->state() == QAbstractSocket::UnconnectedState; }, 5000);
}

inline bool refused(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return !probe.waitForConnected(5000) &&
           probe.error() == QAbstractSocket::ConnectionRefusedError;
}

// The peers of slots 1 to 10: a free slot shows empty, a closed slot that kept a peer or a
// socket shows what it kept.
inline QStringList slotPeers(const Relay &relay)
{
    QStringList peers;
    for (int index = 1; index < Relay::slotCount; ++index) {
        const Relay::Slot &slot = relay.slot(index);
        if (slot.open)
            peers << slot.peer;
        else if (slot.peer.isEmpty() && !slot.socket)
            peers << QString();
        else
            peers << "left over: " + slot.peer;
    }
    return peers;
}

inline QStringList tenSlots(QStringList peers)
{
    while (peers.size() < Relay::slotCount - 1)
        peers << QString();
    return peers;
}

class RelayFixture : protected GamesFixture
{
protected:
    static inline const QString catalogue = "game:Dice:Dicenook:1.2:/d.exe";

    void setUpRelayWorld()
    {
        // Both ports held while the configuration is written, so that its game-link port is
        // another one. The configuration is read once per process: every test shares these.
        {
            QTcpServer relayProbe;
            QTcpServer gameProbe;
            QVERIFY(relayProbe.listen(QHostAddress::LocalHost, 0));
            QVERIFY(gameProbe.listen(QHostAddress::LocalHost, 0));
            m_relayPort = relayProbe.serverPort();
            m_gamePort = gameProbe.serverPort();
            m_world = std::make_unique<ScriptedWorld>(
                0x2C41, QString("RelayPort=%1\nGamePort=%2\n").arg(m_relayPort).arg(m_gamePort));
        }
        QCOMPARE(LobbyConfig::instance().relayPort, m_relayPort);
        QCOMPARE(LobbyConfig::instance().gamePort, m_gamePort);
        QVERIFY(LobbyConfig::instance().gameLinkPort != m_relayPort);
        QVERIFY(LobbyConfig::instance().gameLinkPort != m_gamePort);

        prepareGames({"Dicenook"});
    }

    void clearRelayRun()
    {
        clearRun();
        writeRecord("Dicenook", "1.2", m_world->env.path("games/Dicenook.sh"));
    }

    // Logs in as "Me", sends the catalogue and joins the room.
    bool start(LoggedInWindow &w, const QString &room = "Dicenook")
    {
        if (!w.logIn("Me"))
            return false;
        if (!w.send({"GAMES|" + catalogue, "JOINSUBJECT|" + room + "|"}))
            return false;
        return widgetsOf(w.lobby).label_gamename->text() == room;
    }

    // The line has reached the server count times (it may wait for the lobby's event loop).
    bool arrives(const LoggedInWindow &w, const QString &line, int count = 1)
    {
        return QTest::qWaitFor(
            [&] { return m_world->server.lines(w.client).count(line) >= count; }, 5000);
    }

    quint16 m_relayPort = 0;
    quint16 m_gamePort = 0;
};
