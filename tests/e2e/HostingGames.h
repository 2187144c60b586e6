#pragma once

// What the tests of two players' windows hosting and joining games of the real zvgame share:
// the players' windows, the game programs the windows start, and reading what they wrote.
#include "ConnectionInfoForm.h"
#include "GameLink.h"
#include "Hosting.h"
#include "LobbyConfig.h"
#include "LobbyWidgets.h"
#include "LoginFlow.h"
#include "Optionsform.h"
#include "QuarnConnection.h"
#include "TestEnvironment.h"
#include "TextTree.h"
#include "Tlobby.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <memory>
#include <vector>

// Generous: two game programs, a server and the test share two busy cores.
inline constexpr int patience = 15000;

struct Player
{
    explicit Player(const QString &name) : name(name)
    {
        lobby.attachOptions(&options);
        lobby.loginFlow().runLoginWindow = [name](TfrmConnectionInfo &form) {
            form.edtUserId->setText(name);
            form.edtPassword->setText("secret1");
            TQuarnUser record;
            record.Name = name;
            record.Password = "secret1";
            form.NewAccount = true;
            form.NewUser = record;
            return int(QDialog::Accepted);
        };
    }
    const LobbyUi &ui() const { return widgetsOf(lobby); }
    Hosting &hosting() const { return lobby.hosting(); }
    GameLink &link() const { return lobby.hosting().gameLink(); }
    QString name;
    Tlobby lobby;
    TOptions options;
};

// A game program the lobby started, running for real.
struct Game
{
    QString player;
    // As the lobby gave them, without the test's own options.
    QStringList arguments;
    QString transcript;
    QProcess process;
    QByteArray output;

    bool finished() const { return process.state() == QProcess::NotRunning; }
    bool finishedWell() const
    {
        return finished() && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }
};

// The top-level entries of the hosted-games tree: the games.
inline QStringList hostedGames(const Player &p)
{
    TextTree *tree = p.ui().TreeView_gamelist;
    tree->settle();
    QStringList games;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        games << tree->topLevelItem(i)->text(0);
    return games;
}

inline QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Starts the games the windows ask for (hand start() to Shell::setStarterForTesting). The
// lobby reads one configuration per process, so both windows here would hand their games the
// same ports; each game is started with its own player's configuration instead, and plays
// headless, writing down its match.
class GameStarter
{
public:
    explicit GameStarter(const TestEnvironment &env) : m_env(env) {}

    // The configuration of the player's games: the shared one's server and keys, the port the
    // game listens on (hosting) or connects to (joining), and its window's game-link port.
    bool configure(const QString &player, quint16 gamePort, quint16 linkPort)
    {
        const LobbyConfig &shared = LobbyConfig::instance();
        const QString path = m_env.path(player + QStringLiteral(".conf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(QStringLiteral("[Build]\nServer=%1\nLobbyPort=%2\nScrambleKey=%3\n"
                                  "ModeratorCode=%4\nGamePort=%5\nGameLinkPort=%6\n")
                       .arg(shared.server)
                       .arg(shared.lobbyPort)
                       .arg(shared.scrambleKey)
                       .arg(shared.moderatorCode)
                       .arg(gamePort)
                       .arg(linkPort)
                       .toUtf8());
        m_configs.insert(player, path);
        return true;
    }

    bool start(const QString &program, const QStringList &arguments)
    {
        auto game = std::make_unique<Game>();
        game->player = arguments.value(0);
        game->arguments = arguments;
        game->transcript = m_env.path(QStringLiteral("match%1.txt").arg(++m_transcripts));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZORVIK_CONF"), m_configs.value(game->player));
        game->process.setProcessEnvironment(environment);
        game->process.setProcessChannelMode(QProcess::MergedChannels);
        Game *started = game.get();
        QObject::connect(&game->process, &QProcess::readyRead, &game->process,
                         [started] { started->output += started->process.readAll(); });
        game->process.start(program,
                            arguments + QStringList{"--headless", "--rounds",
                                                    QString::number(rounds), "--transcript",
                                                    game->transcript});
        const bool ok = game->process.waitForStarted(10000);
        m_games.push_back(std::move(game));
        return ok;
    }

    Game *gameOf(const QString &player) const
    {
        for (const auto &game : m_games)
            if (game->player == player)
                return game.get();
        return nullptr;
    }

    size_t count() const { return m_games.size(); }
    const std::vector<std::unique_ptr<Game>> &games() const { return m_games; }

    // Kills what still runs (a stopped game too) and waits for it.
    void killAll()
    {
        for (const auto &game : m_games) {
            if (!game->finished()) {
                game->process.kill();
                game->process.waitForFinished(10000);
            }
        }
    }

    void clear() { m_games.clear(); }

    // Rounds the hosting games are told to play.
    int rounds = 3;

private:
    const TestEnvironment &m_env;
    QHash<QString, QString> m_configs;
    std::vector<std::unique_ptr<Game>> m_games;
    int m_transcripts = 0;
};
