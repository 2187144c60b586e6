#pragma once

#include "ChatView.h"
#include "ConnectionInfoForm.h"
#include "FriendsAndIgnore.h"
#include "LobbyWidgets.h"
#include "LoginFlow.h"
#include "Optionsform.h"
#include "PlayerLists.h"
#include "PlayerRowDelegates.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "ScriptedServer.h"
#include "Sounds.h"
#include "TestEnvironment.h"
#include "Tlobby.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <memory>

constexpr quint16 sessionKey = 0x1B5A;
inline const QString sessionModeratorCode = QStringLiteral("Mk42");

// Points the lobby's configuration at a scripted server for the life of a test program.
struct SessionWorld
{
    TestEnvironment env;
    ScriptedServer server{sessionKey};

    SessionWorld()
    {
        env.writeClientConfig(sessionKey, server.port(),
                              QStringLiteral("ModeratorCode=%1\n").arg(sessionModeratorCode));
    }
    QString settingsFile() const { return env.path(QStringLiteral("data/Zorvik/zorvlobby.ini")); }
};

// One main window logged in to the scripted server, with its own Options window and a record
// of the sounds it started.
class LobbySession
{
public:
    LobbySession(SessionWorld &world, const QString &name, const QString &level = QString())
        : played(&lobby.sounds(), &Sounds::played), m_world(world), m_name(name), m_level(level)
    {
        lobby.attachOptions(&options);
    }

    bool login()
    {
        client = m_world.server.clientCount();
        lobby.loginFlow().runLoginWindow = [this](TfrmConnectionInfo &form) {
            form.edtUserId->setText(m_name);
            form.edtPassword->setText(QStringLiteral("pw"));
            return int(QDialog::Accepted);
        };
        lobby.loginFlow().showloginbox();
        if (!m_world.server.waitForLines(1, client))
            return false;
        TQuarnUser me;
        me.Name = m_name;
        me.Level = m_level;
        me.Hat = QStringLiteral("4");
        m_world.server.sendLine(QStringLiteral("LOGIN|SUCCESS|") + me.ToText(), client);
        if (!QTest::qWaitFor([this] { return lobby.connection().LoggedIn(); }, 5000))
            return false;
        lobby.halfSecondTimer()->stop(); // tests say when the join window closes
        return true;
    }

    void setOptions(int show, bool friendsSound)
    {
        LobbyOptions values;
        values.show = show;
        values.flashfriends1 = friendsSound;
        options.applySettings(values);
    }

    // Sends the lines and returns once the window has handled them: the PING after them has
    // been answered.
    bool send(const QStringList &lines)
    {
        for (const QString &line : lines)
            m_world.server.sendLine(line, client);
        m_world.server.sendLine(QStringLiteral("PING|"), client);
        ++m_pings;
        if (!QTest::qWaitFor(
                [this] {
                    return m_world.server.lines(client).count(QStringLiteral("PING|")) >= m_pings;
                },
                5000))
            return false;
        QCoreApplication::processEvents(); // the end of a burst runs from the event loop
        return true;
    }
    bool send(const QString &line) { return send(QStringList{line}); }

    // Lines the client sent, PINGs and the login left out.
    QStringList sent() const
    {
        QStringList lines = m_world.server.lines(client);
        lines.removeAll(QStringLiteral("PING|"));
        lines.removeFirst();
        return lines;
    }

    QStringList soundsPlayed() const
    {
        QStringList names;
        for (const QList<QVariant> &call : played)
            names << call.at(0).toString().toLower();
        return names;
    }

    Tlobby lobby;
    TOptions options;
    int client = 0;
    QSignalSpy played;

private:
    SessionWorld &m_world;
    QString m_name;
    QString m_level;
    int m_pings = 0;
};

// The lines of a chat view with the colour of each (0x00BBGGRR).
inline QList<QPair<QString, quint32>> viewLines(const ChatView *view)
{
    QList<QPair<QString, quint32>> lines;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty())
            continue;
        const QColor colour = block.begin().fragment().charFormat().foreground().color();
        lines.append({block.text(), quint32(colour.red()) | quint32(colour.green()) << 8 |
                                        quint32(colour.blue()) << 16});
    }
    return lines;
}
