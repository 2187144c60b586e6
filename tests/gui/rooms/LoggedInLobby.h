#pragma once

// A main window logged in to a scripted server, for the tests of the rooms tree and the games
// catalogue.
#include "ChatView.h"
#include "ConnectionInfoForm.h"
#include "LobbyWidgets.h"
#include "LoginFlow.h"
#include "QuarnConnection.h"
#include "RoomsTree.h"
#include "ScriptedServer.h"
#include "TestEnvironment.h"
#include "Tlobby.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>
#include "TextTree.h"

#include <functional>

constexpr quint16 scrambleKey = 0x2C41;

// Points the build configuration at the scripted server and at a free game-link port.
inline void configureFor(TestEnvironment &env, const ScriptedServer &server)
{
    env.writeClientConfig(scrambleKey, server.port());
}

// Logs the window in as name; returns the server's client number, -1 on failure.
inline int logIn(Tlobby &lobby, ScriptedServer &server, const QString &name)
{
    const int client = server.clientCount();
    lobby.loginFlow().runLoginWindow = [name](TfrmConnectionInfo &form) {
        form.edtUserId->setText(name);
        form.edtPassword->setText("pw");
        form.checkbox_savepass->setChecked(false);
        return int(QDialog::Accepted);
    };
    lobby.loginFlow().showloginbox();
    if (!server.waitForLines(1, client))
        return -1;
    TQuarnUser me;
    me.Name = name;
    server.sendLine("LOGIN|SUCCESS|" + me.ToText(), client);
    if (!QTest::qWaitFor([&] { return lobby.connection().LoggedIn(); }, 5000))
        return -1;
    return client;
}

// The lines the client sent after the ones already seen, up to a marker it is made to send,
// so that "nothing was sent" can be told from "not sent yet".
inline QStringList linesSentSince(Tlobby &lobby, ScriptedServer &server, int client, int seen)
{
    static int markers = 0;
    const QString name = QString("--marker%1--").arg(++markers);
    const QString marker = "USERINFO|" + name + "|";
    lobby.connection().RequestUserInfo(name);
    if (!QTest::qWaitFor([&] { return server.lines(client).contains(marker); }, 5000))
        return {"marker not received"};
    QStringList lines = server.lines(client).mid(seen);
    lines.removeAll(marker);
    return lines;
}

// The tree as text: one line per node, indented by two blanks per level, with its picture
// index after a "#" when it has one.
inline QStringList treeDump(const TextTree *tree, bool withImages = true)
{
    // The tree puts new nodes in order when the event loop runs, before anyone sees them.
    QCoreApplication::processEvents();
    QStringList lines;
    std::function<void(const TextTreeNode *, int)> walk = [&](const TextTreeNode *node,
                                                                 int depth) {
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

inline TextTreeNode *nodeNamed(TextTree *tree, const QString &text)
{
    return tree->first(text);
}

// The last line written to a view (the view keeps an empty line at its end) and its colour
// as 0x00BBGGRR.
inline QTextBlock lastWrittenBlock(const ChatView *view)
{
    for (QTextBlock block = view->document()->lastBlock(); block.isValid();
         block = block.previous())
        if (!block.text().isEmpty())
            return block;
    return {};
}

inline QString lastLine(const ChatView *view)
{
    return lastWrittenBlock(view).text();
}

inline quint32 lastLineColor(const ChatView *view)
{
    const QTextBlock block = lastWrittenBlock(view);
    if (!block.isValid())
        return 0xFFFFFFFF;
    const QColor color = block.begin().fragment().charFormat().foreground().color();
    return quint32(color.blue()) << 16 | quint32(color.green()) << 8 | quint32(color.red());
}
