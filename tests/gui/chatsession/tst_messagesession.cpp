// The lobby window's private messages, news, announcements and entered alerts against a
// scripted server: what the user does and sees, and the exact lines on the wire.
#include "AlertsAndNews.h"
#include "ChatInput.h"
#include "ChatSessionFixture.h"
#include "LobbyTray.h"
#include "MessageWindows.h"
#include "NoticeText.h"
#include "NoticeWindows.h"
#include "PlayerLists.h"
#include "PrivateMessages.h"
#include "RtfReader.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

// Each test logs a lobby window in to the scripted server, feeds it server lines with send() and
// then looks at widgets, state and sent(). The records of sent lines and played sounds grow
// through a test, so later checks count the earlier entries too.
class TestMessageSession : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, so the tests share this server. What a test leaves on disk would reach the next
    // one if init() did not remove it.
    void initTestCase() { m_world = std::make_unique<ScriptedWorld>(chatKey); }
    // Qt Test calls this before each test and each data row.
    void init()
    {
        // The old prompts uninstall themselves, so they go before the new ones come.
        m_prompts.reset();
        m_prompts = std::make_unique<RecordingPrompts>();
        // Without this, options, window places or the news id saved by an earlier test would be
        // loaded by the next.
        QFile::remove(m_world->settingsFile());
    }
    void privateMessagesQueuedAndOpened();
    void closedWindowBringsForwardTheOneAbove_data();
    void closedWindowBringsForwardTheOneAbove();
    void privateMessageSent();
    void messageWindowCloseWriteFailure();
    void refusalWithoutLoop();
    void refusalOncePerSender();
    void savedLogIsRtfWithColours();
    void newsIndicator_data();
    void newsIndicator();
    void announcementFormAndReceipt();
    void announcementFormDragBounds_data();
    void announcementFormDragBounds();
    void enteredAlerts();

private:
    std::unique_ptr<ScriptedWorld> m_world;
    // Declared after m_world, so it is destroyed first. It records the message boxes the program
    // would show, and tests read them from its messages list.
    std::unique_ptr<RecordingPrompts> m_prompts;
};

// Follows a private message from the wire to its window: it is queued in waitingMessages with an
// alert and a sound, and a double click on the sender takes the oldest one out and opens it.
void TestMessageSession::privateMessagesQueuedAndOpened()
{
    LobbyOptions o = colours();
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    s.setOptions(o);
    const LobbyUi &ui = widgetsOf(s.lobby);
    // A reference to the live list, so last() below gives the window opened most recently.
    const QList<QPointer<QWidget>> &messageWindows = s.lobby.privateMessages().windows();
    // The server's line names "Eve": the ignore list must match without regard to case.
    ui.listbox_ignored->addItem("eve");
    // aaron comes first on purpose. That alice stands at the top later is then the effect of her
    // messages, not of the order of arrival.
    QVERIFY(s.send({"ADDGUEST|aaron+1+Lobby Chat+", "ADDGUEST|alice+1+Lobby Chat+"}));
    QTRY_COMPARE(ui.lbnames->count(), 2);
    QVERIFY(ui.lbnames->entries()->entryAt(0).startsWith("aaron:"));
    ui.listbox_alerts->clearChat(); // the players' arrival notices
    QVERIFY(s.send({"SEND|alice|PMES|10:15:02 PM+hi/r/there", "SEND|Eve|PMES|1:00:00 AM+spam",
                    "SEND|alice|PMES|10:16:00 PM+second", "SEND|alice|PMES|no time"}));
    QCOMPARE(viewLines(ui.listbox_alerts), (ShownLines{{"alice sent you a PM", blue},
                                                       {"alice sent you a PM", blue},
                                                       {"alice sent you a PM", blue}}));
    QCOMPARE(s.soundsPlayed().count("private"), 3);
    // Four messages came in and three wait; the ignored sender's left no entry, no alert and no
    // sound.
    QCOMPARE(s.lobby.state().waitingMessages.size(), 3);
    QVERIFY(ui.lbnames->entries()->entryAt(0).startsWith("alice:"));

    // Each double click on the player opens the oldest waiting message.
    const QStringList expected[] = {{"At 10:15:02 PM alice wrote: ", " hi", "there"},
                                    {"At 10:16:00 PM alice wrote: ", " second"},
                                    {"At  alice wrote: ", " no time"}};
    for (const QStringList &lines : expected) {
        // The handler is called directly, without a click that would select a row, so the selected
        // player has to be set first.
        s.lobby.state().selectedplayer = "alice";
        s.lobby.playerLists().lbnamesDblClick();
        auto *window = qobject_cast<Tprivatemessagefrom *>(messageWindows.last());
        QVERIFY(window);
        QVERIFY(window->isWindow() && !window->parentWidget());
        QCOMPARE(window->label_name->text(), QString("alice"));
        // The caption names no one; the heading is plain, its time's colon included.
        QCOMPARE(window->windowTitle(), QString("Private Message "));
        for (const ChatView::Run &run : window->memo_message->lineRuns(0))
            QCOMPARE(run.bold, false);
        QStringList shown;
        for (const auto &line : viewLines(window->memo_message))
            shown << line.first;
        QCOMPARE(shown, lines);
    }
    QVERIFY(s.lobby.state().waitingMessages.isEmpty());
    // Received and written windows share one counter: three opened here, so the reply below is
    // number 4.
    QCOMPARE(messageWindows.last()->objectName(), QString("pmfrom3"));

    // Reply opens a window to the sender; closing it frees it.
    auto *last = qobject_cast<Tprivatemessagefrom *>(messageWindows.last());
    // A QPointer turns null when its object is deleted. The check after the click has to wait,
    // because a window may be freed only when the event loop runs again.
    QPointer<QWidget> guard(last);
    last->button_reply->click();
    QTRY_VERIFY(!guard);
    // Fetched after the click, since the reply window is then the newest entry in the list.
    auto *reply = qobject_cast<Tprivatemessageto *>(messageWindows.last());
    QVERIFY(reply);
    QCOMPARE(reply->windowTitle(), QString("Private Message to alice"));
    QCOMPARE(reply->objectName(), QString("pmto4"));
    reply->close();
}

void TestMessageSession::closedWindowBringsForwardTheOneAbove_data()
{
    // Three received windows shown in the order amy, bob, cy; the one closed and the one
    // that then comes forward.
    QTest::addColumn<int>("closed");
    QTest::addColumn<int>("forward");
    // The numbers are places in the order shown: 0 is amy, 1 bob, 2 cy. With 2 closed, 1 is the
    // highest left; with 0 or 1 closed, 2 still is.
    QTest::newRow("the top one: the one shown before it") << 2 << 1;
    QTest::newRow("the middle one: the top one") << 1 << 2;
    QTest::newRow("the first one: the top one") << 0 << 2;
}

// The windows are opened one by one and given the focus in a different order, which tells a choice
// by window order from one by last focus.
void TestMessageSession::closedWindowBringsForwardTheOneAbove()
{
    QFETCH(int, closed);
    QFETCH(int, forward);
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    s.setOptions(colours());
    QVERIFY(s.send({"SEND|amy|PMES|1:00:00 PM+a", "SEND|bob|PMES|1:00:01 PM+b",
                    "SEND|cy|PMES|1:00:02 PM+c"}));
    QList<QPointer<Tprivatemessagefrom>> windows;
    for (int i = 0; i < 3; ++i) {
        // Opening a message takes it out of the queue, so index 0 means amy, then bob, then cy.
        s.lobby.privateMessages().showaprivatemessage(0);
        windows << qobject_cast<Tprivatemessagefrom *>(s.lobby.privateMessages().windows().last());
        QVERIFY(windows.last());
        // Waiting for each window before opening the next makes the stacking order certain.
        QVERIFY(QTest::qWaitForWindowExposed(windows.last()));
    }
    QTRY_COMPARE(QApplication::activeWindow(), windows.at(2).data());
    // Another window in front meanwhile: the window order, not the focus, decides.
    windows.at(closed)->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), windows.at(closed).data());

    windows.at(closed)->button_close->click();
    // The window must be gone before the focus is checked, or the closed one could still be the
    // active window.
    QTRY_VERIFY(!windows.at(closed));
    QTRY_COMPARE(QApplication::activeWindow(), windows.at(forward).data());
    // The closed window's pointer is null by now. The other two are closed here so that they do
    // not stand in front of the next row's windows.
    for (const auto &window : windows)
        if (window)
            window->close();
}

// Covers the keys that send or do not send, the line on the wire, the log entry, and what is
// stored when the window closes.
void TestMessageSession::privateMessageSent()
{
    LobbyOptions o = colours();
    // Sets the starting state of the "send on enter" box in the new window.
    o.sentwithenter1 = true;
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    s.setOptions(o);
    const QList<QPointer<QWidget>> &messageWindows = s.lobby.privateMessages().windows();
    s.lobby.privateMessages().createtomessage("bob");
    auto *window = qobject_cast<Tprivatemessageto *>(messageWindows.last());
    QVERIFY(window->sendonenter->isChecked());
    // A place chosen by the test, so the check of the stored position further down cannot pass by
    // way of a default.
    window->move(40, 50);
    QTest::keyClicks(window->memo_message, "hi");
    // With Shift, Return starts a new line even while the box is on. If it sent the message, the
    // count of sent lines below would be two.
    QTest::keyClick(window->memo_message, Qt::Key_Return, Qt::ShiftModifier);
    window->memo_message->insertPlainText("there");
    window->sendonenter->setChecked(false);
    QTest::keyClick(window->memo_message, Qt::Key_Return); // a new line now
    window->sendonenter->setChecked(true);
    // Replaces whatever the keys above left in the box, so that the expected payload does not
    // depend on them.
    window->memo_message->setPlainText("hi\nthere");
    QTest::keyClick(window->memo_message, Qt::Key_Return);
    const QStringList sent = s.sent();
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent[0].startsWith("SEND|PMES|bob|"));
    QVERIFY(sent[0].endsWith("+hi/r/there"));
    // section('|', 3) is all that follows the recipient, for example "10:15:02 PM+hi/r/there", and
    // the part before the plus is the time. It comes from the clock, so only its format can be
    // checked, and it is then used to build the expected log heading.
    const QString time = sent[0].section('|', 3).section('+', 0, 0);
    QVERIFY(QTime::fromString(time, "h:mm:ss AP").isValid());
    QCOMPARE(viewLines(s.lobby.privateMessages().log()->log),
             (ShownLines{{"At " + time + "  You wrote to bob : ", maroon},
                         {"hi", maroon},
                         {"there", maroon}}));
    // The closed window's place and its box are kept.
    QCOMPARE(QPoint(s.lobby.state().pmPositions.pmtoleft, s.lobby.state().pmPositions.pmtotop),
             QPoint(40, 50));
    // Reads the file itself: the box has to be saved when the window closes, not just remembered
    // by the running lobby.
    QCOMPARE(loadinifile(s.lobby.state().inifilepath).options.sentwithenter1, true);

    // An empty message sends nothing; with the log off nothing is logged.
    s.options.setimage("image_pmlog", 0);
    s.lobby.privateMessages().createtomessage("bob");
    qobject_cast<Tprivatemessageto *>(messageWindows.last())->button_send->click();
    s.lobby.privateMessages().createtomessage("bob");
    auto *second = qobject_cast<Tprivatemessageto *>(messageWindows.last());
    second->memo_message->setPlainText("one");
    second->button_send->click();
    // One line from the first message and one from "one"; the empty message added none.
    QCOMPARE(s.sent().size(), 2);
    QVERIFY(s.sent().last().endsWith("+one"));
    // Still the heading and two lines of the first message, since "one" was sent with the log
    // switched off.
    QCOMPARE(viewLines(s.lobby.privateMessages().log()->log).size(), 3);
}

// Closing a message window saves its place and box to the settings file. If that fails, the user
// gets one message with the path.
void TestMessageSession::messageWindowCloseWriteFailure()
{
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    // A folder that is a plain file: nothing can be written below it, also as root.
    QTemporaryDir dir;
    const QString blocked = dir.filePath("blocked");
    {
        // The inner block closes the file before its path is used as a folder.
        QFile plain(blocked);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    // Changed after login, so the failure comes from closing the window and not from starting up.
    s.lobby.state().inifilepath = blocked + "/zorvlobby.ini";
    s.lobby.privateMessages().createtomessage("bob");
    auto *window =
        qobject_cast<Tprivatemessageto *>(s.lobby.privateMessages().windows().last());
    QVERIFY(window);
    window->close();
    QCOMPARE(m_prompts->messages, QStringList({"Unable to write to " + blocked + "/zorvlobby.ini"}));
}

// With private messages off, a message is answered with a fixed text instead of being queued. The
// other side may have them off as well, so that text must not be answered, or the two programs
// would keep writing to each other.
void TestMessageSession::refusalWithoutLoop()
{
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    s.setOptions(colours());
    const LobbyUi &ui = widgetsOf(s.lobby);
    ui.listbox_ignored->addItem("eve");
    s.lobby.privateMessages().TurnOffPrivateMessages1Click();
    QVERIFY(ui.menu_turnoffpm->isChecked());
    const QString refusal = "I have PRIVATE MESSAGES turned off. Please try back later!";
    // carol's line has no time in front of the text, and so it counts as a refusal rather than as
    // a message.
    QVERIFY(s.send({"SEND|bob|PMES|10:00:00 PM+hello", "SEND|eve|PMES|1:00:00 PM+hey",
                    "SEND|carol|PMES|" + refusal}));
    // Both messages are refused, ignored sender or not; the refusal itself is not answered.
    QCOMPARE(s.sent(), (QStringList{"SEND|PMES|bob|" + refusal, "SEND|PMES|eve|" + refusal}));
    // A refused message leaves no trace for the user: nothing queued, no alert line, no sound.
    QVERIFY(s.lobby.state().waitingMessages.isEmpty());
    QCOMPARE(viewLines(ui.listbox_alerts), ShownLines{});
    QVERIFY(!s.soundsPlayed().contains("private"));

    // Turned on again, a refusal arrives like any message.
    ui.menu_turnoffpm->trigger();
    QVERIFY(s.send("SEND|carol|PMES|" + refusal));
    QCOMPARE(s.lobby.state().waitingMessages.size(), 1);
}

// Two limits hold within an interval: one answer for a sender, and MaxRefusalsPerInterval answers
// for all senders together. The three parts build on each other, because the answers of the first
// count towards the limit in the second.
void TestMessageSession::refusalOncePerSender()
{
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    PrivateMessages &messages = s.lobby.privateMessages();
    messages.TurnOffPrivateMessages1Click();
    const QString refusal = "I have PRIVATE MESSAGES turned off. Please try back later!";

    // Two senders taking turns, fast: one answer each, however many messages (the answers
    // alone would otherwise take this player over the server's flood limit).
    QStringList burst;
    // 120 messages from two senders. "bob" and "BOB" alternate and must count as one person; the
    // answer uses the spelling that came first, from round 0.
    for (int i = 0; i < 60; ++i)
        burst << QString("SEND|%1|PMES|10:00:00 PM+%2").arg(i % 2 ? "BOB" : "bob").arg(i)
              << QString("SEND|eve|PMES|10:00:00 PM+%1").arg(i);
    QVERIFY(s.send(burst));
    QCOMPARE(s.sent(), (QStringList{"SEND|PMES|bob|" + refusal, "SEND|PMES|eve|" + refusal}));

    // Many senders at once: a bounded number of answers in all within the interval.
    QStringList crowd;
    for (int i = 0; i < 50; ++i)
        crowd << QString("SEND|sender%1|PMES|10:01:00 PM+hi").arg(i);
    QVERIFY(s.send(crowd));
    QStringList sent = s.sent();
    // sent() still holds the answers to bob and eve. sender0 to sender17 add eighteen, which makes
    // 2 + 18 = 20 and reaches the limit, so sender18 and those after get nothing.
    QCOMPARE(sent.size(), PrivateMessages::MaxRefusalsPerInterval);
    QCOMPARE(sent.last(), "SEND|PMES|sender17|" + refusal);

    // Once the interval is over, the next message is answered again.
    messages.refusalIntervalMs = 200;
    QTest::qWait(250);
    // Two messages in the new interval: bob is answered once more, and again just once.
    QVERIFY(s.send({"SEND|bob|PMES|10:02:00 PM+again", "SEND|bob|PMES|10:02:00 PM+and again"}));
    sent = s.sent();
    // Skips the answers from the first interval, leaving those sent after the wait.
    QCOMPARE(sent.mid(PrivateMessages::MaxRefusalsPerInterval),
             QStringList{"SEND|PMES|bob|" + refusal});
    QVERIFY(s.lobby.state().waitingMessages.isEmpty());
}

// Puts one received and one sent message in the log, saves it through the button and reads the
// file back, then tries a cancelled and a failing save.
void TestMessageSession::savedLogIsRtfWithColours()
{
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    s.setOptions(colours());
    const QList<QPointer<QWidget>> &messageWindows = s.lobby.privateMessages().windows();
    // The braces here and the backslash in the reply are signs of RTF's own syntax, so the file
    // can be read back correctly only if they are escaped.
    QVERIFY(s.send("SEND|alice|PMES|10:15:02 PM+hi {you}/r/there"));
    s.lobby.privateMessages().showaprivatemessage(0);
    s.lobby.privateMessages().createtomessage("alice");
    auto *window = qobject_cast<Tprivatemessageto *>(messageWindows.last());
    window->memo_message->setPlainText("back \\ at you");
    window->button_send->click();

    QTemporaryDir dir;
    Tchatlog *chatlog = s.lobby.privateMessages().log();
    QString proposed;
    // Takes the place of the file dialog: it notes the proposed name and returns the path to
    // write. An empty path means cancelled, so a wrong title would leave no file and fail the test
    // below.
    chatlog->askSavePath = [&](QWidget *, const QString &title, const QString &name) {
        proposed = name;
        return title == "Save Private Message Log" ? dir.filePath("saved.txt") : QString();
    };
    chatlog->button_savelog->click();
    QVERIFY(QRegularExpression("^PMlog_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.txt$")
                .match(proposed)
                .hasMatch());
    QFile file(dir.filePath("saved.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    bool ok = false;
    // The name ends in .txt, but the content is RTF.
    const auto lines = readRtf(file.readAll(), &ok);
    QVERIFY(ok);
    // Three lines received, heading included, two sent, and the empty paragraph that the writer
    // leaves after the last line.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], qMakePair(QString("At 10:15:02 PM alice wrote: "), navy));
    // The log has no space before the first body line, unlike the message window.
    QCOMPARE(lines[1], qMakePair(QString("hi {you}"), navy));
    QCOMPARE(lines[2], qMakePair(QString("there"), navy));
    // The time of sending is the current one, so only the end of the heading can be compared.
    QVERIFY(lines[3].first.endsWith("  You wrote to alice : "));
    QCOMPARE(lines[3].second, maroon);
    QCOMPARE(lines[4], qMakePair(QString("back \\ at you"), maroon));

    // Cancelled: nothing written.
    file.remove();
    chatlog->askSavePath = [](QWidget *, const QString &, const QString &) { return QString(); };
    chatlog->button_savelog->click();
    QVERIFY(!file.exists());
    // An unwritable place is reported and the log stays.
    chatlog->askSavePath = [&](QWidget *, const QString &, const QString &) {
        // The folders in this path do not exist, so opening the file for writing fails.
        return dir.filePath("missing/folder/log.txt");
    };
    chatlog->button_savelog->click();
    QCOMPARE(m_prompts->messages.size(), 1);
    QVERIFY(m_prompts->messages[0].startsWith("Unable to write to"));
    // The view itself has five lines; the sixth seen above exists just in the file.
    QCOMPARE(viewLines(chatlog->log).size(), 5);
}

// The received id is compared with the stored one. A different id starts the animation and the
// sound, the same id shows the text in maroon, and with no stored id the news is shown quietly. In
// each case the received id is stored.
void TestMessageSession::newsIndicator_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("maroon");
    QTest::addColumn<QString>("storedAfter");
    QTest::newRow("new edition") << "16"
                                 << "NEWS|17|Line one/r/Line two" << true << true << false << "17";
    QTest::newRow("same edition") << "17"
                                  << "NEWS|17|Line one/r/Line two" << false << false << true
                                  << "17";
    QTest::newRow("first news ever")
        << ""
        << "NEWS|17|Line one/r/Line two" << false << false << false << "17";
    // Without an id the stored 16 is replaced by nothing, so an edition 17 arriving next would be
    // treated like the first news ever.
    QTest::newRow("no id") << "16"
                           << "NEWS|Line one/r/Line two" << false << false << false << "";
}

void TestMessageSession::newsIndicator()
{
    QFETCH(QString, stored);
    QFETCH(QString, line);
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    s.setOptions(colours());
    const LobbyUi &ui = widgetsOf(s.lobby);
    auto *newsAnimation = childNamed<QTimer>(s.lobby, "newsAnimation");
    // Has to come before the news line is sent, because the lobby compares the arriving id with
    // the one in this file.
    writeNews(s.lobby.state().inifilepath, stored);
    QVERIFY(s.send(line));
    QVERIFY(!ui.panel_news->isHidden());
    QStringList shown;
    for (const auto &l : viewLines(ui.memo_news))
        shown << l.first;
    QFETCH(bool, animated);
    QCOMPARE(shown, line.contains("17") ? QStringList({"Line one", "Line two"})
                                        : QStringList({"Line one", "Line two"}));
    QCOMPARE(!ui.animated_news->isHidden(), animated);
    QCOMPARE(newsAnimation->isActive(), animated);
    if (animated) {
        // The frame number is kept as a property on the widget. Waiting for it to change proves
        // that the timer really drives the picture, which isActive() alone does not.
        const int before = ui.animated_news->property("frame").toInt();
        QTRY_VERIFY(ui.animated_news->property("frame").toInt() != before);
    }
    QTEST(s.soundsPlayed().contains("news"), "sound");
    QTEST(ui.memo_news->palette().color(QPalette::Text) == QColor(0x80, 0, 0), "maroon");
    QTEST(readNews(s.lobby.state().inifilepath), "storedAfter");

    // The same edition again stops the indicator.
    if (animated) {
        // The first arrival stored 17, so the same line now counts as news already seen.
        QVERIFY(s.send(line));
        QVERIFY(ui.animated_news->isHidden());
        QVERIFY(!newsAnimation->isActive());
    }
}

// Takes an announcement through the form to the wire, then plays the same text back as if carol
// had sent it, with and without the games tab chosen.
void TestMessageSession::announcementFormAndReceipt()
{
    LobbyOptions o = colours();
    o.tourneyalert1 = true;
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    s.setOptions(o);
    const LobbyUi &ui = widgetsOf(s.lobby);
    ui.button_createannounce->click();
    QVERIFY(!ui.panel_create->isHidden());
    AnnouncementForm *form = s.lobby.alertsAndNews().announcementForm();
    // The form opens at 8 although the list of hours begins with 12, so the starting hour is set
    // explicitly and is not just the first entry.
    QCOMPARE(form->combo_hour->currentText(), QString("8"));
    QCOMPARE(form->combo_hour->itemText(0), QString("12"));
    QTest::keyClicks(form->edit_tourneyname, "Spring Cup");
    QTest::keyClicks(form->edit_gamename, "Dice Poker");
    QTest::keyClicks(form->edit_location, "Room 2");
    QTest::keyClicks(form->edit_comments, "Bring friends");
    form->button_create->click();
    QVERIFY(ui.panel_create->isHidden());
    const QString text = "/tn Spring Cup / Dice Poker Tournament / In Lobby: Room 2 / Start Time - "
                         "8:00pm / Checkin is open / Bring friends / ";
    // The form's text goes out in green, while "/tn " typed into the lobby's chat box keeps the
    // text colour.
    QCOMPARE(s.sent(), QStringList{"SEND|GHAT|" + text + "|clGreen"});
    // An announcement from the form does not count towards the limit on chat lines.
    QCOMPARE(s.lobby.chatInput().ChatSpamCount, 0);

    // The fields stay for the next one; Clear empties them.
    QCOMPARE(form->edit_tourneyname->text(), QString("Spring Cup"));
    // Moved away from "pm" first, so that the check after Clear shows a real reset.
    form->combo_time->setCurrentText("am");
    form->FlatButton2->click();
    // Joined together, the three fields are empty only if each of them is.
    QCOMPARE(form->fields().tourneyName + form->fields().gameName + form->fields().comments,
             QString());
    QCOMPARE(form->fields().dayHalf, QString("pm"));

    // Received with the games tab showing: eight lines, a yellow tab border and the sound.
    QVERIFY(s.send("SEND|carol|GHAT|" + text + "|clRed"));
    const ShownLines lines = viewLines(ui.tourneychat);
    // Six parts from the form and the two closing lines. The first six begin with a space, as
    // announcementLines makes them.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0], qMakePair(QString(" Spring Cup"), red));
    QCOMPARE(lines[6].first, QString(" Contact CAROL for information"));
    QCOMPARE(lines[7].first, QString("   ***"));
    QVERIFY(ui.button_tourney->styleSheet().contains("#FFFF00"));
    QCOMPARE(s.soundsPlayed().count("tourney"), 1);
    // Choosing the tab turns it navy; another announcement then only plays the sound.
    s.lobby.button_tourneyClick();
    QVERIFY(ui.button_tourney->styleSheet().contains("navy"));
    // The border marks something unseen, so it stays navy while the tab is chosen. The text has no
    // separator, yet the sound still plays.
    QVERIFY(s.send("SEND|carol|GHAT|/tn hello|clRed"));
    QVERIFY(ui.button_tourney->styleSheet().contains("navy"));
    QCOMPARE(s.soundsPlayed().count("tourney"), 2);

    // Not connected: the form does not open.
    s.lobby.alertsAndNews().button_createcloseClick();
    s.lobby.loginFlow().button_disconnectClick();
    ui.button_createannounce->click();
    QVERIFY(ui.panel_create->isHidden());
}

// The distances are larger than the 1000 by 800 window, so each of the first four drags is sure to
// pass its edge. The other axis does not move and must stay at 40.
void TestMessageSession::announcementFormDragBounds_data()
{
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QString>("edge");
    QTest::newRow("past left") << QPoint(-2000, 0) << "left";
    QTest::newRow("past top") << QPoint(0, -2000) << "top";
    QTest::newRow("past right") << QPoint(3000, 0) << "right";
    QTest::newRow("past bottom") << QPoint(0, 3000) << "bottom";
    QTest::newRow("inside") << QPoint(5, 7) << "none";
}

// Drags the form by its title with made-up mouse events and checks that it ends inside
// panel_rightside, by the same rule as clampPanel.
void TestMessageSession::announcementFormDragBounds()
{
    QFETCH(QPoint, by);
    QFETCH(QString, edge);
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    s.setOptions(colours());
    const LobbyUi &ui = widgetsOf(s.lobby);
    // A fixed size, so that the panel at (40, 40) has room to move and the edges do not depend on
    // the platform's default.
    s.lobby.resize(1000, 800);
    s.lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.lobby));
    s.lobby.alertsAndNews().image_createannouncementClick();
    QWidget *panel = ui.panel_create;
    QWidget *area = ui.panel_rightside;
    panel->move(40, 40);
    QWidget *title = s.lobby.alertsAndNews().announcementForm()->Label4;
    // The pointer moves on the screen; the title moves with the panel under it.
    const QPoint start = title->mapToGlobal(title->rect().center());
    // Local coordinates are worked out afresh for each event, because the title has moved since
    // the last one. Computed once, they would no longer agree with the global position.
    auto send = [title](QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                        Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(title->mapFromGlobal(global)), QPointF(global), button,
                          buttons, {});
        QApplication::sendEvent(title, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A stop halfway shows errors that one jump would hide, such as adding the same distance
    // twice. Qt reports moves with NoButton as the cause and the held button in the second
    // argument.
    send(QEvent::MouseMove, start + by / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + by, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + by, Qt::LeftButton, Qt::NoButton);
    const QPoint at = panel->pos();
    // At the left and top a gap of 4 is left, and at the far edges the panel's own size comes off
    // as well. Inside, nothing is corrected: 40 + 5 and 40 + 7.
    if (edge == "left")
        QCOMPARE(at, QPoint(4, 40));
    else if (edge == "top")
        QCOMPARE(at, QPoint(40, 4));
    else if (edge == "right")
        QCOMPARE(at, QPoint(area->width() - panel->width() - 4, 40));
    else if (edge == "bottom")
        QCOMPARE(at, QPoint(40, area->height() - panel->height() - 4));
    else
        QCOMPARE(at, QPoint(45, 47));
}

// Watched rooms and the queue of entered alerts are kept in the lobby's state. The alert window
// shows the oldest entry, and its button stops the alerts for that room.
void TestMessageSession::enteredAlerts()
{
    LoggedInWindow s(m_world->server);
    QVERIFY(s.logIn());
    s.setOptions(colours());
    const LobbyUi &ui = widgetsOf(s.lobby);
    s.lobby.attachChatWindows(nullptr, nullptr, nullptr);
    Talerts *alerts = s.lobby.alertsAndNews().alertsWindow();
    Tenteredalert *enteredalert = s.lobby.alertsAndNews().enteredAlertWindow();
    alerts->addgame("Dice Poker");
    alerts->addgame("Word Blitz");
    s.lobby.alertsAndNews().ViewAlertList1Click();
    alerts->listbox_allgamesMouseUp(alerts->listbox_allgames->item(0));
    // Choosing the same game twice must not put it on the list twice.
    alerts->listbox_allgamesMouseUp(alerts->listbox_allgames->item(0));
    QCOMPARE(s.lobby.state().watchedrooms, QStringList{"Dice Poker"});
    // An entry is the game, a plus, the player and a closing plus. They go straight into the
    // queue, in the order in which they are to be shown.
    for (const char *entry : {"Dice Poker+bob+", "Dice Poker+amy+", "Word Blitz+cy+"})
        s.lobby.state().enteredAlerts.append(entry);
    s.lobby.tray().systrayiconClick(); // not blinking: no alert shown
    s.lobby.alertsAndNews().showenteredalert();
    QCOMPARE(enteredalert->label_iname->text(), QString("bob"));
    QCOMPARE(enteredalert->label_igame->text(), QString("Dice Poker"));
    QVERIFY(enteredalert->isVisible());
    // Stopping the room's alerts drops its queued ones and the room.
    enteredalert->button_leavegameroom->click();
    // amy's alert goes together with Dice Poker, although it was not shown yet, and cy's for Word
    // Blitz is left.
    QCOMPARE(s.lobby.state().enteredAlerts.size(), 1);
    QCOMPARE(s.lobby.state().watchedrooms, QStringList{});
    QCOMPARE(alerts->listbox_enteralerts->count(), 0);
    s.lobby.alertsAndNews().showenteredalert();
    // If an empty queue were not checked for, this call would read an entry that is not there; the
    // label must still say cy.
    s.lobby.alertsAndNews().showenteredalert(); // empty queue: nothing happens
    QCOMPARE(enteredalert->label_iname->text(), QString("cy"));
    // The room page's box puts the room on the list and takes it off.
    s.lobby.state().currentRoom = "Word Blitz";
    ui.checkbox_alert->click();
    QCOMPARE(s.lobby.state().watchedrooms, QStringList{"Word Blitz"});
    ui.checkbox_alert->click();
    QCOMPARE(s.lobby.state().watchedrooms, QStringList{});
}

// The class is declared in this .cpp file, so the .moc file has to be included below for its slots
// to be found and run.
QTEST_MAIN(TestMessageSession)
#include "tst_messagesession.moc"
