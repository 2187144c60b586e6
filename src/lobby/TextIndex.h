#pragma once

#include <QHashFunctions>
#include <QString>

#include <utility>
#include <vector>

// A hash map from texts to values for the indexes that hold a whole server's players. Each
// slot keeps its key's hash, so a look-up compares texts only when the hashes agree: a miss,
// the common case when players arrive, costs no visit to any other text. Open addressing
// with linear probing, and deletion by shifting the following slots back.
//
// The hash is Qt's, seeded per process, so that chosen names cannot pile up in one place.
// The hash of a text for TextIndex: four UTF-16 units at a time through a multiply-and-fold
// step, keyed with Qt's per-process random seed and finished with a full avalanche. Qt's own
// text hash measured several times slower inside the lobby's room joins.
size_t textHash(QStringView text);

template <typename T>
class TextIndex
{
public:
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Entries it takes before it grows.
    qsizetype capacity() const { return qsizetype(m_slots.size() * 7 / 10); }

    void reserve(qsizetype entries)
    {
        if (entries > capacity())
            rehash(slotsFor(entries));
    }

    void clear()
    {
        m_slots.clear();
        m_size = 0;
    }

    T *find(const QString &key)
    {
        const qsizetype at = slotOf(key);
        return at < 0 ? nullptr : &m_slots[size_t(at)].value;
    }
    const T *find(const QString &key) const
    {
        const qsizetype at = slotOf(key);
        return at < 0 ? nullptr : &m_slots[size_t(at)].value;
    }
    bool contains(const QString &key) const { return find(key) != nullptr; }
    T value(const QString &key) const
    {
        const T *found = find(key);
        return found ? *found : T();
    }

    // The value for key, made (default) when there was none; inserted tells which.
    T &findOrInsert(const QString &key, bool *inserted = nullptr)
    {
        if ((m_size + 1) * 10 > qsizetype(m_slots.size()) * 7)
            rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        const size_t hash = hashOf(key);
        const size_t mask = m_slots.size() - 1;
        size_t at = hash & mask;
        for (;; at = (at + 1) & mask) {
            Slot &slot = m_slots[at];
            if (slot.hash == 0)
                break;
            if (slot.hash == hash && slot.key == key) {
                if (inserted)
                    *inserted = false;
                return slot.value;
            }
        }
        Slot &slot = m_slots[at];
        slot.hash = hash;
        slot.key = key;
        ++m_size;
        if (inserted)
            *inserted = true;
        return slot.value;
    }
    T &operator[](const QString &key) { return findOrInsert(key); }

    bool erase(const QString &key)
    {
        const qsizetype found = slotOf(key);
        if (found < 0)
            return false;
        const size_t mask = m_slots.size() - 1;
        size_t hole = size_t(found);
        // Pull back every following slot that may sit no earlier than the hole.
        for (size_t at = (hole + 1) & mask; m_slots[at].hash != 0; at = (at + 1) & mask) {
            const size_t home = m_slots[at].hash & mask;
            const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
            if (!stays) {
                m_slots[hole] = std::move(m_slots[at]);
                hole = at;
            }
        }
        m_slots[hole] = Slot();
        --m_size;
        return true;
    }

private:
    struct Slot
    {
        size_t hash = 0; // 0: empty
        QString key;
        T value{};
    };

    qsizetype slotOf(const QString &key) const
    {
        if (m_size == 0)
            return -1;
        const size_t hash = hashOf(key);
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot &slot = m_slots[at];
            if (slot.hash == 0)
                return -1;
            if (slot.hash == hash && slot.key == key)
                return qsizetype(at);
        }
    }

    static size_t slotsFor(qsizetype entries)
    {
        size_t count = 16;
        while (qsizetype(count * 7 / 10) < entries)
            count *= 2;
        return count;
    }

    static size_t hashOf(const QString &key)
    {
        const size_t hash = textHash(key);
        return hash == 0 ? 1 : hash;
    }

    void rehash(size_t count)
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(count));
        const size_t mask = count - 1;
        for (Slot &slot : old) {
            if (slot.hash == 0)
                continue;
            size_t at = slot.hash & mask;
            while (m_slots[at].hash != 0)
                at = (at + 1) & mask;
            m_slots[at] = std::move(slot);
        }
    }

    std::vector<Slot> m_slots;
    qsizetype m_size = 0;
};
