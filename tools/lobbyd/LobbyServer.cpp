#include "LobbyServer.h"

#include "AccountRules.h"
#include "ClientConnection.h"
#include "Peer.h"
#include "QuarnUtils.h"
#include "ServerLog.h"

#include <QDateTime>
#include <QThreadPool>

#include <cmath>

using ServerLog::forLog;

namespace {

const QString revisionTag = QStringLiteral("0121");
const QLatin1Char bar('|');

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString lower(const QString &name)
{
    return name.toLower();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int minutesLeft(qint64 untilMs)
{
    const qint64 left = untilMs - nowMs();
    return left > 0 ? int((left + 59999) / 60000) : 0;
}

} // namespace

const LobbyServer::Command LobbyServer::commands[] = {
    {QLatin1String("LOGIN"), &LobbyServer::onLogin, false},
    {QLatin1String("LOGINNEW"), &LobbyServer::onLoginNew, false},
    {QLatin1String("PING"), &LobbyServer::onPing, false},
    {QLatin1String("JOINSUBJECT"), &LobbyServer::onJoinSubject, true},
    {QLatin1String("USERINFO"), &LobbyServer::onUserInfo, true},
    {QLatin1String("USERUPDATE"), &LobbyServer::onUserUpdate, true},
    {QLatin1String("SEND"), &LobbyServer::onSend, true},
    {QLatin1String("INVITE"), &LobbyServer::onInvite, true},
    {QLatin1String("HADMIN"), &LobbyServer::onAdmin, true},
    {QLatin1String("ADDGAME"), &LobbyServer::onAddGame, true},
    {QLatin1String("ADDASSISTED"), &LobbyServer::onAddAssisted, true},
    {QLatin1String("PRIVATE"), &LobbyServer::onPrivate, true},
    {QLatin1String("DELETEGAME"), &LobbyServer::onDeleteGame, true},
};

LobbyServer::LobbyServer(const Settings &settings, AccountStore &accounts, QObject *parent)
    : QObject(parent), m_settings(settings), m_accounts(accounts)
{
    m_uptime.start();
    m_statsSinceMs = nowMs();
    connect(&m_listener, &QTcpServer::pendingConnectionAvailable, this,
            &LobbyServer::onNewConnection);
    // The tick is a fraction of the shortest keep-alive time, so a silent client is dropped
    // close to its deadline.
    const double shortest = qMin(m_settings.pingIntervalSeconds, m_settings.pingTimeoutSeconds);
    m_housekeeping.setInterval(int(qBound(50.0, shortest * 1000 / 4, 1000.0)));
    connect(&m_housekeeping, &QTimer::timeout, this, &LobbyServer::housekeeping);
    m_housekeeping.start();
    m_statsTimer.setInterval(int(qMax(1.0, m_settings.statsIntervalSeconds) * 1000));
    connect(&m_statsTimer, &QTimer::timeout, this, &LobbyServer::sendStatsToAll);
    m_statsTimer.start();
}

LobbyServer::~LobbyServer()
{
    // Password checks still running post their results to this object.
    QThreadPool::globalInstance()->waitForDone();
}

bool LobbyServer::listen(QString *error)
{
    if (!m_listener.listen(m_settings.address, m_settings.port)) {
        *error = m_listener.errorString();
        return false;
    }
    return true;
}

quint16 LobbyServer::port() const
{
    return m_listener.serverPort();
}

Peer *LobbyServer::findOnline(const QString &name) const
{
    return m_online.value(lower(name), nullptr);
}

// ---- connections ----------------------------------------------------------------------------

void LobbyServer::onNewConnection()
{
    while (m_listener.hasPendingConnections()) {
        QTcpSocket *socket = m_listener.nextPendingConnection();
        auto *connection = new ClientConnection(m_nextId++, socket, *this);
        connection->setParent(this);
        connection->nextPingAtMs =
            connection->connectedAtMs + qint64(m_settings.pingIntervalSeconds * 1000);
        m_connections.insert(connection->id(), connection);
        ServerLog::debug(QStringLiteral("connection from %1").arg(connection->describe()));
    }
}

void LobbyServer::connectionGone(ClientConnection &connection)
{
    m_connections.remove(connection.id());
    ServerLog::debug(QStringLiteral("connection from %1 closed").arg(connection.describe()));
    connection.deleteLater();
}

void LobbyServer::overlongLine(ClientConnection &connection)
{
    ServerLog::warning(QStringLiteral("%1 %2 sent a line over %3 bytes; skipped")
                           .arg(connection.describe(), connection.name)
                           .arg(ClientConnection::MaxLineLength));
    connection.send(QStringLiteral("ERROR|Line too long: the limit is %1 bytes. The line was "
                                   "ignored.")
                        .arg(ClientConnection::MaxLineLength));
}

void LobbyServer::housekeeping()
{
    const qint64 now = nowMs();
    const qint64 timeoutMs = qint64(m_settings.pingTimeoutSeconds * 1000);
    const qint64 loginTimeoutMs = qint64(m_settings.loginTimeoutSeconds * 1000);
    const QList<ClientConnection *> connections = m_connections.values();
    for (ClientConnection *connection : connections) {
        if (connection->closing())
            continue;
        if (!connection->loggedIn && !connection->busy() &&
            now - connection->connectedAtMs > loginTimeoutMs) {
            ServerLog::info(
                QStringLiteral("%1 did not log in in time").arg(connection->describe()));
            connection->closeSession(QStringLiteral("You did not log in in time."));
            continue;
        }
        if (connection->pingSentAtMs != 0) {
            if (now - connection->pingSentAtMs > timeoutMs)
                connection->abortConnection(QStringLiteral("no answer to PING within %1 s")
                                                .arg(m_settings.pingTimeoutSeconds));
        } else if (now >= connection->nextPingAtMs) {
            connection->pingSentAtMs = now;
            connection->send(QStringLiteral("PING"));
            ++m_linesOut;
        }
    }
}

// ---- sending --------------------------------------------------------------------------------

void LobbyServer::sendTo(Peer &peer, const QString &text)
{
    ++m_linesOut;
    peer.deliver(OutLine(text));
}

void LobbyServer::broadcast(const QString &text, const Peer *except)
{
    const OutLine line(text);
    // Delivery can end a stalled session, which edits m_online: walk a copy.
    const QList<Peer *> peers = m_online.values();
    for (Peer *peer : peers) {
        if (peer != except) {
            ++m_linesOut;
            peer->deliver(line);
        }
    }
}

void LobbyServer::sendToRoom(const QString &room, const QString &text, const Peer *except)
{
    const auto it = m_rooms.constFind(room);
    if (it == m_rooms.constEnd())
        return;
    const OutLine line(text);
    const QList<Peer *> peers = it->values();
    for (Peer *peer : peers) {
        if (peer != except) {
            ++m_linesOut;
            peer->deliver(line);
        }
    }
}

QString LobbyServer::userRecordText(const Account &account, const Peer *viewer) const
{
    TQuarnUser record = account.profile;
    // Only the player's own record carries a password: the one of this session's login.
    const bool own = viewer && viewer->loggedIn && sameName(viewer->name, record.Name);
    record.Password = own ? viewer->sessionPassword : QString();
    record.SilenceLeft = minutesLeft(account.silencedUntilMs);
    return record.ToText();
}

bool LobbyServer::isSilenced(const Peer &peer) const
{
    return peer.silencedUntilMs > nowMs();
}

// ---- dispatch -------------------------------------------------------------------------------

void LobbyServer::handleLine(Peer &peer, const QString &line)
{
    ++m_linesIn;
    QString rest = line;
    const QString word = SplitFirst(rest, bar);
    for (const Command &command : commands) {
        if (command.word != word)
            continue;
        if (command.needsLogin && !peer.loggedIn) {
            sendError(peer, QStringLiteral("Please log in first."));
            return;
        }
        ServerLog::debug(QStringLiteral("%1 %2: %3 (%4 characters)")
                             .arg(peer.describe(), peer.name, word)
                             .arg(line.size()));
        (this->*command.handler)(peer, rest);
        return;
    }
    ServerLog::warning(QStringLiteral("%1 %2 sent an unknown command \"%3\"")
                           .arg(peer.describe(), peer.name, forLog(word, 20)));
    sendError(peer, QStringLiteral("Unknown command: %1").arg(word.left(20)));
}

// ---- logging in -----------------------------------------------------------------------------

void LobbyServer::runOffThread(quint64 connectionId, std::function<QVariant()> work,
                               std::function<void(Peer &, const QVariant &)> done)
{
    QThreadPool::globalInstance()->start(
        [this, connectionId, work = std::move(work), done = std::move(done)] {
            const QVariant result = work();
            QMetaObject::invokeMethod(
                this,
                [this, connectionId, done, result] {
                    ClientConnection *connection = m_connections.value(connectionId, nullptr);
                    if (!connection || connection->closing())
                        return;
                    connection->setBusy(false);
                    done(*connection, result);
                },
                Qt::QueuedConnection);
        });
}

void LobbyServer::refuseLogin(Peer &peer, const QString &reason)
{
    sendTo(peer, QStringLiteral("LOGIN|FAILED|") + reason);
    if (++peer.failedLogins >= MaxFailedLogins) {
        ServerLog::warning(QStringLiteral("%1: too many failed logins").arg(peer.describe()));
        peer.closeSession(QStringLiteral("Too many failed logins."));
    }
}

// Only a client connection that has not logged in yet may log in.
ClientConnection *LobbyServer::loginConnection(Peer &peer)
{
    auto *connection = dynamic_cast<ClientConnection *>(&peer);
    if (connection && peer.loggedIn) {
        sendError(peer, QStringLiteral("You are already logged in."));
        return nullptr;
    }
    return connection;
}

bool LobbyServer::refuseUnsupportedRevision(Peer &peer, const QString &revision)
{
    if (revision == revisionTag)
        return false;
    refuseLogin(peer, QStringLiteral("This lobby version is not supported. Please download "
                                     "the current lobby."));
    return true;
}

void LobbyServer::onLogin(Peer &peer, QString &rest)
{
    ClientConnection *connection = loginConnection(peer);
    if (!connection)
        return;
    const QString name = SplitFirst(rest, bar);
    const QString revision = SplitFirst(rest, bar);
    const QString password = rest;
    if (name.isEmpty()) {
        refuseLogin(peer, QStringLiteral("Please provide a User ID."));
        return;
    }
    if (refuseUnsupportedRevision(peer, revision))
        return;
    const std::optional<Account> account = m_accounts.find(name);
    const QString wrong = QStringLiteral("Unknown user name or wrong password.");
    if (!account || account->passwordHash.isEmpty()) {
        ServerLog::info(QStringLiteral("%1: login refused for unknown name \"%2\"")
                            .arg(peer.describe(), forLog(name, 20)));
        refuseLogin(peer, wrong);
        return;
    }
    connection->setBusy(true);
    const QByteArray stored = account->passwordHash;
    runOffThread(
        connection->id(), [stored, password] { return PasswordHash::verify(stored, password); },
        [this, name, password, wrong](Peer &peer, const QVariant &verified) {
            if (!verified.toBool()) {
                ServerLog::info(QStringLiteral("%1: wrong password for %2")
                                    .arg(peer.describe(), forLog(name, 20)));
                refuseLogin(peer, wrong);
                return;
            }
            const std::optional<Account> fresh = m_accounts.find(name);
            if (!fresh) {
                refuseLogin(peer, wrong);
                return;
            }
            finishLogin(peer, *fresh, password);
        });
}

void LobbyServer::onLoginNew(Peer &peer, QString &rest)
{
    ClientConnection *connection = loginConnection(peer);
    if (!connection)
        return;
    const QString name = SplitFirst(rest, bar);
    const QString revision = SplitFirst(rest, bar);
    if (refuseUnsupportedRevision(peer, revision))
        return;
    if (name.isEmpty()) {
        refuseLogin(peer, QStringLiteral("Please provide a User ID."));
        return;
    }
    TQuarnUser record;
    if (!record.ParseText(rest)) {
        refuseLogin(peer, QStringLiteral("The account details could not be read."));
        return;
    }
    if (record.Name != name) {
        refuseLogin(peer, QStringLiteral("The user name does not match the account details."));
        return;
    }
    if (const QString problem = AccountRules::checkNewAccount(name, record.Password);
        !problem.isEmpty()) {
        refuseLogin(peer, problem);
        return;
    }
    // The record is the rest of the line, so its fields may hold "|"; stored, they would cut
    // every later line that carries the record.
    if (rest.contains(bar)) {
        refuseLogin(peer, QStringLiteral("Account details may not contain \"|\"."));
        return;
    }
    if (m_accounts.exists(name)) {
        refuseLogin(peer, QStringLiteral("That username is already taken."));
        return;
    }

    Account account;
    TQuarnUser &profile = account.profile;
    profile.Name = name;
    profile.FirstName = record.FirstName;
    profile.LastName = record.LastName;
    profile.City = record.City;
    profile.Country = record.Country;
    profile.EMail = record.EMail;
    profile.HomePage = record.HomePage;
    profile.Comments = record.Comments;
    profile.ICQ = record.ICQ;
    profile.Gender = record.Gender;
    profile.Level = QStringLiteral("W");
    profile.Hat =
        AccountRules::hatAllowed(record.Hat, profile.Level) ? record.Hat : QStringLiteral("1");
    profile.MemberSince = recordDateNow();

    connection->setBusy(true);
    const QString password = record.Password;
    const PasswordHash::Cost cost = m_settings.hashCost;
    runOffThread(
        connection->id(), [password, cost] { return PasswordHash::hash(password, cost); },
        [this, account, password](Peer &peer, const QVariant &hashed) mutable {
            account.passwordHash = hashed.toByteArray();
            if (account.passwordHash.isEmpty()) {
                ServerLog::error(QStringLiteral("password hashing failed (out of memory?)"));
                refuseLogin(peer, QStringLiteral("The server could not create the account now. "
                                                 "Please try again later."));
                return;
            }
            switch (m_accounts.create(account)) {
            case AccountStore::CreateResult::NameTaken:
                refuseLogin(peer, QStringLiteral("That username is already taken."));
                return;
            case AccountStore::CreateResult::Failed:
                refuseLogin(peer, QStringLiteral("The server could not create the account now. "
                                                 "Please try again later."));
                return;
            case AccountStore::CreateResult::Created:
                break;
            }
            ServerLog::info(QStringLiteral("%1: account %2 created")
                                .arg(peer.describe(), account.profile.Name));
            sendTo(peer, QStringLiteral("NEWSUCCESS|Your account has been created."));
            const std::optional<Account> stored = m_accounts.find(account.profile.Name);
            if (stored)
                finishLogin(peer, *stored, password);
        });
}

void LobbyServer::admitSimulated(Peer &peer, const Account &account)
{
    finishLogin(peer, account, QString());
}

void LobbyServer::finishLogin(Peer &peer, const Account &loaded, const QString &password)
{
    const QString name = loaded.profile.Name;
    if (Peer *earlier = findOnline(name); earlier && earlier != &peer) {
        ServerLog::info(QStringLiteral("%1 logged in again from %2; the session from %3 is closed")
                            .arg(name, peer.describe(), earlier->describe()));
        earlier->closeSession(
            QStringLiteral("You have logged in from another place; this connection is closed."));
    }

    m_accounts.recordLogin(name, recordDateNow());
    const Account account = m_accounts.find(name).value_or(loaded);

    peer.loggedIn = true;
    peer.failedLogins = 0;
    peer.name = name;
    peer.hat = account.profile.Hat;
    peer.level = account.profile.Level;
    peer.silencedUntilMs = account.silencedUntilMs;
    peer.sessionPassword = password;
    peer.room = Catalogue::LobbyRoom;
    peer.game.clear();
    peer.hosting = false;
    peer.assisted = false;
    peer.joinTarget.clear();
    m_online.insert(lower(name), &peer);
    m_rooms[peer.room].insert(&peer);
    ++m_logins;
    m_peakOnline = qMax(m_peakOnline, int(m_online.size()));
    ServerLog::info(QStringLiteral("%1 logged in from %2").arg(name, peer.describe()));

    sendTo(peer, QStringLiteral("LOGIN|SUCCESS|") + userRecordText(account, &peer));
    for (const QString &payload : m_catalogue.messages())
        sendTo(peer, QStringLiteral("GAMES|") + payload);

    QString join = QStringLiteral("JOINSUBJECT|") + peer.room;
    for (const Peer *other : std::as_const(m_rooms[peer.room]))
        join += bar + other->playerRecord();
    sendTo(peer, join);
    // Players in the game rooms, so that the newcomer's list of everyone online is whole.
    for (const Peer *other : std::as_const(m_online))
        if (other->room != peer.room)
            sendTo(peer, QStringLiteral("ADDGUEST|") + other->playerRecord());
    if (m_news.isSet())
        sendTo(peer, QStringLiteral("NEWS|") + m_news.id + bar + m_news.body);
    sendTo(peer, QStringLiteral("SERVERSTATS|") + statsText());
    broadcast(QStringLiteral("ADDGUEST|") + peer.playerRecord(), &peer);
}

void LobbyServer::sessionEnded(Peer &peer)
{
    if (!peer.loggedIn)
        return;
    peer.loggedIn = false;
    if (peer.hosting)
        endGame(peer);
    else
        leaveGame(peer);

    auto room = m_rooms.find(peer.room);
    if (room != m_rooms.end()) {
        room->remove(&peer);
        if (room->isEmpty() && peer.room != Catalogue::LobbyRoom)
            m_rooms.erase(room);
    }
    if (m_online.value(lower(peer.name)) == &peer)
        m_online.remove(lower(peer.name));
    sendToRoom(peer.room, QStringLiteral("REMOVEGUEST|") + peer.name, &peer);
    broadcast(QStringLiteral("GREMOVEGUEST|") + peer.name, &peer);
    ServerLog::info(QStringLiteral("%1 left (%2)").arg(peer.name, peer.describe()));
}

// ---- rooms and profiles ---------------------------------------------------------------------

void LobbyServer::onPing(Peer &peer, QString &)
{
    if (auto *connection = dynamic_cast<ClientConnection *>(&peer)) {
        connection->pingSentAtMs = 0;
        connection->nextPingAtMs = nowMs() + qint64(m_settings.pingIntervalSeconds * 1000);
    }
}

void LobbyServer::onJoinSubject(Peer &peer, QString &rest)
{
    const QString room = SplitFirst(rest, bar);
    if (!m_catalogue.hasRoom(room)) {
        sendError(peer, QStringLiteral("There is no room named %1.").arg(room));
        return;
    }
    const QString left = peer.room;
    if (left != room) {
        auto old = m_rooms.find(left);
        if (old != m_rooms.end()) {
            old->remove(&peer);
            if (old->isEmpty() && left != Catalogue::LobbyRoom)
                m_rooms.erase(old);
        }
        peer.room = room;
        m_rooms[room].insert(&peer);
    }
    QString join = QStringLiteral("JOINSUBJECT|") + room;
    for (const Peer *other : std::as_const(m_rooms[room]))
        join += bar + other->playerRecord();
    sendTo(peer, join);
    if (left != room) {
        sendToRoom(left, QStringLiteral("REMOVEGUEST|") + peer.name, &peer);
        // The mover has his own record in the room's list already.
        broadcast(QStringLiteral("ADDGUEST|") + peer.playerRecord(), &peer);
    }
}

void LobbyServer::onUserInfo(Peer &peer, QString &rest)
{
    const QString name = SplitFirst(rest, bar);
    if (name.isEmpty()) {
        sendError(peer, QStringLiteral("Malformed USERINFO line: the player's name is missing."));
        return;
    }
    const std::optional<Account> account = m_accounts.find(name);
    if (!account) {
        sendError(peer, QStringLiteral("No player named %1.").arg(name));
        return;
    }
    sendTo(peer, QStringLiteral("USERINFO|") + userRecordText(*account, &peer));
}

void LobbyServer::onUserUpdate(Peer &peer, QString &rest)
{
    const QString name = SplitFirst(rest, bar);
    const QString text = SplitFirst(rest, bar);
    TQuarnUser record;
    if (!sameName(name, peer.name)) {
        ServerLog::warning(QStringLiteral("%1 %2 tried to change the profile of \"%3\"")
                               .arg(peer.describe(), peer.name, forLog(name, 20)));
        sendError(peer, QStringLiteral("You can only change your own profile."));
        return;
    }
    if (!record.ParseText(text) || !sameName(record.Name, peer.name)) {
        sendError(peer, QStringLiteral("Your profile could not be read; nothing was changed."));
        return;
    }
    std::optional<Account> account = m_accounts.find(peer.name);
    if (!account)
        return;

    // Only what the player edits; level, counts, dates and silence stay the server's.
    TQuarnUser profile = account->profile;
    profile.FirstName = record.FirstName;
    profile.LastName = record.LastName;
    profile.City = record.City;
    profile.Country = record.Country;
    profile.EMail = record.EMail;
    profile.HomePage = record.HomePage;
    profile.Comments = record.Comments;
    profile.ICQ = record.ICQ;
    profile.Gender = record.Gender;
    if (AccountRules::hatAllowed(record.Hat, peer.level))
        profile.Hat = record.Hat;

    auto store = [this](Peer &peer, const TQuarnUser &profile) {
        if (!m_accounts.updateProfile(profile)) {
            sendError(peer, QStringLiteral("Your profile could not be saved now."));
            return;
        }
        ServerLog::info(QStringLiteral("%1 updated the profile").arg(peer.name));
        if (peer.hat != profile.Hat) {
            peer.hat = profile.Hat;
            broadcast(QStringLiteral("ADDGUEST|") + peer.playerRecord());
        }
    };

    const QString password = record.Password;
    if (password.isEmpty() || password == peer.sessionPassword) {
        store(peer, profile);
        return;
    }
    if (const QString problem = AccountRules::checkPassword(password, peer.name);
        !problem.isEmpty()) {
        sendError(peer, problem);
        return;
    }
    auto *connection = dynamic_cast<ClientConnection *>(&peer);
    if (!connection)
        return;
    connection->setBusy(true);
    const PasswordHash::Cost cost = m_settings.hashCost;
    runOffThread(
        connection->id(), [password, cost] { return PasswordHash::hash(password, cost); },
        [this, store, profile, password](Peer &peer, const QVariant &hashed) {
            const QByteArray hash = hashed.toByteArray();
            if (hash.isEmpty() || !m_accounts.setPasswordHash(peer.name, hash)) {
                sendError(peer, QStringLiteral("Your profile could not be saved now."));
                return;
            }
            peer.sessionPassword = password;
            ServerLog::info(QStringLiteral("%1 changed the password").arg(peer.name));
            store(peer, profile);
        });
}

// ---- players' messages ----------------------------------------------------------------------

void LobbyServer::onSend(Peer &peer, QString &rest)
{
    const QString kind = SplitFirst(rest, bar);
    if (kind == QLatin1String("CHAT") || kind == QLatin1String("GHAT")) {
        if (isSilenced(peer)) {
            sendError(peer, QStringLiteral("You have been silenced by a moderator for %1 more "
                                           "minute(s).")
                                .arg(minutesLeft(peer.silencedUntilMs)));
            return;
        }
        const QString line = QStringLiteral("SEND|") + peer.name + bar + kind + bar + rest;
        if (kind == QLatin1String("CHAT"))
            sendToRoom(peer.room, line, &peer);
        else
            broadcast(line);
        return;
    }
    if (kind == QLatin1String("PMES") || kind == QLatin1String("JOIN") ||
        kind == QLatin1String("IPTJ") || kind == QLatin1String("IGNO") ||
        kind == QLatin1String("DATASEND")) {
        forward(peer, kind, rest);
        return;
    }
    if (kind.isEmpty()) {
        sendError(peer, QStringLiteral("Malformed SEND line: the kind is missing."));
        return;
    }
    ServerLog::warning(QStringLiteral("%1 %2 sent an unknown SEND kind \"%3\"")
                           .arg(peer.describe(), peer.name, forLog(kind, 20)));
    sendError(peer, QStringLiteral("Unknown message kind: %1").arg(kind.left(20)));
}

void LobbyServer::onInvite(Peer &peer, QString &rest)
{
    forward(peer, QStringLiteral("INVITE"), rest);
}

void LobbyServer::forward(Peer &from, const QString &kind, QString &rest)
{
    const QString targetName = SplitFirst(rest, bar);
    if (targetName.isEmpty()) {
        sendError(from,
                  QStringLiteral("Malformed %1 line: the player's name is missing.").arg(kind));
        return;
    }
    Peer *target = findOnline(targetName);
    if (!target) {
        if (kind == QLatin1String("JOIN"))
            sendError(from,
                      QStringLiteral("%1 is not online, so you cannot join them.").arg(targetName));
        else if (kind == QLatin1String("PMES") || kind == QLatin1String("INVITE"))
            sendError(from, QStringLiteral("%1 is not online.").arg(targetName));
        // Relay data and answers to a joiner who has gone have nobody left to tell.
        return;
    }
    const QString sender = QStringLiteral("SEND|") + from.name + bar;
    if (kind == QLatin1String("DATASEND")) {
        sendTo(*target, QStringLiteral("DATASEND|") + from.name + bar + rest);
    } else if (kind == QLatin1String("JOIN")) {
        // A player who hosts nothing would answer with his address all the same, and the
        // joiner's game would start against nobody.
        if (!target->hosting) {
            sendError(from, QStringLiteral("%1 is not hosting a game, so you cannot join them.")
                                .arg(target->name));
            return;
        }
        from.joinTarget = target->name;
        sendTo(*target, sender + kind + bar + rest);
    } else if (kind == QLatin1String("IPTJ")) {
        // An assisted host's players reach him through the relay, not at his address.
        const QString address = from.hosting && from.assisted ? QStringLiteral("ASSISTED") : rest;
        sendTo(*target, sender + kind + bar + address);
        if (from.hosting && sameName(target->joinTarget, from.name)) {
            target->joinTarget.clear();
            if (target->game != from.game) {
                if (target->hosting)
                    endGame(*target);
                setGame(*target, from.game, false);
            }
        }
    } else if (kind == QLatin1String("IGNO")) {
        // The joiner sees his own name as the player and the refusing host as the text.
        sendTo(*target,
               QStringLiteral("SEND|") + target->name + QStringLiteral("|IGNO|") + from.name);
        if (sameName(target->joinTarget, from.name))
            target->joinTarget.clear();
    } else {
        sendTo(*target, sender + kind + bar + rest);
    }
}

// ---- moderation -----------------------------------------------------------------------------

void LobbyServer::onAdmin(Peer &peer, QString &rest)
{
    const QString code = SplitFirst(rest, bar);
    const QString own = SplitFirst(rest, bar);
    const QString command = SplitFirst(rest, bar);
    const QString targetName = SplitFirst(rest, bar);
    const QString minutesText = SplitFirst(rest, bar);

    QString refusal;
    if (!AccountRules::isModeratorLevel(peer.level))
        refusal = QStringLiteral("not a moderator (level %1)").arg(forLog(peer.level, 4));
    else if (code != m_settings.moderatorCode)
        refusal = QStringLiteral("wrong moderator code");
    else if (own != peer.name)
        refusal = QStringLiteral("sent in the name of \"%1\"").arg(forLog(own, 20));
    if (!refusal.isEmpty()) {
        ServerLog::warning(QStringLiteral("refused moderator command %1 from %2 (%3): %4")
                               .arg(forLog(command, 12), peer.name, peer.describe(), refusal));
        sendError(peer, QStringLiteral("You are not allowed to use moderator commands."));
        return;
    }

    const std::optional<Account> account = m_accounts.find(targetName);
    if (targetName.isEmpty() || !account) {
        sendError(peer, QStringLiteral("No player named %1.").arg(targetName));
        return;
    }
    const QString target = account->profile.Name;
    Peer *online = findOnline(target);
    if (command == QLatin1String("SILENCE")) {
        bool ok = false;
        const int minutes = minutesText.toInt(&ok);
        if (!ok || minutes < 1 || minutes > MaxSilenceMinutes) {
            sendError(
                peer,
                QStringLiteral("The silence time must be 1 to %1 minutes.").arg(MaxSilenceMinutes));
            return;
        }
        const qint64 until = nowMs() + qint64(minutes) * 60000;
        m_accounts.setSilence(target, until);
        if (online)
            online->silencedUntilMs = until;
        ServerLog::info(
            QStringLiteral("%1 silenced %2 for %3 minutes").arg(peer.name, target).arg(minutes));
    } else if (command == QLatin1String("UNSILENCE")) {
        m_accounts.setSilence(target, 0);
        if (online)
            online->silencedUntilMs = 0;
        ServerLog::info(QStringLiteral("%1 lifted the silence of %2").arg(peer.name, target));
    } else if (command == QLatin1String("BOOT")) {
        ServerLog::info(QStringLiteral("%1 booted %2%3")
                            .arg(peer.name, target,
                                 online ? QString() : QStringLiteral(" (who is not online)")));
        if (online)
            online->closeSession(QStringLiteral("You have been removed from the server by a "
                                                "moderator."));
    } else {
        sendError(peer, QStringLiteral("Unknown moderator command: %1").arg(command.left(20)));
    }
}

// ---- hosted games ---------------------------------------------------------------------------

void LobbyServer::onAddGame(Peer &peer, QString &rest)
{
    hostGame(peer, rest, false);
}

void LobbyServer::onAddAssisted(Peer &peer, QString &rest)
{
    hostGame(peer, rest, true);
}

void LobbyServer::hostGame(Peer &peer, QString &rest, bool assisted)
{
    // The hosting text is the host's own name, " - " and a game room's title: a player cannot
    // announce a game in somebody else's name.
    const QString prefix = peer.name + QStringLiteral(" - ");
    const QString room = rest.startsWith(prefix) ? rest.mid(prefix.size()) : QString();
    if (room.isEmpty() || room == Catalogue::LobbyRoom || !m_catalogue.hasRoom(room)) {
        sendError(
            peer,
            QStringLiteral("A hosted game must be named \"%1\" and a game room.").arg(prefix));
        return;
    }
    if (peer.hosting)
        endGame(peer);
    peer.assisted = assisted;
    setGame(peer, rest, true);
    ServerLog::info(
        QStringLiteral("%1 hosts \"%2\"%3")
            .arg(peer.name, rest, assisted ? QStringLiteral(" (assisted)") : QString()));
}

void LobbyServer::setGame(Peer &peer, const QString &game, bool hosting)
{
    const qint64 now = nowMs();
    if (!peer.game.isEmpty() && peer.game != game) {
        const int minutes = int((now - peer.gameSinceMs) / 60000);
        if (minutes > 0)
            m_accounts.addMinutesPlayed(peer.name, minutes);
    }
    if (peer.game != game)
        peer.gameSinceMs = now;
    peer.game = game;
    peer.hosting = hosting && !game.isEmpty();
    if (!peer.hosting)
        peer.assisted = false;
    if (peer.loggedIn)
        broadcast(QStringLiteral("ADDGUEST|") + peer.playerRecord());
}

void LobbyServer::endGame(Peer &host)
{
    const QString game = host.game;
    if (game.isEmpty())
        return;
    broadcast(QStringLiteral("DELETEGAME|") + game);
    const QList<Peer *> players = m_online.values();
    for (Peer *player : players)
        if (player != &host && !player->hosting && player->game == game)
            setGame(*player, QString(), false);
    setGame(host, QString(), false);
    ServerLog::info(QStringLiteral("game \"%1\" ended").arg(game));
}

void LobbyServer::leaveGame(Peer &peer)
{
    if (!peer.game.isEmpty())
        setGame(peer, QString(), false);
}

void LobbyServer::onPrivate(Peer &peer, QString &rest)
{
    const QString name = SplitFirst(rest, bar);
    if (name != peer.name) {
        sendError(peer, QStringLiteral("You can only make your own game private."));
        return;
    }
    if (!peer.hosting) {
        sendError(peer, QStringLiteral("You are not hosting a game."));
        return;
    }
    if (peer.game.startsWith(QLatin1String("P*")))
        return;
    const QString old = peer.game;
    const QString hidden = QStringLiteral("P*") + old;
    peer.game = hidden;
    broadcast(QStringLiteral("ADDGUEST|") + peer.playerRecord());
    const QList<Peer *> players = m_online.values();
    for (Peer *player : players) {
        if (player != &peer && player->game == old) {
            player->game = hidden;
            broadcast(QStringLiteral("ADDGUEST|") + player->playerRecord());
        }
    }
    ServerLog::info(QStringLiteral("%1 made the game private").arg(peer.name));
}

void LobbyServer::onDeleteGame(Peer &peer, QString &rest)
{
    const QString name = SplitFirst(rest, bar);
    if (name != peer.name) {
        sendError(peer, QStringLiteral("You can only end your own game."));
        return;
    }
    peer.joinTarget.clear();
    if (peer.hosting)
        endGame(peer);
    else
        leaveGame(peer);
}

// ---- server-wide texts ----------------------------------------------------------------------

void LobbyServer::setNews(const News &news, bool broadcastNow)
{
    m_news = news;
    if (broadcastNow)
        broadcast(QStringLiteral("NEWS|") + news.id + bar + news.body);
}

void LobbyServer::shout(const QString &text)
{
    broadcast(QStringLiteral("SHOUT|") + text);
}

LobbyServer::Stats LobbyServer::stats() const
{
    Stats s;
    s.online = int(m_online.size());
    s.rooms = int(m_catalogue.rooms().size());
    for (const Peer *peer : m_online)
        if (peer->hosting)
            ++s.games;
    s.peakOnline = m_peakOnline;
    s.loginsSinceStart = m_logins;
    s.uptimeMinutes = int(m_uptime.elapsed() / 60000);
    s.linesInPerSecond = m_lastInRate;
    s.linesOutPerSecond = m_lastOutRate;
    return s;
}

QString LobbyServer::statsText() const
{
    // Positions 1 to 6 are counts, 7 and 8 rates; the grave accent separates them.
    const Stats s = stats();
    const QChar grave(0x60);
    return QString::number(s.online) + grave + QString::number(s.rooms) + grave +
           QString::number(s.games) + grave + QString::number(s.peakOnline) + grave +
           QString::number(s.loginsSinceStart) + grave + QString::number(s.uptimeMinutes) + grave +
           QString::number(s.linesInPerSecond, 'f', 2) + grave +
           QString::number(s.linesOutPerSecond, 'f', 2);
}

void LobbyServer::sendStatsToAll()
{
    const qint64 now = nowMs();
    const double seconds = qMax(0.001, double(now - m_statsSinceMs) / 1000.0);
    m_lastInRate = double(m_linesIn - m_statsLinesIn) / seconds;
    m_lastOutRate = double(m_linesOut - m_statsLinesOut) / seconds;
    m_statsLinesIn = m_linesIn;
    m_statsLinesOut = m_linesOut;
    m_statsSinceMs = now;
    broadcast(QStringLiteral("SERVERSTATS|") + statsText());
}
