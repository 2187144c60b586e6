#pragma once

#include "ChatView.h"
#include "ConnectionInfoForm.h"
#include "LobbyWidgets.h"
#include "LoginFlow.h"
#include "Optionsform.h"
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

constexpr quint16 chatKey = 0x2C4B;

// The lobby's configuration pointed at a scripted server for the life of a test program.
struct ChatWorld
{
    TestEnvironment env;
    ScriptedServer server{chatKey};

    ChatWorld() { env.writeClientConfig(chatKey, server.port()); }
    QString settingsFile() const { return env.path(QStringLiteral("data/Zorvik/zorvlobby.ini")); }
};

// One main window logged in as "Me", with options set for the test and the sounds recorded.
class ChatSession
{
public:
    explicit ChatSession(ChatWorld &world, const LobbyOptions &values = LobbyOptions())
        : world(world), played(&lobby.sounds(), &Sounds::played)
    {
        lobby.attachOptions(&options);
        client = world.server.clientCount();
        lobby.loginFlow().runLoginWindow = [](TfrmConnectionInfo &form) {
            form.edtUserId->setText(QStringLiteral("Me"));
            form.edtPassword->setText(QStringLiteral("pw"));
            return int(QDialog::Accepted);
        };
        lobby.loginFlow().showloginbox();
        if (!world.server.waitForLines(1, client))
            return;
        TQuarnUser me;
        me.Name = QStringLiteral("Me");
        me.Hat = QStringLiteral("4");
        world.server.sendLine(QStringLiteral("LOGIN|SUCCESS|") + me.ToText(), client);
        loggedIn = QTest::qWaitFor([this] { return lobby.connection().LoggedIn(); }, 5000);
        lobby.halfSecondTimer()->stop(); // the tests take the timer's steps themselves
        options.applySettings(values);
    }

    // Sends the lines and returns once the window has handled them (the PING after them is
    // answered).
    bool send(const QStringList &lines)
    {
        for (const QString &line : lines)
            world.server.sendLine(line, client);
        world.server.sendLine(QStringLiteral("PING|"), client);
        ++m_pings;
        return QTest::qWaitFor(
            [this] { return world.server.lines(client).count(QStringLiteral("PING|")) >= m_pings; },
            5000);
    }
    bool send(const QString &line) { return send(QStringList{line}); }

    // What the client sent since the login, PINGs left out; waits for `atLeast` of them.
    QStringList sent(int atLeast = 0)
    {
        (void)QTest::qWaitFor([&] { return lines().size() >= atLeast; }, atLeast ? 5000 : 0);
        // Lines go out within 20 ms of being queued; give a line that should not come the
        // same chance to show up.
        if (!atLeast)
            QTest::qWait(60);
        return lines();
    }

    QStringList soundsPlayed() const
    {
        QStringList names;
        for (const QList<QVariant> &call : played)
            names << call.at(0).toString().toLower();
        return names;
    }

    ChatWorld &world;
    Tlobby lobby;
    TOptions options;
    QSignalSpy played;
    int client = 0;
    bool loggedIn = false;

private:
    QStringList lines() const
    {
        QStringList all = world.server.lines(client);
        all.removeAll(QStringLiteral("PING|"));
        if (!all.isEmpty())
            all.removeFirst(); // the login
        return all;
    }
    int m_pings = 0;
};

using ShownLines = QList<QPair<QString, quint32>>;

// The lines of a chat view with the colour of each (0x00BBGGRR).
inline ShownLines viewLines(const QPlainTextEdit *view)
{
    ShownLines lines;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty())
            continue;
        const QColor colour = block.begin().fragment().charFormat().foreground().color();
        lines.append({block.text(), quint32(colour.red()) | quint32(colour.green()) << 8 |
                                        quint32(colour.blue()) << 16});
    }
    return lines;
}
