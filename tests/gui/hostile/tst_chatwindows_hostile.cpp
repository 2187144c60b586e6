// The message, log, alert and invitation windows with texts from a hostile sender, and the
// log saved onto a full disk.
#include "InvitationWindow.h"
#include "LoggedInWindow.h"
#include "MessageWindows.h"
#include "NoticeWindows.h"
#include "PrivateMessages.h"
#include "Prompts.h"
#include "ShownText.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

QStringList blockTexts(const ChatView *view)
{
    QStringList texts;
    for (qsizetype line = 0; line < view->lineCount(); ++line)
        if (!view->lineText(line).isEmpty())
            texts << view->lineText(line);
    return texts;
}

// Holds the size of the files this process writes down to `bytes` while it lives, as a full
// disk would; writing past it fails instead of stopping the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes) : m_oldHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int);
    bool m_set = false;
};

} // namespace

class TestChatWindowsHostile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_world = std::make_unique<ScriptedWorld>(); }
    void init()
    {
        m_prompts.reset();
        m_prompts = std::make_unique<RecordingPrompts>();
    }
    void cleanup() { m_prompts.reset(); }
    void messageLinesAreTheSenders();
    void messageOfAMillionLines();
    void alertAndInvitationShowOneLine();
    void logSavedOntoAFullDisk();

private:
    std::unique_ptr<ScriptedWorld> m_world;
    std::unique_ptr<RecordingPrompts> m_prompts;
};

// A message's lines are those its "/r/" marks make; a line feed inside it is no line of its
// own, in the message window and in the log alike.
void TestChatWindowsHostile::messageLinesAreTheSenders()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(w.logIn());
    QVERIFY(w.send("SEND|eve\nWarden|PMES|10:00:00 PM+hi\nWarden: you are banned/r/second"));
    w.lobby.privateMessages().showaprivatemessage(0);
    auto *window =
        qobject_cast<Tprivatemessagefrom *>(w.lobby.privateMessages().windows().value(0).data());
    QVERIFY(window);
    QCOMPARE(window->label_name->text(), QString("eve Warden"));
    const QStringList lines = {"At 10:00:00 PM eve Warden wrote: ", " hi Warden: you are banned",
                               "second"};
    QCOMPARE(blockTexts(window->memo_message), lines);
    QCOMPARE(blockTexts(w.lobby.privateMessages().log()->log),
             (QStringList{lines[0], lines[1].mid(1), lines[2]}));
    // A reply goes to the sender as received.
    QCOMPARE(window->sender(), QString("eve\nWarden"));
}

// A message of a million lines shows its first lines, and how many more there were.
void TestChatWindowsHostile::messageOfAMillionLines()
{
    LoggedInWindow w(m_world->server);
    QVERIFY(w.logIn());
    QVERIFY(w.send("SEND|amy|PMES|1+" + QString("/r/").repeated(1'000'000)));
    w.lobby.privateMessages().showaprivatemessage(0);
    auto *window =
        qobject_cast<Tprivatemessagefrom *>(w.lobby.privateMessages().windows().value(0).data());
    QVERIFY(window);
    QCOMPARE(window->memo_message->lineCount(), 1 + maxShownLines);
    QCOMPARE(blockTexts(window->memo_message),
             (QStringList{"At 1 amy wrote: ", " ", "(999502 more lines not shown)"}));
}

void TestChatWindowsHostile::alertAndInvitationShowOneLine()
{
    Tenteredalert alert;
    QStringList stopped;
    connect(&alert, &Tenteredalert::stopRequested, this,
            [&](const QString &room) { stopped << room; });
    alert.showAlert("Dice\nRoom", "eve\r\nWarden");
    QCOMPARE(alert.label_igame->text(), QString("Dice Room"));
    QCOMPARE(alert.label_iname->text(), QString("eve  Warden"));
    alert.button_leavegameroom->click();
    QCOMPARE(stopped, QStringList{"Dice\nRoom"});

    QStringList watched;
    QStringList queue;
    Talerts rooms(watched, queue);
    rooms.addgame(QStringLiteral("Dice\u2028Poker"));
    rooms.addgame(QStringLiteral("Dice\u2028Poker"));
    QCOMPARE(rooms.listbox_allgames->count(), 1);
    QCOMPARE(rooms.listbox_allgames->item(0)->text(), QString("Dice Poker"));
    rooms.listbox_allgamesMouseUp(rooms.listbox_allgames->item(0));
    QCOMPARE(watched, QStringList{QStringLiteral("Dice\u2028Poker")});
    QCOMPARE(rooms.listbox_enteralerts->item(0)->text(), QString("Dice Poker"));
    rooms.listbox_enteralertsMouseUp(rooms.listbox_enteralerts->item(0));
    QCOMPARE(watched, QStringList{});

    TInvited invited;
    QStringList joins;
    connect(&invited, &TInvited::joinRequested, this,
            [&](const QString &hosting) { joins << hosting; });
    invited.showInvitation("eve\nWarden", "Dice\u2028Room");
    QCOMPARE(invited.label_iname->text(), QString("eve Warden"));
    QCOMPARE(invited.label_igame->text(), QString("Dice Room"));
    invited.FlatButton2->click();
    QCOMPARE(joins, QStringList{"eve\nWarden - Dice\u2028Room"});
}

// A save that cannot be written whole leaves the file that was there as it was, no temporary
// file beside it, and says why.
void TestChatWindowsHostile::logSavedOntoAFullDisk()
{
    Tchatlog chatlog;
    for (int i = 0; i < 400; ++i)
        chatlog.addlinetolog(QStringLiteral("line %1 of a long private message log").arg(i),
                             0x800000, true);
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the log saved last week\n");
    old.close();
    chatlog.askSavePath = [&](QWidget *, const QString &, const QString &) { return path; };
    {
        const FileSizeLimit full(4096);
        QVERIFY(full.isSet());
        chatlog.button_savelog->click();
    }
    QCOMPARE(m_prompts->messages.size(), 1);
    QVERIFY2(m_prompts->messages[0].startsWith("Unable to write to " + path + ": "),
             qPrintable(m_prompts->messages[0]));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the log saved last week\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"log.txt"});

    // With room again the same save goes through.
    chatlog.button_savelog->click();
    QCOMPARE(m_prompts->messages.size(), 1);
    QVERIFY(QFileInfo(path).size() > 4096);
}

QTEST_MAIN(TestChatWindowsHostile)
#include "tst_chatwindows_hostile.moc"
