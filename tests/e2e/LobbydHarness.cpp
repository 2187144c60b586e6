/*
 * Starts a real lobbyd process and drives it through two kinds of client, one recording the events
 * of a TQuarnConnection and one reading and writing scrambled lines on a bare socket. The
 * configuration with the shared key has to exist before the server starts, and clients need the
 * port that the server prints once it listens. Waiting is mostly done by polling a condition with
 * QTest::qWaitFor, which runs the event loop meanwhile. Tests take a position in the growing event
 * list before they act, then search from there, so older events of the same name don't count.
 */
#include "LobbydHarness.h"

#include "EncryptIt.h"
#include "EventLog.h"
#include "TestEnvironment.h"
#include "WireText.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

QString testConfig()
{
    return QStringLiteral("ScrambleKey=%1\nModeratorCode=%2\n").arg(testKey).arg(testModeratorCode);
}

bool eventually(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// The order matters: the server's configuration comes first, and the client's keys follow once
// start() has learned the port. False means that the catalogue could not be written or the server
// did not come up.
bool startLobbydForWindows(TestEnvironment &env, LobbydProcess &lobbyd, const QByteArray &catalogue)
{
    env.writeConfig(testConfig());
    QStringList arguments;
    if (!catalogue.isEmpty()) {
        const QString path = env.path(QStringLiteral("catalogue.txt"));
        QFile file(path);
        // A short write counts as a failure too, so the server never starts on a cut-off
        // catalogue.
        if (!file.open(QIODevice::WriteOnly) || file.write(catalogue) != catalogue.size())
            return false;
        arguments << QStringLiteral("--catalogue") << path;
    }
    if (!lobbyd.start(arguments))
        return false;
    env.writeClientConfig(testKey, lobbyd.port(),
                          QStringLiteral("ModeratorCode=%1\n").arg(testModeratorCode));
    return true;
}

// ---- LobbydProcess ---------------------------------------------------------------------------

LobbydProcess::LobbydProcess() = default;

LobbydProcess::~LobbydProcess()
{
    // Runs before the members are destroyed, so the server has been stopped before its temporary
    // folder with the database is removed.
    stop();
}

bool LobbydProcess::start(const QStringList &extraArguments)
{
    // Port 0 lets the system choose a free port, which is why the real one has to be read from the
    // output below.
    QStringList arguments = {QStringLiteral("--port"),      QStringLiteral("0"),
                             QStringLiteral("--db"),        database(),
                             QStringLiteral("--hash-cost"), QStringLiteral("minimum"),
                             QStringLiteral("--log-level"), QStringLiteral("debug")};
    // Every client of a test comes from 127.0.0.1, so the limits by address would count a
    // whole test's accounts and connections as one person's. Tests of those limits set their
    // own; a later value of an option wins.
    arguments << QStringLiteral("--max-connections-per-address") << QStringLiteral("1000")
              << QStringLiteral("--max-new-accounts") << QStringLiteral("100000");
    arguments += extraArguments;
    // Text kept from an earlier run would match the pattern at once and give that run's port.
    m_output.clear();
    m_log.clear();
    m_process.start(QStringLiteral(LOBBYD_PATH), arguments);
    if (!m_process.waitForStarted(5000))
        return false;
    // The line feed after the digits is required, so a port that has only half arrived, such as 41
    // of 41234, is not taken.
    static const QRegularExpression listening(
        QStringLiteral("lobbyd listening on [^\\n]*:(\\d+)\\n"));
    QRegularExpressionMatch match;
    // Also ends when the process exits, so a server that fails at startup doesn't cost the full
    // ten seconds.
    const bool started = QTest::qWaitFor(
        [&] {
            match = listening.match(output());
            return match.hasMatch() || m_process.state() == QProcess::NotRunning;
        },
        10000);
    // The wait also succeeds when the process has died, so the match is checked separately.
    if (!started || !match.hasMatch()) {
        qWarning("lobbyd did not start: %s", qPrintable(log()));
        return false;
    }
    m_port = quint16(match.captured(1).toUInt());
    return m_port != 0;
}

void LobbydProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the server to end by itself first and kills it only after five seconds without an exit.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString LobbydProcess::output()
{
    // Reading empties the process's buffer, so the bytes are collected here. Converting the whole
    // collection each time keeps a UTF-8 character intact when it was split between two reads.
    m_output += m_process.readAllStandardOutput();
    return QString::fromUtf8(m_output);
}

QString LobbydProcess::log()
{
    m_log += m_process.readAllStandardError();
    return QString::fromUtf8(m_log);
}

bool LobbydProcess::waitForLog(const QString &text, int timeoutMs)
{
    return QTest::qWaitFor([&] { return log().contains(text); }, timeoutMs);
}

bool LobbydProcess::waitForOutput(const QString &text, int timeoutMs)
{
    return QTest::qWaitFor([&] { return output().contains(text); }, timeoutMs);
}

int LobbydProcess::setLevel(const QString &database, const QString &name, const QString &letter)
{
    QProcess p;
    p.start(QStringLiteral(LOBBYD_PATH),
            {QStringLiteral("--db"), database, QStringLiteral("--set-level"), name, letter});
    // -1 stands for a program that did not start or did not finish within ten seconds.
    if (!p.waitForFinished(10000))
        return -1;
    return p.exitCode();
}

// ---- TestClient ------------------------------------------------------------------------------

TestClient::TestClient(quint16 port, QObject *parent) : QObject(parent)
{
    m_connection.setHost(QStringLiteral("127.0.0.1"));
    m_connection.setPort(port);
    m_connection.setModeratorCode(testModeratorCode);
    m_connection.setOnEncryptString(
        [](QByteArray &line) { line = Encrypt(std::move(line), testKey); });
    m_connection.setOnDecryptString(
        [](QByteArray &line) { line = Decrypt(std::move(line), testKey); });
    connectEventLog(
        &m_connection, this,
        [this](const QString &event, const QStringList &parameters) {
            m_events.append({event, parameters});
        },
        false);
}

bool TestClient::open()
{
    // Marked before connecting, so an OnConnected raised during setActive is found as well.
    const int from = mark();
    if (!m_connection.setActive(true))
        return false;
    return waitFor(QStringLiteral("OnConnected"), from) >= 0;
}

// Waits for either answer, so a refused login returns at once instead of running into the timeout.
bool TestClient::awaitLogin(int from)
{
    const bool answered = QTest::qWaitFor(
        [&] {
            return count(QStringLiteral("OnLoginSuccess"), {}, from) +
                       count(QStringLiteral("OnLoginFailed"), {}, from) >
                   0;
        },
        10000);
    if (!answered || count(QStringLiteral("OnLoginSuccess"), {}, from) == 0)
        return false;
    // The login is complete once the room of the first join has arrived.
    return waitFor(QStringLiteral("OnJoinSubject"), from) >= 0;
}

bool TestClient::login(const QString &name, const QString &password)
{
    if (!m_connection.Active() && !open())
        return false;
    // Marked after open() and before the request, so the answer to an earlier login can't pass for
    // this one.
    const int from = mark();
    m_connection.Login(name, password);
    return awaitLogin(from);
}

bool TestClient::createAccount(const QString &name, const QString &password)
{
    TQuarnUser record;
    record.Name = name;
    record.Password = password;
    return createAccount(name, record);
}

bool TestClient::createAccount(const QString &name, const TQuarnUser &record)
{
    if (!m_connection.Active() && !open())
        return false;
    const int from = mark();
    m_connection.LoginNew(name, record.ToText());
    return awaitLogin(from);
}

int TestClient::count(const QString &event, const Match &match, int from) const
{
    int n = 0;
    for (int i = from; i < m_events.size(); ++i)
        if (m_events[i].name == event && (!match || match(m_events[i].parameters)))
            ++n;
    return n;
}

QList<QStringList> TestClient::all(const QString &event, int from) const
{
    QList<QStringList> result;
    for (int i = from; i < m_events.size(); ++i)
        if (m_events[i].name == event)
            result.append(m_events[i].parameters);
    return result;
}

int TestClient::waitFor(const QString &event, int from, int timeoutMs)
{
    return waitForMatch(event, {}, from, timeoutMs);
}

// Each poll searches again from the given position and stops at the first hit, so an event already
// recorded is found without waiting. The index stays valid because events are only appended.
int TestClient::waitForMatch(const QString &event, const Match &match, int from, int timeoutMs)
{
    int found = -1;
    (void)QTest::qWaitFor(
        [&] {
            for (int i = from; i < m_events.size(); ++i) {
                if (m_events[i].name == event && (!match || match(m_events[i].parameters))) {
                    found = i;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

int TestClient::waitFor(const QString &event, const QString &firstParameter, int from,
                        int timeoutMs)
{
    // value(0) gives an empty text for an event without parameters, where indexing would be out of
    // range.
    return waitForMatch(
        event, [firstParameter](const QStringList &p) { return p.value(0) == firstParameter; },
        from, timeoutMs);
}

int TestClient::waitForExact(const QString &event, const QStringList &parameters, int from,
                             int timeoutMs)
{
    return waitForMatch(
        event, [parameters](const QStringList &p) { return p == parameters; }, from, timeoutMs);
}

// Names are compared without regard to case, and answers about other players are passed over.
// After a timeout the returned record is a default one.
TQuarnUser TestClient::userInfo(const QString &name)
{
    const int from = mark();
    m_connection.RequestUserInfo(name);
    TQuarnUser user;
    const int at = waitForMatch(
        QStringLiteral("OnUserInfo"),
        [&](const QStringList &p) {
            TQuarnUser candidate;
            return candidate.ParseText(p.value(0)) &&
                   candidate.Name.compare(name, Qt::CaseInsensitive) == 0;
        },
        from);
    if (at >= 0)
        user.ParseText(m_events[at].parameters.value(0));
    return user;
}

bool TestClient::sync()
{
    // The object's address and a counter tell this marker from those of other clients in the
    // process and from earlier calls.
    const QString marker = QStringLiteral("sync-%1-%2").arg(quintptr(this)).arg(++m_syncCount);
    const int from = mark();
    m_connection.SendGhat(marker + QStringLiteral("|clBlack"));
    return waitForMatch(
               QStringLiteral("OnGhatReceived"),
               [&](const QStringList &p) { return p.value(0).startsWith(marker); }, from) >= 0;
}

// ---- RawClient -------------------------------------------------------------------------------

bool RawClient::open(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return m_socket.waitForConnected(5000);
}

void RawClient::send(const QString &plain)
{
    // The line feed is added after scrambling because it must stay plain: lines are split at it
    // before they are descrambled.
    QByteArray bytes = Encrypt(toWire(plain), testKey);
    bytes.append('\n');
    sendBytes(bytes);
}

QStringList RawClient::lines()
{
    // An unfinished line stays in m_pending until its end arrives: "ab\ncd" yields one line, moves
    // start to 3 and leaves "cd".
    m_pending += m_socket.readAll();
    // One pass over what came in: a burst of relayed data brings megabytes at a time.
    qsizetype start = 0;
    qsizetype at;
    while ((at = m_pending.indexOf('\n', start)) >= 0) {
        m_lines.append(fromWire(Decrypt(m_pending.mid(start, at - start), testKey)));
        start = at + 1;
    }
    m_pending.remove(0, start);
    return m_lines;
}

// A hit moves m_seen behind it, so lines skipped on the way are not looked at again: finding the
// second of three lines leaves only the third for the next call. A timeout leaves m_seen alone, so
// another prefix can still be found among the same lines.
QString RawClient::waitForLine(const QString &prefix, int timeoutMs)
{
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            const QStringList all = lines();
            for (int i = m_seen; i < all.size(); ++i) {
                if (all[i].startsWith(prefix)) {
                    found = all[i];
                    m_seen = i + 1;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool RawClient::waitForClosed(int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            // Keeps collecting while waiting, so what the server sent before closing can still be
            // read afterwards.
            lines();
            return m_socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
}
