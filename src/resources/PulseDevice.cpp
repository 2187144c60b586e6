/*
 * Plays samples through PulseAudio's simple interface without linking to it: openPulseDevice loads
 * the library at run time and fills a table of function pointers, and the device and its streams
 * make their calls through that table. The device holds its own copy of the table and a stream
 * only refers to it, so a stream must be destroyed before its device. When opening or writing
 * fails, the PulseAudio error code is turned into text and handed back through *error.
 */
#include "PulseDevice.h"

#include "RuntimeLibrary.h"

#include <pulse/simple.h>

namespace {

struct PulseSimple
{
    pa_simple *(*simpleNew)(const char *server, const char *name, pa_stream_direction_t dir,
                            const char *dev, const char *stream, const pa_sample_spec *format,
                            const pa_channel_map *map, const pa_buffer_attr *attr,
                            int *error) = nullptr;
    int (*simpleWrite)(pa_simple *s, const void *data, size_t bytes, int *error) = nullptr;
    int (*simpleDrain)(pa_simple *s, int *error) = nullptr;
    int (*simpleFlush)(pa_simple *s, int *error) = nullptr;
    void (*simpleFree)(pa_simple *s) = nullptr;
    const char *(*strerror)(int error) = nullptr;

    QString describe(int error) const
    {
        const char *text = strerror(error);
        return text ? QString::fromLocal8Bit(text) : QStringLiteral("error %1").arg(error);
    }
};

class PulseStream : public AudioStream
{
public:
    PulseStream(const PulseSimple &pulse, pa_simple *stream) : m_pulse(pulse), m_stream(stream) {}
    ~PulseStream() override { m_pulse.simpleFree(m_stream); }

    bool write(const char *data, qsizetype size, QString *error) override
    {
        int code = 0;
        if (m_pulse.simpleWrite(m_stream, data, size_t(size), &code) == 0)
            return true;
        *error = QStringLiteral("the sound server stopped taking the sound: %1")
                     .arg(m_pulse.describe(code));
        return false;
    }
    void drain() override
    {
        // Neither drain nor flush can report a failure to the caller, so the code is received and
        // dropped.
        int code = 0;
        m_pulse.simpleDrain(m_stream, &code);
    }
    void flush() override
    {
        int code = 0;
        m_pulse.simpleFlush(m_stream, &code);
    }

private:
    const PulseSimple &m_pulse;
    pa_simple *m_stream;
};

class PulseDevice : public AudioDevice
{
public:
    explicit PulseDevice(const PulseSimple &pulse) : m_pulse(pulse) {}

    std::unique_ptr<AudioStream> open(const WaveSound &format, QString *error) override
    {
        pa_sample_spec samples;
        // Every depth but 8 is taken as 16 bits, which holds because readWaveSound accepts no
        // other depths.
        samples.format = format.bits == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
        samples.rate = format.rate;
        // The narrowing to one byte loses nothing for sounds from readWaveSound, which have one or
        // two channels.
        samples.channels = quint8(format.channels);
        int code = 0;
        pa_simple *stream = m_pulse.simpleNew(nullptr, "Vid Urovu", PA_STREAM_PLAYBACK, nullptr,
                                              "alert", &samples, nullptr, nullptr, &code);
        if (!stream) {
            *error = QStringLiteral("no sound server to play on: %1").arg(m_pulse.describe(code));
            return nullptr;
        }
        return std::make_unique<PulseStream>(m_pulse, stream);
    }

private:
    PulseSimple m_pulse;
};

} // namespace

std::unique_ptr<AudioDevice> openPulseDevice(const char *file, QString *error)
{
    const QString role = QStringLiteral("sound");
    void *handle = openRuntimeLibrary(file, role, error);
    if (!handle)
        return nullptr;
    PulseSimple pulse;
    // The slot is a generic reference, so one lambda serves function pointers of different types.
    // The chain below stops at the first name that fails, so no later lookup runs after it.
    const auto resolve = [&](const char *name, auto &slot) {
        return resolveRuntimeSymbol(handle, name, slot, role, error);
    };
    // pa_strerror lives in libpulse, which libpulse-simple brings along: the handle finds it.
    if (!resolve("pa_simple_new", pulse.simpleNew) ||
        !resolve("pa_simple_write", pulse.simpleWrite) ||
        !resolve("pa_simple_drain", pulse.simpleDrain) ||
        !resolve("pa_simple_flush", pulse.simpleFlush) ||
        !resolve("pa_simple_free", pulse.simpleFree) || !resolve("pa_strerror", pulse.strerror)) {
        // No pointer from the table has left this function yet, so the library can be closed. On
        // success the handle must stay open, because the device keeps calling into it.
        closeRuntimeLibrary(handle);
        return nullptr;
    }
    return std::make_unique<PulseDevice>(pulse);
}
