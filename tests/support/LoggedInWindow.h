#pragma once

// A main window logged in to a scripted server, for the tests that drive the window through
// the server's lines and look at what it sent back. Header-only: it needs the window, which
// only the tests that link lobbywindow have.
#include "ChatView.h"
#include "ConnectionInfoForm.h"
#include "LobbyWidgets.h"
#include "LoginFlow.h"
#include "Optionsform.h"
#include "QuarnConnection.h"
#include "RoomsTree.h"
#include "ScriptedServer.h"
#include "Sounds.h"
#include "TestEnvironment.h"
#include "TextTree.h"
#include "Tlobby.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPair>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

// The lobby's configuration pointed at a scripted server, for the life of a test program.
struct ScriptedWorld
{
    explicit ScriptedWorld(quint16 scrambleKey = 0x2C41, const QString &extraConfig = {})
        : server(scrambleKey)
    {
        env.writeClientConfig(scrambleKey, server.port(), extraConfig);
    }
    QString settingsFile() const { return env.path(QStringLiteral("data/Zorvik/zorvlobby.ini")); }

    TestEnvironment env;
    ScriptedServer server;
};

// One main window with its own Options window and a record of the sounds it started; logIn()
// takes it to the scripted server.
class LoggedInWindow
{
public:
    explicit LoggedInWindow(ScriptedServer &server)
        : played(&lobby.sounds(), &Sounds::played), m_server(server)
    {
        lobby.attachOptions(&options);
    }

    // Logs in as name with the given level (hat 4); false when the server never saw the
    // login or the window never took the answer.
    bool logIn(const QString &name = QStringLiteral("Me"), const QString &level = QString())
    {
        client = m_server.clientCount();
        m_pings = 0;
        lobby.loginFlow().runLoginWindow = [name](TfrmConnectionInfo &form) {
            form.edtUserId->setText(name);
            form.edtPassword->setText(QStringLiteral("pw"));
            form.checkbox_savepass->setChecked(false);
            return int(QDialog::Accepted);
        };
        lobby.loginFlow().showloginbox();
        if (!m_server.waitForLines(1, client))
            return false;
        TQuarnUser me;
        me.Name = name;
        me.Level = level;
        me.Hat = QStringLiteral("4");
        m_server.sendLine(QStringLiteral("LOGIN|SUCCESS|") + me.ToText(), client);
        if (!QTest::qWaitFor([this] { return lobby.connection().LoggedIn(); }, 5000))
            return false;
        lobby.halfSecondTimer()->stop(); // tests take the timer's steps themselves
        return true;
    }

    void setOptions(const LobbyOptions &values) { options.applySettings(values); }

    // Sends the lines and returns once the window has handled them: the client answers the
    // PING after them only once it has handled every line before it, and the answer goes
    // through its send queue, behind every line those lines made it send.
    bool send(const QStringList &lines)
    {
        for (const QString &line : lines)
            m_server.sendLine(line, client);
        m_server.sendLine(QStringLiteral("PING|"), client);
        ++m_pings;
        if (!QTest::qWaitFor(
                [this] { return m_server.lines(client).count(QStringLiteral("PING|")) >= m_pings; },
                5000))
            return false;
        QCoreApplication::processEvents(); // the end of a burst runs from the event loop
        return true;
    }
    bool send(const QString &line) { return send(QStringList{line}); }

    // Every line the client sent since the login, PING answers left out. The client is made
    // to send a fence line, from the event queue so that work the window queued there runs
    // first, and the server waits for it: the send queue is first in, first out, so a line
    // sent before the fence has arrived by then and "nothing was sent" means nothing.
    QStringList sent()
    {
        const QString fence = QStringLiteral("USERINFO|--fence%1--|").arg(++m_fences);
        QMetaObject::invokeMethod(
            &lobby, [this, fence] { lobby.connection().RequestUserInfo(fence.section('|', 1, 1)); },
            Qt::QueuedConnection);
        if (!QTest::qWaitFor([&] { return m_server.lines(client).contains(fence); }, 5000))
            return {QStringLiteral("fence not received")};
        QStringList lines = m_server.lines(client);
        lines = lines.mid(1, lines.indexOf(fence) - 1); // the login left out
        static const QRegularExpression fences(QStringLiteral("^USERINFO\\|--fence\\d+--\\|$"));
        lines.removeIf([](const QString &line) {
            return line == QStringLiteral("PING|") || fences.match(line).hasMatch();
        });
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
    QSignalSpy played;
    int client = -1; // the server's number for this window's connection

private:
    ScriptedServer &m_server;
    int m_pings = 0;
    int m_fences = 0;
};

using ShownLines = QList<QPair<QString, quint32>>;

// The lines of a chat view with the colour of each (0x00BBGGRR).
inline ShownLines viewLines(const ChatView *view)
{
    ShownLines lines;
    for (qsizetype line = 0; line < view->lineCount(); ++line) {
        const QString text = view->lineText(line);
        if (text.isEmpty())
            continue;
        const QColor colour = view->lineRuns(line).first().color;
        lines.append({text, quint32(colour.red()) | quint32(colour.green()) << 8 |
                                quint32(colour.blue()) << 16});
    }
    return lines;
}

// The last line written to a view and its colour (0xFFFFFFFF when there is none).
inline QString lastLine(const ChatView *view)
{
    const ShownLines lines = viewLines(view);
    return lines.isEmpty() ? QString() : lines.last().first;
}

inline quint32 lastLineColor(const ChatView *view)
{
    const ShownLines lines = viewLines(view);
    return lines.isEmpty() ? 0xFFFFFFFF : lines.last().second;
}

// The tree as text: one line per node, indented by two blanks per level, with its picture
// index after a "#" when asked for.
inline QStringList treeDump(const TextTree *tree, bool withImages = true)
{
    // The tree puts new nodes in order when the event loop runs, before anyone sees them.
    QCoreApplication::processEvents();
    QStringList lines;
    std::function<void(const TextTreeNode *, int)> walk = [&](const TextTreeNode *node, int depth) {
        QString line = QString(depth * 2, ' ') + node->text(0);
        if (withImages)
            line += " #" + QString::number(RoomsTree::nodeImageIndex(node));
        lines << line;
        for (int row = 0; row < node->childCount(); ++row)
            walk(node->child(row), depth + 1);
    };
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        walk(tree->topLevelItem(row), 0);
    return lines;
}
