// Relayed game data on a real lobbyd. Between a game's host and his players it runs at full
// speed under a byte budget of its own; to anybody else it is an ordinary line, and floods are
// stopped as before.
#include "LobbydHarness.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <map>

namespace {

const QString tooFast = "ERROR|You are sending too fast; some of your messages were not delivered.";
const QString floodEnd = "ERROR|Disconnected for flooding the server.";
const QString relayTooFast =
    "ERROR|You are sending game data too fast; some of it was not delivered.";
// Payload bytes of one relayed line.
constexpr int lineSize = 1024;

QByteArray scrambled(QByteArray line)
{
    for (char &byte : line)
        byte = char(byte ^ char(testKey >> 8));
    return line + '\n';
}

// The payload of relayed line number `number`: the number, then filler up to `size` bytes.
QByteArray payload(int number, int size = lineSize)
{
    QByteArray bytes = QByteArray::number(number) + ' ';
    return bytes + QByteArray(size - bytes.size(), char('a' + number % 26));
}

// Relayed lines to `target`, numbered from `first`, written in one go as a game would.
QByteArray relayLines(const QString &target, int first, int count, int size = lineSize)
{
    QByteArray bytes;
    const QByteArray head = "SEND|DATASEND|" + target.toLatin1() + '|';
    bytes.reserve(qsizetype(count) * (head.size() + size + 1));
    for (int i = first; i < first + count; ++i)
        bytes += scrambled(head + payload(i, size));
    return bytes;
}

// The numbers of the relayed lines from `sender` among `lines`, in the order they came; -1 for
// a line whose payload arrived damaged.
QList<int> relayed(const QStringList &lines, const QString &sender, int from = 0,
                   int size = lineSize)
{
    const QString head = "DATASEND|" + sender + '|';
    QList<int> numbers;
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (!lines[i].startsWith(head))
            continue;
        const QString text = lines[i].mid(head.size());
        const int number = text.section(' ', 0, 0).toInt();
        numbers.append(text == QString::fromLatin1(payload(number, size)) ? number : -1);
    }
    return numbers;
}

int relayedCount(RawClient &raw, const QString &sender, int from)
{
    const QString head = "DATASEND|" + sender + '|';
    const QStringList lines = raw.lines();
    int n = 0;
    for (qsizetype i = from; i < lines.size(); ++i)
        n += lines[i].startsWith(head) ? 1 : 0;
    return n;
}

bool isRange(const QList<int> &numbers, int first, int count)
{
    if (numbers.size() != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (numbers[i] != first + i)
            return false;
    return true;
}

bool rising(const QList<int> &numbers)
{
    for (qsizetype i = 0; i < numbers.size(); ++i)
        if (numbers[i] < 0 || (i > 0 && numbers[i] <= numbers[i - 1]))
            return false;
    return true;
}

QString numbersText(const QList<int> &numbers)
{
    QStringList parts;
    for (int n : numbers.first(qMin<qsizetype>(numbers.size(), 20)))
        parts << QString::number(n);
    return QString("%1 lines: %2...").arg(numbers.size()).arg(parts.join(' '));
}

} // namespace

class TestLobbydRelay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void relayBurst_data();
    void relayBurst();
    void chatFloodAmongRelayData();
    void relayOverBudget();
    void stalledPlayerStillDropped();

private:
    // A game and the players around it, each on a bare socket, named after their role and a
    // serial number: "host" hosts an assisted game, "player" and "second" sit in it, "asker"
    // has asked to join it and got no answer, "other" hosts a game of his own that "guest"
    // sits in, "stranger" is just online. `change` then alters the game: "private" makes it
    // private, "ended" ends it.
    struct Scene
    {
        std::map<QString, std::unique_ptr<RawClient>> clients;
        std::map<QString, QString> names;
        RawClient &operator[](const QString &role) { return *clients.at(role); }
        QString name(const QString &role) const { return names.at(role); }
    };
    bool buildScene(Scene &scene, quint16 port, const QStringList &roles,
                    const QString &change = QString());
    bool login(RawClient &raw, quint16 port, const QString &name);
    bool host(RawClient &host, const QString &name);
    bool seat(RawClient &player, const QString &playerName, RawClient &host,
              const QString &hostName);

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<LobbydProcess> m_server;
    QString m_catalogue;
    int m_serial = 0;
};

void TestLobbydRelay::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->writeConfig(testConfig());
    m_catalogue = m_env->path("catalogue.txt");
    QFile file(m_catalogue);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("game:Dice:Dicenook:1.0.0:/dicenook/setup.exe\n"
               "game:Card:Spadework:3.0:/spadework/setup.exe\n");
    file.close();
    m_server = std::make_unique<LobbydProcess>();
    QVERIFY(m_server->start({"--catalogue", m_catalogue}));
}

void TestLobbydRelay::cleanupTestCase()
{
    QCOMPARE(m_server->process().state(), QProcess::Running);
    m_server.reset();
}

bool TestLobbydRelay::login(RawClient &raw, quint16 port, const QString &name)
{
    if (!raw.open(port))
        return false;
    TQuarnUser record;
    record.Name = name;
    record.Password = "secret7";
    raw.send("LOGINNEW|" + name + "|0121|" + record.ToText());
    return raw.waitForLine("LOGIN|").startsWith("LOGIN|SUCCESS|") &&
           !raw.waitForLine("JOINSUBJECT|").isEmpty();
}

bool TestLobbydRelay::host(RawClient &host, const QString &name)
{
    const QString game = name + " - Dicenook";
    host.send("ADDASSISTED|" + game);
    return !host.waitForLine("ADDGUEST|" + name + "+1+Lobby Chat+" + game).isEmpty();
}

bool TestLobbydRelay::seat(RawClient &player, const QString &playerName, RawClient &host,
                           const QString &hostName)
{
    player.send("SEND|JOIN|" + hostName + "|+");
    if (host.waitForLine("SEND|" + playerName + "|JOIN|").isEmpty())
        return false;
    host.send("SEND|IPTJ|" + playerName + "|10.0.0.1");
    return !player.waitForLine("SEND|" + hostName + "|IPTJ|ASSISTED").isEmpty();
}

bool TestLobbydRelay::buildScene(Scene &scene, quint16 port, const QStringList &roles,
                                 const QString &change)
{
    const int serial = ++m_serial;
    for (const QString &role : roles) {
        const QString name = role + QString::number(serial);
        scene.names[role] = name;
        scene.clients[role] = std::make_unique<RawClient>();
        if (!login(*scene.clients[role], port, name))
            return false;
    }
    auto has = [&](const char *role) { return scene.clients.count(role) > 0; };
    if (!host(scene["host"], scene.name("host")))
        return false;
    for (const char *role : {"player", "second"})
        if (has(role) && !seat(scene[role], scene.name(role), scene["host"], scene.name("host")))
            return false;
    if (has("asker")) {
        scene["asker"].send("SEND|JOIN|" + scene.name("host") + "|+");
        if (scene["host"].waitForLine("SEND|" + scene.name("asker") + "|JOIN|").isEmpty())
            return false;
    }
    if (has("other") && !host(scene["other"], scene.name("other")))
        return false;
    if (has("guest") &&
        !seat(scene["guest"], scene.name("guest"), scene["other"], scene.name("other")))
        return false;
    const QString hostName = scene.name("host");
    if (change == "private") {
        scene["host"].send("PRIVATE|" + hostName);
        // The players' records change in the same step as the host's.
        return !scene["host"]
                    .waitForLine("ADDGUEST|" + hostName + "+1+Lobby Chat+P*" + hostName)
                    .isEmpty();
    }
    if (change == "ended") {
        scene["host"].send("DELETEGAME|" + hostName);
        return !scene["host"].waitForLine("DELETEGAME|" + hostName + " - Dicenook").isEmpty();
    }
    return true;
}

void TestLobbydRelay::relayBurst_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("together");

    // Together: both send at once and everything arrives.
    QTest::newRow("host and player") << ""
                                     << "host"
                                     << "player" << true;
    QTest::newRow("host and player of a private game") << "private"
                                                       << "host"
                                                       << "player" << true;
    // Otherwise the sender's relayed lines are ordinary lines.
    QTest::newRow("player to a stranger") << ""
                                          << "player"
                                          << "stranger" << false;
    QTest::newRow("stranger to a host") << ""
                                        << "stranger"
                                        << "host" << false;
    QTest::newRow("host to a stranger") << ""
                                        << "host"
                                        << "stranger" << false;
    QTest::newRow("two players of one game") << ""
                                             << "player"
                                             << "second" << false;
    QTest::newRow("player to another host") << ""
                                            << "player"
                                            << "other" << false;
    QTest::newRow("host to another host's player") << ""
                                                   << "host"
                                                   << "guest" << false;
    QTest::newRow("unanswered join to the host") << ""
                                                 << "asker"
                                                 << "host" << false;
    QTest::newRow("host to an unanswered joiner") << ""
                                                  << "host"
                                                  << "asker" << false;
    QTest::newRow("player after the game ended") << "ended"
                                                 << "player"
                                                 << "host" << false;
    QTest::newRow("host after the game ended") << "ended"
                                               << "host"
                                               << "player" << false;
}

void TestLobbydRelay::relayBurst()
{
    QFETCH(QString, change);
    QFETCH(QString, sender);
    QFETCH(QString, target);
    QFETCH(bool, together);
    Scene scene;
    QVERIFY(buildScene(scene, m_server->port(),
                       {"host", "player", "second", "asker", "other", "guest", "stranger"},
                       change));
    RawClient &from = scene[sender];
    RawClient &to = scene[target];
    const QString fromName = scene.name(sender);
    const QString toName = scene.name(target);
    const int fromMark = int(from.lines().size());
    const int toMark = int(to.lines().size());
    constexpr int count = 3000;

    if (together) {
        // Both ways at once, as fast as the sockets take it: 3 MiB each.
        from.sendBytes(relayLines(toName, 0, count));
        to.sendBytes(relayLines(fromName, 0, count));
        // Until all arrived, or either end was told off or cut off.
        auto stopped = [](RawClient &end, int mark) {
            const QStringList lines = end.lines();
            return !end.isOpen() || std::any_of(lines.begin() + mark, lines.end(),
                                                [](auto &l) { return l.startsWith("ERROR|"); });
        };
        QVERIFY(eventually(
            [&] {
                return (relayedCount(to, fromName, toMark) >= count &&
                        relayedCount(from, toName, fromMark) >= count) ||
                       stopped(from, fromMark) || stopped(to, toMark);
            },
            60000));
        QVERIFY2(isRange(relayed(to.lines(), fromName, toMark), 0, count),
                 qPrintable(numbersText(relayed(to.lines(), fromName, toMark))));
        QVERIFY2(isRange(relayed(from.lines(), toName, fromMark), 0, count),
                 qPrintable(numbersText(relayed(from.lines(), toName, fromMark))));
        // The relayed lines took nothing from the chat allowance: a chat burst under it
        // passes whole.
        QByteArray chat;
        for (int i = 0; i < 150; ++i)
            chat += scrambled("SEND|GHAT|after " + QByteArray::number(i) + "|clBlack");
        from.sendBytes(chat);
        const QString last = "SEND|" + fromName + "|GHAT|after 149|clBlack";
        QCOMPARE(from.waitForLine(last), last);
        for (RawClient *end : {&from, &to}) {
            QVERIFY(end->isOpen());
            for (const QString &line : end->lines().mid(end == &from ? fromMark : toMark))
                QVERIFY2(!line.startsWith("ERROR|"), qPrintable(line));
        }
        return;
    }

    // As any other line: the burst allowance passes, then the rest is dropped and the flood
    // disconnects the sender.
    from.sendBytes(relayLines(toName, 0, count));
    QCOMPARE(from.waitForLine("ERROR|", 10000), tooFast);
    QCOMPARE(from.waitForLine("ERROR|", 10000), floodEnd);
    QVERIFY(from.waitForClosed());
    QVERIFY(!to.waitForLine("GREMOVEGUEST|" + fromName).isEmpty());
    const QList<int> numbers = relayed(to.lines(), fromName, toMark);
    QVERIFY2(rising(numbers) && isRange(numbers.mid(0, 190), 0, 190) && numbers.size() <= 400,
             qPrintable(numbersText(numbers)));
    QVERIFY(to.isOpen());
}

void TestLobbydRelay::chatFloodAmongRelayData()
{
    Scene scene;
    QVERIFY(buildScene(scene, m_server->port(), {"host", "player"}));
    RawClient &host = scene["host"];
    RawClient &player = scene["player"];
    const QString hostName = scene.name("host");
    const int playerMark = int(player.lines().size());

    // Each relayed line followed by a chat line: the relayed data neither shields the chat
    // flood nor counts towards it.
    QByteArray bytes;
    const QByteArray head = "SEND|DATASEND|" + scene.name("player").toLatin1() + '|';
    for (int i = 0; i < 1000; ++i) {
        bytes += scrambled(head + payload(i));
        bytes += scrambled("SEND|GHAT|spam " + QByteArray::number(i) + "|clRed");
    }
    host.sendBytes(bytes);
    QCOMPARE(host.waitForLine("ERROR|", 10000), tooFast);
    QCOMPARE(host.waitForLine("ERROR|", 10000), floodEnd);
    QVERIFY(host.waitForClosed());
    QVERIFY(m_server->waitForLog(hostName + " disconnected for flooding"));
    QVERIFY(!player.waitForLine("GREMOVEGUEST|" + hostName).isEmpty());
    // Every relayed line up to the disconnect arrived: some 200 chat lines passed and 400 were
    // dropped by then.
    const QList<int> numbers = relayed(player.lines(), hostName, playerMark);
    QVERIFY2(isRange(numbers, 0, int(numbers.size())) && numbers.size() >= 590 &&
                 numbers.size() < 1000,
             qPrintable(numbersText(numbers)));
    QVERIFY(!host.lines().contains(relayTooFast));
}

void TestLobbydRelay::relayOverBudget()
{
    // A small budget, so that a test can outrun it: 64 KiB at once, then 64 KiB a second.
    LobbydProcess tight;
    QVERIFY(tight.start(
        {"--catalogue", m_catalogue, "--relay-burst", "65536", "--relay-rate", "65536"}));
    Scene scene;
    QVERIFY(buildScene(scene, tight.port(), {"host", "player"}));
    RawClient &host = scene["host"];
    RawClient &player = scene["player"];
    const QString hostName = scene.name("host");
    const QString playerName = scene.name("player");
    const int hostMark = int(host.lines().size());
    const int playerMark = int(player.lines().size());

    // 5 MiB at once: far over the budget, and thousands of dropped lines, more than would
    // disconnect a chat flood.
    constexpr int count = 5000;
    host.sendBytes(relayLines(playerName, 0, count));
    host.send("SEND|GHAT|done|clBlack");
    const QString done = "SEND|" + hostName + "|GHAT|done|clBlack";
    QCOMPARE(host.waitForLine(done, 30000), done);
    QCOMPARE(player.waitForLine(done, 30000), done);
    QVERIFY(host.isOpen());
    QStringList errors;
    for (const QString &line : host.lines().mid(hostMark))
        if (line.startsWith("ERROR|"))
            errors << line;
    QCOMPARE(errors, QStringList{relayTooFast});
    QVERIFY(tight.log().contains(hostName + " is relaying game data too fast"));
    const QList<int> numbers = relayed(player.lines(), hostName, playerMark);
    QVERIFY2(rising(numbers) && isRange(numbers.mid(0, 60), 0, 60) && numbers.size() < count / 2,
             qPrintable(numbersText(numbers)));

    // The budget refills: after a second, 40 KiB pass whole.
    QTest::qWait(1100);
    const int again = int(player.lines().size());
    host.sendBytes(relayLines(playerName, count, 40));
    QVERIFY(eventually([&] { return relayedCount(player, hostName, again) >= 40; }));
    QVERIFY(isRange(relayed(player.lines(), hostName, again), count, 40));
    QVERIFY(host.isOpen());
}

void TestLobbydRelay::stalledPlayerStillDropped()
{
    Scene scene;
    QVERIFY(buildScene(scene, m_server->port(), {"host", "player"}));
    RawClient &host = scene["host"];
    RawClient &player = scene["player"];
    const QString playerName = scene.name("player");
    // The player reads nothing more; his game's data piles up at the server.
    player.socket().setReadBufferSize(4096);
    player.socket().readAll();

    // A game's pace, under the budget: 1 MiB in 32 KiB reads every 50 ms.
    const int from = int(host.lines().size());
    bool gone = false;
    for (int round = 0; round < 100 && !gone; ++round) {
        if (host.socket().bytesToWrite() == 0)
            host.sendBytes(relayLines(playerName, round * 32, 32, 32768));
        QTest::qWait(50);
        gone = host.lines().mid(from).contains("GREMOVEGUEST|" + playerName);
    }
    QVERIFY(gone || !host.waitForLine("GREMOVEGUEST|" + playerName).isEmpty());
    QVERIFY(m_server->waitForLog(playerName + " dropped: stalled"));
}

QTEST_MAIN(TestLobbydRelay)
#include "tst_lobbyd_relay.moc"
