// Feeds arbitrary bytes to lobbyd as one client's input, in pieces: through the line framing,
// the descrambling, the limits and every command handler, as a client that has not logged in
// (logins and new accounts included) or as a logged-in player, plain or moderator. A second
// player hears what the server sends him; a line there, relayed game data aside, that holds a
// control character or a chat text over the bound is a fault.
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

// Runs the event loop until the password work has come back and the client reads again.
void settle(LobbyServer &server, const QPointer<ClientConnection> &client)
{
    int quiet = 0;
    for (int round = 0; round < 100000 && quiet < 2; ++round) {
        QCoreApplication::processEvents();
        const bool idle = server.hashesPending() == 0 && (!client || !client->busy());
        quiet = idle ? quiet + 1 : 0;
    }
}

Account makeAccount(const QString &name, const QString &level, const QByteArray &hash)
{
    Account account;
    account.profile.Name = name;
    account.profile.Level = level;
    account.profile.Hat = QStringLiteral("1");
    account.passwordHash = hash;
    return account;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    ServerLog::setLevel(ServerLog::Level::Error);
    if (!PasswordHash::initialise())
        __builtin_trap();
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

    static const QByteArray hash =
        PasswordHash::hash(QStringLiteral("secret7"), PasswordHash::Cost::Minimum);
    AccountStore accounts;
    QString error;
    if (!accounts.open(QStringLiteral(":memory:"), &error))
        __builtin_trap();
    const bool moderator = mode & 2;
    accounts.create(makeAccount(QStringLiteral("fuzzer"),
                                moderator ? QStringLiteral("H") : QStringLiteral("W"), hash));
    accounts.create(makeAccount(QStringLiteral("listener"), QStringLiteral("W"), {}));

    LobbyServer::Settings settings;
    settings.scrambleKey = key;
    settings.moderatorCode = QStringLiteral("Z7Q4");
    settings.hashCost = PasswordHash::Cost::Minimum;
    // Waits between login attempts would outlast a run; the rest of the limits stay.
    settings.loginLimits.freeByName = 1 << 20;
    settings.loginLimits.freeByAddress = 1 << 20;
    LobbyServer server(settings, accounts);
    Catalogue catalogue;
    catalogue.setLines({QStringLiteral("game:Misc:[Lobby Chat]:1.0:/lobby/setup.exe"),
                        QStringLiteral("game:Word:Glimmix:2.1.4:/glimmix/setup.exe"),
                        QStringLiteral("vornll:Word:Glimmix:2.1.4:/glimmix/setup.exe"),
                        QStringLiteral("game:Dice:Dicenook:1.0.0:/dicenook/setup.exe")});
    server.setCatalogue(catalogue);

    Listener listener(1ull << 62, server);
    server.admitSimulated(listener, *accounts.find(QStringLiteral("listener")));
    const QPointer<ClientConnection> client =
        server.addConnection(nullptr, QHostAddress(QHostAddress::LocalHost));
    if (!client)
        __builtin_trap();
    if (mode & 1)
        server.admitSimulated(*client, *accounts.find(QStringLiteral("fuzzer")));

    for (qsizetype at = 0; at < bytes.size() && client; at += piece) {
        client->feed(bytes.sliced(at, qMin(piece, bytes.size() - at)));
        settle(server, client);
    }
    server.sessionEnded(listener);
    return 0;
}
