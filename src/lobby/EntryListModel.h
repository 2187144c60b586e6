#pragma once

#include "TextIndex.h"

#include <QAbstractListModel>
#include <QStringList>

#include <vector>

// A list of entry texts kept in order without regard to case, like a sorted list box, with
// an index from each entry's key to the entry so that finding a player among a whole
// server's players is a hash look-up.
//
// An entry is kept as two parts: its key's text (the player's name, which the other lists and
// the rooms tree share, or the whole entry) and the rest (":picture:room:" and the like),
// which many entries have alike and which is kept once for all of them. A row is a 32-bit
// number; the text of an entry is only made when it is asked for.
//
// Rows inserted with insertFirst stand above the sorted rows, newest first, until they are
// removed (a friend who came online, the sender of a waiting message).
//
// Between beginBatch and endBatch, changes are collected and the rows the views see stay as
// they were; endBatch sorts the collected entries once, merges them in and resets the model.
// Look-ups by key see every change at once. A burst of a whole server's records thus costs one
// sort and one repaint, not a search and a shift per record.
class EntryListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class KeyRule
    {
        // The player's name, the text before the first ":", compared exactly.
        PlayerName,
        // The whole entry, compared without regard to case.
        WholeEntryIgnoringCase
    };

    explicit EntryListModel(KeyRule rule, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // A view lays out every row of a list of a whole server's players: kept short.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override
    {
        return row >= 0 && size_t(row) < m_rows.size() && column == 0 && !parent.isValid()
                   ? createIndex(row, 0)
                   : QModelIndex();
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    KeyRule keyRule() const { return m_rule; }
    QString keyOf(const QString &entry) const;
    // The key a look-up text stands for: the name as it is, or the entry folded.
    QString lookupKey(const QString &text) const;

    // The number of entries, pending changes included.
    int count() const { return int(m_index.size()); }
    bool contains(const QString &text) const { return firstOf(text) != none; }
    // The entry for a name (or a whole entry, ignoring case); a null text when there is none.
    // With several, the one that stands first.
    QString find(const QString &text) const;
    // The same as its two parts, the key's text and the rest, without making the entry's
    // text; a null head when there is none. The parts stay valid until the next change.
    SplitText findParts(const QString &text) const;
    // The row of the first entry with that key, or -1. Ends a batch.
    int rowOf(const QString &text);
    QString entryAt(int row);
    // The entry of a row as the views show it, a batch's changes not yet among them (the row
    // a press in a view hit); does not end a batch.
    QString shownEntryAt(int row) const;
    QStringList entries();
    // Whether the entry for a name stands among the first rows (see insertFirst).
    bool isFirstRow(const QString &text) const;

    // Adds in sorted place.
    void add(const QString &entry);
    // The same, for a caller that has the entry's key (keyOf(entry)) at hand.
    void add(const QString &entry, const QString &key);
    // The same for an entry given as the key's text and the rest (for the player lists, the
    // name and ":picture:room:..."): the name's text is kept as given, shared with the caller.
    void addParts(const QString &head, QStringView tail);
    void addParts(const HashedText &head, QStringView tail);
    // Adds the entry unless one with its key is there already, which it then gives back; a
    // null text when it added.
    QString addIfAbsent(const QString &entry, const QString &key);
    // The same for an entry given in parts; gives back the parts of the entry already there
    // (see findParts), a null head when it added.
    SplitText addPartsIfAbsent(const HashedText &head, QStringView tail);
    void addEntries(const QStringList &entries);
    // Inserts as the first row, outside the sorted order.
    void insertFirst(const QString &entry);
    // The same for an entry given as its key's text and the rest (see addParts), so that a
    // name with a ":" of its own stays whole.
    void insertFirstParts(const QString &head, QStringView tail);
    // Removes the first entry with that key; false when there is none.
    bool remove(const QString &text);
    void removeRow(int row);
    void clear();

    void beginBatch();
    void endBatch();
    bool batching() const { return m_batching; }

    // The order of the sorted rows.
    static bool entryLess(const QString &left, const QString &right);

private:
    static constexpr quint32 none = TextIdIndex::none;
    void pinFirst(quint32 id);
    // In Entry::tail: the entry was taken out during a batch and waits for its end, when
    // the rows that still show it go.
    static constexpr quint32 goneBit = 0x80000000u;

    struct Entry
    {
        SharedText head;   // the key's text (the name), or the whole entry
        quint32 tail = 0;  // the rest of the text, a number into m_tails; goneBit
        quint32 stamp = 0; // when it was added: equal entries keep that order
    };
    // An entry per listed player: the name shared, the rest a number.
    static_assert(sizeof(Entry) <= 16);
    struct Tail
    {
        QString text;
        quint32 uses = 0;
    };
    // The entries by number, in chunks that never move: a list of a whole server's players
    // grows without copying its entries, and without room made ahead beyond one chunk.
    class Pool
    {
    public:
        Entry &operator[](quint32 id) { return m_chunks[id / chunk][id % chunk]; }
        const Entry &operator[](quint32 id) const { return m_chunks[id / chunk][id % chunk]; }
        quint32 size() const { return m_size; }
        quint32 append()
        {
            if (m_chunks.empty() || m_chunks.back().size() == chunk) {
                // The first chunk grows as a small list needs it; once a list is past it,
                // each chunk takes its whole room at once.
                m_chunks.emplace_back();
                if (m_chunks.size() > 1)
                    m_chunks.back().reserve(chunk);
            }
            m_chunks.back().emplace_back();
            return m_size++;
        }

    private:
        static constexpr quint32 chunk = 1024;
        std::vector<std::vector<Entry>> m_chunks;
        quint32 m_size = 0;
    };

    SplitText partsOf(quint32 id) const;
    QString textOf(quint32 id) const;
    bool less(quint32 left, quint32 right) const;
    size_t hashOfKey(QStringView key) const;
    // The hashes the text indexes file an entry and a rest under.
    size_t hashOfEntry(quint32 id) const;
    size_t hashOfTail(quint32 tail) const;
    bool hasKey(quint32 id, QStringView key) const;
    // The key's text of an entry and where its rest starts.
    qsizetype headLength(QStringView entry) const;

    quint32 firstOf(QStringView key) const { return firstOf(key, hashOfKey(key)); }
    quint32 firstOf(QStringView key, size_t hash) const;
    int rowOfId(quint32 id) const;
    quint32 make(const QString &head, QStringView tail)
    {
        return make(SharedText(head), tail, hashOfKey(head));
    }
    quint32 make(SharedText head, QStringView tail, size_t hash);
    quint32 make(const QString &entry);
    void release(quint32 id);
    quint32 tailOf(QStringView text);
    void releaseTail(quint32 tail);
    void unlist(quint32 id);
    // Puts an entry that is indexed already among the rows.
    void place(quint32 id);
    void packIfSparse();

    KeyRule m_rule;
    Pool m_pool; // free numbers in m_free
    std::vector<quint32> m_free;
    std::vector<Tail> m_tails; // 0 is the empty rest
    std::vector<quint32> m_freeTails;
    TextIdIndex m_tailIndex;
    TextIdIndex m_index; // every entry listed, by its key
    quint32 m_nextStamp = 0;

    std::vector<quint32> m_rows;
    int m_pinned = 0;

    // Batch state: the first rows as they will be, the entries to sort in, and the entries
    // taken out, which the views may still show until the batch ends.
    bool m_batching = false;
    bool m_batchChanged = false;
    std::vector<quint32> m_batchPinned;
    std::vector<quint32> m_pending;
    std::vector<quint32> m_gone;
};
