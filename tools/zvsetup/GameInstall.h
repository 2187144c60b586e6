#pragma once

#include "SetupPayload.h"

#include <QString>

// Installing the game an installer carries, and making installers.
namespace GameInstall {

// Where a game's program is installed: "<data folder>/games/<game>/zvgame".
QString programPath(const QString &game);
// The user's registry file the lobby reads first: "<data folder>/registry.ini".
QString registryFile();

// Installs the game the installer at installerPath carries: its program (mode 0755, replaced
// atomically), then its installation record, the other records kept. Returns why it failed,
// empty on success; a refused installer writes nothing. *installed receives what was installed.
QString install(const QString &installerPath, SetupPayload::Layout *installed);

// Writes the installer out (mode 0755, atomically): the zvsetup program at stubPath (without
// a payload it may carry itself), then program, game and version. Returns why it failed,
// empty on success; on failure out is left as it was.
QString makeInstaller(const QString &stubPath, const QString &out, const QString &program,
                      const QString &game, const QString &version);

} // namespace GameInstall
