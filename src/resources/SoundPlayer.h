#pragma once

#include "Sounds.h"
#include "WaveSound.h"

#include <QHash>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One playing of a sound on an audio device. Its calls may block (the device takes the samples
// at its own pace); the player makes them on a thread of its own.
class AudioStream
{
public:
    virtual ~AudioStream() = default;
    // Hands samples to the device; false, with the reason in *error, when it failed.
    virtual bool write(const char *data, qsizetype size, QString *error) = 0;
    // Waits until everything written has played.
    virtual void drain() = 0;
    // Throws away what was written and has not played yet.
    virtual void flush() = 0;
};

// Where sounds are played: a stream for the format of a sound, or null with the reason.
class AudioDevice
{
public:
    virtual ~AudioDevice() = default;
    virtual std::unique_ptr<AudioStream> open(const WaveSound &format, QString *error) = 0;
};

// Plays the alert sounds from their resources without holding up the window: the samples go
// to the device from a thread of the player's own, a new sound cuts off the one playing, and
// stop cuts it off too. The thread and the device come with the first sound, so
// that a lobby that plays no sound never loads an audio library. What goes wrong (no audio
// library, no sound server, a file that does not read) is told once through the report
// function, and the sounds stay quiet, as they must on a machine without a sound card.
class SoundPlayer : public SoundOutput
{
public:
    using DeviceMaker = std::function<std::unique_ptr<AudioDevice>(QString *error)>;
    using Report = std::function<void(const QString &message)>;

    // The lobby's player: the sound server through libpulse-simple, reports as warnings.
    SoundPlayer();
    SoundPlayer(DeviceMaker makeDevice, Report report);
    // Cuts off a sound that is playing and waits for the thread.
    ~SoundPlayer() override;

    void start(const QString &resourceName) override;
    void stop(const QString &resourceName) override;

    // Waits until the player has nothing to do: what was asked for has been played, cut off
    // or refused. For tests.
    void waitUntilIdle();

private:
    void run();
    // Plays one sound of the given request, called without the lock.
    void play(const WaveSound &sound, quint64 generation);
    bool superseded(quint64 generation);
    void reportOnce(const QString &message);

    DeviceMaker m_makeDevice;
    Report m_report;
    QHash<QString, std::shared_ptr<const WaveSound>> m_loaded; // the window's thread only

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::shared_ptr<const WaveSound> m_request; // the sound to play next; null: silence
    QString m_requestName;
    quint64 m_generation = 0; // counts requests, stops included
    quint64 m_done = 0;       // the generation the thread has finished with
    bool m_quit = false;
    QStringList m_reported;

    std::unique_ptr<AudioDevice> m_device; // the player's thread only
    bool m_deviceTried = false;
    std::thread m_thread;
};
