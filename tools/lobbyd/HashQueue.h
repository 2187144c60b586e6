#pragma once

#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <QVariant>

#include <deque>
#include <functional>

// Password hashing for clients that have not logged in yet: a few worker threads of its own,
// which the addresses with work waiting take in turn, so that one address sending attempt
// after attempt cannot make everybody else's login wait behind its queue; and a bound on the
// work waiting. Argon2id takes tens of milliseconds and tens of megabytes a hash, so the
// threads also bound the memory it takes.
class HashQueue : public QObject
{
    Q_OBJECT
public:
    using Work = std::function<QVariant()>;
    // Runs on the thread of this object with the result, or with an invalid value when the
    // work was skipped because it was no longer wanted.
    using Done = std::function<void(const QVariant &)>;
    using Wanted = std::function<bool()>;

    // One address may fill a quarter of the queue at most, so that a few addresses cannot
    // keep everybody else out of it.
    HashQueue(int threads, int maxWaiting, QObject *parent = nullptr);
    // Waits for the work under way; its results are not delivered.
    ~HashQueue() override;

    // Queues work for the address; false (and nothing queued) when the queue or the address's
    // share of it is full. `wanted` is asked when the work's turn comes.
    bool submit(const QString &address, Work work, Done done, Wanted wanted);
    int waiting() const { return m_waitingCount; }
    int running() const { return m_running; }

private:
    struct Job
    {
        Work work;
        Done done;
        Wanted wanted;
    };
    void dispatch();

    QThreadPool m_pool;
    int m_maxWaiting;
    int m_maxWaitingPerAddress;
    int m_waitingCount = 0;
    int m_running = 0;
    QHash<QString, std::deque<Job>> m_waiting;
    // Addresses with work waiting, in the order their turns come.
    std::deque<QString> m_turns;
};
