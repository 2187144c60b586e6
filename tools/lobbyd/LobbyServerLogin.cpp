// Logging in, creating accounts and the end of a session.
#include "LobbyServer.h"

#include "AccountRules.h"
#include "ClientConnection.h"
#include "LobbyServerHelpers.h"
#include "Peer.h"
#include "QuarnUtils.h"
#include "ServerLog.h"

#include <QTimer>

using ServerLog::forLog;
using namespace LobbyServerHelpers;

namespace {

// Compared as text, so "121" does not match.
const QString revisionTag = QStringLiteral("0121");

} // namespace

// ---- logging in -----------------------------------------------------------------------------

void LobbyServer::refuseLogin(Peer &peer, const QString &reason)
{
    // Every refusal counts, whether for a wrong password, unreadable details or a busy server, and
    // the fifth in a row closes the session; finishLogin() sets the count back to zero. The reason
    // goes out before the close. Callers return right after this, as the session may be over.
    sendTo(peer, QStringLiteral("LOGIN|FAILED|") + reason);
    if (++peer.failedLogins >= MaxFailedLogins) {
        ServerLog::warning(QStringLiteral("%1: too many failed logins").arg(peer.describe()));
        peer.closeSession(QStringLiteral("Too many failed logins."));
    }
}

// Only a client connection that has not logged in yet may log in.
ClientConnection *LobbyServer::loginConnection(Peer &peer)
{
    // A peer that is not a client connection, such as a simulated player, yields nullptr without a
    // message. The caller must simply return on nullptr, as any answer has been sent here.
    auto *connection = dynamic_cast<ClientConnection *>(&peer);
    if (connection && peer.loggedIn) {
        sendError(peer, QStringLiteral("You are already logged in."));
        return nullptr;
    }
    return connection;
}

bool LobbyServer::refuseUnsupportedRevision(Peer &peer, const QString &revision)
{
    // True means that the refusal has already been sent, so the caller only has to return.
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
    // The password is whatever follows the second bar, so it may hold bars itself: "ann|0121|a|b"
    // gives the password "a|b".
    const QString name = SplitFirst(rest, bar);
    const QString revision = SplitFirst(rest, bar);
    const QString password = rest;
    if (name.isEmpty()) {
        refuseLogin(peer, QStringLiteral("Please provide a User ID."));
        return;
    }
    if (refuseUnsupportedRevision(peer, revision))
        return;
    // Every attempt takes its turn, for a name with an account or without one alike.
    const qint64 now = nowMs();
    const QString address = connection->addressKey();
    // Yields the time at which the attempt may start, or nothing when too many wait. A booking
    // must be closed by one call of failed(), succeeded() or dropped() with the same lower-case
    // name and address; checkLogin() does so on each of its paths.
    const std::optional<qint64> start = m_loginThrottle.book(lower(name), address, now);
    if (!start) {
        ServerLog::info(QStringLiteral("%1: login for \"%2\" refused: too many attempts waiting")
                            .arg(peer.describe(), forLog(name, 20)));
        refuseLogin(peer, QStringLiteral("Too many login attempts. Please wait a minute and try "
                                         "again."));
        return;
    }
    // Stays set through the wait and the hashing. Each path that answers the client clears it
    // before answering.
    connection->setBusy(true);
    const quint64 id = connection->id();
    if (*start <= now) {
        checkLogin(id, address, name, password);
        return;
    }
    ServerLog::debug(QStringLiteral("%1: login for \"%2\" waits %3 ms")
                         .arg(peer.describe(), forLog(name, 20))
                         .arg(*start - now));
    // An attempt booked for 1500 ms from now sleeps that long without holding a thread. The id is
    // captured rather than the pointer, because the client may leave during the wait.
    QTimer::singleShot(*start - now, this, [this, id, address, name, password] {
        checkLogin(id, address, name, password);
    });
}

// A booked login attempt whose turn has come.
void LobbyServer::checkLogin(quint64 connectionId, const QString &address, const QString &name,
                             const QString &password)
{
    ClientConnection *connection = liveConnection(connectionId);
    if (!connection) {
        // No password was tested, so the booking is given back as dropped and not counted as a
        // failure.
        m_loginThrottle.dropped(lower(name), address);
        return;
    }
    const QString wrong = QStringLiteral("Unknown user name or wrong password.");
    const std::optional<Account> account = m_accounts.find(name);
    // An account without a password hash is treated like an unknown name: it cannot be entered
    // with any password, an empty one included. The attempt still counts as failed for the
    // throttle.
    if (!account || account->passwordHash.isEmpty()) {
        ServerLog::info(QStringLiteral("%1: login refused for unknown name \"%2\"")
                            .arg(connection->describe(), forLog(name, 20)));
        m_loginThrottle.failed(lower(name), address, nowMs());
        connection->setBusy(false);
        refuseLogin(*connection, wrong);
        return;
    }
    // The worker gets its own copy of the hash and so does not touch the account store from
    // another thread.
    const QByteArray stored = account->passwordHash;
    // Goes to the queue directly and not through hashBeforeLogin(), which would swallow the result
    // of a connection that has gone; here the booking must be closed in that case too.
    const bool queued = m_hashQueue.submit(
        address, [stored, password] { return PasswordHash::verify(stored, password); },
        [this, connectionId, address, name, password, wrong](const QVariant &verified) {
            ClientConnection *live = liveConnection(connectionId);
            // An invalid value means that the check was skipped, which differs from a valid false,
            // a wrong password. Only the latter counts as a failure.
            if (!live || !verified.isValid()) {
                m_loginThrottle.dropped(lower(name), address);
                return;
            }
            live->setBusy(false);
            if (!verified.toBool()) {
                ServerLog::info(QStringLiteral("%1: wrong password for %2")
                                    .arg(live->describe(), forLog(name, 20)));
                m_loginThrottle.failed(lower(name), address, nowMs());
                refuseLogin(*live, wrong);
                return;
            }
            m_loginThrottle.succeeded(lower(name), address);
            // Read again because the account may have changed or been removed while the hash was
            // computed; the copy from before would bring back old values.
            const std::optional<Account> fresh = m_accounts.find(name);
            if (!fresh) {
                refuseLogin(*live, wrong);
                return;
            }
            finishLogin(*live, *fresh, password);
        },
        [this, connectionId] { return liveConnection(connectionId) != nullptr; });
    // The queue has taken nothing, so neither callback will run, and the booking and the busy mark
    // must be undone here.
    if (!queued) {
        m_loginThrottle.dropped(lower(name), address);
        connection->setBusy(false);
        refuseServerBusy(*connection);
    }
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
    // Parses all that follows the revision, from which SplitFirst() has removed the name and the
    // revision.
    if (!record.ParseText(rest)) {
        refuseLogin(peer, QStringLiteral("The account details could not be read."));
        return;
    }
    // The name comes twice, in the command and in the record, and must agree to the letter, case
    // included. The checks below look at the first, and the account is stored under it.
    if (record.Name != name) {
        refuseLogin(peer, QStringLiteral("The user name does not match the account details."));
        return;
    }
    // An empty text means that name and password are acceptable; otherwise it is the reason shown
    // to the client.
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
    // Stored, a line feed or the like would come out again in every profile shown.
    if (hasControl(rest)) {
        refuseLogin(peer, QStringLiteral("Account details may not contain control characters."));
        return;
    }
    // An early answer that saves a hash. It settles nothing, since another client may take the
    // name while this one's password is hashed; create() decides.
    if (m_accounts.exists(name)) {
        refuseLogin(peer, QStringLiteral("That username is already taken."));
        return;
    }
    // Comes after all other checks because it uses up part of the address's hourly share: a typing
    // mistake or a taken name should not cost the client an account.
    if (!m_addressLimits.takeNewAccount(connection->addressKey(), nowMs())) {
        ServerLog::info(QStringLiteral("%1: new account \"%2\" refused: the address has made "
                                       "its share of accounts this hour")
                            .arg(peer.describe(), forLog(name, 20)));
        refuseLogin(peer, QStringLiteral("Too many new accounts from your address. Please try "
                                         "again later."));
        return;
    }

    // Built field by field instead of copying the parsed record, so a client cannot choose its own
    // level or membership date. A field added to the record stays out of new accounts until it is
    // copied here.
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
    // Checked against the level just assigned, not against the one in the client's record. A hat
    // that this level may not wear becomes "1".
    profile.Hat =
        AccountRules::hatAllowed(record.Hat, profile.Level) ? record.Hat : QStringLiteral("1");
    profile.MemberSince = recordDateNow();

    connection->setBusy(true);
    const QString password = record.Password;
    const PasswordHash::Cost cost = m_settings.hashCost;
    // The account and password are captured by value, as this function has returned long before
    // the result arrives. The lambda is mutable because it fills the hash into its own copy of the
    // account.
    const bool queued = hashBeforeLogin(
        *connection, [password, cost] { return PasswordHash::hash(password, cost); },
        [this, account, password](Peer &peer, const QVariant &hashed) mutable {
            account.passwordHash = hashed.toByteArray();
            // An empty hash must not be stored: checkLogin() refuses such an account, so the name
            // would be taken with nobody able to log in.
            if (account.passwordHash.isEmpty()) {
                ServerLog::error(QStringLiteral("password hashing failed (out of memory?)"));
                refuseLogin(peer, QStringLiteral("The server could not create the account now. "
                                                 "Please try again later."));
                return;
            }
            switch (m_accounts.create(account)) {
            // Reached when another client created the same name between the check above and now.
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
            // Logs the player in at once from the stored account, so that the session starts from
            // what the store holds. If it cannot be read back, the client has the success message
            // and remains not logged in.
            const std::optional<Account> stored = m_accounts.find(account.profile.Name);
            if (stored)
                finishLogin(peer, *stored, password);
        });
    if (!queued) {
        connection->setBusy(false);
        refuseServerBusy(*connection);
    }
}

void LobbyServer::refuseServerBusy(Peer &peer)
{
    ServerLog::info(
        QStringLiteral("%1: login refused: the password queue is full").arg(peer.describe()));
    refuseLogin(peer, QStringLiteral("The server is busy. Please try again in a moment."));
}

void LobbyServer::admitSimulated(Peer &peer, const Account &account)
{
    // There is no password to remember, so the session's is empty. The login is recorded in the
    // store like a client's.
    finishLogin(peer, account, QString());
}

void LobbyServer::admitUnrecorded(Peer &peer, const Account &account)
{
    finishLogin(peer, account, QString(), false);
}

void LobbyServer::finishLogin(Peer &peer, const Account &loaded, const QString &password,
                              bool record)
{
    const QString name = loaded.profile.Name;
    // One session per name: the earlier one is closed before the new one enters the lists, so the
    // others see the old player leave before the new one is announced. Comparing with the peer
    // keeps it from closing itself.
    if (Peer *earlier = findOnline(name); earlier && earlier != &peer) {
        ServerLog::info(QStringLiteral("%1 logged in again from %2; the session from %3 is closed")
                            .arg(name, peer.describe(), earlier->describe()));
        earlier->closeSession(
            QStringLiteral("You have logged in from another place; this connection is closed."));
    }

    if (record)
        m_accounts.recordLogin(name, recordDateNow());
    // Read back after recordLogin() so that the record sent below includes this login. If the
    // store no longer has the account, the one passed in serves.
    const Account account = record ? m_accounts.find(name).value_or(loaded) : loaded;

    // The login mark, name and password must be set before userRecordText() below, which puts the
    // password only into the record of a logged-in viewer of the same name. addOnline() needs the
    // name as well, as it files the peer under it.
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
    addOnline(peer);
    // peer.room and the set in m_rooms must agree, because sessionEnded() finds the set to leave
    // through peer.room.
    m_rooms[peer.room].insert(&peer);
    ++m_logins;
    m_peakOnline = qMax(m_peakOnline, int(m_online.size()));
    ServerLog::info(QStringLiteral("%1 logged in from %2").arg(name, peer.describe()));

    sendTo(peer, QStringLiteral("LOGIN|SUCCESS|") + userRecordText(account, &peer));
    for (const QString &payload : m_catalogue.messages())
        sendTo(peer, QStringLiteral("GAMES|") + payload);

    // The line is JOINSUBJECT, the room, then one record for each player in it, separated by bars.
    // The newcomer is already in the set, so his own record is among them.
    QString join = QStringLiteral("JOINSUBJECT|") + peer.room;
    for (const Peer *other : std::as_const(m_rooms[peer.room]))
        join += bar + other->playerRecord();
    sendTo(peer, join);
    // Players in the game rooms, so that the newcomer's list of everyone online is whole.
    for (const Peer *other : m_onlineList)
        if (other->room != peer.room)
            sendTo(peer, QStringLiteral("ADDGUEST|") + other->playerRecord());
    if (m_news.isSet())
        sendTo(peer, QStringLiteral("NEWS|") + m_news.id + bar + m_news.body);
    sendTo(peer, QStringLiteral("SERVERSTATS|") + statsText());
    // Sent to the others only, as the newcomer has just received his own record with the room.
    broadcast(QStringLiteral("ADDGUEST|") + peer.playerRecord(), &peer);
}

void LobbyServer::sessionEnded(Peer &peer)
{
    if (!peer.loggedIn)
        return;
    // Cleared before anything else: a second call, even one made from within the broadcasts below,
    // then returns at once. It also keeps setGame() from announcing the leaving player with
    // ADDGUEST, while his minutes played are still credited.
    peer.loggedIn = false;
    // A host's game ends for everybody seated in it; a guest only gives up his own seat.
    if (peer.hosting)
        endGame(peer);
    else
        leaveGame(peer);

    auto room = m_rooms.find(peer.room);
    if (room != m_rooms.end()) {
        room->remove(&peer);
        // Game rooms disappear with their last player, while the lobby's entry stays even when
        // empty.
        if (room->isEmpty() && peer.room != Catalogue::LobbyRoom)
            m_rooms.erase(room);
    }
    removeOnline(peer);
    // peer.room still names the room he was in. Its players get both messages, REMOVEGUEST for the
    // room and GREMOVEGUEST for the list of everyone online; the other players get only the
    // second.
    sendToRoom(peer.room, QStringLiteral("REMOVEGUEST|") + peer.name, &peer);
    broadcast(QStringLiteral("GREMOVEGUEST|") + peer.name, &peer);
    ServerLog::info(QStringLiteral("%1 left (%2)").arg(peer.name, peer.describe()));
}
