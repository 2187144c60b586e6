#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The samples of a RIFF WAVE file of plain PCM, as an audio output takes them.
struct WaveSound
{
    quint16 channels = 0;
    quint32 rate = 0;   // frames a second
    quint16 bits = 0;   // 8 (unsigned) or 16 (signed, little-endian)
    QByteArray samples; // whole frames only

    int bytesPerFrame() const { return channels * (bits / 8); }
    // How long the samples play, in milliseconds.
    qint64 milliseconds() const
    {
        return rate == 0 || bytesPerFrame() == 0
                   ? 0
                   : samples.size() / bytesPerFrame() * 1000 / qint64(rate);
    }
};

// Reads a WAVE file: the "fmt " chunk, which must be PCM of 8 or 16 bits on one or two
// channels, and the "data" chunk; other chunks are skipped. Nothing, with the reason in
// *error, for anything else, or for a chunk that claims more bytes than the file has.
std::optional<WaveSound> readWaveSound(const QByteArray &bytes, QString *error);
