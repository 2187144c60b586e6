// Typing into the two chats, the flood guard, and what arrives in them.
#include "ChatInput.h"

#include "ChatText.h"
#include "ChatView.h"
#include "ColorText.h"
#include "FriendsAndIgnore.h"
#include "LobbyState.h"
#include "LobbyUi.h"
#include "NoticeWindows.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "WordFilter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {
// This hint is real text in the input, not a Qt placeholder, so the key-down handlers have to
// remove it before a key lands or it would be sent along.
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
    // The handler gets the character by reference and sets it to null when it has dealt with the
    // key; the result then tells the hook that the key is used up.
    handler(key);
    return key.isNull();
}
// The room input's limit holds for typing only: a paste goes in whole, so the limit is kept
// here rather than by the line edit's maximum length, which would cut the paste too.
bool typesPastLimit(const QLineEdit *input, const QKeyEvent *event)
{
    const QString typed = event->text();
    // Backspace and other control keys type nothing printable and pass at any length, so a full
    // input can still be edited.
    if (typed.isEmpty() || !typed.at(0).isPrint())
        return false;
    // Typed text replaces the selection: 10 characters with 3 selected and one typed make 8.
    const qsizetype after =
        input->text().size() - input->selectedText().size() + typed.size();
    return after > chatInputLimit;
}
} // namespace

ChatInput::ChatInput(const LobbyContext &context, const FriendsAndIgnore &friends)
    : LobbySubsystem(context), friends(friends)
{
    ui.mychat_gameroom->setText(enterChatHere);
    ui.mychat_gameroom->setContextMenuPolicy(Qt::CustomContextMenu);
    popup_gameroompaste = new QMenu(ui.mychat_gameroom);
    popup_gameroompaste->setObjectName(QStringLiteral("popup_gameroompaste"));
    QAction *paste =
        popup_gameroompaste->addAction(QStringLiteral("Paste"), this, &ChatInput::MenuItem5Click);
    paste->setObjectName(QStringLiteral("MenuItem5"));
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(ui.mychat_gameroom, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) {
                popup_gameroompaste->popup(ui.mychat_gameroom->mapToGlobal(at));
            });
    new KeyHook(ui.mychat_gameroom, [this](QKeyEvent *event) {
        // The order matters: the hint goes first, paste is caught before keys are forwarded, and
        // the length is checked last, for keys the handler left alone.
        mychat_gameroomKeyDown();
        if (event->matches(QKeySequence::Paste)) {
            MenuItem5Click();
            return true;
        }
        if (forwardKeyPress(event, [this](QChar &key) { mychat_gameroomKeyPress(key); }))
            return true;
        return typesPastLimit(ui.mychat_gameroom, event);
    });
    new KeyHook(ui.mychat, [this](QKeyEvent *event) {
        mychatKeyDown();
        return forwardKeyPress(event, [this](QChar &key) { mychatKeyPress(key); });
    });
    // This input is cut whenever its text changes, so its limit holds for a paste too.
    connect(ui.mychat, &QLineEdit::textChanged, this, &ChatInput::mychatChange);

    ui.button_ladder->setEnabled(true);
    ui.button_ladder->setAccessibleName(ui.button_ladder->toolTip());
    connect(ui.button_ladder, &QPushButton::clicked, this, &ChatInput::button_ladderClick);
    ui.menu_turnoffchat->setEnabled(true);
    connect(ui.menu_turnoffchat, &QAction::triggered, this, &ChatInput::TurnOffGameLobbyChat1Click);
    connect(quarn, &TQuarnConnection::OnChatReceived, this, &ChatInput::quarnChatReceived);
    connect(quarn, &TQuarnConnection::OnGhatReceived, this, &ChatInput::quarnGhatReceived);
    // The lines of one read reach every view as one batch: each view scrolls and repaints
    // once per read, not once per line. Tied to the connection alone, so the batch always
    // ends that it began.
    connect(quarn, &TQuarnConnection::readStarted, &ChatView::beginBatch);
    connect(quarn, &TQuarnConnection::readFinished, &ChatView::endBatch);
}

void ChatInput::chatspamstep()
{
    // The two inputs share one count, so a flood in either blocks both. The other functions here
    // only raise it; any easing is up to spamStep.
    spamStep(ChatSpamCount, SpamTickCount);
}

void ChatInput::clearChats()
{
    ui.mainchat_gameroom->clearChat();
    ui.tourneychat->clearChat();
    ui.mychat_gameroom->clear();
}

// ---- the room input ----

void ChatInput::mychat_gameroomKeyDown()
{
    if (ui.mychat_gameroom->text() == enterChatHere)
        ui.mychat_gameroom->clear();
}

// Enter deals with the text in the input and nulls Key. On the early returns Key is left as it is,
// so forwardKeyPress reports the key as not used up.
void ChatInput::mychat_gameroomKeyPress(QChar &Key)
{
    if (!quarn->Active()) {
        Prompts::showMessage(window, notConnected);
        return;
    }
    if (!state.options.lobbychat1) {
        ui.mychat_gameroom->setText(QStringLiteral("Game Lobby Chat Turned Off"));
        return;
    }
    if (Key != QChar(13))
        return;
    // A refused Enter counts as well, so pressing it again keeps raising the count; the typed text
    // is cleared either way.
    if (spamRefused(ChatSpamCount)) {
        ui.addlinetochat(spamPrevention, chatRed);
        ++ChatSpamCount;
    } else if (const QString typed = ui.mychat_gameroom->text(); !typed.isEmpty()) {
        // roomInput gives two forms of one message: the line shown at once in the user's own view
        // and the payload that goes out.
        const RoomSend send = roomInput(typed, quarn->CurrentUser().Name, state.options.textcolor,
                                        state.options.actioncolor);
        ui.addlinetochat(send.echo.line, send.echo.color);
        quarn->SendChat(send.payload);
        ++ChatSpamCount;
    }
    ui.mychat_gameroom->clear();
    Key = QChar();
}

void ChatInput::button_ladderClick()
{
    if (!quarn->Active()) {
        Prompts::showMessage(window, notConnected);
        return;
    }
    if (!state.options.lobbychat1) {
        ui.mychat_gameroom->setText(QStringLiteral("Game Lobby Chat Turned Off"));
        return;
    }
    const RoomSend call = ladderCall(quarn->CurrentUser().Name, state.options.actioncolor);
    ui.addlinetochat(call.echo.line, call.echo.color);
    quarn->SendChat(call.payload);
}

// Selected text is deleted first, so the paste replaces it: "good day" with "day" selected and
// "bye" on the clipboard gives "good bye".
void ChatInput::MenuItem5Click()
{
    // The clipboard text goes at the end, wherever the caret stands.
    if (ui.mychat_gameroom->hasSelectedText())
        ui.mychat_gameroom->del();
    const QString clip = QApplication::clipboard()->text();
    if (!clip.isEmpty())
        ui.mychat_gameroom->setText(ui.mychat_gameroom->text() + clip);
    ui.mychat_gameroom->end(false);
}

void ChatInput::TurnOffGameLobbyChat1Click()
{
    // The option is not changed here; room messages stop once state.options.lobbychat1 has been
    // cleared in answer to the signal.
    emit optionChangeRequested(QStringLiteral("image_lobbychat1"), 0);
}

// ---- the lobby-wide input ----

void ChatInput::mychatKeyDown()
{
    if (ui.mychat->text() == enterChatHere)
        ui.mychat->clear();
}

void ChatInput::mychatKeyPress(QChar &Key)
{
    if (!quarn->Active()) {
        Prompts::showMessage(window, notConnected);
        return;
    }
    if (Key != QChar(13))
        return;
    if (spamRefused(ChatSpamCount)) {
        ui.addlinetoalerts(spamPrevention, chatRed);
        ++ChatSpamCount;
    } else {
        const QString typed = ui.mychat->text();
        if (!typed.isEmpty()) {
            // lobbyInput may give nothing, and then nothing is sent. Unlike in the room, no line
            // is added here for the user's own message.
            if (const auto payload =
                    lobbyInput(typed, state.options.textcolor, state.options.actioncolor))
                quarn->SendGhat(*payload);
        }
        // Enter on an empty input counts here too, which it does not in the room input.
        ++ChatSpamCount;
    }
    ui.mychat->clear();
    Key = QChar();
}

void ChatInput::mychatChange()
{
    // setText emits textChanged again, but the cut text is exactly at the limit, so the second
    // call does nothing and the recursion ends.
    if (ui.mychat->text().size() > chatInputLimit) {
        ui.mychat->setText(ui.mychat->text().left(chatInputLimit));
        ui.mychat->setCursorPosition(0);
    }
}

// ---- receiving ----

void ChatInput::quarnChatReceived(const QString &Text, const QString &Id)
{
    if (!state.options.lobbychat1)
        return;
    // The notice is tested before the ignore list, so it is shown even when its sender is ignored.
    if (const auto name = ignoredNotice(Text)) {
        ui.addlinetochat(ignoringSentence(*name), chatNavy);
        return;
    }
    if (isHiddenAnnouncement(Text) || friends.isIgnored(Id))
        return;
    // The colour part is split off first, so the word filter sees the message text alone. roomLine
    // may give nothing, and then no line is added.
    const ChatPayload payload = splitChatPayload(Text);
    const quint32 color = chatColorOrNavy(payload.colorText);
    if (const auto line = roomLine(Id, FilterWords(payload.text)))
        ui.addlinetochat(*line, color);
}

// Lobby-wide messages do not depend on the lobbychat1 option, and an ignore notice opens a message
// box instead of adding a line.
void ChatInput::quarnGhatReceived(const QString &Text, const QString &Id)
{
    if (const auto name = ignoredNotice(Text)) {
        Prompts::showMessage(window, ignoringSentence(*name));
        return;
    }
    if (isHiddenAnnouncement(Text) || friends.isIgnored(Id))
        return;
    const ChatPayload payload = splitChatPayload(Text);
    const quint32 color = chatColorOrNavy(payload.colorText);
    const QString filtered = FilterWords(payload.text);
    // An announcement leaves as a signal with its sender, filtered body and colour; other text
    // becomes a line in the alerts view.
    if (const auto body = announcementBody(filtered))
        emit announcementReceived(Id, *body, color);
    else
        ui.addlinetoalerts(lobbyLine(Id, filtered), color);
}
