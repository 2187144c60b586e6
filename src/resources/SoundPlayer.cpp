/*
 * Plays one sound at a time on a worker thread, steered by a single request slot and a generation
 * counter. start and stop replace the request, raise the counter and wake the worker; run picks up
 * the latest request, and play compares its generation with the counter to learn that it has been
 * overtaken. Requests are not queued, so one replaced before the worker sees it is skipped. The
 * mutex guards the request, the counters, the quit flag and the list of reported messages, and it
 * is released while the device is being used.
 */
#include "SoundPlayer.h"

#include "PulseDevice.h"

#include <QFile>
#include <QtDebug>

#include <algorithm>
#include <chrono>

SoundPlayer::SoundPlayer()
    : SoundPlayer([](QString *error) { return openPulseDevice(pulseSimpleLibraryFile, error); },
                  [](const QString &message) { qWarning("Sounds: %s", qUtf8Printable(message)); })
{
}

SoundPlayer::SoundPlayer(DeviceMaker makeDevice, Report report)
    : m_makeDevice(std::move(makeDevice)), m_report(std::move(report))
{
}

SoundPlayer::~SoundPlayer()
{
    {
        // Set under the lock, so the worker cannot miss the change between testing its condition
        // and going to sleep.
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SoundPlayer::start(const QString &resourceName)
{
    // The lookup inserts an empty entry for a new name. A failed load removes it again, so the
    // next start reads the file afresh; the reference is dead after that removal.
    std::shared_ptr<const WaveSound> &loaded = m_loaded[resourceName];
    if (!loaded) {
        QFile file(Sounds::resourcePath(resourceName));
        QString error;
        std::optional<WaveSound> sound;
        if (!file.open(QIODevice::ReadOnly))
            error = file.errorString();
        else
            sound = readWaveSound(file.readAll(), &error);
        if (!sound) {
            reportOnce(
                QStringLiteral("the sound %1 cannot be played: %2").arg(resourceName, error));
            m_loaded.remove(resourceName);
            return;
        }
        loaded = std::make_shared<const WaveSound>(std::move(*sound));
    }
    // The thread comes with the first sound: a lobby that plays none has none.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    {
        std::lock_guard lock(m_mutex);
        m_request = loaded;
        m_requestName = resourceName;
        ++m_generation;
    }
    m_changed.notify_all();
}

void SoundPlayer::stop(const QString &resourceName)
{
    {
        std::lock_guard lock(m_mutex);
        // Only the latest request can be stopped: once NEWS has been started, a late stop for
        // FRIENDS changes nothing.
        if (m_requestName != resourceName)
            return;
        m_request.reset();
        m_requestName.clear();
        ++m_generation;
    }
    m_changed.notify_all();
}

void SoundPlayer::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_done == m_generation; });
}

void SoundPlayer::run()
{
    std::unique_lock lock(m_mutex);
    quint64 seen = 0;
    for (;;) {
        m_changed.wait(lock, [&] { return m_quit || m_generation != seen; });
        if (m_quit)
            break;
        seen = m_generation;
        const std::shared_ptr<const WaveSound> sound = m_request;
        if (sound) {
            lock.unlock();
            play(*sound, seen);
            lock.lock();
        }
        // Marks the generation just handled, not the current one. If request 4 arrives while 3
        // plays, this stores 3, waitUntilIdle keeps waiting, and the next wait above returns at
        // once.
        m_done = seen;
        m_changed.notify_all();
    }
    m_done = m_generation;
    m_changed.notify_all();
}

bool SoundPlayer::superseded(quint64 generation)
{
    std::lock_guard lock(m_mutex);
    return m_quit || m_generation != generation;
}

void SoundPlayer::play(const WaveSound &sound, quint64 generation)
{
    if (!m_deviceTried) {
        // Set before the attempt, so a device that could not be made is not tried again for later
        // sounds.
        m_deviceTried = true;
        QString error;
        m_device = m_makeDevice(&error);
        if (!m_device)
            reportOnce(error);
    }
    if (!m_device)
        return;
    QString error;
    const std::unique_ptr<AudioStream> stream = m_device->open(sound, &error);
    if (!stream) {
        reportOnce(error);
        return;
    }
    // A twentieth of a second at a time, so that a sound cut off stops writing soon.
    const qsizetype piece =
        std::max<qsizetype>(sound.bytesPerFrame(), sound.rate / 20 * sound.bytesPerFrame());
    const auto started = std::chrono::steady_clock::now();
    for (qsizetype at = 0; at < sound.samples.size(); at += piece) {
        if (superseded(generation)) {
            stream->flush();
            return;
        }
        if (!stream->write(sound.samples.constData() + at,
                           std::min(piece, sound.samples.size() - at), &error)) {
            reportOnce(error);
            return;
        }
    }
    // Until the sound has played out, a new one or a stop cuts it off.
    {
        std::unique_lock lock(m_mutex);
        // Counted from before the first write, because the device may accept samples faster than
        // it plays them.
        const auto end = started + std::chrono::milliseconds(sound.milliseconds());
        if (m_changed.wait_until(lock, end, [&] { return m_quit || m_generation != generation; })) {
            lock.unlock();
            stream->flush();
            return;
        }
    }
    stream->drain();
}

void SoundPlayer::reportOnce(const QString &message)
{
    // The caller must not hold the mutex. It stays locked during the report, so the report
    // function must not call start or stop.
    std::lock_guard lock(m_mutex);
    if (m_reported.contains(message))
        return;
    m_reported.append(message);
    m_report(message);
}
