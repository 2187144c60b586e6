/*
 * Maps a requested name to one of five stored alert sounds and passes it to the output. playsounds
 * resolves the name, stops the sound last started, starts the new one and then emits played.
 * resourcePath is static and can be used before a Sounds object exists, so it registers the
 * resources itself, as the constructor does.
 */
#include "Sounds.h"

#include "SoundPlayer.h"

// The resources sit in a static library, where nothing would pull in their initialiser.
static void ensureSoundResources()
{
    // A function-local static is initialised once, even with several threads calling, so repeated
    // calls cost next to nothing.
    static const bool once = [] {
        Q_INIT_RESOURCE(sounds);
        return true;
    }();
    Q_UNUSED(once);
}

Sounds::Sounds(QObject *parent) : Sounds(std::make_unique<SoundPlayer>(), parent) {}

Sounds::Sounds(std::unique_ptr<SoundOutput> output, QObject *parent)
    : QObject(parent), m_output(std::move(output))
{
    ensureSoundResources();
}

Sounds::~Sounds() = default;

QStringList Sounds::names()
{
    return {QStringLiteral("ENTERALERT"), QStringLiteral("FRIENDS"), QStringLiteral("NEWS"),
            QStringLiteral("PRIVATE"), QStringLiteral("TOURNEY")};
}

QString Sounds::resourceName(const QString &name)
{
    for (const QString &stored : names()) {
        if (stored.compare(name, Qt::CaseInsensitive) == 0)
            return stored;
    }
    return {};
}

QString Sounds::resourcePath(const QString &name)
{
    ensureSoundResources();
    const QString stored = resourceName(name);
    if (stored.isEmpty())
        return {};
    return QStringLiteral(":/sounds/") + stored + QStringLiteral(".wav");
}

void Sounds::playsounds(const QString &name)
{
    const QString stored = resourceName(name);
    if (stored.isEmpty())
        return;
    if (!m_current.isEmpty())
        m_output->stop(m_current);
    // Remembered even after the sound has played out, so the next call may stop a sound that is
    // already silent.
    m_current = stored;
    m_output->start(stored);
    emit played(stored);
}
