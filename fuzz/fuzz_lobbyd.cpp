// Feeds arbitrary bytes to lobbyd as one client's input, in pieces: through the line framing,
// the descrambling, the limits and every command handler, as a client that has not logged in
// (logins and new accounts included) or as a logged-in player, plain or moderator. A second
// player hears what the server sends him; a line there, relayed game data aside, that holds a
// control character or a chat text over the bound is a fault.
//
// Every input meets the same world, and cheaply: the account stores (one with the fuzzing player
// plain, one with him a moderator) are opened and filled once and each input's writes to them
// are rolled back; the server, whose rooms, limits and throttles an input may change, is made
// anew, which costs little beside a database; and both players are seated from accounts read
// once, without the store's login bookkeeping.
#include "AccountStore.h"
#include "Catalogue.h"
#include "ClientConnection.h"
#include "LobbyServer.h"
#include "LobbyServerHelpers.h"
#include "PasswordHash.h"
#include "Peer.h"
#include "ServerLog.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QSqlDatabase>

#include <cstddef>
#include <cstdint>

namespace {

constexpr quint16 key = 0x1C33;

// The player at the other end: everything that reaches him must read as one line.
class Listener : public Peer
{
public:
    Listener(quint64 id, LobbyServer &server) : Peer(id), m_server(server) {}

    void deliver(const OutLine &line) override
    {
        const QString &text = line.text();
        if (text.startsWith(QLatin1String("DATASEND|")))
            return;
        if (LobbyServerHelpers::hasControl(text))
            __builtin_trap();
        // "SEND|name|CHAT|text|colour" (or GHAT): the text within the bound.
        const QString kind = text.section(QLatin1Char('|'), 2, 2);
        if (text.startsWith(QLatin1String("SEND|")) &&
            (kind == QLatin1String("CHAT") || kind == QLatin1String("GHAT"))) {
            const QString payload = text.section(QLatin1Char('|'), 3);
            const qsizetype colourAt = payload.lastIndexOf(QLatin1Char('|'));
            if ((colourAt < 0 ? payload.size() : colourAt) > LobbyServer::MaxChatLength)
                __builtin_trap();
        }
    }
    void closeSession(const QString &) override { m_server.sessionEnded(*this); }
    QString describe() const override { return QStringLiteral("listener"); }

private:
    LobbyServer &m_server;
};

Account makeAccount(const QString &name, const QString &level, const QByteArray &hash)
{
    Account account;
    account.profile.Name = name;
    account.profile.Level = level;
    account.profile.Hat = QStringLiteral("1");
    account.passwordHash = hash;
    return account;
}

// The accounts of one kind of run: the fuzzing player as a plain player or as a moderator.
struct World
{
    AccountStore accounts;
    // The store's connection, for the transaction around each input.
    QSqlDatabase database;
    Account player;
    Account listener;
};

void makeWorld(World &world, const QString &level, const QByteArray &hash)
{
    const QStringList before = QSqlDatabase::connectionNames();
    QString error;
    if (!world.accounts.open(QStringLiteral(":memory:"), &error))
        __builtin_trap();
    for (const QString &name : QSqlDatabase::connectionNames())
        if (!before.contains(name))
            world.database = QSqlDatabase::database(name, false);
    if (!world.database.isOpen())
        __builtin_trap();
    world.accounts.create(makeAccount(QStringLiteral("fuzzer"), level, hash));
    world.accounts.create(makeAccount(QStringLiteral("listener"), QStringLiteral("W"), {}));
    world.player = world.accounts.find(QStringLiteral("fuzzer")).value();
    world.listener = world.accounts.find(QStringLiteral("listener")).value();
}

// Made once and never destroyed: the database connections must not outlive Qt's own globals.
World *worlds = nullptr;

bool waiting(const LobbyServer &server, const QPointer<ClientConnection> &client)
{
    return server.hashesPending() > 0 || (client && client->busy() && !client->closing());
}

// Runs the event loop until the password work has come back and the client reads again. Only
// then is there anything to run: bytes fed to a client that is not busy are handled at once.
void settle(LobbyServer &server, const QPointer<ClientConnection> &client)
{
    while (waiting(server, client)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The lines held back while busy are read by a posted call, which may start more work.
        if (!waiting(server, client))
            QCoreApplication::processEvents();
    }
}

const LobbyServer::Settings &serverSettings()
{
    static const LobbyServer::Settings settings = [] {
        LobbyServer::Settings s;
        s.scrambleKey = key;
        s.moderatorCode = QStringLiteral("Z7Q4");
        s.hashCost = PasswordHash::Cost::Minimum;
        // Waits between login attempts would outlast a run; the rest of the limits stay.
        s.loginLimits.freeByName = 1 << 20;
        s.loginLimits.freeByAddress = 1 << 20;
        return s;
    }();
    return settings;
}

const Catalogue &catalogue()
{
    static const Catalogue catalogue = [] {
        Catalogue lines;
        lines.setLines({QStringLiteral("game:Misc:[Lobby Chat]:1.0:/lobby/setup.exe"),
                        QStringLiteral("game:Word:Glimmix:2.1.4:/glimmix/setup.exe"),
                        QStringLiteral("vornll:Word:Glimmix:2.1.4:/glimmix/setup.exe"),
                        QStringLiteral("game:Dice:Dicenook:1.0.0:/dicenook/setup.exe")});
        return lines;
    }();
    return catalogue;
}

void run(World &world, bool loggedIn, qsizetype piece, QByteArrayView bytes)
{
    LobbyServer server(serverSettings(), world.accounts);
    server.setCatalogue(catalogue());
    Listener listener(1ull << 62, server);
    server.admitUnrecorded(listener, world.listener);
    const QPointer<ClientConnection> client =
        server.addConnection(nullptr, QHostAddress(QHostAddress::LocalHost));
    if (!client)
        __builtin_trap();
    if (loggedIn)
        server.admitUnrecorded(*client, world.player);

    for (qsizetype at = 0; at < bytes.size() && client; at += piece) {
        client->feed(bytes.sliced(at, qMin(piece, bytes.size() - at)));
        settle(server, client);
    }
    server.sessionEnded(listener);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    ServerLog::setLevel(ServerLog::Level::Error);
    if (!PasswordHash::initialise())
        __builtin_trap();
    const QByteArray hash =
        PasswordHash::hash(QStringLiteral("secret7"), PasswordHash::Cost::Minimum);
    worlds = new World[2];
    makeWorld(worlds[0], QStringLiteral("W"), hash);
    makeWorld(worlds[1], QStringLiteral("H"), hash);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte: logged in or not, moderator or not, and the read size, so that lines
    // arrive split and joined in many ways.
    const uint8_t mode = data[0];
    const qsizetype piece = 1 + (mode >> 2) % 64;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    World &world = worlds[(mode & 2) ? 1 : 0];
    // Whatever the input wrote to the accounts goes again, so that every input meets the same
    // store.
    if (!world.database.transaction())
        __builtin_trap();
    run(world, mode & 1, piece, bytes);
    if (!world.database.rollback())
        __builtin_trap();
    return 0;
}
