// Hosting and joining games and the answers between host and joiner, driven through the main
// window against a scripted server. Game programs are recorded, never started.
#include "GamesFixture.h"

#include "FriendsAndIgnore.h"
#include "NamedLock.h"
#include "PlayerLists.h"
#include "Prompts.h"
#include "QueuedFence.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

namespace {

// Compared with what lastLineColor returns for an alert line. Here blue sits in the high byte, the
// reverse of Qt's own QRgb order, where 0xFF0000 would be red.
constexpr quint32 blue = 0xFF0000;

// The expected prompts are compared as exact text, so a change of wording, spacing or punctuation
// in the window needs the same change here.
const QString cannotHost =
    "You can not host a game while playing another Zorvik Software Game.";
const QString cannotJoin =
    "You can not join a game while playing another Zorvik Software Game.";
const QString adultQuestion =
    "This is an Adult Room, You must be over 18 to join. Proceed to log into the Game?";

// Question for a record older than the current version, as in the "1.0" rows of installStates. The
// wording, "wise of you update" included, has to match the prompt letter for letter.
QString outdatedQuestion(const QString &base)
{
    return base + " has been updated. It would be wise of you update. Would you like to now?";
}

// Question for an installed program whose record has no version. It differs from outdatedQuestion
// only after "has been updated.", so the exact comparison is what tells the two cases apart.
QString missingQuestion(const QString &base)
{
    return base + " has been updated. Update now to prevent errors. Update now?";
}

} // namespace

// Each test builds its own LoggedInWindow on the server in m_world, acts through Hosting or a
// server line, then checks four traces: prompts in m_prompts, lines in w.sent(), program starts in
// m_started and signals caught by spies. The m_ members are inherited from the fixture. QObject
// has to stay the first base, because moc requires that.
class TestHosting : public QObject, protected HostingFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();


    void hostingNeedsConnection();
    void hostingWhilePlaying();
    // Qt Test pairs slots by name: the one ending in _data fills a table, and its partner runs
    // once per row. The column names there must match the QFETCH names, and the types must match
    // too.
    void hostingNotInstalled_data();
    void hostingNotInstalled();
    void installStates_data();
    void installStates();
    void hosting_data();
    void hosting();

    void joining_data();
    void joining();
    void joiningWhileGameRuns_data();
    void joiningWhileGameRuns();
    void addressAnswers_data();
    void addressAnswers();
    void joinRequests_data();
    void joinRequests();
    void ignoredAnswers_data();
    void ignoredAnswers();
};

// Runs once before all tests, so m_world is shared by every row. Whatever a test leaves in it,
// such as install records on disk, can reach later rows unless it is removed.
void TestHosting::initTestCase()
{
    setUpHostingWorld();
}

// Qt Test calls this before each row, not just before each function. The tests rely on it: they
// expect m_started and the prompt lists to be empty without clearing them first.
void TestHosting::init()
{
    clearHostingRun();
}

// Runs after each row, even when a check failed and the test returned early. The tests use
// m_prompts through ->, so it has to be set up again by the time init returns.
void TestHosting::cleanup()
{
    m_prompts.reset();
}

void TestHosting::cleanupTestCase()
{
    stopRecordingStarts();
}

// ---- hosting ----

void TestHosting::hostingNeedsConnection()
{
    // Unlike the other tests, this one never calls start(). Only the room name is filled in by
    // hand, so an empty room cannot be the reason why nothing happens.
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    lobby.state().currentRoom = "Dicenook";
    QSignalSpy hosted(&lobby.hosting(), &Hosting::hostedGameChanged);
    lobby.hosting().button_hostClick();
    QVERIFY(m_prompts->questions.isEmpty());
    QVERIFY(m_prompts->messages.isEmpty());
    QVERIFY(m_started.isEmpty());
    QCOMPARE(hosted.size(), 0);
    QVERIFY(lobby.state().hostedGame.isEmpty());
    // isHidden looks at the widget's own hidden flag, so the check holds whether or not the window
    // around it is on screen.
    QVERIFY(!ui.button_host->isHidden());
    QVERIFY(privateButton(lobby)->isHidden());
    QVERIFY(ui.label_ingame->text().isEmpty());
}

void TestHosting::hostingWhilePlaying()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, "Dicenook"));
    // Stands for another running game and stays in scope until the test ends. The isHeld check
    // comes first, because if the lock were not held, hosting would go ahead and the later
    // failures would mislead.
    const NamedLock playing("kivroz");
    QVERIFY(playing.isHeld());
    // Remembers how many lines were already sent while logging in and entering the room. mid(seen)
    // then yields only the lines caused by the click; the other tests use the same mark.
    const int seen = int(w.sent().size());
    lobby.hosting().button_hostClick();
    QCOMPARE(m_prompts->messages, QStringList{cannotHost});
    QVERIFY(m_prompts->questions.isEmpty());
    QCOMPARE(w.sent().mid(seen), QStringList{});
    QVERIFY(m_started.isEmpty());
    QVERIFY(lobby.state().hostedGame.isEmpty());
    QVERIFY(!ui.button_host->isHidden());
}

// The question and the download name use the base game, not the room: "DicenookSLOW" asks about
// Dicenook and requests "get_Dicenook", and "ADULTGlimmix" asks about Glimmix without the over-18
// question that joining shows.
void TestHosting::hostingNotInstalled_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("version"); // the record; null: none
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("downloads");
    const QString dicenook = "Dicenook not installed. Download Now?";
    QTest::newRow("yes") << "Dicenook" << QString() << true << dicenook
                         << QStringList{"get_Dicenook"};
    QTest::newRow("no") << "Dicenook" << QString() << false << dicenook << QStringList{};
    QTest::newRow("slow room asks for its game") << "DicenookSLOW" << QString() << true
                                                 << dicenook << QStringList{"get_Dicenook"};
    QTest::newRow("adult room asks for its game")
        << "ADULTGlimmix" << QString() << true << "Glimmix not installed. Download Now?"
        << QStringList{"get_Glimmix"};
    // The record has a version, but its path leads to a file named "nothing". A version alone does
    // not count as installed, so the question is the same as with no record.
    QTest::newRow("a record without its program") << "Dicenook" << "1.2" << false << dicenook
                                                  << QStringList{};
}

void TestHosting::hostingNotInstalled()
{
    QFETCH(QString, room);
    QFETCH(QString, version);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, downloads);
    // Records live in a file in the shared world. Without this removal, one written by an earlier
    // row could make the game count as installed.
    QFile::remove(m_world->env.path("data/Zorvik/registry.ini"));
    writeRecord("Dicenook", version, version.isNull() ? QString() : m_world->env.path("nothing"));
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, room));
    // Spies only catch signals emitted after they are made, so they have to exist before the
    // click.
    QSignalSpy downloadsAsked(&lobby.hosting(), &Hosting::downloadRequested);
    QSignalSpy updates(&lobby.hosting(), &Hosting::autoUpdateRequested);
    m_prompts->answer = answer;
    const int seen = int(w.sent().size());
    lobby.hosting().button_hostClick();
    QCOMPARE(m_prompts->questions, QStringList{question});
    QCOMPARE(texts(downloadsAsked), downloads);
    // Hosting a game that is not installed asks the user and may request a download, but does not
    // ask for an automatic update.
    QCOMPARE(updates.size(), 0);
    QCOMPARE(w.sent().mid(seen), QStringList{});
    QVERIFY(m_started.isEmpty());
    QVERIFY(lobby.state().hostedGame.isEmpty());
    QVERIFY(!ui.button_host->isHidden());
    QVERIFY(ui.label_ingame->text().isEmpty());
}

void TestHosting::installStates_data()
{
    QTest::addColumn<bool>("join");
    QTest::addColumn<QString>("version"); // recorded; null: none (state 2)
    QTest::addColumn<bool>("updates");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question"); // empty: none
    QTest::addColumn<QString>("outcome");  // "update", "download" or "goes on"
    // Hosting and joining share the same install check, so both get the same six rows. With
    // automatic updates on, no question is expected and the answer column has no effect.
    for (const bool join : {false, true}) {
        const char *what = join ? "join" : "host";
        QTest::addRow("%s, older, automatic updates", what)
            << join << "1.0" << true << true << QString() << "update";
        QTest::addRow("%s, no version, automatic updates", what)
            << join << QString() << true << true << QString() << "update";
        QTest::addRow("%s, older, yes", what)
            << join << "1.0" << false << true << outdatedQuestion("Dicenook") << "download";
        // Answering no does not cancel anything: the host or join action goes on with the
        // installed copy. Answering yes requests the download and stops this attempt.
        QTest::addRow("%s, older, no", what)
            << join << "1.0" << false << false << outdatedQuestion("Dicenook") << "goes on";
        QTest::addRow("%s, no version, yes", what)
            << join << QString() << false << true << missingQuestion("Dicenook") << "download";
        QTest::addRow("%s, no version, no", what)
            << join << QString() << false << false << missingQuestion("Dicenook") << "goes on";
    }
}

void TestHosting::installStates()
{
    QFETCH(bool, join);
    QFETCH(QString, version);
    QFETCH(bool, updates);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QString, outcome);
    QFile::remove(m_world->env.path("data/Zorvik/registry.ini"));
    // The path is a real program in all rows, so the game counts as installed and only the version
    // varies. "1.0" is older than the current one; a null version leads to state 2.
    writeRecord("Dicenook", version, m_world->env.path("games/Dicenook.sh"));
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    QVERIFY(start(w, "Dicenook"));
    QAction *entry = lobby.gamesCatalogue().downloadMenu()->entry("Dicenook");
    // Checks the starting point: 1 for an older version, 2 for none. Without it, a row could pass
    // or fail for a reason that has nothing to do with its name.
    QCOMPARE(DownloadMenu::installStateOf(entry), version.isNull() ? 2 : 1);
    automaticUpdates(w, updates);
    QSignalSpy downloads(&lobby.hosting(), &Hosting::downloadRequested);
    QSignalSpy autoUpdates(&lobby.hosting(), &Hosting::autoUpdateRequested);
    m_prompts->answer = answer;
    // Kept as a lambda because the same action is run twice, and the second run has to differ only
    // in the state left by the first.
    const auto act = [&] {
        if (join)
            lobby.hosting().joinit("alice - Dicenook");
        else
            lobby.hosting().button_hostClick();
    };
    const QString goesOn = join ? "SEND|JOIN|alice|+" : "ADDGAME|Me - Dicenook";
    // Joining starts no program at this stage, since the host's address is not known yet. Hosting
    // starts it at once with the player's own address.
    const QStringList started =
        join ? QStringList{} : startedGame("Dicenook", m_address, true, "e");

    int seen = int(w.sent().size());
    act();
    QCOMPARE(m_prompts->questions, question.isEmpty() ? QStringList{} : QStringList{question});
    QCOMPARE(texts(autoUpdates), outcome == "update" ? QStringList{"Dicenook"} : QStringList{});
    QCOMPARE(texts(downloads),
             outcome == "download" ? QStringList{"get_Dicenook"} : QStringList{});
    if (outcome == "goes on") {
        QCOMPARE(w.sent().mid(seen), QStringList{goesOn});
        QCOMPARE(m_started,
                 started.isEmpty() ? QList<QStringList>{} : QList<QStringList>{started});
    } else {
        QCOMPARE(w.sent().mid(seen), QStringList{});
        QVERIFY(m_started.isEmpty());
        QVERIFY(lobby.state().hostedGame.isEmpty());
    }
    // Whatever the outcome, even a plain no, the entry is now at 0.
    QCOMPARE(DownloadMenu::installStateOf(entry), 0);

    // Asked once a run: the next attempt goes straight on.
    m_started.clear();
    seen = int(w.sent().size());
    act();
    // The prompts and spies were not cleared, so these are totals over both attempts: a count of 1
    // means the second attempt added nothing. Only m_started and the seen mark were reset.
    QCOMPARE(m_prompts->questions.size(), question.isEmpty() ? 0 : 1);
    QCOMPARE(autoUpdates.size(), outcome == "update" ? 1 : 0);
    QCOMPARE(downloads.size(), outcome == "download" ? 1 : 0);
    QCOMPARE(w.sent().mid(seen), QStringList{goesOn});
    QCOMPARE(m_started,
                 started.isEmpty() ? QList<QStringList>{} : QList<QStringList>{started});
}

// The kind is the last argument for startedGame: "t" for both ladder suffixes, "a" for an ADULT
// room, "s" for a SLOW room and "e" otherwise. The label shows the full room name, with "an" for
// Echo but "a" for ADULTGlimmix.
void TestHosting::hosting_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("assisted");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("label");
    QTest::newRow("plain room") << "Dicenook" << false << "Dicenook"
                                << "e"
                                << "You are in a Dicenook Game";
    QTest::newRow("assisted") << "Dicenook" << true << "Dicenook"
                              << "e"
                              << "You are in a Dicenook Game";
    QTest::newRow("vorn ladder") << "DicenookVORNLADDER" << false << "Dicenook"
                                 << "t"
                                 << "You are in a DicenookVORNLADDER Game";
    QTest::newRow("drall ladder") << "GlimmixDRALLADDER" << false << "Glimmix"
                                  << "t"
                                  << "You are in a GlimmixDRALLADDER Game";
    QTest::newRow("adult") << "ADULTGlimmix" << false << "Glimmix"
                           << "a"
                           << "You are in a ADULTGlimmix Game";
    QTest::newRow("slow") << "DicenookSLOW" << false << "Dicenook"
                          << "s"
                          << "You are in a DicenookSLOW Game";
    QTest::newRow("game starting with a vowel") << "Echo" << false << "Echo"
                                                << "e"
                                                << "You are in an Echo Game";
}

void TestHosting::hosting()
{
    QFETCH(QString, room);
    QFETCH(bool, assisted);
    QFETCH(QString, base);
    QFETCH(QString, kind);
    QFETCH(QString, label);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, room));
    // A Qt action reports itself checked only while it is checkable, so this has to be set for the
    // next line to count.
    ui.menu_assisted->setCheckable(true);
    ui.menu_assisted->setChecked(assisted);
    QSignalSpy hosted(&lobby.hosting(), &Hosting::hostedGameChanged);
    const int seen = int(w.sent().size());

    lobby.hosting().button_hostClick();
    QCOMPARE(w.sent().mid(seen),
             QStringList{(assisted ? "ADDASSISTED|Me - " : "ADDGAME|Me - ") + room});
    QVERIFY(m_prompts->questions.isEmpty());
    QVERIFY(m_prompts->messages.isEmpty());
    QCOMPARE(hostingSetting(lobby), room);
    QVERIFY(!privateButton(lobby)->isHidden());
    QVERIFY(ui.button_host->isHidden());
    QCOMPARE(ui.label_ingame->text(), label);
    QCOMPARE(lastLine(ui.listbox_alerts), "Hosted a " + room + " Game.");
    QCOMPARE(lastLineColor(ui.listbox_alerts), blue);
    // From here on the base game counts. For "DicenookVORNLADDER" the program started, the hosted
    // game, the signal and both invite texts all say Dicenook, while the setting, label and alert
    // above keep the room name.
    QCOMPARE(m_started, QList<QStringList>{startedGame(base, m_address, true, kind)});
    QCOMPARE(lobby.state().hostedGame, base);
    QCOMPARE(texts(hosted), QStringList{base});
    QCOMPARE(lobby.playerLists().inviteItem()->text(), "Invite to Join " + base);
    QCOMPARE(lobby.friendsAndIgnore().inviteItem()->text(), "Invite to Join " + base);
}

// ---- joining ----

void TestHosting::joining_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("updates");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("join"); // the host asked; empty: nothing sent
    QTest::addColumn<QStringList>("autoUpdates");
    QTest::addColumn<QStringList>("downloads");
    QTest::newRow("a game") << "alice - Dicenook" << true << true << QStringList{} << "alice"
                            << QStringList{} << QStringList{};
    QTest::newRow("a ladder room joins its game")
        << "alice - DicenookVORNLADDER" << true << true << QStringList{} << "alice"
        << QStringList{} << QStringList{};
    QTest::newRow("a slow room joins its game") << "alice - DicenookSLOW" << true << true
                                                << QStringList{} << "alice" << QStringList{}
                                                << QStringList{};
    QTest::newRow("adult room, yes") << "alice - ADULTGlimmix" << true << true
                                     << QStringList{adultQuestion} << "alice" << QStringList{}
                                     << QStringList{};
    // Refusing the over-18 question ends the attempt without a message, a sent line or a join
    // target.
    QTest::newRow("adult room, no") << "alice - ADULTGlimmix" << true << false
                                    << QStringList{adultQuestion} << "" << QStringList{}
                                    << QStringList{};
    // ADULT is taken off only for Glimmix. "ADULTDicenook" therefore stays whole, counts as a game
    // that is not installed, and goes to the automatic update under that full name.
    QTest::newRow("adult room of another game asks nothing")
        << "alice - ADULTDicenook" << true << true << QStringList{} << "" << QStringList{"ADULTDicenook"}
        << QStringList{};
    // Cut at the first hyphen: the room part is "ce - Dicenook", which nobody installed.
    QTest::newRow("a hyphen in the host's name")
        << "al-ice - Dicenook" << true << true << QStringList{} << ""
        << QStringList{"ce - Dicenook"} << QStringList{};
    // Unlike in hostingNotInstalled, a missing game leads here to an update request without a
    // question when automatic updates are on. With them off, the user is asked, and yes requests
    // "get_Hexfall".
    QTest::newRow("not installed, automatic updates")
        << "alice - Hexfall" << true << true << QStringList{} << "" << QStringList{"Hexfall"}
        << QStringList{};
    QTest::newRow("not installed, yes")
        << "alice - Hexfall" << false << true
        << QStringList{"Hexfall not installed. Download Now?"} << "" << QStringList{}
        << QStringList{"get_Hexfall"};
    QTest::newRow("not installed, no")
        << "alice - Hexfall" << false << false
        << QStringList{"Hexfall not installed. Download Now?"} << "" << QStringList{}
        << QStringList{};
    // Text without a hyphen has no host and room to split, so it is dropped without a prompt, just
    // like empty text.
    QTest::newRow("no hyphen") << "alice Dicenook" << true << true << QStringList{} << ""
                               << QStringList{} << QStringList{};
    QTest::newRow("empty") << "" << true << true << QStringList{} << "" << QStringList{}
                           << QStringList{};
}

void TestHosting::joining()
{
    QFETCH(QString, text);
    QFETCH(bool, updates);
    QFETCH(bool, answer);
    QFETCH(QStringList, questions);
    QFETCH(QString, join);
    QFETCH(QStringList, autoUpdates);
    QFETCH(QStringList, downloads);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, "Dicenook"));
    automaticUpdates(w, updates);
    QSignalSpy downloadsAsked(&lobby.hosting(), &Hosting::downloadRequested);
    QSignalSpy updatesAsked(&lobby.hosting(), &Hosting::autoUpdateRequested);
    m_prompts->answer = answer;
    // Entering the room may already have written alerts, so a refused join is checked against the
    // last line from before and not against an empty list.
    const QString alertsBefore = lastLine(ui.listbox_alerts);
    const int seen = int(w.sent().size());

    lobby.hosting().joinit(text);
    QCOMPARE(m_prompts->questions, questions);
    QVERIFY(m_prompts->messages.isEmpty());
    QCOMPARE(texts(updatesAsked), autoUpdates);
    QCOMPARE(texts(downloadsAsked), downloads);
    QVERIFY(m_started.isEmpty()); // the game starts once the host answers
    if (join.isEmpty()) {
        QCOMPARE(w.sent().mid(seen), QStringList{});
        QVERIFY(ui.label_ingame->text().isEmpty());
        QCOMPARE(lastLine(ui.listbox_alerts), alertsBefore);
        QVERIFY(lobby.hosting().joinTarget().isEmpty());
    } else {
        // Only the host's name goes out, not the game, and the label and alert use that name too:
        // "You are in: alice". joinTarget keeps it for matching the host's answer later.
        QCOMPARE(w.sent().mid(seen), QStringList{"SEND|JOIN|" + join + "|+"});
        QCOMPARE(ui.label_ingame->text(), "You are in: " + join);
        QCOMPARE(lastLine(ui.listbox_alerts), "Joined a " + join + " Game.");
        QCOMPARE(lastLineColor(ui.listbox_alerts), blue);
        QCOMPARE(lobby.hosting().joinTarget(), join);
    }
}

void TestHosting::joiningWhileGameRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("version"); // Dicenook's record
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("installed") << "alice - Dicenook"
                               << "1.2" << QStringList{} << QStringList{cannotJoin};
    // The install check comes before the check for a running game. With Hexfall missing and the
    // answer no, the attempt ends there and cannotJoin is not shown.
    QTest::newRow("not installed: asked about that only")
        << "alice - Hexfall"
        << "1.2" << QStringList{"Hexfall not installed. Download Now?"} << QStringList{};
    // Here the no to the update question lets the join go on, and it then stops at the running
    // game. One question and one message are expected, in that order.
    QTest::newRow("older: asked about that first")
        << "alice - Dicenook"
        << "1.0" << QStringList{outdatedQuestion("Dicenook")} << QStringList{cannotJoin};
}

void TestHosting::joiningWhileGameRuns()
{
    QFETCH(QString, text);
    QFETCH(QString, version);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, messages);
    writeRecord("Dicenook", version, m_world->env.path("games/Dicenook.sh"));
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, "Dicenook"));
    automaticUpdates(w, false);
    QVERIFY(!lobby.hosting().gameRunning());
    // This socket plays the running game's side of the link. The pointer has to live until the end
    // of the test, because destroying the socket would close the connection that makes gameRunning
    // true.
    const std::unique_ptr<QTcpSocket> game = connectGameLink(lobby);
    QVERIFY(game);
    QVERIFY(lobby.hosting().gameRunning());
    QVERIFY(!lobby.hosting().gameLink().isListening());
    m_prompts->answer = false;
    const int seen = int(w.sent().size());

    lobby.hosting().joinit(text);
    QCOMPARE(m_prompts->questions, questions);
    QCOMPARE(m_prompts->messages, messages);
    QCOMPARE(w.sent().mid(seen), QStringList{});
    QVERIFY(ui.label_ingame->text().isEmpty());
    QVERIFY(lobby.hosting().joinTarget().isEmpty());
}

void TestHosting::addressAnswers_data()
{
    QTest::addColumn<QString>("joined"); // the hosting text joined first; empty: none
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("started"); // base, address, kind; empty: nothing
    QTest::addColumn<QString>("assisted");
    const QString dicenook = "alice - Dicenook";
    QTest::newRow("nobody was asked") << "" << "alice"
                                      << "1.2.3.4" << QStringList{} << "";
    QTest::newRow("from a stranger") << dicenook << "carol"
                                     << "1.2.3.4" << QStringList{} << "";
    // Each text fails as an IPv4 address: "1.2.3" has three parts and 999 is above 255. Lower-case
    // "assisted" is refused too, so the relay word is matched with its capitals.
    for (const char *bad : {"1.2.3", "999.1.1.1", "abc", "", "assisted"})
        QTest::addRow("bad address '%s'", bad)
            << dicenook << "alice" << QString::fromLatin1(bad) << QStringList{} << "";
    QTest::newRow("relay") << dicenook << "alice"
                           << "ASSISTED" << QStringList{"Dicenook", "127.0.0.1", "e"}
                           << "alice";
    QTest::newRow("good address") << dicenook << "alice"
                                  << "1.2.3.4" << QStringList{"Dicenook", "1.2.3.4", "e"}
                                  << "";
    QTest::newRow("adult room") << "alice - ADULTGlimmix"
                                << "alice"
                                << "5.6.7.8" << QStringList{"Glimmix", "5.6.7.8", "a"} << "";
    // The joiner's program gets kind "e" for a ladder room, while the host's gets "t" in
    // hosting_data. An adult room gives "a" on both sides.
    QTest::newRow("ladder room") << "alice - DicenookVORNLADDER"
                                 << "alice"
                                 << "5.6.7.8" << QStringList{"Dicenook", "5.6.7.8", "e"} << "";
}

void TestHosting::addressAnswers()
{
    QFETCH(QString, joined);
    QFETCH(QString, from);
    QFETCH(QString, text);
    QFETCH(QStringList, started);
    QFETCH(QString, assisted);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    QVERIFY(start(w, "Dicenook"));
    QSignalSpy relay(&lobby.hosting(), &Hosting::assistedJoinStarted);
    if (!joined.isEmpty()) {
        const int seen = int(w.sent().size());
        lobby.hosting().joinit(joined);
        // Exactly one line, the join request, has to go out first, or the answer below would be
        // ignored for the wrong reason. The adult row also needs the prompts to answer yes by
        // default, since this test sets no answer.
        QCOMPARE(w.sent().mid(seen).size(), 1);
    }
    QVERIFY(m_started.isEmpty());

    QVERIFY(w.send("SEND|" + from + "|IPTJ|" + text));
    // The empty case is kept apart because started[0] must not be read from an empty list.
    if (started.isEmpty())
        QCOMPARE(m_started, QList<QStringList>{});
    else
        QCOMPARE(m_started,
                 QList<QStringList>{startedGame(started[0], started[1], false, started[2])});
    QCOMPARE(texts(relay), assisted.isEmpty() ? QStringList{} : QStringList{assisted});
}

void TestHosting::joinRequests_data()
{
    QTest::addColumn<QString>("ignored"); // put on the ignored list first; empty: nobody
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a player") << "" << "bob" << false;
    QTest::newRow("someone else is ignored") << "carol" << "bob" << false;
    QTest::newRow("an ignored player") << "bob" << "bob" << true;
    QTest::newRow("ignored under other capitals") << "Bob" << "BOB" << true;
}

void TestHosting::joinRequests()
{
    QFETCH(QString, ignored);
    QFETCH(QString, from);
    QFETCH(bool, refused);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    QVERIFY(start(w, "Dicenook"));
    if (!ignored.isEmpty()) {
        // Ignore1Click takes no name; it acts on the player selected in the state, so the
        // selection has to be set first.
        lobby.state().selectedplayer = ignored;
        lobby.friendsAndIgnore().Ignore1Click();
    }
    const int seen = int(w.sent().size());
    QVERIFY(w.send("SEND|" + from + "|JOIN|+"));
    // A refusal has an empty last field, "SEND|IGNO|bob|", and an accepted request carries the own
    // address there. Nothing was hosted in this test, so the reply does not depend on an open
    // game.
    QCOMPARE(w.sent().mid(seen),
             QStringList{refused ? "SEND|IGNO|" + from + "|" : "SEND|IPTJ|" + from + "|" + m_address});
    // Only joiners who were given the address are remembered. The refused row with "Bob" on the
    // list and "BOB" asking shows that capitals do not matter for ignoring.
    QCOMPARE(lobby.hosting().answeredJoiners().contains(from), !refused);
    QVERIFY(m_started.isEmpty());
}

// In this line the second field is the player addressed and the last one is the player who
// ignores, so "SEND|carol|IGNO|bob" is not for Me and must show nothing.
void TestHosting::ignoredAnswers_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("for me") << "SEND|Me|IGNO|bob"
                            << QStringList{
                                   "bob is ignoring you, you are not allowed to join the game."};
    QTest::newRow("for another player") << "SEND|carol|IGNO|bob" << QStringList{};
}

void TestHosting::ignoredAnswers()
{
    QFETCH(QString, line);
    QFETCH(QStringList, messages);
    LoggedInWindow w(m_world->server);
    QVERIFY(start(w, "Dicenook"));
    const int seen = int(w.sent().size());
    QVERIFY(w.send(line));
    QCOMPARE(m_prompts->messages, messages);
    QCOMPARE(w.sent().mid(seen), QStringList{});
    QVERIFY(m_started.isEmpty());
}

// Supplies main() with the application object and runs the test slots in the order they are
// declared. The .moc include has to follow, because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same file.
QTEST_MAIN(TestHosting)
#include "tst_hosting.moc"
