// The alert sounds: the five resources, names without regard to case, playsounds, reading a
// WAVE file, and the player that plays them on its own thread.
#include "PulseDevice.h"
#include "SoundPlayer.h"
#include "Sounds.h"
#include "WaveSound.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <mutex>
#include <thread>

namespace {

// Records what the sounds layer asks the audio output to do.
class RecordingOutput : public SoundOutput
{
public:
    // Calls are kept as text in the order they come, such as "start NEWS", so a test can compare
    // the whole sequence at once.
    void start(const QString &resourceName) override { calls.append("start " + resourceName); }
    void stop(const QString &resourceName) override { calls.append("stop " + resourceName); }
    // Tests read this through a plain pointer while Sounds owns the object, so it may only be read
    // as long as that Sounds lives.
    QStringList calls;
};

// A WAVE file of the given chunks ("fmt " bodies made by format()).
QByteArray wave(const QList<QPair<QByteArray, QByteArray>> &chunks, bool padOdd = true)
{
    // The length in the RIFF header counts the word WAVE and the chunks, but not the 8 bytes of
    // the header itself, so those are put in front at the end.
    QByteArray body = "WAVE";
    for (const auto &[id, bytes] : chunks) {
        body += id;
        char length[4];
        // The length is that of the bytes without padding: "abc" is stored with length 3 although
        // it takes up 4 bytes.
        qToLittleEndian<quint32>(quint32(bytes.size()), length);
        // The length is passed as exactly four bytes because it usually holds zeros, and text
        // appended as a C string would end at the first of them.
        body += QByteArray(length, 4) + bytes;
        if (padOdd && bytes.size() % 2)
            body += '\0';
    }
    char length[4];
    qToLittleEndian<quint32>(quint32(body.size()), length);
    return "RIFF" + QByteArray(length, 4) + body;
}

QByteArray format(quint16 kind, quint16 channels, quint32 rate, quint16 bits)
{
    // The 16-byte body of a PCM format chunk, little-endian. For format(1, 1, 22050, 16) the two
    // derived fields are 44100 bytes a second and 2 bytes a frame. Nothing is checked, so tests
    // can also build formats that must be refused.
    QByteArray bytes(16, '\0');
    char *at = bytes.data();
    qToLittleEndian<quint16>(kind, at);
    qToLittleEndian<quint16>(channels, at + 2);
    qToLittleEndian<quint32>(rate, at + 4);
    qToLittleEndian<quint32>(rate * channels * bits / 8, at + 8);
    qToLittleEndian<quint16>(quint16(channels * bits / 8), at + 12);
    qToLittleEndian<quint16>(bits, at + 14);
    return bytes;
}

// An audio device that keeps a log of what the player does with it. A gate, when set, holds
// the first write of a stream until the test opens it, so the test can act while a sound is
// being played.
class LoggingDevice : public AudioDevice
{
public:
    // What the test and the device have in common. It is held by reference in the device and its
    // streams, so it must outlive the player. Only the log is guarded by the mutex; gated and
    // failOpen may be changed only before the player starts, while its thread is held at the gate,
    // or when it is idle.
    struct Shared
    {
        std::mutex mutex;
        QStringList log;
        bool gated = false;
        // Released by the player's thread once its first write has begun; the test acquires it to
        // know that a sound is under way.
        QSemaphore inWrite;
        // The other direction: the player's thread waits here inside write() until the test
        // releases it.
        QSemaphore gate;
        // When not empty, open() fails with this text and leaves nothing in the log.
        QString failOpen;

        void add(const QString &entry)
        {
            std::lock_guard lock(mutex);
            log.append(entry);
        }
        // Returns a copy taken under the lock, so the player's thread can go on adding while the
        // test compares.
        QStringList entries()
        {
            std::lock_guard lock(mutex);
            return log;
        }
    };

    class Stream : public AudioStream
    {
    public:
        explicit Stream(Shared &shared) : m_shared(shared) {}
        // The stream has no close call of its own; the entry marks the moment the player lets go
        // of it.
        ~Stream() override { m_shared.add(QStringLiteral("close")); }
        bool write(const char *, qsizetype size, QString *) override
        {
            // Logged before the wait at the gate, so the test finds this write in the log while
            // the stream is still held.
            m_shared.add(QStringLiteral("write %1").arg(size));
            // The flag belongs to the stream, so with the gate still set the next sound would be
            // held at its first write too.
            if (m_first && m_shared.gated) {
                m_shared.inWrite.release();
                m_shared.gate.acquire();
            }
            m_first = false;
            return true;
        }
        void drain() override { m_shared.add(QStringLiteral("drain")); }
        void flush() override { m_shared.add(QStringLiteral("flush")); }

    private:
        Shared &m_shared;
        bool m_first = true;
    };

    explicit LoggingDevice(Shared &shared) : m_shared(shared) {}
    std::unique_ptr<AudioStream> open(const WaveSound &sound, QString *error) override
    {
        if (!m_shared.failOpen.isEmpty()) {
            *error = m_shared.failOpen;
            return nullptr;
        }
        // The format and the number of sample bytes go into the log, so a sound opened with wrong
        // values fails the comparison with playedWhole().
        m_shared.add(QStringLiteral("open %1 Hz %2 bits %3 ch %4 bytes")
                         .arg(sound.rate)
                         .arg(sound.bits)
                         .arg(sound.channels)
                         .arg(sound.samples.size()));
        return std::make_unique<Stream>(m_shared);
    }

private:
    Shared &m_shared;
};

// The log a whole playing of a stored sound leaves: open, every sample written, drained.
QStringList playedWhole(const QString &name)
{
    // The expected log is worked out from the stored file itself, so the sounds can be replaced
    // without touching the tests. An unreadable file gives an empty list.
    QFile file(Sounds::resourcePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<WaveSound> sound = readWaveSound(file.readAll(), nullptr);
    if (!sound)
        return {};
    QStringList log{QStringLiteral("open %1 Hz %2 bits %3 ch %4 bytes")
                        .arg(sound->rate)
                        .arg(sound->bits)
                        .arg(sound->channels)
                        .arg(sound->samples.size())};
    // The player writes a twentieth of a second at a time, and this must stay in step with it. At
    // 22050 Hz, 16 bits mono, that is 1102 whole frames or 2204 bytes.
    const qsizetype piece = sound->rate / 20 * sound->bytesPerFrame();
    // The last piece is whatever remains: 8820 bytes of samples make four writes of 2204 and one
    // of 4.
    for (qsizetype at = 0; at < sound->samples.size(); at += piece)
        log.append(QStringLiteral("write %1").arg(qMin(piece, sound->samples.size() - at)));
    // A sound that plays to its end is drained, so its last samples are heard; one that is cut off
    // is flushed instead.
    log << QStringLiteral("drain") << QStringLiteral("close");
    return log;
}

bool mapsHold(const QByteArray &library)
{
    // Linux lists here the files mapped into the process, loaded libraries among them. Any part of
    // a path matches. If the list cannot be opened the answer is false, the same as for a library
    // that is not loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

class TestSounds : public QObject
{
    Q_OBJECT
private slots:
    void resourceIsAShortPcmWave_data();
    void resourceIsAShortPcmWave();
    void namesMatchWithoutRegardToCase_data();
    void namesMatchWithoutRegardToCase();
    void unknownNamePlaysNothing();
    void newSoundCutsOffTheOneBefore();
    void readsPcmWaves_data();
    void readsPcmWaves();
    void playerPlaysAWholeSound();
    void playerCutsOffASound_data();
    void playerCutsOffASound();
    void playerTellsWhatKeepsItQuietOnce();
    // This test needs a process in which nothing has loaded the sound library yet. The tests
    // before it keep to that by giving Sounds or SoundPlayer an output or device of their own.
    void soundLibraryIsOpenedByTheFirstSound();
};

void TestSounds::resourceIsAShortPcmWave_data()
{
    QTest::addColumn<QString>("name");
    // The rows come from the names the program knows, so a sound added there is checked without a
    // change here.
    for (const QString &name : Sounds::names())
        QTest::newRow(qPrintable(name)) << name;
}

void TestSounds::resourceIsAShortPcmWave()
{
    QFETCH(QString, name);
    QFile file(Sounds::resourcePath(name));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.size() < 64 * 1024, "a short alert should stay small");
    QString error;
    const std::optional<WaveSound> read = readWaveSound(bytes, &error);
    QVERIFY2(read, qPrintable(error));
    const WaveSound &wave = *read;
    // The sums below count on this format, one channel with two bytes a sample. A failed
    // comparison leaves the test, so they are not reached with another one.
    QCOMPARE(wave.channels, quint16(1));
    QCOMPARE(wave.rate, quint32(22050));
    QCOMPARE(wave.bits, quint16(16));
    // Two bytes a sample: 8820 bytes are 0.2 seconds and 35280 bytes are 0.8.
    const double seconds = wave.samples.size() / 2.0 / 22050;
    QVERIFY2(seconds >= 0.2 && seconds <= 0.8, qPrintable(QString::number(seconds)));

    // Audible, not clipped, and silent at the very end so it does not click when it stops.
    int peak = 0;
    // Samples are widened to int before the sign is dropped, because -32768 has no positive
    // counterpart in 16 bits.
    const qsizetype count = wave.samples.size() / 2;
    for (qsizetype i = 0; i < count; ++i)
        peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(wave.samples.constData() + 2 * i))));
    QVERIFY2(peak > 8000, qPrintable(QString::number(peak)));
    // Both ends of the range count as clipped: 32767 itself, and -32768, which becomes 32768.
    QVERIFY(peak < 32767);
    const int last = qAbs(qFromLittleEndian<qint16>(wave.samples.constData() + 2 * (count - 1)));
    QVERIFY2(last < 300, qPrintable(QString::number(last)));
}

void TestSounds::namesMatchWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("stored");
    QTest::newRow("friends") << "friends"
                             << "FRIENDS";
    QTest::newRow("enteralert") << "enteralert"
                                << "ENTERALERT";
    QTest::newRow("tourney") << "tourney"
                             << "TOURNEY";
    QTest::newRow("private") << "private"
                             << "PRIVATE";
    QTest::newRow("news") << "news"
                          << "NEWS";
    QTest::newRow("stored form") << "NEWS"
                                 << "NEWS";
    QTest::newRow("mixed") << "EnterAlert"
                           << "ENTERALERT";
    // From here on nothing matches: only a whole name counts, without trimming, file ending or
    // path, and the empty stored name stands for no sound.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("part of a name") << "friend"
                                    << "";
    QTest::newRow("trailing space") << "news "
                                    << "";
    QTest::newRow("file name") << "news.wav"
                               << "";
    QTest::newRow("path") << ":/sounds/NEWS.wav"
                          << "";
    QTest::newRow("other") << "doorbell"
                           << "";
}

void TestSounds::namesMatchWithoutRegardToCase()
{
    QFETCH(QString, asked);
    QFETCH(QString, stored);
    QCOMPARE(Sounds::resourceName(asked), stored);
    if (stored.isEmpty()) {
        QVERIFY(Sounds::resourcePath(asked).isEmpty());
    } else {
        QCOMPARE(Sounds::resourcePath(asked), ":/sounds/" + stored + ".wav");
        QVERIFY(QFile::exists(Sounds::resourcePath(asked)));
    }

    // Sounds takes ownership; the plain pointer is kept only to read the calls, and stays good
    // until sounds goes at the end of the test.
    auto *output = new RecordingOutput;
    Sounds sounds{std::unique_ptr<SoundOutput>(output)};
    QSignalSpy played(&sounds, &Sounds::played);
    sounds.playsounds(asked);
    if (stored.isEmpty()) {
        QVERIFY(output->calls.isEmpty());
        QCOMPARE(played.count(), 0);
    } else {
        // The first sound is started without a stop before it, since nothing was playing.
        QCOMPARE(output->calls, QStringList{"start " + stored});
        QCOMPARE(played.count(), 1);
        QCOMPARE(played.first().first().toString(), stored);
    }
    // For a name that matches nothing this is still empty, because no sound was played before it.
    QCOMPARE(sounds.lastPlayed(), stored);
}

void TestSounds::unknownNamePlaysNothing()
{
    // An unknown name after a known one neither stops the sound playing nor changes it.
    auto *output = new RecordingOutput;
    Sounds sounds{std::unique_ptr<SoundOutput>(output)};
    QSignalSpy played(&sounds, &Sounds::played);
    sounds.playsounds(QStringLiteral("tourney"));
    sounds.playsounds(QStringLiteral("trumpet"));
    // A null name is treated like an unknown one.
    sounds.playsounds(QString());
    QCOMPARE(output->calls, QStringList{"start TOURNEY"});
    QCOMPARE(played.count(), 1);
    QCOMPARE(sounds.lastPlayed(), QStringLiteral("TOURNEY"));
}

void TestSounds::newSoundCutsOffTheOneBefore()
{
    auto *output = new RecordingOutput;
    Sounds sounds{std::unique_ptr<SoundOutput>(output)};
    QSignalSpy played(&sounds, &Sounds::played);
    sounds.playsounds(QStringLiteral("friends"));
    sounds.playsounds(QStringLiteral("PRIVATE"));
    sounds.playsounds(QStringLiteral("private"));
    // The stop for the old sound comes before the start of the new one, even when both are the
    // same sound, so asking again plays it from the beginning.
    QCOMPARE(output->calls, (QStringList{"start FRIENDS", "stop FRIENDS", "start PRIVATE",
                                         "stop PRIVATE", "start PRIVATE"}));
    QCOMPARE(played.count(), 3);
    QCOMPARE(played.at(0).first().toString(), QStringLiteral("FRIENDS"));
    QCOMPARE(played.at(1).first().toString(), QStringLiteral("PRIVATE"));
    QCOMPARE(sounds.lastPlayed(), QStringLiteral("PRIVATE"));
}

void TestSounds::readsPcmWaves_data()
{
    QTest::addColumn<QByteArray>("file");
    // For refused files this is a part of the expected message, not the whole of it.
    QTest::addColumn<QString>("refusal"); // empty: read
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("samples");

    // A QByteArray made from a literal ends at its first zero byte, so the sample bytes below
    // contain none.
    const QByteArray mono16 = format(1, 1, 22050, 16);
    QTest::newRow("mono 16 bits") << wave({{"fmt ", mono16}, {"data", "\x01\x02\x03\x04"}}) << ""
                                  << 1 << 16 << QByteArray("\x01\x02\x03\x04");
    QTest::newRow("stereo 8 bits") << wave({{"fmt ", format(1, 2, 8000, 8)}, {"data", "abcd"}})
                                   << "" << 2 << 8 << QByteArray("abcd");
    // Other chunks, odd ones padded to an even length, are stepped over; the format may
    // come after the samples.
    QTest::newRow("odd chunk before, format after")
        << wave({{"LIST", "abc"}, {"data", "\x10\x20"}, {"fmt ", mono16}}) << "" << 1 << 16
        << QByteArray("\x10\x20");
    // A frame of 16-bit stereo is 4 bytes, so 11 bytes hold two frames and the last 3 bytes are
    // dropped.
    QTest::newRow("half a frame at the end is left off")
        << wave({{"fmt ", format(1, 2, 22050, 16)}, {"data", "12345678abc"}}) << "" << 2 << 16
        << QByteArray("12345678");
    // Three bytes at the very end of the file with no pad byte after them: a reader that insists
    // on the padding would look past the end.
    QTest::newRow("last odd chunk without its pad byte")
        << wave({{"fmt ", format(1, 1, 8000, 8)}, {"data", "xyz"}}, false) << "" << 1 << 8
        << QByteArray("xyz");

    // The length 12 is given because the literal holds zero bytes. The RIFF tag is right and only
    // the kind after it is wrong, so both have to be looked at.
    QTest::newRow("not a wave") << QByteArray("RIFF\x04\0\0\0AVI ", 12) << "not a WAVE file" << 0
                                << 0 << QByteArray();
    QTest::newRow("empty") << QByteArray() << "not a WAVE file" << 0 << 0 << QByteArray();
    QTest::newRow("floating point") << wave({{"fmt ", format(3, 1, 22050, 32)}, {"data", "1234"}})
                                    << "not plain PCM" << 0 << 0 << QByteArray();
    QTest::newRow("24 bits") << wave({{"fmt ", format(1, 1, 22050, 24)}, {"data", "123"}})
                             << "cannot be played" << 0 << 0 << QByteArray();
    QTest::newRow("six channels") << wave({{"fmt ", format(1, 6, 22050, 16)}, {"data", "12"}})
                                  << "cannot be played" << 0 << 0 << QByteArray();
    QTest::newRow("no rate") << wave({{"fmt ", format(1, 1, 0, 16)}, {"data", "12"}})
                             << "cannot be played" << 0 << 0 << QByteArray();
    // Cut after 12 bytes, the chunk lacks its last two fields, the frame size and the bits.
    QTest::newRow("short format") << wave({{"fmt ", mono16.left(12)}, {"data", "12"}})
                                  << "format chunk is too short" << 0 << 0 << QByteArray();
    QTest::newRow("no format") << wave({{"data", "12"}}) << "no format chunk" << 0 << 0
                               << QByteArray();
    QTest::newRow("no samples") << wave({{"fmt ", mono16}}) << "no samples" << 0 << 0
                                << QByteArray();
    // A length that claims gigabytes must be refused, not read past the end.
    QByteArray huge = wave({{"fmt ", mono16}, {"data", "1234"}});
    // The file ends with the 4-byte length of the data chunk and its 4 samples, so the length sits
    // 8 bytes before the end, at 40 of 48. The samples start at 44, and 44 + 0xFFFFFFF0 in 32 bits
    // wraps round to 28, which would seem to lie inside the file.
    qToLittleEndian<quint32>(0xFFFFFFF0u, huge.data() + huge.size() - 8);
    QTest::newRow("chunk past the end") << huge << "runs past the end" << 0 << 0 << QByteArray();
}

void TestSounds::readsPcmWaves()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, refusal);
    QString error;
    const std::optional<WaveSound> sound = readWaveSound(file, &error);
    // Refused rows end here; the zeros in their other columns are fillers and are not compared.
    if (!refusal.isEmpty()) {
        QVERIFY(!sound);
        QVERIFY2(error.contains(refusal), qPrintable(error));
        return;
    }
    QVERIFY2(sound, qPrintable(error));
    QTEST(int(sound->channels), "channels");
    QTEST(int(sound->bits), "bits");
    QTEST(sound->samples, "samples");
}

void TestSounds::playerPlaysAWholeSound()
{
    // Declared before the player, as the reports are, because the player's thread uses both until
    // the player is gone.
    LoggingDevice::Shared shared;
    QStringList reports;
    {
        SoundPlayer player([&](QString *) { return std::make_unique<LoggingDevice>(shared); },
                           [&](const QString &message) { reports.append(message); });
        player.start(QStringLiteral("NEWS"));
        // start() only hands the sound to the player's thread, so the log is complete only after
        // this wait.
        player.waitUntilIdle();
        QCOMPARE(shared.entries(), playedWhole(QStringLiteral("NEWS")));
        // Stopping a sound that has played out, or one that is not playing, does nothing.
        player.stop(QStringLiteral("NEWS"));
        player.stop(QStringLiteral("FRIENDS"));
        player.waitUntilIdle();
        QCOMPARE(shared.entries(), playedWhole(QStringLiteral("NEWS")));
    }
    // Read after the block has ended the player, when its thread can no longer add a report.
    QVERIFY2(reports.isEmpty(), qPrintable(reports.join('\n')));
}

void TestSounds::playerCutsOffASound_data()
{
    // A small command: the verb, then the name after the space. "destroy" stands alone.
    QTest::addColumn<QString>("how");
    // What the log must hold after the first sound has been cut off: the whole playing of the next
    // one, or nothing.
    QTest::addColumn<QStringList>("after");
    QTest::newRow("a new sound") << "start PRIVATE" << playedWhole(QStringLiteral("PRIVATE"));
    QTest::newRow("the same sound again")
        << "start FRIENDS" << playedWhole(QStringLiteral("FRIENDS"));
    QTest::newRow("stop") << "stop FRIENDS" << QStringList();
    QTest::newRow("the player goes") << "destroy" << QStringList();
}

void TestSounds::playerCutsOffASound()
{
    QFETCH(QString, how);
    QFETCH(QStringList, after);
    LoggingDevice::Shared shared;
    // Set before the player exists, so the very first write is already held.
    shared.gated = true;
    auto player = std::make_unique<SoundPlayer>(
        [&](QString *) { return std::make_unique<LoggingDevice>(shared); }, [](const QString &) {});
    player->start(QStringLiteral("FRIENDS"));
    // The player is in the middle of the sound: it has written its first piece.
    QVERIFY(shared.inWrite.tryAcquire(1, 10000));
    // With the thread held inside its first write the log cannot grow: it has the open and one
    // write.
    const QStringList begun = shared.entries();
    QCOMPARE(begun.size(), 2);
    if (how == QLatin1String("destroy")) {
        // The player waits for its thread, which the gate holds: open it from elsewhere.
        std::thread opener([&] {
            // The pause gives reset() time to tell the player to end. With the gate opened
            // earlier, the player could write further pieces and the log would not match.
            QThread::msleep(50);
            // One permit frees the held write; the others are there so that no later gated write
            // can hang the test.
            shared.gate.release(1000);
        });
        player.reset();
        // A std::thread must be joined before it is destroyed, or the program is terminated. This
        // one also uses shared, which has to be there until it is done.
        opener.join();
    } else {
        const QString name = how.section(' ', 1);
        if (how.startsWith(QLatin1String("start")))
            player->start(name);
        else
            player->stop(name);
        // The order matters. The request was made while the write was still held, so the player
        // finds it as soon as the write returns. The gate is switched off before it is opened, so
        // the first write of a new sound passes straight through.
        shared.gated = false;
        shared.gate.release(1000);
        player->waitUntilIdle();
    }
    // Cut off where it was: nothing more of it written, and what was written thrown away.
    const QStringList cutOff{QStringLiteral("flush"), QStringLiteral("close")};
    // For "stop FRIENDS" the whole log is open, one write, flush, close. There is no drain, which
    // would play out what was already written.
    QCOMPARE(shared.entries(), begun + cutOff + after);
}

void TestSounds::playerTellsWhatKeepsItQuietOnce()
{
    // No audio library: said once, however many sounds are asked for, and nothing plays.
    {
        QStringList reports;
        // Counts how often the player asks for a device.
        int made = 0;
        SoundPlayer player(
            [&](QString *error) -> std::unique_ptr<AudioDevice> {
                ++made;
                *error = QStringLiteral("the sound library libpulse-simple.so.0 could not be "
                                        "loaded: no such file");
                return nullptr;
            },
            [&](const QString &message) { reports.append(message); });
        for (const char *name : {"NEWS", "PRIVATE", "NEWS"}) {
            player.start(QString::fromLatin1(name));
            // Waiting after each start lets the player deal with every request; otherwise the next
            // could replace one it had not got to.
            player.waitUntilIdle();
        }
        // A device that could not be made is not asked for again, so the later sounds end quietly
        // without another attempt or report.
        QCOMPARE(made, 1);
        QCOMPARE(reports, QStringList{QStringLiteral("the sound library libpulse-simple.so.0 "
                                                     "could not be loaded: no such file")});
    }
    // No sound server: each sound tries again (a server may have started since), said once.
    {
        QStringList reports;
        LoggingDevice::Shared shared;
        shared.failOpen = QStringLiteral("no sound server to play on: Connection refused");
        SoundPlayer player([&](QString *) { return std::make_unique<LoggingDevice>(shared); },
                           [&](const QString &message) { reports.append(message); });
        player.start(QStringLiteral("FRIENDS"));
        player.waitUntilIdle();
        player.start(QStringLiteral("TOURNEY"));
        player.waitUntilIdle();
        // Both sounds failed to open with the same text, and it was passed on once.
        QCOMPARE(reports, QStringList{shared.failOpen});
        shared.failOpen.clear();
        player.start(QStringLiteral("TOURNEY"));
        player.waitUntilIdle();
        // Failed opens leave no entry, so the log holds only this last sound, played by the same
        // player that failed twice before.
        QCOMPARE(shared.entries(), playedWhole(QStringLiteral("TOURNEY")));
    }
}

void TestSounds::soundLibraryIsOpenedByTheFirstSound()
{
    // The lobby's own player: no audio library is loaded until a sound plays, and then the
    // sound server's library is opened (whether or not a server answers here).
    QVERIFY(!mapsHold("libpulse"));
    QVERIFY(!mapsHold("libQt6Multimedia"));
    QStringList reports;
    {
        Sounds sounds;
        // The default output must be a SoundPlayer; this check is what allows the static_cast
        // below.
        QVERIFY(dynamic_cast<SoundPlayer *>(sounds.output()));
        // Making the player must not load the library either; only the first sound does.
        QVERIFY(!mapsHold("libpulse"));
        sounds.playsounds(QStringLiteral("enteralert"));
        static_cast<SoundPlayer *>(sounds.output())->waitUntilIdle();
        QVERIFY(mapsHold("libpulse-simple.so"));
        // Not waited for: the block ends at once, so the player is destroyed with a sound just
        // asked for and has to end its thread all the same.
        sounds.playsounds(QStringLiteral("news"));
    }
    // A missing library is named.
    QString error;
    QVERIFY(!openPulseDevice("libpulse-simple-missing.so.0", &error));
    QVERIFY2(error.contains(QLatin1String("libpulse-simple-missing.so.0")), qPrintable(error));
}

QTEST_MAIN(TestSounds)
#include "tst_sounds.moc"
