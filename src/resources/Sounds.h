#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// Where the sounds go. The lobby plays through a SoundPlayer; tests put a recorder here so
// they can see what was started and stopped without an audio device.
class SoundOutput
{
public:
    virtual ~SoundOutput() = default;
    // Starts the sound and returns at once.
    virtual void start(const QString &resourceName) = 0;
    virtual void stop(const QString &resourceName) = 0;
};

// The lobby's alert sounds: "friends", "enteralert", "news", "private" and "tourney", stored
// under upper-case names and asked for in any case.
class Sounds : public QObject
{
    Q_OBJECT
public:
    explicit Sounds(QObject *parent = nullptr);
    explicit Sounds(std::unique_ptr<SoundOutput> output, QObject *parent = nullptr);
    ~Sounds() override;

    // The stored names, upper case.
    static QStringList names();
    // The stored name that matches without regard to case, or an empty string.
    static QString resourceName(const QString &name);
    // The resource file of a sound (":/sounds/NAME.wav"), or an empty string for an unknown name.
    static QString resourcePath(const QString &name);

    // Starts the named sound and returns at once; a sound still playing is cut off. An unknown
    // name does nothing.
    void playsounds(const QString &name);

    // The stored name of the last sound started, empty before the first.
    QString lastPlayed() const { return m_current; }
    SoundOutput *output() const { return m_output.get(); }

signals:
    void played(const QString &resourceName);

private:
    std::unique_ptr<SoundOutput> m_output;
    QString m_current;
};
