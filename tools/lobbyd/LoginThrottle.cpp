/*
 * Decides when a login attempt may start, putting it off further the more attempts have failed for
 * the same name or address. book reserves a start time and marks the attempt as pending in both
 * tables; failed, succeeded or dropped then ends it and takes that mark back. Each entry's nextMs
 * holds back later bookings, while pending and lastMs decide what prune and shrink may remove. The
 * class reads no clock: the caller passes the time in.
 */
#include "LoginThrottle.h"

#include <algorithm>
#include <vector>

qint64 LoginThrottle::delay(int count, int free) const
{
    if (count < free)
        return 0;
    // The delay doubles with each count from free on: with free 3 and a first delay of 1000 ms,
    // counts 3, 4 and 5 give 1000, 2000 and 4000. The shift stops at 30 to stay within the
    // integer's width.
    return qMin(m_limits.maxDelayMs, m_limits.firstDelayMs << qMin(count - free, 30));
}

std::optional<qint64> LoginThrottle::book(const QString &name, const QString &address, qint64 now)
{
    // Must come before the lookups, because erasing entries would invalidate their iterators.
    for (Table *table : {&m_names, &m_addresses})
        if (table->size() >= MaxEntries)
            shrink(*table, now);
    const auto byName = m_names.constFind(name);
    const auto byAddress = m_addresses.constFind(address);
    qint64 start = now;
    if (byName != m_names.constEnd())
        start = qMax(start, byName->nextMs);
    if (byAddress != m_addresses.constEnd())
        start = qMax(start, byAddress->nextMs);
    // Nothing has been written yet, so a refused attempt leaves no pending mark and needs no
    // closing call.
    if (start - now > m_limits.maxDelayMs)
        return std::nullopt;

    Entry &n = m_names[name];
    ++n.pending;
    // For a name, pending attempts count like failures, so parallel guesses gain nothing: 2
    // failures and this attempt give delay(3). An address counts failures alone, so players
    // sharing one do not slow each other by logging in together.
    n.nextMs = qMax(n.nextMs, start + delay(n.failures + n.pending, m_limits.freeByName));
    n.lastMs = now;
    Entry &a = m_addresses[address];
    ++a.pending;
    a.nextMs = qMax(a.nextMs, start + delay(a.failures, m_limits.freeByAddress));
    a.lastMs = now;
    return start;
}

void LoginThrottle::failed(const QString &name, const QString &address, qint64 now)
{
    // Uses find, not operator[], so that a late result does not bring back a removed entry.
    if (auto it = m_names.find(name); it != m_names.end()) {
        it->pending = qMax(0, it->pending - 1);
        ++it->failures;
        // The pending mark has just become a failure, so the sum is the same as before; the delay
        // now runs from the moment of failure.
        it->nextMs = qMax(it->nextMs, now + delay(it->failures + it->pending, m_limits.freeByName));
        it->lastMs = now;
    }
    if (auto it = m_addresses.find(address); it != m_addresses.end()) {
        it->pending = qMax(0, it->pending - 1);
        ++it->failures;
        it->nextMs = qMax(it->nextMs, now + delay(it->failures, m_limits.freeByAddress));
        it->lastMs = now;
    }
}

void LoginThrottle::succeeded(const QString &name, const QString &address)
{
    // The right password ends the count for the name; an address keeps its failures, or a
    // guesser could clear them by logging in to an account of his own now and then.
    if (auto it = m_names.find(name); it != m_names.end()) {
        // Other attempts for this name may still be pending. The entry then stays to count them,
        // with its failures and waiting time cleared.
        if (it->pending <= 1) {
            m_names.erase(it);
        } else {
            --it->pending;
            it->failures = 0;
            it->nextMs = 0;
        }
    }
    release(m_addresses, address);
}

// For an attempt that ended without a verdict: no failure is added, and the waiting time already
// booked stays.
void LoginThrottle::dropped(const QString &name, const QString &address)
{
    release(m_names, name);
    release(m_addresses, address);
}

void LoginThrottle::release(Table &table, const QString &key)
{
    if (auto it = table.find(key); it != table.end())
        it->pending = qMax(0, it->pending - 1);
}

void LoginThrottle::prune(qint64 now)
{
    for (Table *table : {&m_names, &m_addresses}) {
        for (auto it = table->begin(); it != table->end();) {
            // An entry goes only when nothing is pending, it is old enough and its waiting time is
            // over.
            if (it->pending == 0 && now - it->lastMs > ForgetMs && it->nextMs <= now)
                it = table->erase(it);
            else
                ++it;
        }
    }
}

// Makes room in a full table: the forgotten entries go, then the idle ones that were used
// longest ago, down to three quarters of the bound, so that this runs seldom.
void LoginThrottle::shrink(Table &table, qint64 now)
{
    for (auto it = table.begin(); it != table.end();) {
        if (it->pending == 0 && now - it->lastMs > ForgetMs)
            it = table.erase(it);
        else
            ++it;
    }
    const qsizetype target = MaxEntries * 3 / 4;
    if (table.size() <= target)
        return;
    std::vector<qint64> idle;
    idle.reserve(size_t(table.size()));
    for (const Entry &entry : std::as_const(table))
        if (entry.pending == 0)
            idle.push_back(entry.lastMs);
    const qsizetype excess = table.size() - target;
    // With every entry pending nothing may go, and the table stays above the target. The return
    // also keeps the index below from going under zero.
    if (idle.empty())
        return;
    // Index of the youngest entry that has to go: with 1000 entries, a target of 750 and 400 idle,
    // it is 249. nth_element puts the right time there without sorting everything.
    const size_t cut = size_t(qMin<qsizetype>(excess, qsizetype(idle.size())) - 1);
    std::nth_element(idle.begin(), idle.begin() + qsizetype(cut), idle.end());
    const qint64 cutoff = idle[cut];
    for (auto it = table.begin(); it != table.end();) {
        // Entries sharing the cutoff time all go, so slightly more than the excess may be removed.
        if (it->pending == 0 && it->lastMs <= cutoff)
            it = table.erase(it);
        else
            ++it;
    }
}
