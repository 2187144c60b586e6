#pragma once

#include <QChar>
#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

// Texts as the indexes of a whole server's players hold, hash, compare and sort them.

// The hash of a text for the indexes: four UTF-16 units at a time through a multiply-and-fold
// step, keyed with Qt's per-process random seed (so that chosen names cannot pile up in one
// place) and finished with a full avalanche. Qt's own text hash measured several times slower
// inside the lobby's room joins.
size_t textHash(QStringView text);

// A text kept by the lists and trees that hold a whole server's players, shared among them:
// one allocation with a count of its holders, held through one pointer where a QString
// handle takes three. Only the thread that made it touches it.
class SharedText
{
public:
    SharedText() = default;
    // A copy of the text; never null, even when the text is empty.
    explicit SharedText(QStringView text);
    SharedText(const SharedText &other) noexcept : m_data(other.m_data)
    {
        if (m_data)
            ++m_data->holders;
    }
    SharedText(SharedText &&other) noexcept : m_data(std::exchange(other.m_data, nullptr)) {}
    SharedText &operator=(const SharedText &other) noexcept
    {
        SharedText(other).swap(*this);
        return *this;
    }
    SharedText &operator=(SharedText &&other) noexcept
    {
        SharedText(std::move(other)).swap(*this);
        return *this;
    }
    ~SharedText() { release(); }
    void swap(SharedText &other) noexcept { std::swap(m_data, other.m_data); }

    bool isNull() const { return !m_data; }
    QStringView view() const
    {
        return m_data ? QStringView(reinterpret_cast<const char16_t *>(m_data + 1), m_data->size)
                      : QStringView();
    }
    operator QStringView() const { return view(); }
    QString toString() const { return view().toString(); }

private:
    struct Data
    {
        qsizetype size;
        quint32 holders;
    };
    void release() noexcept;

    Data *m_data = nullptr;
};

// A text with its textHash, for a caller that hands one text to several indexes. It refers to
// the text, which must outlive it: made and used within one call. With shared, the lists and
// trees keep that copy of the text rather than each making its own.
struct HashedText
{
    explicit HashedText(const QString &text) : text(text), hash(textHash(text)) {}
    HashedText(const QString &text, const SharedText &shared)
        : text(text), hash(textHash(text)), shared(&shared)
    {
    }
    // The text to keep: the shared copy, or a new one.
    SharedText keep() const { return shared ? *shared : SharedText(text); }
    const QString &text;
    const size_t hash;
    const SharedText *shared = nullptr;
};

// The same over the text folded as QString::compare(..., Qt::CaseInsensitive) folds it, so that
// texts equal without regard to case hash alike.
size_t textHashIgnoringCase(QStringView text);

// One unit of a text folded as QString::compare(..., Qt::CaseInsensitive) folds it; before is
// the unit in front of it (a low surrogate folds together with its high surrogate).
inline char16_t foldedUnit(char16_t unit, char16_t before)
{
    if (unit < 0x80)
        return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
    if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(before))
        return QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(before, unit)));
    if (QChar::isSurrogate(unit))
        return unit;
    return QChar::toCaseFolded(unit);
}

// A text given as two parts, compared without regard to case as their joined text would be by
// QString::compare(..., Qt::CaseInsensitive), without joining them.
struct SplitText
{
    QStringView head;
    QStringView tail;

    qsizetype size() const { return head.size() + tail.size(); }
    char16_t at(qsizetype i) const
    {
        return i < head.size() ? head.utf16()[i] : tail.utf16()[i - head.size()];
    }
    QString toString() const
    {
        QString text;
        text.reserve(size());
        return text.append(head).append(tail);
    }
};
// textHash of the joined text, without joining it.
size_t textHash(const SplitText &text);

// Equality by a plain loop: the texts compared while a burst of records is read are a few
// units long, too short to gain from the library's vector compare, which costs more here.
inline bool sameText(QStringView left, QStringView right)
{
    if (left.size() != right.size())
        return false;
    const char16_t *a = left.utf16();
    const char16_t *b = right.utf16();
    for (qsizetype i = 0; i < left.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
inline bool sameText(QStringView left, const SplitText &right)
{
    return left.size() == right.size() && sameText(left.first(right.head.size()), right.head) &&
           sameText(left.sliced(right.head.size()), right.tail);
}
// Negative, zero or positive as left sorts before, with or after right; from is a count of
// leading units both are known to share already (folded).
int compareIgnoringCase(const SplitText &left, const SplitText &right, qsizetype from = 0);

// Keys for sorting many texts without regard to case: the first eight folded units after the
// prefix every text of the batch shares, in two numbers that order as the texts do as far as
// they reach. Equal keys leave the order to compareIgnoringCase from the shared prefix on.
class FoldedSortKeys
{
public:
    struct Key
    {
        quint64 high = 0; // units 1 to 4
        quint64 low = 0;  // units 5 to 8
    };

    // textAt(i) gives text i of the count texts of the batch.
    template <typename TextAt> FoldedSortKeys(qsizetype count, TextAt &&textAt)
    {
        if (count == 0)
            return;
        const SplitText first = textAt(0);
        m_shared = first.size();
        for (qsizetype i = 1; i < count && m_shared > 0; ++i)
            m_shared = sharedPrefix(first, textAt(i), m_shared);
    }

    qsizetype shared() const { return m_shared; }
    Key key(const SplitText &text) const;

private:
    static qsizetype sharedPrefix(const SplitText &first, const SplitText &text, qsizetype limit);

    qsizetype m_shared = 0;
};

// Sorts items, each with a FoldedSortKeys::Key in member key, by their keys and, where the
// keys are equal, by tieLess; items that compare equal keep their order. The first halves of
// the keys are sorted in linear passes over their bytes, least significant first (the bytes
// every key has alike are skipped), the rest only within the runs of equal first halves,
// which are short.
template <typename Item, typename TieLess>
void sortByFoldedKeys(std::vector<Item> &items, TieLess &&tieLess)
{
    const size_t count = items.size();
    if (count > 64) {
        std::vector<std::array<quint32, 256>> counts(8);
        for (const Item &item : items)
            for (int pass = 0; pass < 8; ++pass)
                ++counts[size_t(pass)][(item.key.high >> (8 * pass)) & 0xFF];
        std::vector<Item> other(count);
        for (int pass = 0; pass < 8; ++pass) {
            std::array<quint32, 256> &bucket = counts[size_t(pass)];
            if (bucket[(items.front().key.high >> (8 * pass)) & 0xFF] == count)
                continue; // one value for every key
            quint32 start = 0;
            for (quint32 &at : bucket)
                start += std::exchange(at, start);
            for (const Item &item : items)
                other[bucket[(item.key.high >> (8 * pass)) & 0xFF]++] = item;
            items.swap(other);
        }
    } else {
        std::stable_sort(items.begin(), items.end(),
                         [](const Item &a, const Item &b) { return a.key.high < b.key.high; });
    }
    const auto less = [&tieLess](const Item &a, const Item &b) {
        return a.key.low != b.key.low ? a.key.low < b.key.low : tieLess(a, b);
    };
    for (size_t from = 0; from < count;) {
        size_t to = from + 1;
        while (to < count && items[to].key.high == items[from].key.high)
            ++to;
        if (to - from <= 16) {
            // Short runs, the usual, by insertion: stable, and nothing to allocate.
            for (size_t at = from + 1; at < to; ++at) {
                Item item = std::move(items[at]);
                size_t hole = at;
                for (; hole > from && less(item, items[hole - 1]); --hole)
                    items[hole] = std::move(items[hole - 1]);
                items[hole] = std::move(item);
            }
        } else {
            std::stable_sort(items.begin() + qsizetype(from), items.begin() + qsizetype(to), less);
        }
        from = to;
    }
}

// An index from texts to items the caller keeps and numbers (32 bits), for the lists and
// trees that hold a whole server's players. Each slot holds an item's number and one byte of
// its text's hash (a tag that spares nearly every visit to an item whose text differs), 5
// bytes, and the texts stay with the items: a look-up asks the caller whether a numbered item
// has the text sought. Several items may share a text. Open addressing with linear probing,
// deletion by shifting the following slots back; the table holds at most four entries in
// five slots. Where slots move (growing, erasing), the index asks the caller for the hash of
// an item's text (a call hashOf(id) -> size_t) rather than keeping it.
class TextIdIndex
{
public:
    static constexpr quint32 none = 0xFFFFFFFFu;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Empties the index and gives its memory back.
    void clear()
    {
        std::vector<quint32>().swap(m_ids);
        std::vector<quint8>().swap(m_tags);
        m_size = 0;
    }

    // Files item id (not none) under the text whose textHash is hash.
    template <typename HashOf> void insert(size_t hash, quint32 id, HashOf &&hashOf)
    {
        if ((m_size + 1) * 5 > qsizetype(m_ids.size()) * 4)
            rehash(m_ids.empty() ? 16 : m_ids.size() * 2, hashOf);
        place(hash, id);
        ++m_size;
    }

    // The first item filed under hash that matches (a call matches(id) -> bool tells), none
    // when there is none. With from (an earlier answer), the next one after it.
    template <typename Matches>
    quint32 find(size_t hash, Matches &&matches, quint32 from = none) const
    {
        if (m_size == 0)
            return none;
        const quint8 tag = tagOf(hash);
        const size_t mask = m_ids.size() - 1;
        size_t at = hash & mask;
        if (from != none) {
            for (; m_ids[at] != from; at = (at + 1) & mask) {
                if (m_ids[at] == none)
                    return none;
            }
            at = (at + 1) & mask;
        }
        for (;; at = (at + 1) & mask) {
            const quint32 id = m_ids[at];
            if (id == none)
                return none;
            if (m_tags[at] == tag && matches(id))
                return id;
        }
    }

    // Takes item id, filed under hash, out; false when it is not there.
    template <typename HashOf> bool erase(size_t hash, quint32 id, HashOf &&hashOf)
    {
        if (m_size == 0)
            return false;
        const size_t mask = m_ids.size() - 1;
        size_t hole = hash & mask;
        for (; m_ids[hole] != id; hole = (hole + 1) & mask) {
            if (m_ids[hole] == none)
                return false;
        }
        // Pull back every following slot that may sit no earlier than the hole.
        for (size_t at = (hole + 1) & mask; m_ids[at] != none; at = (at + 1) & mask) {
            const size_t home = hashOf(m_ids[at]) & mask;
            const bool stays =
                hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
            if (!stays) {
                m_ids[hole] = m_ids[at];
                m_tags[hole] = m_tags[at];
                hole = at;
            }
        }
        m_ids[hole] = none;
        m_tags[hole] = 0;
        --m_size;
        return true;
    }

    // Gives back the slots beyond what the entries need (never while a walk of equal texts
    // through find(..., from) goes on: their order may change).
    template <typename HashOf> void squeeze(HashOf &&hashOf)
    {
        if (m_ids.size() > slotsFor(m_size) * 2)
            rehash(slotsFor(m_size), hashOf);
    }

    // Gives every item a new number (renumbered(id) -> id), as after the items are packed.
    template <typename Renumbered> void renumber(Renumbered &&renumbered)
    {
        for (quint32 &id : m_ids)
            if (id != none)
                id = renumbered(id);
    }

private:
    // The byte of the hash the slots keep: the top one, as the low ones choose the slot.
    static quint8 tagOf(size_t hash) { return quint8(quint64(hash) >> 56); }

    static size_t slotsFor(qsizetype entries)
    {
        size_t count = 16;
        while (qsizetype(count * 4 / 5) < entries)
            count *= 2;
        return count;
    }

    void place(size_t hash, quint32 id)
    {
        const size_t mask = m_ids.size() - 1;
        size_t at = hash & mask;
        while (m_ids[at] != none)
            at = (at + 1) & mask;
        m_ids[at] = id;
        m_tags[at] = tagOf(hash);
    }

    template <typename HashOf> void rehash(size_t count, HashOf &hashOf)
    {
        const std::vector<quint32> old = std::exchange(m_ids, std::vector<quint32>(count, none));
        m_tags.assign(count, 0);
        for (const quint32 id : old)
            if (id != none)
                place(hashOf(id), id);
    }

    std::vector<quint32> m_ids; // none: empty
    std::vector<quint8> m_tags;
    qsizetype m_size = 0;
};

// A hash map from texts to values. Each slot keeps its key's hash, so a look-up compares
// texts only when the hashes agree: a miss costs no visit to any other text. Open addressing
// with linear probing, and deletion by shifting the following slots back.
template <typename T> class TextIndex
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
            const bool stays =
                hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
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
