#pragma once

#include "LobbySubsystem.h"

class FriendsAndIgnore;
class QMenu;

// Typing into the two chats, the flood guard, and what arrives in them.
class ChatInput : public LobbySubsystem
{
    Q_OBJECT
public:
    ChatInput(const LobbyContext &context, const FriendsAndIgnore &friends);

    void chatspamstep();
    void quarnChatReceived(const QString &Text, const QString &Id);
    void quarnGhatReceived(const QString &Text, const QString &Id);
    void mychat_gameroomKeyDown();
    // Key is set to NUL when the input is not to see it.
    void mychat_gameroomKeyPress(QChar &Key);
    void mychatKeyDown();
    void mychatKeyPress(QChar &Key);
    void mychatChange();
    void button_ladderClick();
    void MenuItem5Click();
    void TurnOffGameLobbyChat1Click();
    // The connection ended: the room's chat and the inputs start afresh.
    void clearChats();

    int ChatSpamCount = 0;
    int SpamTickCount = 0;

signals:
    // A lobby-wide line that is a tournament announcement.
    void announcementReceived(const QString &sender, const QString &body, quint32 color);
    // An option is to change (the Options window holds the options).
    void optionChangeRequested(const QString &name, int value);

private:
    const FriendsAndIgnore &friends;
    QMenu *popup_gameroompaste = nullptr;
};
