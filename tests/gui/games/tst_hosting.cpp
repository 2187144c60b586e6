// Hosting and joining games, the answers between host and joiner, the hosted-games tree's join
// paths, the game link and invitations, driven through the main window against a scripted
// server. Game programs are recorded, never started.
#include "LoggedInWindow.h"

#include "DownloadMenu.h"
#include "FriendsAndIgnore.h"
#include "GameLink.h"
#include "GamesCatalogue.h"
#include "Hosting.h"
#include "InvitationWindow.h"
#include "Invitations.h"
#include "LobbyConfig.h"
#include "NamedLock.h"
#include "PlayerLists.h"
#include "PrivateProfile.h"
#include "QueuedFence.h"
#include "Prompts.h"
#include "Shell.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTcpSocket>
#include <QToolButton>

namespace {

constexpr quint32 blue = 0xFF0000;

// Rooms of every kind: the ladder lines make the ladder rooms, the Glimmix game line also
// makes ADULTGlimmix.
const QString catalogue = QStringList{"game:Dice:Dicenook:1.2:/d.exe",
                                      "vornll:Dice:Dicenook:1.2:/d.exe",
                                      "game:Dice:DicenookSLOW:1.2:/d.exe",
                                      "game:Word:Glimmix:2.0:/g.exe",
                                      "dralll:Word:Glimmix:2.0:/g.exe",
                                      "game:Misc:Echo:1.0:/e.exe"}
                              .join("/r/");

const QString cannotHost =
    "You can not host a game while playing another Zorvik Software Game.";
const QString cannotJoin =
    "You can not join a game while playing another Zorvik Software Game.";
const QString adultQuestion =
    "This is an Adult Room, You must be over 18 to join. Proceed to log into the Game?";

QString outdatedQuestion(const QString &base)
{
    return base + " has been updated. It would be wise of you update. Would you like to now?";
}

QString missingQuestion(const QString &base)
{
    return base + " has been updated. Update now to prevent errors. Update now?";
}

QStringList texts(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &call : spy)
        list << call.at(0).toString();
    return list;
}

QPushButton *privateButton(const Tlobby &lobby)
{
    return childNamed<QPushButton>(lobby, "button_private");
}

QString hostingSetting(const Tlobby &lobby)
{
    return PrivateProfile(lobby.state().inifilepath).readString("Setting", "Hosting");
}

TInvited *invitationWindow(const Tlobby &lobby)
{
    return lobby.findChild<TInvited *>("invited");
}

bool invitationShown(const Tlobby &lobby)
{
    const TInvited *invited = invitationWindow(lobby);
    return invited && invited->isVisible();
}

// A game program's end of the game link.
std::unique_ptr<QTcpSocket> connectGame(const Tlobby &lobby)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, LobbyConfig::instance().gameLinkPort);
    if (!socket->waitForConnected(5000))
        return nullptr;
    if (!QTest::qWaitFor([&] { return lobby.hosting().gameLink().isConnected(); }, 5000))
        return nullptr;
    return socket;
}

} // namespace

class TestHosting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void hostingNeedsConnection();
    void hostingWhilePlaying();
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

    void treeContextMenu_data();
    void treeContextMenu();
    void treeDoubleClick();
    void deletedGames();
    void refusedJoins_data();
    void refusedJoins();

    void gameLinkCloses();
    void gameLinkClosesBeforeAnyLogin();

    void inviting_data();
    void inviting();
    void invitationsReceived_data();
    void invitationsReceived();
    void laterInvitationReplaces();
    void joiningFromInvitation();

private:
    // Logs in as "Me", sends the catalogue and joins the room.
    bool start(LoggedInWindow &w, const QString &room);
    void writeRecord(const QString &base, const QString &version, const QString &path);
    void automaticUpdates(LoggedInWindow &w, bool on);
    // Program and arguments of the game started by this test, joined.
    QStringList startedGame(const QString &base, const QString &address, bool hosting,
                            const QString &kind) const;

    std::unique_ptr<ScriptedWorld> m_world;
    std::unique_ptr<RecordingPrompts> m_prompts;
    QList<QStringList> m_started; // program, then its arguments
    QString m_address;            // the own address the lobby hands out
};

void TestHosting::initTestCase()
{
    m_world = std::make_unique<ScriptedWorld>();
    QDir().mkpath(m_world->env.path("data/Zorvik"));
    QDir().mkpath(m_world->env.path("games"));
    for (const char *base : {"Dicenook", "Glimmix", "Echo"}) {
        QFile program(m_world->env.path(QString("games/%1.sh").arg(base)));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\nexit 0\n");
    }
    m_address = LoginFlow::getipnumber().left(20);
    Shell::setStarterForTesting([this](const QString &program, const QStringList &arguments) {
        m_started << (QStringList{program} + arguments);
        return true;
    });
}

void TestHosting::init()
{
    m_prompts = std::make_unique<RecordingPrompts>();
    m_started.clear();
    QFile::remove(m_world->settingsFile());
    QFile::remove(m_world->env.path("data/Zorvik/registry.ini"));
    writeRecord("Dicenook", "1.2", m_world->env.path("games/Dicenook.sh"));
    writeRecord("Glimmix", "2.0", m_world->env.path("games/Glimmix.sh"));
    writeRecord("Echo", "1.0", m_world->env.path("games/Echo.sh"));
}

void TestHosting::cleanup()
{
    m_prompts.reset();
}

void TestHosting::cleanupTestCase()
{
    Shell::setStarterForTesting({});
}

void TestHosting::writeRecord(const QString &base, const QString &version, const QString &path)
{
    PrivateProfile registry(m_world->env.path("data/Zorvik/registry.ini"));
    const QString section = "Software\\Zorvik\\" + base;
    if (!version.isNull())
        registry.writeString(section, "Version", version);
    if (!path.isNull())
        registry.writeString(section, "InstallPath", path);
}

bool TestHosting::start(LoggedInWindow &w, const QString &room)
{
    if (!w.logIn("Me"))
        return false;
    if (!w.send({"GAMES|" + catalogue, "JOINSUBJECT|" + room + "|"}))
        return false;
    return widgetsOf(w.lobby).label_gamename->text() == room &&
           w.lobby.gamesCatalogue().downloadMenu()->entry("Dicenook");
}

void TestHosting::automaticUpdates(LoggedInWindow &w, bool on)
{
    w.options.setimage("image_updates", on ? 1 : 0);
    QCOMPARE(w.lobby.state().options.updates, on);
}

QStringList TestHosting::startedGame(const QString &base, const QString &address, bool hosting,
                                     const QString &kind) const
{
    return {m_world->env.path("games/" + base + ".sh"), "Me", address,
            hosting ? "true" : "false", kind};
}

// ---- hosting ----

void TestHosting::hostingNeedsConnection()
{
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
    const NamedLock playing("kivroz");
    QVERIFY(playing.isHeld());
    const int seen = int(w.sent().size());
    lobby.hosting().button_hostClick();
    QCOMPARE(m_prompts->messages, QStringList{cannotHost});
    QVERIFY(m_prompts->questions.isEmpty());
    QCOMPARE(w.sent().mid(seen), QStringList{});
    QVERIFY(m_started.isEmpty());
    QVERIFY(lobby.state().hostedGame.isEmpty());
    QVERIFY(!ui.button_host->isHidden());
}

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
    QFile::remove(m_world->env.path("data/Zorvik/registry.ini"));
    writeRecord("Dicenook", version, version.isNull() ? QString() : m_world->env.path("nothing"));
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, room));
    QSignalSpy downloadsAsked(&lobby.hosting(), &Hosting::downloadRequested);
    QSignalSpy updates(&lobby.hosting(), &Hosting::autoUpdateRequested);
    m_prompts->answer = answer;
    const int seen = int(w.sent().size());
    lobby.hosting().button_hostClick();
    QCOMPARE(m_prompts->questions, QStringList{question});
    QCOMPARE(texts(downloadsAsked), downloads);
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
    for (const bool join : {false, true}) {
        const char *what = join ? "join" : "host";
        QTest::addRow("%s, older, automatic updates", what)
            << join << "1.0" << true << true << QString() << "update";
        QTest::addRow("%s, no version, automatic updates", what)
            << join << QString() << true << true << QString() << "update";
        QTest::addRow("%s, older, yes", what)
            << join << "1.0" << false << true << outdatedQuestion("Dicenook") << "download";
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
    writeRecord("Dicenook", version, m_world->env.path("games/Dicenook.sh"));
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    QVERIFY(start(w, "Dicenook"));
    QAction *entry = lobby.gamesCatalogue().downloadMenu()->entry("Dicenook");
    QCOMPARE(DownloadMenu::installStateOf(entry), version.isNull() ? 2 : 1);
    automaticUpdates(w, updates);
    QSignalSpy downloads(&lobby.hosting(), &Hosting::downloadRequested);
    QSignalSpy autoUpdates(&lobby.hosting(), &Hosting::autoUpdateRequested);
    m_prompts->answer = answer;
    const auto act = [&] {
        if (join)
            lobby.hosting().joinit("alice - Dicenook");
        else
            lobby.hosting().button_hostClick();
    };
    const QString goesOn = join ? "SEND|JOIN|alice|+" : "ADDGAME|Me - Dicenook";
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
    QCOMPARE(DownloadMenu::installStateOf(entry), 0);

    // Asked once a run: the next attempt goes straight on.
    m_started.clear();
    seen = int(w.sent().size());
    act();
    QCOMPARE(m_prompts->questions.size(), question.isEmpty() ? 0 : 1);
    QCOMPARE(autoUpdates.size(), outcome == "update" ? 1 : 0);
    QCOMPARE(downloads.size(), outcome == "download" ? 1 : 0);
    QCOMPARE(w.sent().mid(seen), QStringList{goesOn});
    QCOMPARE(m_started,
                 started.isEmpty() ? QList<QStringList>{} : QList<QStringList>{started});
}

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
    QTest::newRow("adult room, no") << "alice - ADULTGlimmix" << true << false
                                    << QStringList{adultQuestion} << "" << QStringList{}
                                    << QStringList{};
    QTest::newRow("adult room of another game asks nothing")
        << "alice - ADULTDicenook" << true << true << QStringList{} << "" << QStringList{"ADULTDicenook"}
        << QStringList{};
    // Cut at the first hyphen: the room part is "ce - Dicenook", which nobody installed.
    QTest::newRow("a hyphen in the host's name")
        << "al-ice - Dicenook" << true << true << QStringList{} << ""
        << QStringList{"ce - Dicenook"} << QStringList{};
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
    QTest::newRow("not installed: asked about that only")
        << "alice - Hexfall"
        << "1.2" << QStringList{"Hexfall not installed. Download Now?"} << QStringList{};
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
    const std::unique_ptr<QTcpSocket> game = connectGame(lobby);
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
        QCOMPARE(w.sent().mid(seen).size(), 1);
    }
    QVERIFY(m_started.isEmpty());

    QVERIFY(w.send("SEND|" + from + "|IPTJ|" + text));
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
        lobby.state().selectedplayer = ignored;
        lobby.friendsAndIgnore().Ignore1Click();
    }
    const int seen = int(w.sent().size());
    QVERIFY(w.send("SEND|" + from + "|JOIN|+"));
    QCOMPARE(w.sent().mid(seen),
             QStringList{refused ? "SEND|IGNO|" + from + "|" : "SEND|IPTJ|" + from + "|" + m_address});
    QCOMPARE(lobby.hosting().answeredJoiners().contains(from), !refused);
    QVERIFY(m_started.isEmpty());
}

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

// ---- the hosted-games tree ----

void TestHosting::treeContextMenu_data()
{
    QTest::addColumn<QString>("target"); // a node's text; empty: the space below the nodes
    QTest::addColumn<QString>("caption"); // empty: no menu
    QTest::newRow("a game") << "alice - Dicenook"
                            << "Join alice - Dicenook";
    QTest::newRow("a player in a game") << "bob" << "";
    QTest::newRow("empty space") << "" << "";
}

void TestHosting::treeContextMenu()
{
    QFETCH(QString, target);
    QFETCH(QString, caption);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, "Dicenook"));
    QVERIFY(w.send({"ADDGUEST|alice+1+Dicenook+alice - Dicenook",
                    "ADDGUEST|bob+1+Dicenook+alice - Dicenook"}));
    QCOMPARE(treeDump(ui.TreeView_gamelist, false),
             (QStringList{"alice - Dicenook", "  alice", "  bob"}));
    PrivateProfile(lobby.state().inifilepath).writeString("Setting", "Hosting", "Dicenook");
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    TextTree *tree = ui.TreeView_gamelist;
    TextTreeNode *game = tree->first("alice - Dicenook");
    QVERIFY(game);
    tree->expandItem(game);

    QPoint at;
    if (target.isEmpty()) {
        const QRect last = tree->visualItemRect(tree->first("bob"));
        at = QPoint(last.center().x(), last.bottom() + last.height());
        QVERIFY(at.y() < tree->viewport()->height());
        QVERIFY(!tree->itemAt(at));
    } else {
        TextTreeNode *node = tree->first(target);
        QVERIFY(node);
        at = tree->visualItemRect(node).center();
    }
    // A press on the game before: what it picked must not outlive the next press.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(game).center());
    QCOMPARE(lobby.hosting().treeHint(), QString("alice - Dicenook"));
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
    QCOMPARE(lobby.hosting().treeHint(), caption.isEmpty() ? QString() : target);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &menuEvent);
    QMenu *menu = lobby.hosting().joinMenu();
    QAction *joinItem = childNamed<QAction>(lobby, "JoinGame1");
    QCOMPARE(menu->isVisible(), !caption.isEmpty());
    QCOMPARE(joinItem->isEnabled(), !caption.isEmpty());
    QCOMPARE(lobby.hosting().treeHint(), caption.isEmpty() ? QString() : target);

    const int seen = int(w.sent().size());
    if (caption.isEmpty()) {
        // Nothing to join, whichever way the join is asked for.
        joinItem->trigger();
        lobby.hosting().JoinGame1Click();
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w.sent().mid(seen), QStringList{});
        QVERIFY(ui.label_ingame->text().isEmpty());
        return;
    }
    QCOMPARE(joinItem->text(), caption);
    joinItem->trigger();
    menu->hide();
    QCOMPARE(w.sent().mid(seen), QStringList{"SEND|JOIN|alice|+"});
    QVERIFY(ui.button_host->isHidden());
    QCOMPARE(hostingSetting(lobby), QString());
    QCOMPARE(ui.label_ingame->text(), QString("You are in: alice"));
}

void TestHosting::treeDoubleClick()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, "Dicenook"));
    QVERIFY(w.send("ADDGUEST|alice+1+Dicenook+alice - Dicenook"));
    PrivateProfile(lobby.state().inifilepath).writeString("Setting", "Hosting", "Dicenook");
    lobby.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobby));
    TextTree *tree = ui.TreeView_gamelist;
    tree->settle();
    TextTreeNode *game = tree->first("alice - Dicenook");
    QVERIFY(game);
    const QPoint at = tree->visualItemRect(game).center();
    const int seen = int(w.sent().size());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(w.sent().mid(seen), QStringList{"SEND|JOIN|alice|+"});
    QVERIFY(ui.button_host->isHidden());
    QCOMPARE(hostingSetting(lobby), QString());
}

void TestHosting::deletedGames()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, "Dicenook"));
    QVERIFY(w.send({"ADDGUEST|alice+1+Dicenook+alice - Dicenook",
                    "ADDGUEST|bob+1+Dicenook+bob - Dicenook"}));
    QCOMPARE(treeDump(ui.TreeView_gamelist, false),
             (QStringList{"alice - Dicenook", "  alice", "bob - Dicenook", "  bob"}));
    QVERIFY(ui.memo_empty->isHidden());

    QVERIFY(w.send("DELETEGAME|nobody - Dicenook"));
    QCOMPARE(treeDump(ui.TreeView_gamelist, false).size(), 4);
    QVERIFY(w.send("DELETEGAME|alice - Dicenook"));
    QCOMPARE(treeDump(ui.TreeView_gamelist, false), (QStringList{"bob - Dicenook", "  bob"}));
    QVERIFY(ui.memo_empty->isHidden());
    QVERIFY(!ui.TreeView_gamelist->isHidden());
    QVERIFY(w.send("DELETEGAME|bob - Dicenook|"));
    QCOMPARE(treeDump(ui.TreeView_gamelist, false), QStringList{});
    QVERIFY(!ui.memo_empty->isHidden());
    QVERIFY(ui.TreeView_gamelist->isHidden());
}

void TestHosting::refusedJoins_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("shown");
    QTest::newRow("as the server says it") << "You cannot join them." << true;
    QTest::newRow("capitals") << "YOU CANNOT JOIN THEM" << true;
    QTest::newRow("mixed") << "Sorry, Cannot Join Them now" << true;
    QTest::newRow("another error") << "You cannot do that." << false;
}

void TestHosting::refusedJoins()
{
    QFETCH(QString, error);
    QFETCH(bool, shown);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, "Dicenook"));
    QSignalSpy relayStop(&lobby.hosting(), &Hosting::relayStopRequested);
    // As a join from the hosted-games tree leaves it.
    ui.button_host->hide();
    QVERIFY(w.send("ERROR|" + error));
    QCOMPARE(!ui.button_host->isHidden(), shown);
    QCOMPARE(relayStop.size(), shown ? 1 : 0);
}

// ---- the game link ----

void TestHosting::gameLinkCloses()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(start(w, "Dicenook"));
    QVERIFY(lobby.hosting().gameLink().isListening());
    lobby.hosting().button_hostClick();
    QCOMPARE(m_started.size(), 1);
    QVERIFY(w.send("SEND|bob|JOIN|+"));
    QVERIFY(lobby.hosting().answeredJoiners().contains("bob"));

    const std::unique_ptr<QTcpSocket> game = connectGame(lobby);
    QVERIFY(game);
    QVERIFY(!lobby.hosting().gameLink().isListening());
    QVERIFY(lobby.hosting().gameRunning());
    // Whatever the game writes is read and dropped.
    game->write("hello lobby\n");
    QVERIFY(game->waitForBytesWritten(5000));
    QVERIFY(queuedWorkDone());
    QVERIFY(lobby.hosting().gameRunning());
    QCOMPARE(lobby.state().hostedGame, QString("Dicenook"));

    QSignalSpy hosted(&lobby.hosting(), &Hosting::hostedGameChanged);
    QSignalSpy relayStop(&lobby.hosting(), &Hosting::relayStopRequested);
    const int seen = int(w.sent().size());
    game->disconnectFromHost();
    QTRY_VERIFY(lobby.hosting().gameLink().isListening());
    QVERIFY(!lobby.hosting().gameRunning());
    QCOMPARE(w.sent().mid(seen), QStringList{"DELETEGAME|Me"});
    QVERIFY(!ui.button_host->isHidden());
    QVERIFY(privateButton(lobby)->isHidden());
    QVERIFY(ui.label_ingame->text().isEmpty());
    QVERIFY(lobby.state().hostedGame.isEmpty());
    QCOMPARE(texts(hosted), QStringList{QString()});
    QCOMPARE(relayStop.size(), 1);
    QCOMPARE(lobby.playerLists().inviteItem()->text(), QString("Invite to Join.."));
    QCOMPARE(lobby.friendsAndIgnore().inviteItem()->text(), QString("Invite to Join.."));
    QVERIFY(lobby.hosting().answeredJoiners().isEmpty());
    QVERIFY(m_prompts->messages.isEmpty());

    // The link takes the next game.
    const std::unique_ptr<QTcpSocket> next = connectGame(lobby);
    QVERIFY(next);
    QVERIFY(lobby.hosting().gameRunning());
}

void TestHosting::gameLinkClosesBeforeAnyLogin()
{
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(lobby.hosting().gameLink().isListening());
    const std::unique_ptr<QTcpSocket> game = connectGame(lobby);
    QVERIFY(game);
    QVERIFY(lobby.hosting().gameRunning());
    game->disconnectFromHost();
    QTRY_VERIFY(!lobby.hosting().gameLink().isConnected());
    // The buttons and texts go back, but before any login the link stays closed...
    QVERIFY(!ui.button_host->isHidden());
    QVERIFY(privateButton(lobby)->isHidden());
    QVERIFY(!lobby.hosting().gameLink().isListening());
    QVERIFY(lobby.hosting().gameRunning());
    QVERIFY(m_prompts->messages.isEmpty());
    // ... until the player restores the sockets.
    ui.menu_restoresocket->trigger();
    QVERIFY(lobby.hosting().gameLink().isListening());
    QVERIFY(!lobby.hosting().gameRunning());
}

// ---- invitations ----

void TestHosting::inviting_data()
{
    QTest::addColumn<bool>("hosting");
    QTest::addColumn<bool>("fromFriends");
    QTest::newRow("player menu") << true << false;
    QTest::newRow("friends menu") << true << true;
    QTest::newRow("player menu, not hosting") << false << false;
    QTest::newRow("friends menu, not hosting") << false << true;
}

void TestHosting::inviting()
{
    QFETCH(bool, hosting);
    QFETCH(bool, fromFriends);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    QVERIFY(start(w, "DicenookSLOW"));
    if (hosting) {
        lobby.hosting().button_hostClick();
        QCOMPARE(lobby.state().hostedGame, QString("Dicenook"));
    }
    lobby.state().selectedplayer = "bob";
    QAction *item = fromFriends ? lobby.friendsAndIgnore().inviteItem()
                                : lobby.playerLists().inviteItem();
    QCOMPARE(item, childNamed<QAction>(lobby, fromFriends ? "invitetojoin2" : "InviteToJoin1"));
    const int seen = int(w.sent().size());
    item->trigger();
    QCOMPARE(w.sent().mid(seen),
             hosting ? QStringList{"INVITE|bob|Dicenook"} : QStringList{});
}

void TestHosting::invitationsReceived_data()
{
    QTest::addColumn<bool>("accepting");
    QTest::addColumn<bool>("gameRuns");
    QTest::addColumn<bool>("shown");
    QTest::newRow("accepted, no game") << true << false << true;
    QTest::newRow("a game runs") << true << true << false;
    QTest::newRow("invitations turned off") << false << false << false;
}

void TestHosting::invitationsReceived()
{
    QFETCH(bool, accepting);
    QFETCH(bool, gameRuns);
    QFETCH(bool, shown);
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    QVERIFY(start(w, "Dicenook"));
    if (!accepting) {
        QVERIFY(w.options.setimage("image_acceptinvites1", 0));
        QVERIFY(!lobby.state().options.acceptinvites1);
    } else {
        QVERIFY(lobby.state().options.acceptinvites1);
    }
    std::unique_ptr<QTcpSocket> game;
    if (gameRuns) {
        game = connectGame(lobby);
        QVERIFY(game);
    }
    QVERIFY(w.send("SEND|alice|INVITE|Dice Poker"));
    QCOMPARE(invitationShown(lobby), shown);
    if (!shown)
        return;
    const TInvited *invited = invitationWindow(lobby);
    QCOMPARE(invited->label_iname->text(), QString("alice"));
    QCOMPARE(invited->label_igame->text(), QString("Dice Poker"));
    QCOMPARE(invited, lobby.invitations().invitationWindow());
}

void TestHosting::laterInvitationReplaces()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    QVERIFY(start(w, "Dicenook"));
    QVERIFY(w.send({"SEND|alice|INVITE|Dice Poker", "SEND|bob|INVITE|Glimmix"}));
    QVERIFY(invitationShown(lobby));
    QCOMPARE(lobby.findChildren<TInvited *>().size(), 1);
    const TInvited *invited = invitationWindow(lobby);
    QCOMPARE(invited->label_iname->text(), QString("bob"));
    QCOMPARE(invited->label_igame->text(), QString("Glimmix"));

    // Dismissed, it comes back for the next one.
    invited->FlatButton1->click();
    QVERIFY(!invitationShown(lobby));
    QVERIFY(w.send("SEND|carol|INVITE|Echo"));
    QVERIFY(invitationShown(lobby));
    QCOMPARE(invited->label_iname->text(), QString("carol"));
    QCOMPARE(invited->label_igame->text(), QString("Echo"));
}

void TestHosting::joiningFromInvitation()
{
    LoggedInWindow w(m_world->server);
    Tlobby &lobby = w.lobby;
    QVERIFY(start(w, "Dicenook"));
    automaticUpdates(w, false);
    m_prompts->answer = false;

    // The joined game is the inviter's: "alice - Dice Poker", not installed here.
    QVERIFY(w.send("SEND|alice|INVITE|Dice Poker"));
    QVERIFY(invitationShown(lobby));
    int seen = int(w.sent().size());
    invitationWindow(lobby)->FlatButton2->click();
    QCOMPARE(m_prompts->questions, QStringList{"Dice Poker not installed. Download Now?"});
    QCOMPARE(w.sent().mid(seen), QStringList{});
    QVERIFY(!invitationShown(lobby));

    QVERIFY(w.send("SEND|alice|INVITE|Dicenook"));
    QVERIFY(invitationShown(lobby));
    seen = int(w.sent().size());
    invitationWindow(lobby)->FlatButton2->click();
    QCOMPARE(w.sent().mid(seen), QStringList{"SEND|JOIN|alice|+"});
    QCOMPARE(widgetsOf(lobby).label_ingame->text(), QString("You are in: alice"));
    QVERIFY(!invitationShown(lobby));
}

QTEST_MAIN(TestHosting)
#include "tst_hosting.moc"
