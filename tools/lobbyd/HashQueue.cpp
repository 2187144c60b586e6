/*
 * Runs jobs on a private thread pool, one per waiting address in turn. submit() files a job and
 * calls dispatch(); a finished job comes back as a queued call that frees its slot and dispatches
 * again. The queue's state is touched on this object's thread alone, without a lock, so submit()
 * must be called there.
 */
#include "HashQueue.h"

HashQueue::HashQueue(int threads, int maxWaiting, QObject *parent)
    : QObject(parent), m_maxWaiting(maxWaiting), m_maxWaitingPerAddress(qMax(1, maxWaiting / 4))
{
    m_pool.setMaxThreadCount(qMax(1, threads));
}

HashQueue::~HashQueue()
{
    m_pool.waitForDone();
}

bool HashQueue::submit(const QString &address, Work work, Done done, Wanted wanted)
{
    if (m_waitingCount >= m_maxWaiting)
        return false;
    // Looked up without operator[], so that a refusal leaves no empty entry behind. With
    // maxWaiting 512 the share is 128.
    const auto queued = m_waiting.constFind(address);
    if (queued != m_waiting.constEnd() && qsizetype(queued->size()) >= m_maxWaitingPerAddress)
        return false;
    std::deque<Job> &jobs = m_waiting[address];
    // An address stands in m_turns once, and only while it has jobs waiting.
    if (jobs.empty())
        m_turns.push_back(address);
    jobs.push_back({std::move(work), std::move(done), std::move(wanted)});
    ++m_waitingCount;
    dispatch();
    return true;
}

void HashQueue::dispatch()
{
    while (m_running < m_pool.maxThreadCount() && !m_turns.empty()) {
        const QString address = m_turns.front();
        m_turns.pop_front();
        const auto it = m_waiting.find(address);
        Job job = std::move(it->front());
        it->pop_front();
        --m_waitingCount;
        // The address goes to the back of the line if it has more work waiting.
        if (it->empty())
            m_waiting.erase(it);
        else
            m_turns.push_back(address);

        if (job.wanted && !job.wanted()) {
            // The job has already left the queue, so done() may call submit() again.
            job.done(QVariant());
            continue;
        }
        ++m_running;
        m_pool.start([this, work = std::move(job.work), done = std::move(job.done)] {
            QVariant result = work();
            QMetaObject::invokeMethod(
                this,
                [this, done, result = std::move(result)] {
                    --m_running;
                    done(result);
                    dispatch();
                },
                Qt::QueuedConnection);
        });
    }
}
