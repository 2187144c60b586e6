// The lobby on a real lobbyd: what follows a login, rooms and their player records, which
// players each kind of message reaches, hosted games, moderator commands and the operator's
// announcements.
#include "LobbydHarness.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTest>

namespace {

// Drives several clients against one real server and checks which events each of them gets, and
// which it must not get. A test usually takes a client's mark() before an action and searches from
// there, so that older events cannot satisfy the check; before a count of zero it calls sync() or
// waits for a marker message. The server and its accounts last for the whole run, so each test
// uses player names of its own. The announcements test replaces the news that the login test
// expects, so it has to stay behind it.
QStringList catalogueLines()
{
    // The order matters: whatFollowsALogin compares the received lines with this list one by one.
    // Clients join this first room as "Lobby Chat", without the brackets.
    QStringList lines{"game:Misc:[Lobby Chat]:1.0:/lobby/setup.exe"};
    for (const char *game : {"Glimmix", "Tullop", "Wordwhirl", "Lettergrove"})
        lines << QString("game:Word:%1:2.1.4:/%2/setup.exe").arg(game, QString(game).toLower());
    for (const char *game : {"Dicenook", "Rollstorm", "Pipwhist"})
        lines << QString("game:Dice:%1:1.0.0:/%2/setup.exe").arg(game, QString(game).toLower());
    for (const char *game : {"Spadework", "Heartsong", "Trumpet"})
        lines << QString("game:Card:%1:3.0:/%2/setup.exe").arg(game, QString(game).toLower());
    // These lines decide which extra rooms roomJoinsAndTheirRecords expects: Glimmix has a
    // "vornll" line and a room GlimmixVORNLADDER, Dicenook has a "dralll" line and a room
    // DicenookDRALLADDER, but there is no DicenookVORNLADDER.
    lines << "game:Word:GlimmixSLOW:2.1.4:/glimmix/setup.exe"
          << "vornll:Word:Glimmix:2.1.4:/glimmix/setup.exe"
          << "dralll:Dice:Dicenook:1.0.0:http://mirror.example/dicenook.exe"
          << "vers:1.0.3";
    return lines;
}

// The file is flushed and closed when the QFile goes out of scope, so its text is complete on disk
// before initTestCase starts the server that reads it.
void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Builds the player record the server is expected to send. record("late", "Lobby Chat") gives
// "late+1+Lobby Chat+": the last "+" stays when the player sits in no game.
QString record(const QString &name, const QString &room, const QString &game = QString())
{
    return name + "+1+" + room + "+" + game;
}

} // namespace

class TestLobbydLobby : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void whatFollowsALogin();
    void roomJoinsAndTheirRecords();
    void joinToTheCurrentRoomConfirmedAgain();
    void messagesReachTheRightPlayers_data();
    void messagesReachTheRightPlayers();
    void messagesToSomebodyOffline();
    void hostedGames();
    void assistedHostAndLeavingHost();
    void moderatorCommands();
    void moderatorCommandsRefused_data();
    void moderatorCommandsRefused();
    void operatorAnnouncements();

private:
    // Returns null when the account cannot be created, so callers check the pointer before they
    // use it. A name works once per server, because the account stays after the client has gone.
    std::unique_ptr<TestClient> client(const QString &name);

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<LobbydProcess> m_server;
    // Filled by the first row of messagesReachTheRightPlayers and kept for its later rows, which
    // rely on the rooms and the hosted game set up then.
    std::map<QString, std::unique_ptr<TestClient>> m_players;
    // Shared by the accounts made here, so that a test can log a player in again after closing his
    // client.
    const QString password = "secret7";
};

void TestLobbydLobby::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->writeConfig(testConfig());
    m_server = std::make_unique<LobbydProcess>();
    const QString catalogue = m_server->folder() + "/catalogue.txt";
    const QString news = m_server->folder() + "/news.txt";
    // The file ends in an empty line on purpose. The login test expects exactly catalogueLines(),
    // so that empty line must not reach a client as an entry.
    writeFile(catalogue, catalogueLines().join('\n') + "\n\n");
    // The first line is the number of the news and the rest its text; clients get it as "17|Line
    // one/r/Line two".
    writeFile(news, "17\nLine one\nLine two\n");
    QVERIFY(m_server->start({"--catalogue", catalogue, "--news", news}));
}

void TestLobbydLobby::cleanupTestCase()
{
    // The clients kept between rows go first, while the server they are connected to still runs.
    m_players.clear();
    m_server.reset();
}

// A client logged in under a fresh account named after the test's player.
std::unique_ptr<TestClient> TestLobbydLobby::client(const QString &name)
{
    auto c = std::make_unique<TestClient>(m_server->port());
    if (!c->createAccount(name, password))
        return nullptr;
    return c;
}

void TestLobbydLobby::whatFollowsALogin()
{
    auto early = client("early");
    QVERIFY(early);
    // One player has to be in another room before the second logs in, or the newcomer's list could
    // not show that it covers more than his own room.
    early->connection().JoinSubject("Tullop");
    QVERIFY(early->waitFor("OnJoinSubject", "Tullop") >= 0);

    const int earlyMark = early->mark();
    auto late = client("late");
    QVERIFY(late);
    const QStringList expected = {"OnConnected", "OnNewSuccess",  "OnLoginSuccess",
                                  "OnGames",     "OnJoinSubject", "OnAddUser",
                                  "OnNews",      "OnServerStatus"};
    // The last kind of event in the expected sequence; once it is here, the events before it can
    // be compared.
    QVERIFY(late->waitFor("OnServerStatus") >= 0);
    QStringList order;
    // Neighbouring events of one kind count once: two OnGames followed by three OnAddUser give two
    // entries. A kind that came back later, outside its run, would add an entry and fail the
    // comparison.
    for (const TestClient::Event &e : late->events())
        if (order.isEmpty() || order.last() != e.name)
            order << e.name;
    QCOMPARE(order, expected);

    // The catalogue comes in several messages, cut between lines, none lost.
    const QList<QStringList> games = late->all("OnGames");
    QVERIFY2(games.size() >= 2, qPrintable(QString::number(games.size())));
    QStringList lines;
    for (const QStringList &g : games)
        lines += g.value(0).split("/r/");
    QCOMPARE(lines, catalogueLines());

    QVERIFY(late->waitFor("OnJoinSubject", "Lobby Chat") >= 0);
    QVERIFY(late->count("OnAddUser", [](const QStringList &p) {
        return p.value(0) == record("late", "Lobby Chat");
    }) >= 1);
    // Players in other rooms are listed too, so the list of everyone online is whole.
    QVERIFY(late->count("OnAddUser", [](const QStringList &p) {
        return p.value(0) == record("early", "Tullop");
    }) == 1);
    QVERIFY(late->waitFor("OnNews", "17|Line one/r/Line two") >= 0);
    const QList<QStringList> stats = late->all("OnServerStatus");
    QVERIFY(stats.value(0).value(0).split(',').size() == 8);

    // Everyone else hears of the newcomer once.
    QVERIFY(early->waitFor("OnAddUser", record("late", "Lobby Chat"), earlyMark) >= 0);
    // The newcomer is announced to the others and also listed to himself. After the sync a second
    // copy of his own record would have arrived, so the count must still be exactly one.
    QVERIFY(late->sync());
    QCOMPARE(late->count(
                 "OnAddUser",
                 [](const QStringList &p) { return p.value(0) == record("late", "Lobby Chat"); }),
             1);
}

void TestLobbydLobby::roomJoinsAndTheirRecords()
{
    auto amy = client("amyroom");
    auto ben = client("benroom");
    auto cal = client("calroom");
    QVERIFY(amy && ben && cal);

    // Both marks are taken before the join is sent, because the other clients may hear of it
    // before amy has her confirmation.
    int benMark = ben->mark();
    int calMark = cal->mark();
    amy->connection().JoinSubject("Glimmix");
    int at = amy->waitFor("OnJoinSubject", "Glimmix");
    QVERIFY(at >= 0);
    // Searching from the confirmation's index shows that the room's records follow the
    // confirmation.
    QVERIFY(amy->waitFor("OnAddUser", record("amyroom", "Glimmix"), at) >= 0);
    // Left the main lobby: its players see her go from the room and come up in Glimmix.
    QVERIFY(ben->waitFor("OnRemoveUser", "amyroom", benMark) >= 0);
    QVERIFY(cal->waitFor("OnAddUser", record("amyroom", "Glimmix"), calMark) >= 0);

    const int amyMark = amy->mark();
    ben->connection().JoinSubject("Glimmix");
    at = ben->waitFor("OnJoinSubject", "Glimmix", benMark);
    QVERIFY(at >= 0);
    // The loop below does not wait for anything, so the records have to be in the event list
    // already.
    QVERIFY(ben->sync());
    QStringList inRoom;
    // Reads the unbroken run of records directly behind the confirmation and stops at the first
    // event of another kind. This is the room as ben is shown it, himself included.
    for (int i = at + 1; i < ben->events().size() && ben->events()[i].name == "OnAddUser"; ++i)
        inRoom << ben->events()[i].parameters.value(0);
    // The order of the records within the room is not part of the check.
    inRoom.sort();
    QCOMPARE(inRoom, QStringList({record("amyroom", "Glimmix"), record("benroom", "Glimmix")}));
    QVERIFY(amy->waitFor("OnAddUser", record("benroom", "Glimmix"), amyMark) >= 0);
    // Leaving a game room is a removal for those still in it.
    calMark = cal->mark();
    ben->connection().JoinSubject("Lobby Chat");
    QVERIFY(amy->waitFor("OnRemoveUser", "benroom", amyMark) >= 0);
    QVERIFY(cal->waitFor("OnAddUser", record("benroom", "Lobby Chat"), calMark) >= 0);

    // The rooms the catalogue implies exist; others do not.
    for (const QString room :
         {"ADULTGlimmix", "GlimmixVORNLADDER", "DicenookDRALLADDER", "GlimmixSLOW", "Spadework"}) {
        // The client moves from room to room. One mark serves the whole loop, because each
        // confirmation is told apart by its room name.
        cal->connection().JoinSubject(room);
        QVERIFY2(cal->waitFor("OnJoinSubject", room, calMark) >= 0, qPrintable(room));
    }
    // "glimmix" is refused because room names are matched with their letter case, unlike the
    // player names in private messages.
    for (const QString room : {"Nowhere", "DicenookVORNLADDER", "ADULTTullop", "glimmix"}) {
        const int from = cal->mark();
        cal->connection().JoinSubject(room);
        QVERIFY2(cal->waitFor("OnServerError", "There is no room named " + room + ".", from) >= 0,
                 qPrintable(room));
    }
}

// A join to the room the player is in is confirmed again, with the room's records as for a
// real join, and moves nobody: the client asks that way for its room page back. The proper
// client never sends it, so it goes over a bare socket.
void TestLobbydLobby::joinToTheCurrentRoomConfirmedAgain()
{
    auto eve = client("everoom");
    QVERIFY(eve);
    eve->connection().JoinSubject("Wordwhirl");
    QVERIFY(eve->waitFor("OnJoinSubject", "Wordwhirl") >= 0);

    RawClient raw;
    QVERIFY(raw.open(m_server->port()));
    // A bare socket has no connection object to build the login, so the account record is made
    // here, with the same name as in the line itself.
    TQuarnUser me;
    me.Name = "fayroom";
    me.Password = password;
    raw.send("LOGINNEW|fayroom|0121|" + me.ToText());
    QVERIFY(raw.waitForLine("LOGIN|").startsWith("LOGIN|SUCCESS|"));
    // Login itself puts the player in a room. That confirmation is waited for first, so that it is
    // not mixed up with the ones that follow.
    QVERIFY(!raw.waitForLine("JOINSUBJECT|").isEmpty());
    raw.send("JOINSUBJECT|Wordwhirl");
    const QString first = raw.waitForLine("JOINSUBJECT|Wordwhirl");
    QVERIFY(!first.isEmpty());
    // The first, real join does announce the player to eve. Her mark must come after that
    // announcement, or the zero counts at the end would include it.
    QVERIFY(eve->sync());
    const int eveMark = eve->mark();

    raw.send("JOINSUBJECT|Wordwhirl");
    const QString again = raw.waitForLine("JOINSUBJECT|Wordwhirl");
    QVERIFY(!again.isEmpty());
    QCOMPARE(again, first);
    QStringList names;
    // The line reads JOINSUBJECT|Wordwhirl|everoom+1+Wordwhirl+|fayroom+1+Wordwhirl+. mid(2) drops
    // the command and the room, and the part before the first "+" is the player's name.
    for (const QString &entry : again.split('|').mid(2))
        names << entry.section('+', 0, 0);
    names.sort();
    QCOMPARE(names, QStringList({"everoom", "fayroom"}));
    QVERIFY(again.split('|').mid(2).contains(record("everoom", "Wordwhirl")));
    // Nobody sees the player leave or come.
    QVERIFY(eve->sync());
    // An empty filter counts events of that kind whatever their parameters, so a record of another
    // player would fail the test too.
    QCOMPARE(eve->count("OnRemoveUser", {}, eveMark), 0);
    QCOMPARE(eve->count("OnAddUser", {}, eveMark), 0);
}

void TestLobbydLobby::messagesReachTheRightPlayers_data()
{
    // Each row gives amy's line, the event it becomes, and that event's parameters. A player named
    // in `receivers` must get it exactly once, and the other players not at all.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QStringList>("receivers");
    // amy and ben are in Glimmix, cal in the main lobby, dee in Tullop; amy sends.
    QTest::newRow("room chat") << "SEND|CHAT|hi|clRed"
                               << "OnChatReceived" << QStringList{"hi|clRed", "amy"}
                               << QStringList{"ben"};
    // The only row that lists the sender among the receivers; room chat is not echoed to amy.
    QTest::newRow("lobby-wide chat, sender included")
        << "SEND|GHAT|hello all|$00112233"
        << "OnGhatReceived" << QStringList{"hello all|$00112233", "amy"}
        << QStringList{"amy", "ben", "cal", "dee"};
    QTest::newRow("private message")
        << "SEND|PMES|cal|10:15:02 PM+hi/r/there"
        << "OnPmesReceived" << QStringList{"10:15:02 PM+hi/r/there", "amy"} << QStringList{"cal"};
    // The name is written in capitals but the account is "cal": player names are found whatever
    // their letter case.
    QTest::newRow("private message, other letter case")
        << "SEND|PMES|CAL|9:00:00 AM+x"
        << "OnPmesReceived" << QStringList{"9:00:00 AM+x", "amy"} << QStringList{"cal"};
    QTest::newRow("join request") << "SEND|JOIN|dee|+"
                                  << "OnJOINReceived" << QStringList{"+", "amy"}
                                  << QStringList{"dee"};
    QTest::newRow("address answer")
        << "SEND|IPTJ|dee|10.0.0.5"
        << "OnIPTJReceived" << QStringList{"10.0.0.5", "amy"} << QStringList{"dee"};
    // The parameters are the other way round here: the refusing player comes first and the refused
    // one second, where the other rows end with the sender or with an empty text.
    QTest::newRow("refusal names the host")
        << "SEND|IGNO|ben|"
        << "OnIGNOReceived" << QStringList{"amy", "ben"} << QStringList{"ben"};
    QTest::newRow("relay data") << "SEND|DATASEND|dee|OPEN"
                                << "OnDatasendReceived" << QStringList{"amy|OPEN", ""}
                                << QStringList{"dee"};
    // Only the receiver's name is cut off. The "|", "^" and "+" in the data stay, and the sender's
    // name is put in front: "ben|a|b^c+d" arrives as "amy|a|b^c+d".
    QTest::newRow("relay data with separators")
        << "SEND|DATASEND|ben|a|b^c+d"
        << "OnDatasendReceived" << QStringList{"amy|a|b^c+d", ""} << QStringList{"ben"};
    QTest::newRow("invitation") << "INVITE|cal|Glimmix"
                                << "OnInviteReceived" << QStringList{"Glimmix", "amy"}
                                << QStringList{"cal"};
}

void TestLobbydLobby::messagesReachTheRightPlayers()
{
    QFETCH(QString, line);
    QFETCH(QString, event);
    QFETCH(QStringList, parameters);
    QFETCH(QStringList, receivers);

    auto &players = m_players;
    // Runs for the first row only. The later rows need the same accounts, and creating those a
    // second time would fail.
    if (players.empty()) {
        for (const QString name : {"amy", "ben", "cal", "dee"})
            players[name] = client(name);
        for (auto &[name, c] : players)
            QVERIFY(c);
        // Each player is moved and confirmed before the first message goes out; otherwise room
        // chat could be sent while ben was still in the main lobby.
        players["amy"]->connection().JoinSubject("Glimmix");
        players["ben"]->connection().JoinSubject("Glimmix");
        players["dee"]->connection().JoinSubject("Tullop");
        QVERIFY(players["amy"]->waitFor("OnJoinSubject", "Glimmix") >= 0);
        QVERIFY(players["ben"]->waitFor("OnJoinSubject", "Glimmix") >= 0);
        QVERIFY(players["dee"]->waitFor("OnJoinSubject", "Tullop") >= 0);
        // Join requests go to hosts only.
        players["dee"]->connection().SendAddGame("dee - Tullop");
        QVERIFY(players["dee"]->waitFor("OnAddUser", record("dee", "Tullop", "dee - Tullop")) >= 0);
    }
    // Taken anew for each row, since the clients still hold the events of earlier rows, among them
    // the same marker message.
    std::map<QString, int> marks;
    for (auto &[name, c] : players)
        marks[name] = c->mark();

    // The raw line, exactly as the matching send operation of the connection builds it.
    TQuarnConnection &amy = players["amy"]->connection();
    // The send operation adds the command itself, so only the rest is passed on: 10 characters go
    // for "SEND|PMES|", 14 for "SEND|DATASEND|" and 7 for "INVITE|".
    QString rest = line;
    if (rest.startsWith("SEND|CHAT|"))
        amy.SendChat(rest.mid(10));
    else if (rest.startsWith("SEND|GHAT|"))
        amy.SendGhat(rest.mid(10));
    else if (rest.startsWith("SEND|PMES|"))
        amy.SendPmes(rest.mid(10));
    else if (rest.startsWith("SEND|JOIN|"))
        amy.SendJOIN(rest.mid(10));
    else if (rest.startsWith("SEND|IPTJ|"))
        amy.SendIPTJ(rest.mid(10));
    else if (rest.startsWith("SEND|IGNO|"))
        amy.SendIGNO(rest.mid(10));
    else if (rest.startsWith("SEND|DATASEND|"))
        amy.SendDatasend(rest.mid(14));
    else if (rest.startsWith("INVITE|"))
        amy.SendInvite(rest.mid(7));
    else
        QFAIL("no operation for the line");

    // A lobby-wide marker after the message: once a player has it, anything the server sent
    // that player before it has arrived too.
    amy.SendGhat("marker|clBlack");
    for (auto &[name, c] : players) {
        QVERIFY(c->waitForExact("OnGhatReceived", {"marker|clBlack", "amy"}, marks[name]) >= 0);
        const QStringList marker = {"marker|clBlack", "amy"};
        // The marker is itself lobby-wide chat. Without this filter the lobby-wide row would count
        // two events for each player instead of one.
        const int got = c->count(
            event, [&](const QStringList &p) { return p != marker; }, marks[name]);
        // Players who are not receivers are checked for zero, which is meaningful only because the
        // marker has already reached them.
        QVERIFY2(got == (receivers.contains(name) ? 1 : 0), qPrintable(name));
        if (got == 1)
            QCOMPARE(c->count(
                         event, [&](const QStringList &p) { return p == parameters; }, marks[name]),
                     1);
    }
}

void TestLobbydLobby::messagesToSomebodyOffline()
{
    auto eve = client("eve");
    auto fay = client("fay");
    QVERIFY(eve && fay);
    // Each line goes with the error its sender must get. An unknown player and a player who hosts
    // nothing have different texts.
    const QList<std::pair<QString, QString>> cases = {
        {"SEND|PMES|ghost|1:00:00 PM+boo", "ghost is not online."},
        {"INVITE|ghost|Glimmix", "ghost is not online."},
        {"SEND|JOIN|ghost|+", "ghost is not online, so you cannot join them."},
        {"SEND|JOIN|fay|+", "fay is not hosting a game, so you cannot join them."},
    };
    for (const auto &[line, error] : cases) {
        // A fresh mark for each case: the first two expect the same text, so the error of the
        // first would otherwise satisfy the second.
        const int from = eve->mark();
        // What is neither a private message nor an invitation is a join request, so the last
        // branch takes the two remaining cases.
        if (line.startsWith("SEND|PMES|"))
            eve->connection().SendPmes(line.mid(10));
        else if (line.startsWith("INVITE|"))
            eve->connection().SendInvite(line.mid(7));
        else
            eve->connection().SendJOIN(line.mid(10));
        QVERIFY2(eve->waitFor("OnServerError", error, from) >= 0, qPrintable(line));
    }
    // Relay data and answers for somebody gone are dropped without a word.
    const int from = eve->mark();
    eve->connection().SendDatasend("ghost|bytes");
    eve->connection().SendIPTJ("ghost|1.2.3.4");
    // Silence can be checked only after the server has dealt with both lines; without the sync the
    // count could be zero just because it came too early.
    QVERIFY(eve->sync());
    QCOMPARE(eve->count("OnServerError", {}, from), 0);
}

void TestLobbydLobby::hostedGames()
{
    auto host = client("hoster");
    auto joiner = client("joiner");
    auto watcher = client("watcher");
    QVERIFY(host && joiner && watcher);
    host->connection().JoinSubject("Glimmix");
    joiner->connection().JoinSubject("Glimmix");
    QVERIFY(joiner->waitFor("OnJoinSubject", "Glimmix") >= 0);

    // Somebody else's name, or a room that is not a game room, is refused.
    for (const QString text :
         {"joiner - Glimmix", "hoster - Nowhere", "hoster - Lobby Chat", "hoster-Glimmix"}) {
        const int from = host->mark();
        host->connection().SendAddGame(text);
        QVERIFY2(host->waitFor("OnServerError", from) >= 0, qPrintable(text));
    }

    // The watcher is still in the main lobby, so his events show that a hosted game is announced
    // outside its own room too.
    int mark = watcher->mark();
    host->connection().SendAddGame("hoster - Glimmix");
    QVERIFY(watcher->waitFor("OnAddUser", record("hoster", "Glimmix", "hoster - Glimmix"), mark) >=
            0);

    // Join request, the host's answer, and the joiner sits in the game.
    const int hostMark = host->mark();
    joiner->connection().SendJOIN("hoster|+");
    QVERIFY(host->waitForExact("OnJOINReceived", {"+", "joiner"}, hostMark) >= 0);
    mark = watcher->mark();
    const int joinerMark = joiner->mark();
    // The host's answer is what seats the joiner: his record then carries the host's game text. It
    // counts because the request was made first; the last case below sends an answer without one.
    host->connection().SendIPTJ("joiner|192.168.1.20");
    QVERIFY(joiner->waitForExact("OnIPTJReceived", {"192.168.1.20", "hoster"}, joinerMark) >= 0);
    QVERIFY(watcher->waitFor("OnAddUser", record("joiner", "Glimmix", "hoster - Glimmix"), mark) >=
            0);

    // A player who joins the room later sees the game in the records of its players.
    mark = watcher->mark();
    watcher->connection().JoinSubject("Glimmix");
    // The index of the confirmation is where the next two searches begin. The watcher had these
    // same records before he entered, and those must not count.
    const int at = watcher->waitFor("OnJoinSubject", "Glimmix", mark);
    QVERIFY(at >= 0);
    QVERIFY(watcher->waitFor("OnAddUser", record("hoster", "Glimmix", "hoster - Glimmix"), at) >=
            0);
    QVERIFY(watcher->waitFor("OnAddUser", record("joiner", "Glimmix", "hoster - Glimmix"), at) >=
            0);

    // Private: every player of the game carries the "P*" text.
    mark = watcher->mark();
    host->connection().SendPrivate("joiner");
    QVERIFY(host->waitFor("OnServerError", "You can only make your own game private.") >= 0);
    // The host names himself. The game's text changes from "hoster - Glimmix" to "P*hoster -
    // Glimmix", in his own record and in the joiner's.
    host->connection().SendPrivate("hoster");
    QVERIFY(watcher->waitFor("OnAddUser", record("hoster", "Glimmix", "P*hoster - Glimmix"),
                             mark) >= 0);
    QVERIFY(watcher->waitFor("OnAddUser", record("joiner", "Glimmix", "P*hoster - Glimmix"),
                             mark) >= 0);

    // Only the host ends the game; then it goes away for everyone.
    mark = watcher->mark();
    joiner->connection().SendDeleteGame("hoster");
    QVERIFY(joiner->waitFor("OnServerError", "You can only end your own game.") >= 0);
    host->connection().SendDeleteGame("hoster");
    // The event carries the game's text as it is at the end, with the "P*" it gained above.
    QVERIFY(watcher->waitFor("OnDeletegame", "P*hoster - Glimmix", mark) >= 0);
    QVERIFY(watcher->waitFor("OnAddUser", record("hoster", "Glimmix"), mark) >= 0);
    // The joiner loses the game along with the host, but stays in the room: his record ends in
    // "Glimmix+".
    QVERIFY(watcher->waitFor("OnAddUser", record("joiner", "Glimmix"), mark) >= 0);

    // A refused join leaves the joiner where he was.
    host->connection().SendAddGame("hoster - Glimmix");
    mark = watcher->mark();
    joiner->connection().SendJOIN("hoster|+");
    host->connection().SendIGNO("joiner|");
    QVERIFY(joiner->waitForExact("OnIGNOReceived", {"hoster", "joiner"}) >= 0);
    QVERIFY(watcher->sync());
    // Only records that begin with "joiner+" count. The mark was taken right after the game was
    // hosted again, so the host's own record may well fall behind it.
    QCOMPARE(watcher->count(
                 "OnAddUser", [](const QStringList &p) { return p.value(0).startsWith("joiner+"); },
                 mark),
             0);

    // An address answer nobody asked for seats nobody.
    mark = watcher->mark();
    // The watcher never asked to join. He still receives the address, but no record that would put
    // him in the game.
    host->connection().SendIPTJ("watcher|192.168.1.20");
    QVERIFY(watcher->waitForExact("OnIPTJReceived", {"192.168.1.20", "hoster"}, mark) >= 0);
    QVERIFY(watcher->sync());
    QCOMPARE(watcher->count(
                 "OnAddUser",
                 [](const QStringList &p) { return p.value(0).startsWith("watcher+"); }, mark),
             0);
    host->connection().SendDeleteGame("hoster");
}

void TestLobbydLobby::assistedHostAndLeavingHost()
{
    auto host = client("helped");
    auto joiner = client("relayed");
    auto watcher = client("onlooker");
    QVERIFY(host && joiner && watcher);
    host->connection().JoinSubject("Spadework");
    QVERIFY(host->waitFor("OnJoinSubject", "Spadework") >= 0);
    // Hosts the game as an assisted one. To the others it looks the same, as the record carries
    // the usual game text.
    host->connection().SendAddAssisted("helped - Spadework");
    QVERIFY(watcher->waitFor("OnAddUser", record("helped", "Spadework", "helped - Spadework")) >=
            0);

    // An assisted host's players are pointed at the relay, whatever address he answers with.
    joiner->connection().SendJOIN("helped|+");
    QVERIFY(host->waitFor("OnJOINReceived") >= 0);
    // The address in the answer is not passed on; the joiner gets the word "ASSISTED" in its
    // place.
    host->connection().SendIPTJ("relayed|10.1.1.1");
    QVERIFY(joiner->waitForExact("OnIPTJReceived", {"ASSISTED", "helped"}) >= 0);
    // The joiner never entered the room: his record shows "Lobby Chat" together with the Spadework
    // game, so room and game are kept apart.
    QVERIFY(watcher->waitFor("OnAddUser", record("relayed", "Lobby Chat", "helped - Spadework")) >=
            0);
    joiner->connection().SendDatasend("helped|OPEN");
    QVERIFY(host->waitForExact("OnDatasendReceived", {"relayed|OPEN", ""}) >= 0);

    // The host leaves the server: his game ends, his player is free, he is gone.
    const int mark = watcher->mark();
    host->close();
    // The end of the game must come first. The two searches after it start from its index: the
    // joiner's record without a game, and the removal of the host.
    const int ended = watcher->waitFor("OnDeletegame", "helped - Spadework", mark);
    QVERIFY(ended >= 0);
    QVERIFY(watcher->waitFor("OnAddUser", record("relayed", "Lobby Chat"), ended) >= 0);
    QVERIFY(watcher->waitFor("OnGRemoveUser", "helped", ended) >= 0);
}

void TestLobbydLobby::moderatorCommands()
{
    auto mod = client("warden");
    auto noisy = client("noisy");
    auto kicked = client("kicked");
    QVERIFY(mod && noisy && kicked);
    // The level counts from the next login.
    QCOMPARE(LobbydProcess::setLevel(m_server->database(), "warden", "H"), 0);
    int from = mod->mark();
    // The client logged in before its level was changed, so the command must still be refused on
    // this connection.
    mod->connection().SendAdmin("warden|SILENCE|noisy|5|");
    QVERIFY(mod->waitFor("OnServerError", "You are not allowed to use moderator commands.", from) >=
            0);
    mod->close();
    // A new connection and login pick up the level that was written to the database.
    mod = std::make_unique<TestClient>(m_server->port());
    QVERIFY(mod->login("warden", password));
    QCOMPARE(mod->connection().CurrentUser().Level, QString("H"));

    from = mod->mark();
    mod->connection().SendAdmin("warden|SILENCE|noisy|5|");
    // A command that works brings no confirmation to the moderator, so success is shown by the
    // absence of an error after the sync.
    QVERIFY(mod->sync());
    QCOMPARE(mod->count("OnServerError", {}, from), 0);
    int noisyMark = noisy->mark();
    noisy->connection().SendChat("let me speak|clRed");
    noisy->connection().SendGhat("let me speak|clRed");
    QVERIFY(noisy->waitFor("OnServerError",
                           "You have been silenced by a moderator for 5 more minute(s).",
                           noisyMark) >= 0);
    QVERIFY(mod->sync());
    // Counts over everything this client has received since it connected, after a sync, so
    // silenced chat that slipped through would be found.
    QCOMPARE(
        mod->count("OnGhatReceived", [](const QStringList &p) { return p.value(1) == "noisy"; }),
        0);
    QCOMPARE(mod->userInfo("noisy").SilenceLeft, 5);
    // The silence outlives a new login.
    noisy->close();
    noisy = std::make_unique<TestClient>(m_server->port());
    QVERIFY(noisy->login("noisy", password));
    QCOMPARE(noisy->connection().CurrentUser().SilenceLeft, 5);

    mod->connection().SendAdmin("warden|UNSILENCE|noisy|");
    // Moderator and player use separate connections, with no order between them. The sync makes
    // sure the silence is lifted before the player's next message is sent.
    QVERIFY(mod->sync());
    noisy->connection().SendGhat("thank you|clRed");
    QVERIFY(mod->waitForExact("OnGhatReceived", {"thank you|clRed", "noisy"}) >= 0);

    from = mod->mark();
    mod->connection().SendAdmin("warden|SILENCE|nobody|5|");
    QVERIFY(mod->waitFor("OnServerError", "No player named nobody.", from) >= 0);
    // Zero is just below the permitted range, whose upper end of 10080 minutes is seven days of
    // 1440 minutes.
    mod->connection().SendAdmin("warden|SILENCE|noisy|0|");
    QVERIFY(mod->waitFor("OnServerError", "The silence time must be 1 to 10080 minutes.", from) >=
            0);

    from = mod->mark();
    const int kickedMark = kicked->mark();
    mod->connection().SendAdmin("warden|BOOT|kicked|");
    // The player is told the reason before the connection closes, and the others then see him
    // leave the server.
    QVERIFY(kicked->waitFor("OnServerError",
                            "You have been removed from the server by a moderator.",
                            kickedMark) >= 0);
    QVERIFY(kicked->waitFor("OnDisconnected", kickedMark) >= 0);
    QVERIFY(mod->waitFor("OnGRemoveUser", "kicked", from) >= 0);
    QVERIFY(m_server->waitForLog("warden booted kicked"));
}

void TestLobbydLobby::moderatorCommandsRefused_data()
{
    // In each command "%1" stands for the asking player and "target" for the other one; the test
    // fills in the real names.
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("command");
    QTest::newRow("plain player") << "W" << testModeratorCode << "%1|SILENCE|target|5|";
    QTest::newRow("wizard") << "S" << testModeratorCode << "%1|BOOT|target|";
    // Here the level is "T" and only the code is wrong; in the next row the code is the usual one
    // and only the name differs. Each row thus has its own ground for the refusal.
    QTest::newRow("wrong code") << "T"
                                << "ZZZZ"
                                << "%1|BOOT|target|";
    QTest::newRow("in another's name") << "T" << testModeratorCode << "target|BOOT|target|";
}

void TestLobbydLobby::moderatorCommandsRefused()
{
    QFETCH(QString, level);
    QFETCH(QString, code);
    QFETCH(QString, command);
    // The counter outlives a row. Accounts stay on the server, so each row needs fresh names:
    // asker1 and target1, then asker2 and target2.
    static int round = 0;
    const QString name = "asker" + QString::number(++round);
    const QString targetName = "target" + QString::number(round);
    {
        // This client only creates the account. It is gone at the end of the block, before the
        // level is set, because a level takes effect at the next login.
        auto first = client(name);
        QVERIFY(first);
    }
    QCOMPARE(LobbydProcess::setLevel(m_server->database(), name, level), 0);
    auto asker = std::make_unique<TestClient>(m_server->port());
    QVERIFY(asker->login(name, password));
    auto target = client(targetName);
    QVERIFY(target);

    asker->connection().setModeratorCode(code);
    const int from = asker->mark();
    // In the second row "%1|BOOT|target|" becomes "asker2|BOOT|target2|". In the last row the
    // leading "target" is replaced as well, so the command claims to come from the other player.
    asker->connection().SendAdmin(
        QString(command).replace("%1", name).replace("target", targetName));
    QVERIFY(asker->waitFor("OnServerError", "You are not allowed to use moderator commands.",
                           from) >= 0);
    // The refusal is also logged for the operator under the name of the connection's player, even
    // when the command gives another name.
    QVERIFY(m_server->waitForLog("from " + name + " ("));
    // The target stays on and unsilenced.
    target->connection().SendGhat("still free|clBlue");
    // The chat arriving shows that the target was not silenced, and the check after it that he was
    // not removed.
    QVERIFY(asker->waitForExact("OnGhatReceived", {"still free|clBlue", targetName}) >= 0);
    QVERIFY(target->connection().Active());
}

void TestLobbydLobby::operatorAnnouncements()
{
    auto listener = client("listener");
    QVERIFY(listener);
    const int from = listener->mark();
    // The operator's commands go to the server's standard input, and a line feed ends each one.
    m_server->process().write("shout Server restarts at noon\n");
    QVERIFY(listener->waitFor("OnShout", "Server restarts at noon", from) >= 0);
    // The number comes first, up to the space, and the rest is the text. Clients get both joined
    // by "|", as "18|Fresh/r/news".
    m_server->process().write("news 18 Fresh/r/news\n");
    QVERIFY(listener->waitFor("OnNews", "18|Fresh/r/news", from) >= 0);
    // Two commands in one write. The first is refused because "|" separates the fields of a
    // protocol line; the second shows that the console goes on with the next line.
    m_server->process().write("shout a|b\nwho\n");
    QVERIFY(m_server->waitForOutput("shout: give a text without \"|\""));
    QVERIFY(m_server->waitForOutput("listener\tLobby Chat"));
    // A newcomer gets the news as it is now.
    auto newcomer = client("newcomer");
    QVERIFY(newcomer);
    // The news read from the file at the start was number 17; the command has replaced it for
    // later logins too.
    QVERIFY(newcomer->waitFor("OnNews", "18|Fresh/r/news") >= 0);
}

QTEST_MAIN(TestLobbydLobby)
#include "tst_lobbyd_lobby.moc"
