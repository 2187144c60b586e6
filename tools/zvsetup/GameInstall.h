#pragma once

#include "SetupPayload.h"

#include <QString>

// Installing the game or the lobby an installer carries, and making installers.
namespace GameInstall {

// Where a game's program is installed: "<data folder>/games/<game>/zvgame".
QString programPath(const QString &game);
// Where the lobby is installed: "<data folder>/lobby/zorviklobby".
QString lobbyProgramPath();
// What the installer of the given layout installs: programPath or lobbyProgramPath.
QString installedPath(const SetupPayload::Layout &layout);
// The lobby's desktop entry: "$XDG_DATA_HOME/applications/net.zorvik.VidUrovu.desktop".
QString desktopEntryPath();
// The text of the lobby's desktop entry starting the program at programPath; empty with
// *error set when the path cannot be written into an entry (a control character).
QByteArray desktopEntry(const QString &programPath, QString *error);
// The user's registry file the lobby reads first: "<data folder>/registry.ini".
QString registryFile();

// Installs what the installer at installerPath carries: its program (mode 0755, replaced
// atomically), for the lobby its desktop entry, then the installation record, the other
// records kept. Returns why it failed, empty on success; a refused installer writes nothing.
// *installed receives what was installed.
QString install(const QString &installerPath, SetupPayload::Layout *installed);

// Writes the installer out (mode 0755, atomically): the zvsetup program at stubPath (without
// a payload it may carry itself), then program, name and version, and the trailer of kind.
// A lobby installer's name is SetupPayload::LobbyName. Returns why it failed, empty on
// success; on failure out is left as it was.
QString makeInstaller(const QString &stubPath, const QString &out, const QString &program,
                      SetupPayload::Kind kind, const QString &game, const QString &version);

} // namespace GameInstall
