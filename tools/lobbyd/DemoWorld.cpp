/*
 * Fills the lobby with scripted players. DemoWorld::start() first makes sure the accounts exist,
 * then builds the players and starts them, because a player without an account stays out. From
 * there each player runs on a single-shot timer: act() rolls for one action, say() hands the
 * matching protocol line to the server, and scheduleNext() arms the next turn. Lines from the
 * server come in through deliver(), which may answer by way of reply(). All players draw from the
 * one random generator that DemoWorld owns.
 */
#include "DemoWorld.h"

#include "AccountStore.h"
#include "Catalogue.h"
#include "LobbyServer.h"
#include "PasswordHash.h"
#include "QuarnUtils.h"
#include "ServerLog.h"

#include <QDateTime>
#include <QTime>

namespace {

// The name is both the account name and the key by which a player finds its colour again. The
// colour goes into chat lines; hat, city, country and gender go into the account profile.
struct Persona
{
    const char *name;
    const char *hat;
    const char *colour;
    const char *city;
    const char *country;
    const char *gender;
};

// An account is filled from this table only when it is created, so a later change of hat or city
// does not reach an existing one. A changed colour does, as start() looks it up each time.
const Persona personas[] = {
    {"Marisol", "7", "clTeal", "Valencia", "Spain", "Female"},
    {"Tobiah", "23", "clNavy", "Leeds", "England", "Male"},
    {"Quillon", "58", "clPurple", "Quebec", "Canada", "Male"},
    {"Brenna", "102", "clGreen", "Galway", "Ireland", "Female"},
    {"Oskar_V", "145", "clMaroon", "Tartu", "Estonia", "Male"},
    {"Ysolde", "77", "$00A05000", "Ghent", "Belgium", "Female"},
};

// These texts travel between "|" separators in a chat line, so none may contain that character.
const char *const roomLines[] = {
    "Anyone up for a game?",
    "Good game, everyone!",
    "That last round was close.",
    "Hello all!",
    "Who wants a rematch?",
    "brb, getting a coffee",
    "/me waves to everyone",
    "Nice move!",
    "gl hf",
    "I'll host one in a minute.",
};

const char *const lobbyLines[] = {
    "Hi everyone, how is the lobby today?",
    "Anybody seen a good Dicenook game going?",
    "/me stretches and looks for a table",
    "Evening all :)",
};

// Two entries, each built from adjacent literals. %1 becomes the name of the player being
// answered.
const char *const answers[] = {
    "Hi %1! Thanks for your message. I'm one of the demo players, so I can't chat much, but "
    "have a great time in the lobby!",
    "Hello %1, nice of you to write! Try hosting a game in one of the rooms - we demo players "
    "like to watch.",
};

// The array length is deduced, so an added entry joins the draw by itself.
template <typename T, size_t N> const T &pick(QRandomGenerator &random, const T (&items)[N])
{
    return items[random.bounded(int(N))];
}

QString timeOfDay()
{
    return QTime::currentTime().toString(QStringLiteral("h:mm:ss AP"));
}

QString randomPassword(QRandomGenerator &random)
{
    // Nine characters: the longest password the client's dialog takes.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    // sizeof counts the terminating zero, hence the minus one: 56 characters, drawn by index 0 to
    // 55. The alphabet leaves out l, o, I, O, 0 and 1, which are easily misread.
    for (int i = 0; i < 9; ++i)
        password += QLatin1Char(alphabet[random.bounded(int(sizeof alphabet - 1))]);
    return password;
}

} // namespace

// ---- SimulatedPlayer -------------------------------------------------------------------------

SimulatedPlayer::SimulatedPlayer(quint64 id, const QString &playerName, LobbyServer &server,
                                 QRandomGenerator &random)
    : Peer(id), m_server(server), m_random(random)
{
    name = playerName;
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SimulatedPlayer::act);
}

// Runs at the first entry and again from comeBack(). Without an account it returns before the
// timer is armed, so the player stays idle.
void SimulatedPlayer::start()
{
    for (const Persona &persona : personas)
        if (name == QLatin1String(persona.name))
            m_colour = QLatin1String(persona.colour);
    const std::optional<Account> account = m_server.accounts().find(name);
    if (!account)
        return;
    m_server.admitSimulated(*this, *account);
    // Spread the players over the rooms from the start, so a newcomer sees games going on.
    const QStringList rooms = m_server.catalogue().rooms();
    // Two times out of three the player leaves the main lobby, which is entry 0. With four rooms
    // the draw gives 1 to 3; the size check keeps the range from being empty.
    if (rooms.size() > 1 && m_random.bounded(3) != 0)
        say(QStringLiteral("JOINSUBJECT|") + rooms.at(1 + m_random.bounded(int(rooms.size() - 1))));
    scheduleNext();
}

void SimulatedPlayer::scheduleNext()
{
    m_timer.start(6000 + m_random.bounded(14000));
}

// Goes straight to the server's line handler as plain text, past the descrambling and rate limits
// that ClientConnection applies to socket clients.
void SimulatedPlayer::say(const QString &line)
{
    m_server.handleLine(*this, line);
}

void SimulatedPlayer::reply(const QString &to, const QString &text)
{
    // One answer per player and half minute: two auto-answering parties must not ping-pong.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The key is lower-cased, so spellings of one name share the wait. The time is noted when the
    // answer is scheduled, not when it goes out.
    if (now - m_lastReplyMs.value(to.toLower(), 0) < 30000)
        return;
    m_lastReplyMs.insert(to.toLower(), now);
    // Either side may leave during the pause of one to three seconds, so both are checked again
    // before sending.
    QTimer::singleShot(1000 + m_random.bounded(2000), this, [this, to, text] {
        if (loggedIn && m_server.findOnline(to))
            say(QStringLiteral("SEND|PMES|") + to + QLatin1Char('|') + timeOfDay() +
                QLatin1Char('+') + text);
    });
}

// Reads "SEND|sender|kind|rest" and ignores other commands. The sender must be online and somebody
// else, so a player does not react to its own lines.
void SimulatedPlayer::deliver(const OutLine &line)
{
    QString rest = line.text();
    const QString command = SplitFirst(rest, QLatin1Char('|'));
    if (command != QLatin1String("SEND") || !loggedIn)
        return;
    const QString sender = SplitFirst(rest, QLatin1Char('|'));
    const QString kind = SplitFirst(rest, QLatin1Char('|'));
    const Peer *from = m_server.findOnline(sender);
    if (!from || from == this)
        return;
    if (kind == QLatin1String("PMES")) {
        // Private messages from other simulated players get no answer.
        if (!from->isSimulated() && !rest.contains(QLatin1String("turned off")))
            reply(from->name, QString::fromLatin1(pick(m_random, answers)).arg(from->name));
    } else if (kind == QLatin1String("JOIN") && hosting) {
        // A simulated guest is answered at once with a loopback address, outside the half-minute
        // limit of reply(); a real guest gets an explanation instead.
        if (from->isSimulated())
            say(QStringLiteral("SEND|IPTJ|") + from->name + QStringLiteral("|127.0.0.1"));
        else
            reply(from->name, QStringLiteral("Thanks for joining, %1! I'm a demo player with no "
                                             "game program behind me, so my table is just for "
                                             "show. Host one yourself!")
                                  .arg(from->name));
    } else if (kind == QLatin1String("INVITE")) {
        reply(from->name, QStringLiteral("Thanks for the invitation, %1! Demo players cannot "
                                         "play, but I'll cheer from the rail.")
                              .arg(from->name));
    }
}

// There is no connection to close, so the message is ignored and the player only signs off.
// Stopping the timer ends its turns until start() arms it again, one to two minutes later.
void SimulatedPlayer::closeSession(const QString &)
{
    if (!loggedIn)
        return;
    m_server.sessionEnded(*this);
    m_timer.stop();
    // Booted players come back after a while, as people do.
    QTimer::singleShot(60000 + m_random.bounded(60000), this, &SimulatedPlayer::comeBack);
}

void SimulatedPlayer::comeBack()
{
    if (!loggedIn)
        start();
}

void SimulatedPlayer::act()
{
    if (!loggedIn)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool inLobby = room == Catalogue::LobbyRoom;
    // An expired table is closed before anything else and uses up the turn. Expiry is noticed only
    // here, so a table can outlast its time by up to one pause between turns.
    if (hosting && now >= m_gameEndsAtMs) {
        say(QStringLiteral("DELETEGAME|") + name);
        scheduleNext();
        return;
    }
    // Out of 100: 35 chat where the player is, 10 chat to the main lobby, 20 change room, 20 try
    // to host, 10 try to join a table, and 5 do nothing.
    const int roll = m_random.bounded(100);
    if (roll < 35) {
        if (inLobby)
            say(QStringLiteral("SEND|GHAT|") + QLatin1String(pick(m_random, lobbyLines)) +
                QLatin1Char('|') + m_colour);
        else
            say(QStringLiteral("SEND|CHAT|") + QLatin1String(pick(m_random, roomLines)) +
                QLatin1Char('|') + m_colour);
    } else if (roll < 45) {
        say(QStringLiteral("SEND|GHAT|") + QLatin1String(pick(m_random, lobbyLines)) +
            QLatin1Char('|') + m_colour);
    } else if (roll < 65) {
        // The player's own table is taken down first, so that it is not left behind in the old
        // room.
        if (hosting)
            say(QStringLiteral("DELETEGAME|") + name);
        const QStringList rooms = m_server.catalogue().rooms();
        say(QStringLiteral("JOINSUBJECT|") + rooms.at(m_random.bounded(int(rooms.size()))));
    } else if (roll < 85) {
        if (!inLobby && game.isEmpty()) {
            // Runs 40 to 120 seconds from now. The value is read only while hosting, so it has no
            // effect if no table comes about.
            m_gameEndsAtMs = now + 40000 + m_random.bounded(80000);
            say(QStringLiteral("ADDGAME|") + name + QStringLiteral(" - ") + room);
        }
    } else if (roll < 95 && game.isEmpty()) {
        // Sit down at another demo player's table in this room.
        const QList<Peer *> players = m_server.onlinePlayers();
        // Takes the first table that fits. The host answers the request in the JOIN branch of
        // deliver().
        for (const Peer *other : players) {
            if (other != this && other->isSimulated() && other->hosting && other->room == room &&
                !other->game.startsWith(QLatin1String("P*"))) {
                say(QStringLiteral("SEND|JOIN|") + other->name + QStringLiteral("|+"));
                break;
            }
        }
    }
    scheduleNext();
}

// ---- DemoWorld -------------------------------------------------------------------------------

DemoWorld::DemoWorld(LobbyServer &server, QObject *parent)
    : QObject(parent), m_server(server), m_random(QRandomGenerator::securelySeeded())
{
}

// Signs the players off while they still exist; the members are destroyed only after this body.
// The server must therefore outlive this object.
DemoWorld::~DemoWorld()
{
    for (const auto &player : m_players)
        m_server.sessionEnded(*player);
}

// An empty result means either that the moderator already existed or that something failed; only a
// failure writes to error.
QString DemoWorld::start(QString *error)
{
    AccountStore &accounts = m_server.accounts();
    QString moderatorPassword;
    if (!accounts.exists(ModeratorName)) {
        moderatorPassword = randomPassword(*QRandomGenerator::system());
        Account moderator;
        moderator.profile.Name = ModeratorName;
        moderator.profile.Level = QStringLiteral("H");
        moderator.profile.Hat = QStringLiteral("4");
        moderator.profile.Comments = QStringLiteral("Moderator/r/of/r/the/r/demo/r/lobby.");
        moderator.profile.MemberSince = recordDateNow();
        moderator.passwordHash =
            PasswordHash::hash(moderatorPassword, PasswordHash::Cost::Interactive);
        // An empty hash counts as a failure. It must not be stored, since an account without a
        // hash is what marks a demo player below.
        if (moderator.passwordHash.isEmpty() ||
            accounts.create(moderator) != AccountStore::CreateResult::Created) {
            *error =
                QStringLiteral("cannot create the demo moderator account: ") + accounts.lastError();
            return {};
        }
    }

    quint64 id = quint64(1) << 62; // far from the ids of socket connections
    for (const Persona &persona : personas) {
        const QString name = QLatin1String(persona.name);
        const std::optional<Account> existing = accounts.find(name);
        // A password hash marks a real person's account, which is left alone. An account without
        // one comes from an earlier run and is used again.
        if (existing && !existing->passwordHash.isEmpty()) {
            ServerLog::warning(
                QStringLiteral("demo player %1 left out: a real account has that name").arg(name));
            continue;
        }
        if (!existing) {
            Account account;
            account.profile.Name = name;
            account.profile.Hat = QLatin1String(persona.hat);
            account.profile.City = QLatin1String(persona.city);
            account.profile.Country = QLatin1String(persona.country);
            account.profile.Gender = QLatin1String(persona.gender);
            account.profile.Comments = QStringLiteral("Demo/r/player.");
            account.profile.MemberSince = recordDateNow();
            if (accounts.create(account) != AccountStore::CreateResult::Created) {
                *error = QStringLiteral("cannot create the demo player %1: %2")
                             .arg(name, accounts.lastError());
                return {};
            }
        }
        // The players keep a reference to m_random, which is declared before m_players and so is
        // destroyed after them.
        m_players.push_back(std::make_unique<SimulatedPlayer>(id++, name, m_server, m_random));
    }
    // Started only once all are built, so a failure above leaves no player signed in.
    for (const auto &player : m_players)
        player->start();
    return moderatorPassword;
}
