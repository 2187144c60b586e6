// The lobby window's room and lobby-wide chats against a scripted server: what the user types
// and sees, and the exact lines on the wire.
#include "ChatInput.h"
#include "ChatSessionFixture.h"
#include "EncryptIt.h"
#include "WireText.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

namespace {
// Types through key events instead of setText(), so that the window's own key handling sees each
// character. With an empty text just Return is pressed.
void typeLine(QLineEdit *input, const QString &text)
{
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
}
} // namespace

// Each test logs in a fresh window of its own, while the scripted server is shared by the whole
// run. What could leak from one test to the next, the recorded boxes and the saved settings, is
// reset in init().
class TestChatSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_world = std::make_unique<ScriptedWorld>(chatKey); }
    void init()
    {
        // The old prompts uninstall themselves, so they go before the new ones come.
        m_prompts.reset();
        m_prompts = std::make_unique<RecordingPrompts>();
        // Without this, settings saved by one test's window could be the starting point of the
        // next one's.
        QFile::remove(m_world->settingsFile());
    }
    void typedLines_data();
    void typedLines();
    void roomInputPromptPasteAndCap();
    void roomInputLimitForTypingOnly_data();
    void roomInputLimitForTypingOnly();
    void receivedLines_data();
    void receivedLines();
    void linesOfOneRead();
    void roomChatTurnedOff();
    void spamSharedAndStepped();

private:
    std::unique_ptr<ScriptedWorld> m_world;
    std::unique_ptr<RecordingPrompts> m_prompts;
};

// "echo" is what the view of the chat typed in shows afterwards, "wire" the exact lines sent.
// Plain text carries the text colour from colours() (clBlue), a /me or /24 line the action colour
// (clGreen).
void TestChatSession::typedLines_data()
{
    QTest::addColumn<bool>("room");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<ShownLines>("echo");
    QTest::addColumn<QStringList>("wire");
    QTest::newRow("room plain") << true << "hello" << ShownLines{{"Me: hello", blue}}
                                << QStringList{"SEND|CHAT|hello|clBlue"};
    QTest::newRow("room me") << true << "/me waves" << ShownLines{{"Me waves", green}}
                             << QStringList{"SEND|CHAT|/me waves|clGreen"};
    // The echo is reworded for the player, but the wire keeps the line as typed; the receiving
    // side does its own wording.
    QTest::newRow("room tournament")
        << true << "/24 starts now" << ShownLines{{"[Tournament] Me starts now", green}}
        << QStringList{"SEND|CHAT|/24 starts now|clGreen"};
    // The filter works on received lines: the same words coming from bob are shown as "**** it" in
    // receivedLines.
    QTest::newRow("room, filtered word not filtered in echo")
        << true << "damn it" << ShownLines{{"Me: damn it", blue}}
        << QStringList{"SEND|CHAT|damn it|clBlue"};
    QTest::newRow("room empty") << true << "" << ShownLines{} << QStringList{};
    // The lobby-wide chat has no local echo, so the view stays empty although the line goes out.
    QTest::newRow("lobby plain") << false << "hi all" << ShownLines{}
                                 << QStringList{"SEND|GHAT|hi all|clBlue"};
    QTest::newRow("lobby me") << false << "/me dances" << ShownLines{}
                              << QStringList{"SEND|GHAT|/me dances|clGreen"};
    // A /24 call is dropped in the lobby-wide chat: no echo and nothing sent, yet the input is
    // cleared and the Enter still counts as one towards the spam limit.
    QTest::newRow("lobby tournament call") << false << "/24 x" << ShownLines{} << QStringList{};
}

void TestChatSession::typedLines()
{
    QFETCH(bool, room);
    QFETCH(QString, typed);
    QFETCH(QStringList, wire);
    LoggedInWindow s(m_world->server);
    const LobbyUi &ui = widgetsOf(s.lobby);
    QVERIFY(s.logIn());
    s.setOptions(colours());
    QLineEdit *input = room ? ui.mychat_gameroom : ui.mychat;
    typeLine(input, typed);
    QCOMPARE(input->text(), QString());
    // QTEST looks up the "echo" column of the current row itself, which is why it is not fetched
    // above.
    QTEST(viewLines(room ? ui.mainchat_gameroom : ui.listbox_alerts), "echo");
    QCOMPARE(s.sent(), wire);
    // An empty room line is not counted; every lobby-wide Enter is.
    QCOMPARE(s.lobby.chatInput().ChatSpamCount, room && typed.isEmpty() ? 0 : 1);
}

// One window is taken through the steps in order. The disconnect has to come last, since every key
// is refused after it.
void TestChatSession::roomInputPromptPasteAndCap()
{
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    s.setOptions(colours());
    const LobbyUi &ui = widgetsOf(s.lobby);
    QLineEdit *room = ui.mychat_gameroom;
    QCOMPARE(room->text(), QString("<Enter Chat Here>"));
    // Paste goes after the prompt when no key was pressed, and always at the end.
    QApplication::clipboard()->setText("pasted");
    s.lobby.chatInput().MenuItem5Click();
    QCOMPARE(room->text(), QString("<Enter Chat Here>pasted"));
    room->setText("abc");
    // The cursor is put inside the text to show that it does not matter: the result is
    // "abcpasted", not "apastedbc".
    room->setCursorPosition(1);
    QTest::keyClick(room, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(room->text(), QString("abcpasted"));
    QCOMPARE(room->cursorPosition(), room->text().size());
    // The first key in the room input clears the prompt.
    room->setText("<Enter Chat Here>");
    QTest::keyClick(room, Qt::Key_X);
    QCOMPARE(room->text(), QString("x"));

    // 400 characters is the limit for typing, so the 401st is refused and the text stays as it
    // was.
    ui.mychat->setText(QString(400, 'a'));
    QTest::keyClick(ui.mychat, Qt::Key_B);
    QCOMPARE(ui.mychat->text(), QString(400, 'a'));

    // Not connected: every key is refused with a box, and nothing goes out.
    s.lobby.loginFlow().button_disconnectClick();
    // One key goes to each input, a letter and a Return, and each must bring its own box; hence
    // two equal messages below.
    QTest::keyClick(ui.mychat, Qt::Key_Q);
    QTest::keyClick(room, Qt::Key_Return);
    QCOMPARE(m_prompts->messages, QStringList({"Not connected!", "Not connected!"}));
}

// The limit of 400 holds for typed characters alone. Pasted text goes in whole, so an input can be
// longer than the limit, and the rows also cover what keys do to such a line.
void TestChatSession::roomInputLimitForTypingOnly_data()
{
    // The room input's text before, whether it is all selected, what the player does ("menu
    // paste", "ctrl+v", "type", "backspace") with which text, and the text after.
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    const QString full(400, 'a');
    const QString over(450, 'a');
    QTest::newRow("menu paste longer than the limit goes in whole")
        << "" << false << "menu paste" << QString(500, 'p') << QString(500, 'p');
    QTest::newRow("ctrl+v onto a full line goes in whole")
        << full << false << "ctrl+v" << "xyz" << full + "xyz";
    // The selection is replaced: 400 selected characters give way to 450 pasted ones, leaving 450
    // and not 850.
    QTest::newRow("ctrl+v over a selection") << full << true << "ctrl+v" << over << over;
    // 398 characters leave room for two: "b" makes 399, "c" makes 400 and "d" is refused.
    QTest::newRow("typing stops at the limit")
        << QString(398, 'a') << false << "type" << "bcd" << QString(398, 'a') + "bc";
    QTest::newRow("typing onto a pasted line is refused") << over << false << "type" << "b"
                                                          << over;
    // Selected characters do not count against the limit, because the key replaces them: 400 less
    // 400 plus 1 leaves just "b".
    QTest::newRow("typing over a selection of a full line") << full << true << "type" << "b"
                                                            << "b";
    // Backspace must work above the limit, or an overlong paste could not be cut down: 450 becomes
    // 449.
    QTest::newRow("a pasted line can be shortened")
        << over << false << "backspace" << "" << QString(449, 'a');
}

void TestChatSession::roomInputLimitForTypingOnly()
{
    QFETCH(QString, before);
    QFETCH(bool, selected);
    QFETCH(QString, action);
    QFETCH(QString, text);
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    s.setOptions(colours());
    QLineEdit *room = widgetsOf(s.lobby).mychat_gameroom;
    // This also replaces the "<Enter Chat Here>" prompt, which would otherwise be part of the text
    // being pasted onto.
    room->setText(before);
    if (selected)
        room->selectAll();
    else
        room->end(false);
    // The menu paste calls its handler directly and Ctrl+V goes through the key handling; both
    // ways have to let the whole text in.
    if (action == "menu paste" || action == "ctrl+v") {
        QApplication::clipboard()->setText(text);
        if (action == "menu paste")
            s.lobby.chatInput().MenuItem5Click();
        else
            QTest::keyClick(room, Qt::Key_V, Qt::ControlModifier);
    } else if (action == "type") {
        // One key event is sent for each character, so the limit is met in the middle of the text
        // and not for the text as a whole.
        QTest::keyClicks(room, text);
    } else {
        QTest::keyClick(room, Qt::Key_Backspace);
    }
    QTEST(room->text(), "after");
    QCOMPARE(s.sent(), QStringList());
}

// Every row gives the expected content of all three views and the boxes, so a line that shows up
// in the wrong place fails as well as one that is missing.
void TestChatSession::receivedLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<ShownLines>("room");
    QTest::addColumn<ShownLines>("lobby");
    QTest::addColumn<ShownLines>("tourney");
    QTest::addColumn<QStringList>("boxes");
    const ShownLines none;
    QTest::newRow("room red") << "SEND|bob|CHAT|hi|clRed" << ShownLines{{"bob: hi", red}} << none
                              << none << QStringList{};
    // Navy is the fallback both for a colour that cannot be read and, in the next row, for a line
    // with no colour field.
    QTest::newRow("room unreadable colour")
        << "SEND|bob|CHAT|hi|xyz" << ShownLines{{"bob: hi", navy}} << none << none << QStringList{};
    QTest::newRow("room without colour")
        << "SEND|bob|CHAT|hi" << ShownLines{{"bob: hi", navy}} << none << none << QStringList{};
    QTest::newRow("room me") << "SEND|bob|CHAT|/me waves|clGreen"
                             << ShownLines{{"bob waves", green}} << none << none << QStringList{};
    QTest::newRow("room tournament")
        << "SEND|bob|CHAT|/24 starts now|clGreen"
        << ShownLines{{"[bob TOURNAMENT] - starts now:", green}} << none << none << QStringList{};
    // /TA after the /24 keeps the call out of the views altogether.
    QTest::newRow("room silent tournament")
        << "SEND|bob|CHAT|/24 /TA starts now|clGreen" << none << none << none << QStringList{};
    QTest::newRow("room filtered word")
        << "SEND|bob|CHAT|damn it|clRed" << ShownLines{{"bob: **** it", red}} << none << none
        << QStringList{};
    // The name comes from behind the '+', not from the sender field, so "x" appears nowhere. There
    // is no colour field, hence navy.
    QTest::newRow("room ignoring notice")
        << "SEND|x|CHAT|/ignored+carol"
        << ShownLines{{"carol is ignoring you, you are not allowed to join the game.", navy}}
        << none << none << QStringList{};
    // The word hides the line wherever it stands: at the start here, after other text in the lobby
    // row below.
    QTest::newRow("room announcement word")
        << "SEND|bob|CHAT|ZVK-Announcement x|clRed" << none << none << none << QStringList{};
    // The test ignores "eve" in lower case; "EvE" shows that the comparison disregards case.
    QTest::newRow("room ignored player")
        << "SEND|EvE|CHAT|hi|clRed" << none << none << none << QStringList{};
    QTest::newRow("lobby red") << "SEND|bob|GHAT|hi|clRed" << none << ShownLines{{"bob: hi", red}}
                               << none << QStringList{};
    // The number is in 0x00BBGGRR order, as viewLines() returns it: red 0x56, green 0x34, blue
    // 0x12.
    QTest::newRow("lobby me") << "SEND|bob|GHAT|/me waves|$00123456" << none
                              << ShownLines{{"bob waves", 0x123456}} << none << QStringList{};
    QTest::newRow("lobby tournament call is plain")
        << "SEND|bob|GHAT|/24 x|clRed" << none << ShownLines{{"bob: /24 x", red}} << none
        << QStringList{};
    // The notice that is a line in the room chat becomes a box here, and no view gets it.
    QTest::newRow("lobby ignoring notice is a box")
        << "SEND|x|GHAT|/ignored+carol" << none << none << none
        << QStringList{"carol is ignoring you, you are not allowed to join the game."};
    QTest::newRow("lobby announcement word")
        << "SEND|bob|GHAT|a ZVK-Announcement|clRed" << none << none << none << QStringList{};
    QTest::newRow("lobby ignored player")
        << "SEND|eve|GHAT|hi|clRed" << none << none << none << QStringList{};
    // It arrives as a lobby-wide GHAT line, but the /tn moves it to the tournament view.
    QTest::newRow("short announcement") << "SEND|carol|GHAT|/tn hello|clRed" << none << none
                                        << ShownLines{{"carol : hello", red}} << QStringList{};
}

void TestChatSession::receivedLines()
{
    QFETCH(QString, line);
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    s.setOptions(colours());
    const LobbyUi &ui = widgetsOf(s.lobby);
    // The name has to be listed before the line comes in, as the rows with an ignored player
    // expect the line not to be shown at all.
    ui.listbox_ignored->addItem("eve");
    QVERIFY(s.send(line));
    QTEST(viewLines(ui.mainchat_gameroom), "room");
    QTEST(viewLines(ui.listbox_alerts), "lobby");
    QTEST(viewLines(ui.tourneychat), "tourney");
    QTEST(m_prompts->messages, "boxes");
}

// The lines of one read from the server reach the views in their order, each in its view
// before the next is handled; each view's scroll bar moves once, at the read's end, to the
// end of the lines.
void TestChatSession::linesOfOneRead()
{
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    const LobbyUi &ui = widgetsOf(s.lobby);
    for (ChatView *view : {ui.mainchat_gameroom, ui.listbox_alerts, ui.tourneychat})
        view->clearChat();
    // Seen from a handler connected after the window's own.
    QList<QPair<qsizetype, qsizetype>> seen;
    // Qt runs the slots of a signal in the order they were connected, so by the time this looks,
    // the window has already dealt with the line being signalled.
    auto look = [&] {
        seen.append({ui.mainchat_gameroom->lineCount(), ui.listbox_alerts->lineCount()});
    };
    connect(&s.lobby.connection(), &TQuarnConnection::OnChatReceived, ui.listbox_alerts, look);
    connect(&s.lobby.connection(), &TQuarnConnection::OnGhatReceived, ui.listbox_alerts, look);
    // The spies start after the views are cleared, so that they count only the range changes of
    // the read below.
    QSignalSpy lobbyRanges(ui.listbox_alerts->verticalScrollBar(), &QScrollBar::rangeChanged);
    QSignalSpy roomRanges(ui.mainchat_gameroom->verticalScrollBar(), &QScrollBar::rangeChanged);

    QByteArray read;
    ShownLines room;
    ShownLines lobby;
    QList<QPair<qsizetype, qsizetype>> expected;
    for (int i = 0; i < 120; ++i) {
        // Every third line goes to the room, 40 of the 120, and 80 to the lobby. The expected
        // counts start (1,0), (1,1), (1,2), (2,2), so a line handled late or out of order shows at
        // once.
        const bool inRoom = i % 3 == 0;
        const QString line =
            QStringLiteral("SEND|bob|%1|line %2|clRed").arg(inRoom ? "CHAT" : "GHAT").arg(i);
        read += Encrypt(toWire(line), chatKey) + '\n';
        (inRoom ? room : lobby).append({QStringLiteral("bob: line %1").arg(i), red});
        expected.append({room.size(), lobby.size()});
    }
    read +=
        Encrypt(toWire(QStringLiteral("SEND|carol|GHAT|/tn cup at nine|clRed")), chatKey) + '\n';
    // The announcement raises the signal too but adds to neither of the two views counted, so the
    // last pair repeats the one before it: (40,80).
    expected.append({room.size(), lobby.size()});
    // The bytes are handed over directly, because through a socket they could arrive split into
    // several reads.
    s.lobby.connection().receiveBytes(read);

    QCOMPARE(seen, expected);
    QCOMPARE(viewLines(ui.mainchat_gameroom), room);
    QCOMPARE(viewLines(ui.listbox_alerts), lobby);
    QCOMPARE(viewLines(ui.tourneychat), (ShownLines{{"carol : cup at nine", red}}));
    // One change each, although 80 lines and 40 lines were added: the scroll bars are not updated
    // line by line.
    QCOMPARE(lobbyRanges.count(), 1);
    QCOMPARE(roomRanges.count(), 1);
    for (ChatView *view : {ui.mainchat_gameroom, ui.listbox_alerts}) {
        QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
        QCOMPARE(view->cursorPosition(), view->endPosition());
    }
}

void TestChatSession::roomChatTurnedOff()
{
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    s.setOptions(colours());
    const LobbyUi &ui = widgetsOf(s.lobby);
    ui.menu_turnoffchat->trigger();
    QCOMPARE(s.options.tag("image_lobbychat1"), 0);
    // Two room lines, one of them the ignoring notice, and a lobby-wide line that shows the other
    // chat goes on working.
    QVERIFY(s.send({"SEND|bob|CHAT|hi|clRed", "SEND|x|CHAT|/ignored+carol",
                    "SEND|bob|GHAT|still here|clRed"}));
    QCOMPARE(viewLines(ui.mainchat_gameroom), ShownLines{});
    QCOMPARE(viewLines(ui.listbox_alerts), (ShownLines{{"bob: still here", red}}));
    typeLine(ui.mychat_gameroom, "x");
    QCOMPARE(ui.mychat_gameroom->text(), QString("Game Lobby Chat Turned Off"));
    // With room chat off the ladder call sends nothing either. The lobby line is typed last, and
    // it must be the only one on the wire.
    s.lobby.chatInput().button_ladderClick();
    typeLine(ui.mychat, "lobby works");
    QCOMPARE(s.sent(), QStringList{"SEND|GHAT|lobby works|clBlue"});
}

// Both inputs share one counter. Six room lines and five lobby lines make 11, which all go out;
// the twelfth and thirteenth are refused, one in each chat, and each puts the warning in its own
// view.
void TestChatSession::spamSharedAndStepped()
{
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    s.setOptions(colours());
    const LobbyUi &ui = widgetsOf(s.lobby);
    for (int i = 0; i < 6; ++i)
        typeLine(ui.mychat_gameroom, QString("r%1").arg(i));
    for (int i = 0; i < 5; ++i)
        typeLine(ui.mychat, QString("l%1").arg(i));
    QCOMPARE(s.sent().size(), 11);
    typeLine(ui.mychat_gameroom, "twelfth");
    typeLine(ui.mychat, "thirteenth");
    // Refused lines are counted as well, so trying on while blocked pushes the count further up.
    QCOMPARE(s.lobby.chatInput().ChatSpamCount, 13);
    QCOMPARE(viewLines(ui.mainchat_gameroom).last(),
             qMakePair(QString("Spam prevention activated!"), red));
    QCOMPARE(viewLines(ui.listbox_alerts).last(),
             qMakePair(QString("Spam prevention activated!"), red));
    QCOMPARE(ui.mychat_gameroom->text(), QString());
    // The ladder call is not counted.
    s.lobby.chatInput().button_ladderClick();
    QCOMPARE(s.lobby.chatInput().ChatSpamCount, 13);

    // The timer's steps are taken by hand. Twenty of them leave the count at 13; the 21st takes
    // off 10, which leaves 3 and lets typed lines through again.
    for (int tick = 0; tick < 20; ++tick)
        s.lobby.Timer1Timer();
    QCOMPARE(s.lobby.chatInput().ChatSpamCount, 13);
    s.lobby.Timer1Timer();
    QCOMPARE(s.lobby.chatInput().ChatSpamCount, 3);
    typeLine(ui.mychat_gameroom, "through again");
    QStringList sent = s.sent();
    // Index 11 is the first line after the 11 accepted ones. The ladder call went out while typing
    // was blocked, and the two refused lines are missing.
    QCOMPARE(sent.mid(11), (QStringList{"SEND|CHAT|/me asks: Ladder Game Anyone?|clGreen",
                                        "SEND|CHAT|through again|clBlue"}));
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestChatSession)
#include "tst_chatsession.moc"
