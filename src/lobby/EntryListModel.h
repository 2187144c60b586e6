#pragma once

#include "TextIndex.h"

#include <QAbstractListModel>
#include <QHash>
#include <QMultiHash>
#include <QStringList>

// A list of entry texts kept in order without regard to case, like a sorted list box, with
// an index from each entry's key to the entry so that finding a player among a whole
// server's players is a hash look-up.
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
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    KeyRule keyRule() const { return m_rule; }
    QString keyOf(const QString &entry) const;
    // The key a look-up text stands for: the name as it is, or the entry folded.
    QString lookupKey(const QString &text) const;

    // The number of entries, pending changes included.
    int count() const { return int(m_index.size() + m_more.size()); }
    bool contains(const QString &text) const { return m_index.contains(lookupKey(text)); }
    // The entry for a name (or a whole entry, ignoring case); a null text when there is none.
    // With several, the one that stands first.
    QString find(const QString &text) const;
    // The row of the first entry with that key, or -1. Ends a batch.
    int rowOf(const QString &text);
    QString entryAt(int row);
    // The entry of a row as the views show it, a batch's changes not yet among them (the row
    // a press in a view hit); does not end a batch.
    QString shownEntryAt(int row) const { return m_rows.value(row); }
    QStringList entries();

    // Adds in sorted place.
    void add(const QString &entry);
    // The same, for a caller that has the entry's key (keyOf(entry)) at hand.
    void add(const QString &entry, const QString &key);
    // Adds the entry unless one with its key is there already, which it then gives back; a
    // null text when it added.
    QString addIfAbsent(const QString &entry, const QString &key);
    // Room for this many entries in all, so that a burst of them does not grow the index
    // step by step.
    void reserve(qsizetype entries);
    void addEntries(const QStringList &entries);
    // Inserts as the first row, outside the sorted order.
    void insertFirst(const QString &entry);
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
    int rowOfEntry(const QString &entry) const;
    QString firstOf(const QString &key) const;
    void remember(const QString &key, const QString &entry);
    // Puts an entry that is remembered already among the rows.
    void place(const QString &entry);
    void forget(const QString &key, const QString &entry);

    KeyRule m_rule;
    QStringList m_rows;
    int m_pinned = 0;
    // An entry for each key; entries whose key is taken already wait in m_more.
    TextIndex<QString> m_index;
    QMultiHash<QString, QString> m_more;

    // Batch state: the first rows as they will be, the sorted entries still to merge in, and
    // how many copies of an entry text are to be dropped from the merge.
    bool m_batching = false;
    bool m_batchChanged = false;
    bool m_dropCommitted = false;
    QStringList m_batchPinned;
    QStringList m_pending;
    QHash<QString, int> m_dropped;
};
