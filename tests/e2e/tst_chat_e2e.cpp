// Three players chat through the windows against a real lobbyd: in a room and lobby-wide,
// with private messages, one ignoring another, and a tournament announcement.
#include "AlertsAndNews.h"
#include "ChatView.h"
#include "ConnectionInfoForm.h"
#include "FriendsAndIgnore.h"
#include "LobbyWidgets.h"
#include "LobbydHarness.h"
#include "LoginFlow.h"
#include "MessageWindows.h"
#include "NoticeWindows.h"
#include "Optionsform.h"
#include "PrivateMessages.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "TestEnvironment.h"
#include "Tlobby.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {
QStringList shown(const ChatView *view)
{
    QStringList lines;
    for (qsizetype line = 0; line < view->lineCount(); ++line)
        if (!view->lineText(line).isEmpty())
            lines << view->lineText(line);
    return lines;
}

// One player's main window with its own Options window, logged in with a new account.
struct Player
{
    explicit Player(const QString &name) : name(name)
    {
        lobby.attachOptions(&options);
        lobby.loginFlow().runLoginWindow = [name](TfrmConnectionInfo &form) {
            form.edtUserId->setText(name);
            form.edtPassword->setText("secret1");
            TQuarnUser record;
            record.Name = name;
            record.Password = "secret1";
            form.NewAccount = true;
            form.NewUser = record;
            return int(QDialog::Accepted);
        };
    }
    const LobbyUi &ui() const { return widgetsOf(lobby); }
    void type(QLineEdit *input, const QString &text)
    {
        input->clear();
        QTest::keyClicks(input, text);
        QTest::keyClick(input, Qt::Key_Return);
    }
    QString name;
    Tlobby lobby;
    TOptions options;
};
} // namespace

class TestChatEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void threePlayersChat();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<LobbydProcess> m_lobbyd;
};

void TestChatEndToEnd::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_lobbyd = std::make_unique<LobbydProcess>();
    QVERIFY(startLobbydForWindows(*m_env, *m_lobbyd,
                                  "game:Dice:Dice Poker:1.0.0:/dicepoker/setup.exe\n"));
}

void TestChatEndToEnd::threePlayersChat()
{
    RecordingPrompts prompts;
    Player ann("ann4"), ben("ben5"), cat("cat6");
    Player *all[] = {&ann, &ben, &cat};
    for (Player *p : all) {
        p->lobby.loginFlow().showloginbox();
        QTRY_VERIFY_WITH_TIMEOUT(p->lobby.connection().LoggedIn(), 10000);
    }
    // Everyone goes into the same game room of the server's catalogue.
    QTRY_VERIFY_WITH_TIMEOUT(!ann.lobby.state().alertsgames.isEmpty(), 10000);
    QString room;
    for (const QString &r : std::as_const(ann.lobby.state().alertsgames))
        if (r != "Lobby Chat" && !r.startsWith("ADULT")) {
            room = r;
            break;
        }
    QVERIFY(!room.isEmpty());
    for (Player *p : all) {
        p->lobby.connection().JoinSubject(room);
        QTRY_COMPARE_WITH_TIMEOUT(p->ui().label_gamename->text(), room, 10000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(cat.ui().listbox_gameroom->count(), 3, 10000);
    // cat ignores ben.
    cat.lobby.state().selectedplayer = "ben5";
    cat.lobby.friendsAndIgnore().Ignore1Click();
    QVERIFY(cat.ui().listbox_ignored->entries()->contains("ben5"));

    // The room chat.
    ann.type(ann.ui().mychat_gameroom, "hello room");
    QVERIFY(shown(ann.ui().mainchat_gameroom).contains("ann4: hello room"));
    QTRY_VERIFY_WITH_TIMEOUT(shown(ben.ui().mainchat_gameroom).contains("ann4: hello room"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(shown(cat.ui().mainchat_gameroom).contains("ann4: hello room"), 5000);
    ben.type(ben.ui().mychat_gameroom, "/me waves");
    ann.type(ann.ui().mychat_gameroom, "after ben");
    QTRY_VERIFY_WITH_TIMEOUT(shown(ann.ui().mainchat_gameroom).contains("ben5 waves"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(shown(cat.ui().mainchat_gameroom).contains("ann4: after ben"), 5000);
    QVERIFY(!shown(cat.ui().mainchat_gameroom).contains("ben5 waves"));

    // The lobby-wide chat comes back to its writer too.
    ben.type(ben.ui().mychat, "hi all");
    ann.type(ann.ui().mychat, "hi everyone");
    for (Player *p : {&ann, &ben, &cat})
        QTRY_VERIFY_WITH_TIMEOUT(shown(p->ui().listbox_alerts).contains("ann4: hi everyone"), 5000);
    QVERIFY(shown(ann.ui().listbox_alerts).contains("ben5: hi all"));
    QVERIFY(!shown(cat.ui().listbox_alerts).contains("ben5: hi all"));

    // Private messages: ann writes to ben, ben answers from the message window.
    ann.lobby.privateMessages().createtomessage("ben5");
    auto *toBen = qobject_cast<Tprivatemessageto *>(ann.lobby.privateMessages().windows().last());
    toBen->memo_message->setPlainText("are you\nthere?");
    toBen->button_send->click();
    QTRY_COMPARE_WITH_TIMEOUT(ben.lobby.state().waitingMessages.size(), 1, 5000);
    ben.lobby.privateMessages().showaprivatemessage(0);
    auto *fromAnn =
        qobject_cast<Tprivatemessagefrom *>(ben.lobby.privateMessages().windows().last());
    QCOMPARE(fromAnn->label_name->text(), QString("ann4"));
    QCOMPARE(shown(fromAnn->memo_message).mid(1), QStringList({" are you", "there?"}));
    fromAnn->button_reply->click();
    auto *reply = qobject_cast<Tprivatemessageto *>(ben.lobby.privateMessages().windows().last());
    QCOMPARE(reply->recipient(), QString("ann4"));
    reply->memo_message->setPlainText("yes");
    reply->button_send->click();
    QTRY_COMPARE_WITH_TIMEOUT(ann.lobby.state().waitingMessages.size(), 1, 5000);
    QVERIFY(ann.lobby.state().waitingMessages.at(0).text.endsWith("+yes"));
    // ben's message to cat, who ignores him, leaves no trace; ann's arrives.
    ben.lobby.privateMessages().createtomessage("cat6");
    auto *toCat = qobject_cast<Tprivatemessageto *>(ben.lobby.privateMessages().windows().last());
    toCat->memo_message->setPlainText("psst");
    toCat->button_send->click();
    ann.lobby.privateMessages().createtomessage("cat6");
    auto *annToCat =
        qobject_cast<Tprivatemessageto *>(ann.lobby.privateMessages().windows().last());
    annToCat->memo_message->setPlainText("tourney soon");
    annToCat->button_send->click();
    QTRY_COMPARE_WITH_TIMEOUT(cat.lobby.state().waitingMessages.size(), 1, 5000);
    // A second message from ben comes to cat behind the first: once cat's connection has it,
    // cat's window has handled the first (the spy hears of each message after the window).
    QSignalSpy heardByCat(&cat.lobby.connection(), &TQuarnConnection::OnPmesReceived);
    ben.lobby.connection().SendPmes("cat6|12:00:00 PM+--fence--");
    auto isFence = [](const QList<QVariant> &heard) {
        return heard.at(1).toString() == "ben5" && heard.at(0).toString().endsWith("+--fence--");
    };
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(heardByCat.cbegin(), heardByCat.cend(), isFence), 5000);
    QCOMPARE(cat.lobby.state().waitingMessages.size(), 1);
    QCOMPARE(cat.lobby.state().waitingMessages.at(0).from, QString("ann4"));

    // cat announces a tournament; everybody sees it in the tournament view.
    cat.lobby.alertsAndNews().image_createannouncementClick();
    AnnouncementForm *form = cat.lobby.alertsAndNews().announcementForm();
    QTest::keyClicks(form->edit_tourneyname, "Spring Cup");
    QTest::keyClicks(form->edit_gamename, room);
    QTest::keyClicks(form->edit_comments, "Bring friends");
    form->button_create->click();
    const QStringList expected{" Spring Cup",
                               " " + room + " Tournament",
                               " ",
                               " Start Time - 8:00pm",
                               " Checkin is open",
                               " Bring friends",
                               " Contact CAT6 for information",
                               "   ***"};
    for (Player *p : all)
        QTRY_COMPARE_WITH_TIMEOUT(shown(p->ui().tourneychat), expected, 5000);
    // The only boxes: the second and third window of this one process find the game link's
    // port taken.
    prompts.messages.removeAll("Check to make sure there is only one Lobby open");
    QCOMPARE(prompts.messages, QStringList());
}

QTEST_MAIN(TestChatEndToEnd)
#include "tst_chat_e2e.moc"
