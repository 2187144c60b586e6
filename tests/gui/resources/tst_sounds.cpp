// The alert sounds: the five resources, names without regard to case, and playsounds.
#include "Sounds.h"

#include <QFile>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QTest>
#include <QtEndian>

namespace {

// Records what the sounds layer asks the audio output to do.
class RecordingOutput : public SoundOutput
{
public:
    void start(const QString &resourceName) override { calls.append("start " + resourceName); }
    void stop(const QString &resourceName) override { calls.append("stop " + resourceName); }
    QStringList calls;
};

struct WaveFacts
{
    bool riff = false;
    quint16 format = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
    QByteArray samples;
};

// Reads the chunks of a RIFF WAVE file the way a player does: walk to "fmt " and "data".
WaveFacts readWave(const QByteArray &bytes)
{
    WaveFacts facts;
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return facts;
    if (qFromLittleEndian<quint32>(bytes.constData() + 4) != quint32(bytes.size() - 8))
        return facts;
    facts.riff = true;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const QByteArray body = bytes.mid(at + 8, length);
        if (id == "fmt " && body.size() >= 16) {
            facts.format = qFromLittleEndian<quint16>(body.constData());
            facts.channels = qFromLittleEndian<quint16>(body.constData() + 2);
            facts.rate = qFromLittleEndian<quint32>(body.constData() + 4);
            facts.bits = qFromLittleEndian<quint16>(body.constData() + 14);
        } else if (id == "data") {
            facts.samples = body;
        }
        at += 8 + length + (length & 1);
    }
    return facts;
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
    void playsThroughSoundEffectsWithoutAnAudioDevice();
};

void TestSounds::resourceIsAShortPcmWave_data()
{
    QTest::addColumn<QString>("name");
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
    const WaveFacts wave = readWave(bytes);
    QVERIFY(wave.riff);
    QCOMPARE(wave.format, quint16(1)); // PCM
    QCOMPARE(wave.channels, quint16(1));
    QCOMPARE(wave.rate, quint32(22050));
    QCOMPARE(wave.bits, quint16(16));
    const double seconds = wave.samples.size() / 2.0 / 22050;
    QVERIFY2(seconds >= 0.2 && seconds <= 0.8, qPrintable(QString::number(seconds)));

    // Audible, not clipped, and silent at the very end so it does not click when it stops.
    int peak = 0;
    const qsizetype count = wave.samples.size() / 2;
    for (qsizetype i = 0; i < count; ++i)
        peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(wave.samples.constData() + 2 * i))));
    QVERIFY2(peak > 8000, qPrintable(QString::number(peak)));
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

    auto *output = new RecordingOutput;
    Sounds sounds{std::unique_ptr<SoundOutput>(output)};
    QSignalSpy played(&sounds, &Sounds::played);
    sounds.playsounds(asked);
    if (stored.isEmpty()) {
        QVERIFY(output->calls.isEmpty());
        QCOMPARE(played.count(), 0);
    } else {
        QCOMPARE(output->calls, QStringList{"start " + stored});
        QCOMPARE(played.count(), 1);
        QCOMPARE(played.first().first().toString(), stored);
    }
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
    QCOMPARE(output->calls, (QStringList{"start FRIENDS", "stop FRIENDS", "start PRIVATE",
                                         "stop PRIVATE", "start PRIVATE"}));
    QCOMPARE(played.count(), 3);
    QCOMPARE(played.at(0).first().toString(), QStringLiteral("FRIENDS"));
    QCOMPARE(played.at(1).first().toString(), QStringLiteral("PRIVATE"));
    QCOMPARE(sounds.lastPlayed(), QStringLiteral("PRIVATE"));
}

void TestSounds::playsThroughSoundEffectsWithoutAnAudioDevice()
{
    // The real output on a machine that may have no sound card: the call returns, the
    // effect for each sound is made once with its resource, and nothing crashes.
    Sounds sounds;
    auto *output = dynamic_cast<EffectSoundOutput *>(sounds.output());
    QVERIFY(output);
    QVERIFY(!output->effect(QStringLiteral("NEWS")));
    sounds.playsounds(QStringLiteral("news"));
    QSoundEffect *news = output->effect(QStringLiteral("NEWS"));
    QVERIFY(news);
    QCOMPARE(news->source(), QUrl(QStringLiteral("qrc:/sounds/NEWS.wav")));
    // The file decodes, whether or not there is a device to play it on.
    QTRY_COMPARE(news->status(), QSoundEffect::Ready);
    sounds.playsounds(QStringLiteral("private"));
    QSoundEffect *privateSound = output->effect(QStringLiteral("PRIVATE"));
    QVERIFY(privateSound && privateSound != news);
    QVERIFY(!news->isPlaying());
    sounds.playsounds(QStringLiteral("news"));
    QCOMPARE(output->effect(QStringLiteral("NEWS")), news);
    QVERIFY(!privateSound->isPlaying());
}

QTEST_MAIN(TestSounds)
#include "tst_sounds.moc"
