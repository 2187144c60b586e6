/*
 * Reads a WAVE file held in memory by walking its chunks from byte 12 to the end. Each chunk's
 * claimed length is checked against the bytes left before its body is touched. The format and the
 * samples are gathered in whichever order they come, and only after the walk is it checked that
 * both were found and the samples cut to whole frames. Every failure goes through refuse, which
 * accepts a null error pointer.
 */
#include "WaveSound.h"

#include <QtEndian>

namespace {

std::optional<WaveSound> refuse(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

} // namespace

std::optional<WaveSound> readWaveSound(const QByteArray &bytes, QString *error)
{
    // The length test comes first, because the chunk walk starts at byte 12. The size field at
    // bytes 4 to 7 is not consulted; the real size of the data sets the limit.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return refuse(error, QStringLiteral("not a WAVE file"));
    const char *const data = bytes.constData();
    bool haveFormat = false;
    std::optional<QByteArray> samples;
    WaveSound sound;
    qsizetype at = 12;
    while (bytes.size() - at >= 8) {
        const QByteArrayView id(data + at, 4);
        const quint32 length = qFromLittleEndian<quint32>(data + at + 4);
        at += 8;
        if (length > quint64(bytes.size() - at))
            return refuse(error,
                          QStringLiteral("the chunk \"%1\" runs past the end of the file")
                              .arg(QString::fromLatin1(id.toByteArray().toPercentEncoding())));
        const char *const body = data + at;
        if (id == "fmt ") {
            if (length < 16)
                return refuse(error, QStringLiteral("the format chunk is too short"));
            const quint16 format = qFromLittleEndian<quint16>(body);
            sound.channels = qFromLittleEndian<quint16>(body + 2);
            sound.rate = qFromLittleEndian<quint32>(body + 4);
            sound.bits = qFromLittleEndian<quint16>(body + 14);
            if (format != 1)
                return refuse(error, QStringLiteral("the samples are not plain PCM"));
            if (sound.channels < 1 || sound.channels > 2 || (sound.bits != 8 && sound.bits != 16) ||
                sound.rate < 1000 || sound.rate > 192000)
                return refuse(error,
                              QStringLiteral("%1 channels of %2 bits at %3 Hz cannot be played")
                                  .arg(sound.channels)
                                  .arg(sound.bits)
                                  .arg(sound.rate));
            haveFormat = true;
        } else if (id == "data" && !samples) {
            samples = QByteArray(body, qsizetype(length));
        }
        // Chunks are padded to an even length; a file may end without the pad byte.
        at += qsizetype(length) + (length & 1);
    }
    if (!haveFormat)
        return refuse(error, QStringLiteral("the file has no format chunk"));
    if (!samples)
        return refuse(error, QStringLiteral("the file has no samples"));
    sound.samples = *samples;
    // A partial frame at the end is dropped: with 4 bytes a frame, 10 bytes become 8. The divisor
    // cannot be zero, because the format checks have passed by now.
    sound.samples.truncate(sound.samples.size() - sound.samples.size() % sound.bytesPerFrame());
    return sound;
}
