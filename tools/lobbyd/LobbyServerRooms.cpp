// Moving between rooms and the players' profiles.
#include "LobbyServer.h"

#include "AccountRules.h"
#include "ClientConnection.h"
#include "LobbyServerHelpers.h"
#include "Peer.h"
#include "QuarnUtils.h"
#include "ServerLog.h"

using ServerLog::forLog;
using namespace LobbyServerHelpers;

// ---- rooms and profiles ---------------------------------------------------------------------

void LobbyServer::onJoinSubject(Peer &peer, QString &rest)
{
    const QString room = SplitFirst(rest, bar);
    // Checked before m_rooms is touched, since its operator[] creates an entry for whatever name
    // it is given.
    if (!m_catalogue.hasRoom(room)) {
        sendError(peer, QStringLiteral("There is no room named %1.").arg(room));
        return;
    }
    // Kept as a copy because peer.room is overwritten below, while the notices at the end still
    // need the old room. Joining the room one is already in moves nobody and just sends the list
    // again.
    const QString left = peer.room;
    if (left != room) {
        auto old = m_rooms.find(left);
        if (old != m_rooms.end()) {
            // The peer must leave the old set before entering the new one, so that he stands in
            // one room at a time. An empty set is dropped, except the lobby's.
            old->remove(&peer);
            if (old->isEmpty() && left != Catalogue::LobbyRoom)
                m_rooms.erase(old);
        }
        peer.room = room;
        m_rooms[room].insert(&peer);
    }
    // The reply is the room's name followed by one record for each player in it, the mover
    // included, as he was inserted above.
    QString join = QStringLiteral("JOINSUBJECT|") + room;
    for (const Peer *other : std::as_const(m_rooms[room]))
        join += bar + other->playerRecord();
    sendTo(peer, join);
    // Sent only on a real move: the old room hears that he left, while the new record goes out to
    // players in every room.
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
    // Read from the accounts, so the profile of an offline player can be shown too.
    const std::optional<Account> account = m_accounts.find(name);
    if (!account) {
        sendError(peer, QStringLiteral("No player named %1.").arg(name));
        return;
    }
    sendTo(peer, QStringLiteral("USERINFO|") + userRecordText(*account, &peer));
}

// Checks the sent record, merges it into the stored profile and saves it. Without a new password
// this happens at once; with one, the hash is computed off the thread first and the saving follows
// in the callback.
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
    // The name comes twice, as a field of the line and inside the record, and both must be the
    // player's own.
    if (!record.ParseText(text) || !sameName(record.Name, peer.name)) {
        sendError(peer, QStringLiteral("Your profile could not be read; nothing was changed."));
        return;
    }
    // Stored, a line feed or the like would come out again in every profile shown.
    if (hasControl(text)) {
        sendError(peer, QStringLiteral("Your profile may not contain control characters; "
                                       "nothing was changed."));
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
    // A hat the level does not allow is passed over without an error: the old hat stays and the
    // other fields are still saved.
    if (AccountRules::hatAllowed(record.Hat, peer.level))
        profile.Hat = record.Hat;

    // Used by both paths below. It captures only this and takes the peer and profile as arguments,
    // so a copy can run after onUserUpdate has returned.
    auto store = [this](Peer &peer, const TQuarnUser &profile) {
        if (!m_accounts.updateProfile(profile)) {
            sendError(peer, QStringLiteral("Your profile could not be saved now."));
            return;
        }
        ServerLog::info(QStringLiteral("%1 updated the profile").arg(peer.name));
        // peer.hat is set before playerRecord is called, so that the record is built from the new
        // state. Other profile changes are not announced.
        if (peer.hat != profile.Hat) {
            peer.hat = profile.Hat;
            broadcast(QStringLiteral("ADDGUEST|") + peer.playerRecord());
        }
    };

    const QString password = record.Password;
    // An empty password, or the one used in this session, means no change, which spares the costly
    // hash.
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
    // Copied so that the worker uses neither m_settings nor the peer.
    const PasswordHash::Cost cost = m_settings.hashCost;
    runOffThread(
        connection->id(), [password, cost] { return PasswordHash::hash(password, cost); },
        [this, store, profile, password](Peer &peer, const QVariant &hashed) {
            const QByteArray hash = hashed.toByteArray();
            // The password is stored before the profile; if hashing or storing it fails, the
            // profile is not saved either.
            if (hash.isEmpty() || !m_accounts.setPasswordHash(peer.name, hash)) {
                sendError(peer, QStringLiteral("Your profile could not be saved now."));
                return;
            }
            // Keeps the session in step, so that the next update carrying this password takes the
            // short path above.
            peer.sessionPassword = password;
            ServerLog::info(QStringLiteral("%1 changed the password").arg(peer.name));
            store(peer, profile);
        });
}
