// Typing into the two chats, the flood guard, and what arrives in them.
#include "ChatText.h"
#include "ChatView.h"
#include "ColorText.h"
#include "NoticeWindows.h"
#include "Optionsform.h"
#include "Prompts.h"
#include "Tlobby.h"
#include "WordFilter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {
const QString enterChatHere = QStringLiteral("<Enter Chat Here>");
const QString notConnected = QStringLiteral("Not connected!");
const QString spamPrevention = QStringLiteral("Spam prevention activated!");

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Hands a key to a key-press handler the way the inputs see typed characters: Enter as a
// carriage return, other keys by the character they type; keys that type nothing are not
// key presses at all.
bool forwardKeyPress(QKeyEvent *event, const std::function<void(QChar &)> &handler)
{
    QChar key;
    if (isEnterKey(event))
        key = QChar(13);
    else if (!event->text().isEmpty())
        key = event->text().at(0);
    else
        return false;
    handler(key);
    return key.isNull();
}
} // namespace

void Tlobby::setupChat()
{
    mychat_gameroom->setMaxLength(chatInputLimit);
    mychat_gameroom->setText(enterChatHere);
    mychat_gameroom->setContextMenuPolicy(Qt::CustomContextMenu);
    popup_gameroompaste = new QMenu(mychat_gameroom);
    popup_gameroompaste->setObjectName(QStringLiteral("popup_gameroompaste"));
    QAction *paste =
        popup_gameroompaste->addAction(QStringLiteral("Paste"), this, &Tlobby::MenuItem5Click);
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(mychat_gameroom, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        popup_gameroompaste->popup(mychat_gameroom->mapToGlobal(at));
    });
    new KeyHook(mychat_gameroom, [this](QKeyEvent *event) {
        mychat_gameroomKeyDown();
        if (event->matches(QKeySequence::Paste)) {
            MenuItem5Click();
            return true;
        }
        return forwardKeyPress(event, [this](QChar &key) { mychat_gameroomKeyPress(key); });
    });
    new KeyHook(mychat, [this](QKeyEvent *event) {
        mychatKeyDown();
        return forwardKeyPress(event, [this](QChar &key) { mychatKeyPress(key); });
    });
    connect(mychat, &QLineEdit::textChanged, this, &Tlobby::mychatChange);

    button_ladder->setEnabled(true);
    button_ladder->setAccessibleName(button_ladder->toolTip());
    connect(button_ladder, &QPushButton::clicked, this, &Tlobby::button_ladderClick);
    menu_turnoffchat->setEnabled(true);
    connect(menu_turnoffchat, &QAction::triggered, this, &Tlobby::TurnOffGameLobbyChat1Click);
    connect(quarn, &TQuarnConnection::OnChatReceived, this, &Tlobby::quarnChatReceived);
    connect(quarn, &TQuarnConnection::OnGhatReceived, this, &Tlobby::quarnGhatReceived);
}

void Tlobby::chatspamstep()
{
    spamStep(ChatSpamCount, SpamTickCount);
}

// ---- the room input ----

void Tlobby::mychat_gameroomKeyDown()
{
    if (mychat_gameroom->text() == enterChatHere)
        mychat_gameroom->clear();
}

void Tlobby::mychat_gameroomKeyPress(QChar &Key)
{
    if (!quarn->Active()) {
        Prompts::showMessage(this, notConnected);
        return;
    }
    if (Options && !Options->lobbychat1()) {
        mychat_gameroom->setText(QStringLiteral("Game Lobby Chat Turned Off"));
        return;
    }
    if (Key != QChar(13))
        return;
    if (spamRefused(ChatSpamCount)) {
        addlinetochat(spamPrevention, chatRed);
        ++ChatSpamCount;
    } else if (const QString typed = mychat_gameroom->text(); !typed.isEmpty()) {
        const RoomSend send =
            roomInput(typed, quarn->CurrentUser().Name, Options ? Options->textColor() : 0,
                      Options ? Options->actionColor() : 0);
        addlinetochat(send.echo.line, send.echo.color);
        quarn->SendChat(send.payload);
        ++ChatSpamCount;
    }
    mychat_gameroom->clear();
    Key = QChar();
}

void Tlobby::button_ladderClick()
{
    if (!quarn->Active()) {
        Prompts::showMessage(this, notConnected);
        return;
    }
    if (Options && !Options->lobbychat1()) {
        mychat_gameroom->setText(QStringLiteral("Game Lobby Chat Turned Off"));
        return;
    }
    const RoomSend call =
        ladderCall(quarn->CurrentUser().Name, Options ? Options->actionColor() : 0);
    addlinetochat(call.echo.line, call.echo.color);
    quarn->SendChat(call.payload);
}

void Tlobby::MenuItem5Click()
{
    // The clipboard text goes at the end, wherever the caret stands.
    if (mychat_gameroom->hasSelectedText())
        mychat_gameroom->del();
    const QString clip = QApplication::clipboard()->text();
    if (!clip.isEmpty())
        mychat_gameroom->setText(mychat_gameroom->text() + clip);
    mychat_gameroom->end(false);
}

void Tlobby::TurnOffGameLobbyChat1Click()
{
    if (Options)
        Options->setimage(QStringLiteral("image_lobbychat1"), 0);
}

// ---- the lobby-wide input ----

void Tlobby::mychatKeyDown()
{
    if (mychat->text() == enterChatHere)
        mychat->clear();
}

void Tlobby::mychatKeyPress(QChar &Key)
{
    if (!quarn->Active()) {
        Prompts::showMessage(this, notConnected);
        return;
    }
    if (Key != QChar(13))
        return;
    if (spamRefused(ChatSpamCount)) {
        addlinetoalerts(spamPrevention, chatRed);
        ++ChatSpamCount;
    } else {
        const QString typed = mychat->text();
        if (!typed.isEmpty()) {
            if (const auto payload = lobbyInput(typed, Options ? Options->textColor() : 0,
                                                Options ? Options->actionColor() : 0))
                quarn->SendGhat(*payload);
        }
        ++ChatSpamCount;
    }
    mychat->clear();
    Key = QChar();
}

void Tlobby::mychatChange()
{
    if (mychat->text().size() > chatInputLimit) {
        mychat->setText(mychat->text().left(chatInputLimit));
        mychat->setCursorPosition(0);
    }
}

// ---- receiving ----

void Tlobby::quarnChatReceived(const QString &Text, const QString &Id)
{
    if (Options && !Options->lobbychat1())
        return;
    if (const auto name = ignoredNotice(Text)) {
        addlinetochat(ignoringSentence(*name), chatNavy);
        return;
    }
    if (isHiddenAnnouncement(Text) || listbox_ignored->entries()->contains(Id.toLower()))
        return;
    const ChatPayload payload = splitChatPayload(Text);
    const quint32 color = chatColorOrNavy(payload.colorText);
    if (const auto line = roomLine(Id, FilterWords(payload.text)))
        addlinetochat(*line, color);
}

void Tlobby::quarnGhatReceived(const QString &Text, const QString &Id)
{
    if (const auto name = ignoredNotice(Text)) {
        Prompts::showMessage(this, ignoringSentence(*name));
        return;
    }
    if (isHiddenAnnouncement(Text) || listbox_ignored->entries()->contains(Id.toLower()))
        return;
    const ChatPayload payload = splitChatPayload(Text);
    const quint32 color = chatColorOrNavy(payload.colorText);
    const QString filtered = FilterWords(payload.text);
    if (const auto body = announcementBody(filtered))
        showannouncement(Id, *body, color);
    else
        addlinetoalerts(lobbyLine(Id, filtered), color);
}
