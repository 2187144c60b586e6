/*
 * Copies the context into the members subsystems use; state and ui must be non-null, while sounds
 * may be missing.
 */
#include "LobbySubsystem.h"

#include "Sounds.h"

#include <QWidget>

LobbySubsystem::LobbySubsystem(const LobbyContext &context)
    : QObject(context.window), window(context.window), quarn(context.quarn),
      state(*context.state), ui(*context.ui), sounds(context.sounds)
{
}

void LobbySubsystem::playsounds(const QString &name) const
{
    if (sounds)
        sounds->playsounds(name);
}
