/*
 * Keeps a list of texts for Qt views, sorted without regard to case below a block of pinned rows,
 * and finds entries by key through a hash index. An entry is a number into a pool that holds its
 * head and the number of its tail, a text shared by the entries that end alike; the rows are just
 * these numbers in shown order. Adding fills pool and index first and then gives the entry a row.
 * Between beginBatch and endBatch the rows stay as the views know them while changes gather, and
 * endBatch merges them in one reset. A number may be reused only after its entry has left both
 * index and rows.
 */
#include "EntryListModel.h"

#include <algorithm>

// Tail 0 is made here and stands for "no rest". It is shared without being counted and is never
// freed.
EntryListModel::EntryListModel(KeyRule rule, QObject *parent)
    : QAbstractListModel(parent), m_rule(rule), m_tails(1)
{
}

int EntryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant EntryListModel::data(const QModelIndex &index, int role) const
{
    // Stale or foreign indexes get an empty value. During a batch the old rows still have their
    // pool entries, so views can go on painting.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return textOf(m_rows[size_t(index.row())]);
    return {};
}

// ---- keys and texts ----

qsizetype EntryListModel::headLength(QStringView entry) const
{
    if (m_rule == KeyRule::WholeEntryIgnoringCase)
        return entry.size();
    // The colon belongs to the tail: "ann: away" has a head of length 3 and the tail ": away".
    // Without a colon the whole entry is the head.
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    return colon < 0 ? entry.size() : colon;
}

QString EntryListModel::keyOf(const QString &entry) const
{
    if (m_rule == KeyRule::PlayerName)
        return entry.left(headLength(entry));
    return entry.toCaseFolded();
}

QString EntryListModel::lookupKey(const QString &text) const
{
    return m_rule == KeyRule::PlayerName ? text : text.toCaseFolded();
}

// Has to agree with hasKey on what counts as equal. If two keys that hasKey takes for the same had
// different hashes, the index would miss one of them.
size_t EntryListModel::hashOfKey(QStringView key) const
{
    return m_rule == KeyRule::PlayerName ? textHash(key) : textHashIgnoringCase(key);
}

size_t EntryListModel::hashOfEntry(quint32 id) const
{
    return hashOfKey(m_pool[id].head);
}

size_t EntryListModel::hashOfTail(quint32 tail) const
{
    return textHash(m_tails[tail].text);
}

bool EntryListModel::hasKey(quint32 id, QStringView key) const
{
    const QStringView head = m_pool[id].head;
    if (m_rule == KeyRule::PlayerName)
        return sameText(head, key);
    return compareIgnoringCase({head, {}}, {key, {}}) == 0;
}

SplitText EntryListModel::partsOf(quint32 id) const
{
    const Entry &entry = m_pool[id];
    // The bit is masked off because an entry removed during a batch keeps its row, and so needs
    // its text, until the batch ends.
    return {entry.head, m_tails[entry.tail & ~goneBit].text};
}

QString EntryListModel::textOf(quint32 id) const
{
    const Entry &entry = m_pool[id];
    const quint32 tail = entry.tail & ~goneBit;
    return SplitText{entry.head, m_tails[tail].text}.toString();
}

// The order ignores case even where the key rule does not: the players "Ann" and "ann" are
// different keys but equal in order. Code that searches by order must therefore expect runs of
// equal entries.
bool EntryListModel::less(quint32 left, quint32 right) const
{
    return compareIgnoringCase(partsOf(left), partsOf(right)) < 0;
}

bool EntryListModel::entryLess(const QString &left, const QString &right)
{
    return compareIgnoringCase({left, {}}, {right, {}}) < 0;
}

// ---- the entries and their rests ----

quint32 EntryListModel::tailOf(QStringView text)
{
    if (text.isEmpty())
        return 0;
    // Equal rests are stored once with a use count: two players with ": away" share one tail with
    // uses 2.
    const size_t hash = textHash(text);
    const quint32 found = m_tailIndex.find(
        hash, [this, text](quint32 tail) { return sameText(m_tails[tail].text, text); });
    if (found != none) {
        ++m_tails[found].uses;
        return found;
    }
    quint32 tail;
    if (m_freeTails.empty()) {
        tail = quint32(m_tails.size());
        m_tails.emplace_back();
    } else {
        tail = m_freeTails.back();
        m_freeTails.pop_back();
    }
    m_tails[tail] = {text.toString(), 1};
    // The text is stored before this, because the index gets hashOfTail to work with and that
    // reads it from m_tails.
    m_tailIndex.insert(hash, tail, [this](quint32 id) { return hashOfTail(id); });
    return tail;
}

void EntryListModel::releaseTail(quint32 tail)
{
    // Tail 0 leaves before the count is touched; the others go on only when their last user is
    // gone.
    if (tail == 0 || --m_tails[tail].uses > 0)
        return;
    // Has to come before the text is cleared, since the hash is computed from it.
    m_tailIndex.erase(hashOfTail(tail), tail, [this](quint32 id) { return hashOfTail(id); });
    m_tails[tail].text = QString();
    m_freeTails.push_back(tail);
}

quint32 EntryListModel::make(SharedText head, QStringView tail, size_t hash)
{
    quint32 id;
    if (m_free.empty()) {
        id = m_pool.append();
    } else {
        id = m_free.back();
        m_free.pop_back();
    }
    // Stamps record the order of adding, which firstOf uses during a batch. With nothing listed
    // there is no order to keep, so counting starts again.
    if (m_index.isEmpty() && !m_batching)
        m_nextStamp = 0;
    m_pool[id] = {std::move(head), tailOf(tail), m_nextStamp++};
    // Only after the pool entry is filled, as hashOfEntry reads its head.
    m_index.insert(hash, id, [this](quint32 entry) { return hashOfEntry(entry); });
    return id;
}

quint32 EntryListModel::make(const QString &entry)
{
    const qsizetype length = headLength(entry);
    if (length == entry.size())
        return make(entry, {});
    return make(entry.left(length), QStringView(entry).mid(length));
}

// The caller must have called unlist first: this empties the head, and the entry could no longer
// be found in the index by its hash.
void EntryListModel::release(quint32 id)
{
    Entry &entry = m_pool[id];
    releaseTail(entry.tail & ~goneBit);
    entry = Entry();
    m_free.push_back(id);
}

void EntryListModel::unlist(quint32 id)
{
    m_index.erase(hashOfEntry(id), id, [this](quint32 entry) { return hashOfEntry(entry); });
}

// Numbers the entries anew in row order once most numbers are free, so that the pool is not
// kept at the size of the largest list it ever held. Only outside a batch, when every entry
// is among the rows.
void EntryListModel::packIfSparse()
{
    // Needs at least 1024 free numbers making up half the pool or more: with 3000 numbers, 1400
    // free ones change nothing and 1500 start the packing.
    if (m_batching || m_free.size() < 1024 || m_free.size() * 2 < m_pool.size())
        return;
    std::vector<quint32> renumbered(m_pool.size(), none);
    Pool pool;
    for (quint32 &id : m_rows) {
        renumbered[id] = pool.append();
        // The tail number moves along with the entry, so the use counts in m_tails stay right.
        pool[renumbered[id]] = std::move(m_pool[id]);
        id = renumbered[id];
    }
    m_index.renumber([&renumbered](quint32 id) { return renumbered[id]; });
    // The hashes come from the new pool, because the heads have been moved out of m_pool, which is
    // replaced only on the next line.
    m_index.squeeze([this, &pool](quint32 entry) { return hashOfKey(pool[entry].head); });
    m_pool = std::move(pool);
    // Each number in the new pool is in use, so none of the old free ones may be handed out again.
    std::vector<quint32>().swap(m_free);
    m_rows.shrink_to_fit();
}

// ---- look-ups ----

quint32 EntryListModel::firstOf(QStringView key, size_t hash) const
{
    const auto matches = [this, key](quint32 id) { return hasKey(id, key); };
    quint32 best = m_index.find(hash, matches);
    if (best == none)
        return none;
    // Usually there is no second match, and the costlier search for rows is skipped.
    quint32 next = m_index.find(hash, matches, best);
    if (next == none)
        return best;
    // Several entries have the key: the one that stands first, or while a batch hides the
    // rows, the one added first.
    int bestRow = m_batching ? -1 : rowOfId(best);
    for (; next != none; next = m_index.find(hash, matches, next)) {
        if (m_batching) {
            if (m_pool[next].stamp < m_pool[best].stamp)
                best = next;
            continue;
        }
        const int row = rowOfId(next);
        // The lower row wins, so a pinned entry goes before a sorted one with the same key. An
        // entry without a row does not displace one that has a row.
        if (bestRow < 0 || (row >= 0 && row < bestRow)) {
            bestRow = row;
            best = next;
        }
    }
    return best;
}

// Leaves a running batch open. The index is always up to date, so entries added in the batch are
// found and removed ones are not, whatever the views still show.
QString EntryListModel::find(const QString &text) const
{
    const quint32 id = firstOf(text);
    return id == none ? QString() : textOf(id);
}

SplitText EntryListModel::findParts(const QString &text) const
{
    const quint32 id = firstOf(text);
    return id == none ? SplitText() : partsOf(id);
}

int EntryListModel::rowOfId(quint32 id) const
{
    // Pinned rows are in no sorted order, so they are searched one by one.
    for (int row = 0; row < m_pinned; ++row)
        if (m_rows[size_t(row)] == id)
            return row;
    auto it = std::lower_bound(m_rows.cbegin() + m_pinned, m_rows.cend(), id,
                               [this](quint32 left, quint32 right) { return less(left, right); });
    // The binary search stops at the first entry equal in order, which need not be the one wanted:
    // for "ANN", "Ann", "ann" it lands on the first, and the walk goes on until the number matches
    // or the run ends.
    for (; it != m_rows.cend() && !less(id, *it); ++it)
        if (*it == id)
            return int(it - m_rows.cbegin());
    return -1;
}

int EntryListModel::rowOf(const QString &text)
{
    // A row number means something only once the pending changes are merged, so asking for one
    // ends the batch, which may reset the views.
    endBatch();
    const quint32 id = firstOf(text);
    return id == none ? -1 : rowOfId(id);
}

QString EntryListModel::entryAt(int row)
{
    endBatch();
    return shownEntryAt(row);
}

// Unlike entryAt this leaves a batch alone and gives what the views show now, removed entries
// included. A row out of range gives an empty text.
QString EntryListModel::shownEntryAt(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? textOf(m_rows[size_t(row)]) : QString();
}

QStringList EntryListModel::entries()
{
    endBatch();
    QStringList texts;
    texts.reserve(qsizetype(m_rows.size()));
    for (quint32 id : m_rows)
        texts.append(textOf(id));
    return texts;
}

// True for any pinned row, not just row 0. During a batch the working copy of the pinned block
// answers, as m_rows is out of date.
bool EntryListModel::isFirstRow(const QString &text) const
{
    const quint32 id = firstOf(text);
    if (id == none)
        return false;
    if (m_batching)
        return std::find(m_batchPinned.cbegin(), m_batchPinned.cend(), id) != m_batchPinned.cend();
    return std::find(m_rows.cbegin(), m_rows.cbegin() + m_pinned, id) != m_rows.cbegin() + m_pinned;
}

// ---- changes ----

void EntryListModel::add(const QString &entry)
{
    place(make(entry));
}

void EntryListModel::add(const QString &entry, const QString &key)
{
    // The key's text is kept as the caller has it (a player's name, shared); it is the name
    // the entry starts with, which may hold a ":" of its own.
    if (m_rule == KeyRule::PlayerName && entry.startsWith(key))
        place(make(key, QStringView(entry).mid(key.size())));
    else
        add(entry);
}

void EntryListModel::addParts(const QString &head, QStringView tail)
{
    // Under the other rule the key is the whole text, so the parts have to be joined before they
    // are stored.
    if (m_rule == KeyRule::PlayerName)
        place(make(head, tail));
    else
        add(SplitText{head, tail}.toString());
}

// Returns the entry that was in the way, or an empty text once the new one has been added.
QString EntryListModel::addIfAbsent(const QString &entry, const QString &key)
{
    const quint32 id = firstOf(key);
    if (id != none)
        return textOf(id);
    add(entry, key);
    return {};
}

void EntryListModel::addParts(const HashedText &head, QStringView tail)
{
    if (m_rule == KeyRule::PlayerName)
        place(make(head.keep(), tail, head.hash));
    else
        addParts(head.text, tail);
}

SplitText EntryListModel::addPartsIfAbsent(const HashedText &head, QStringView tail)
{
    // A name is hashed as a player's name is: the caller's hash serves.
    const size_t hash = m_rule == KeyRule::PlayerName ? head.hash : hashOfKey(head.text);
    const quint32 id = firstOf(head.text, hash);
    if (id != none)
        return partsOf(id);
    if (m_rule == KeyRule::PlayerName)
        place(make(head.keep(), tail, hash));
    else
        addParts(head.text, tail);
    return {};
}

void EntryListModel::place(quint32 id)
{
    // The entry is in the index already and can be found; only its row waits for endBatch.
    if (m_batching) {
        m_pending.push_back(id);
        m_batchChanged = true;
        return;
    }
    // After any equal entries, as a list box adds them.
    const auto at =
        std::upper_bound(m_rows.cbegin() + m_pinned, m_rows.cend(), id,
                         [this](quint32 left, quint32 right) { return less(left, right); });
    const int row = int(at - m_rows.cbegin());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(at, id);
    endInsertRows();
}

void EntryListModel::addEntries(const QStringList &entries)
{
    // Inside a caller's batch the entries simply join it; ending it here would merge the caller's
    // changes too early.
    const bool own = !m_batching;
    if (own)
        beginBatch();
    for (const QString &entry : entries)
        add(entry);
    if (own)
        endBatch();
}

void EntryListModel::insertFirst(const QString &entry)
{
    pinFirst(make(entry));
}

void EntryListModel::insertFirstParts(const QString &head, QStringView tail)
{
    if (m_rule == KeyRule::PlayerName)
        pinFirst(make(head, tail));
    else
        insertFirst(SplitText{head, tail}.toString());
}

void EntryListModel::pinFirst(quint32 id)
{
    if (m_batching) {
        // The newest goes to the front here as well: pinning A and then B gives B, A.
        m_batchPinned.insert(m_batchPinned.begin(), id);
        m_batchChanged = true;
        return;
    }
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.insert(m_rows.begin(), id);
    ++m_pinned;
    endInsertRows();
}

// Takes away only the entry firstOf picks; others with the same key stay.
bool EntryListModel::remove(const QString &text)
{
    const quint32 id = firstOf(text);
    if (id == none)
        return false;
    if (!m_batching) {
        const int row = rowOfId(id);
        if (row >= 0) {
            removeRow(row);
        } else {
            unlist(id);
            release(id);
        }
        return true;
    }
    // The views may still show it: it goes when the batch ends.
    unlist(id);
    m_batchChanged = true;
    // endBatch copies the pinned block without looking at the gone mark, so the entry must leave
    // it here. Sorted and pending entries are filtered by the mark.
    const auto pinned = std::find(m_batchPinned.begin(), m_batchPinned.end(), id);
    if (pinned != m_batchPinned.end())
        m_batchPinned.erase(pinned);
    m_pool[id].tail |= goneBit;
    // The number is set aside, not freed: a new entry taking it now would show up in the old
    // entry's row.
    m_gone.push_back(id);
    return true;
}

void EntryListModel::removeRow(int row)
{
    // The row is counted in the merged list, which can differ from what was shown a moment before.
    endBatch();
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    const quint32 id = m_rows[size_t(row)];
    unlist(id);
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    if (row < m_pinned)
        --m_pinned;
    endRemoveRows();
    // Released after the views have been told, and packed last, since packing renumbers the
    // entries and makes any number held from before useless.
    release(id);
    packIfSparse();
}

void EntryListModel::clear()
{
    m_index.clear();
    if (m_batching) {
        // Everything goes at the batch's end; the views show the old rows until then.
        auto drop = [this](quint32 id) {
            // Pinned entries stand in m_rows and m_batchPinned, and some may have been removed
            // earlier in the batch. The mark keeps each from being listed twice, which would free
            // its number twice and give it to two entries.
            if (!(m_pool[id].tail & goneBit)) {
                m_pool[id].tail |= goneBit;
                m_gone.push_back(id);
            }
        };
        for (quint32 id : m_rows)
            drop(id);
        for (quint32 id : m_pending)
            drop(id);
        for (quint32 id : m_batchPinned)
            drop(id);
        m_pending.clear();
        m_batchPinned.clear();
        m_batchChanged = true;
        return;
    }
    // With no rows shown there is nothing to tell the views, so no reset is sent.
    const bool shown = !m_rows.empty();
    if (shown)
        beginResetModel();
    std::vector<quint32>().swap(m_rows);
    m_pinned = 0;
    m_pool = Pool();
    std::vector<quint32>().swap(m_free);
    // The empty tail 0 has to be there again before the next entry is made.
    m_tails.assign(1, Tail());
    std::vector<quint32>().swap(m_freeTails);
    m_tailIndex.clear();
    if (shown)
        endResetModel();
}

void EntryListModel::beginBatch()
{
    // Batches do not nest: a second begin changes nothing, and the first endBatch ends it.
    if (m_batching)
        return;
    m_batching = true;
    m_batchChanged = false;
    m_batchPinned.assign(m_rows.cbegin(), m_rows.cbegin() + m_pinned);
    m_pending.clear();
    m_gone.clear();
}

void EntryListModel::endBatch()
{
    if (!m_batching)
        return;
    // Cleared first, so that a view asking for rows during the reset does not start the merge
    // again, and so that packIfSparse can act at the end.
    m_batching = false;
    // A batch without changes sends no reset, which would cost the views their selection.
    if (!m_batchChanged) {
        std::vector<quint32>().swap(m_batchPinned);
        return;
    }

    // Sort the new entries once. A number made of the first folded units past the prefix
    // they all share decides most comparisons; equal texts keep the order they came in.
    const auto gone = [this](quint32 id) { return (m_pool[id].tail & goneBit) != 0; };
    // Entries added and removed within the same batch go before the keys are made, so they have no
    // say in the shared prefix.
    std::erase_if(m_pending, gone);
    const FoldedSortKeys keys(qsizetype(m_pending.size()),
                              [this](qsizetype i) { return partsOf(m_pending[size_t(i)]); });
    struct Fresh
    {
        FoldedSortKeys::Key key;
        quint32 id;
    };
    std::vector<Fresh> fresh;
    fresh.reserve(m_pending.size());
    for (quint32 id : m_pending)
        fresh.push_back({keys.key(partsOf(id)), id});
    std::vector<quint32>().swap(m_pending);
    const qsizetype shared = keys.shared();
    // Settles what the keys leave open; it starts behind the shared prefix, which cannot differ.
    sortByFoldedKeys(fresh, [this, shared](const Fresh &a, const Fresh &b) {
        return compareIgnoringCase(partsOf(a.id), partsOf(b.id), shared) < 0;
    });

    // Merge; an entry already listed goes before a new one that compares equal.
    std::vector<quint32> rows;
    // An upper bound, as removed rows are still counted: 10 rows with 2 pinned, 2 in the new
    // pinned block and 3 new entries make 2 + 8 + 3 = 13.
    rows.reserve(m_batchPinned.size() + (m_rows.size() - size_t(m_pinned)) + fresh.size());
    rows.insert(rows.end(), m_batchPinned.cbegin(), m_batchPinned.cend());
    // Skips the pinned block by its old size, so m_pinned must not change before the merge is
    // done. A pinned entry that was removed is thus not met again.
    auto old = m_rows.cbegin() + m_pinned;
    auto next = fresh.cbegin();
    for (;;) {
        while (old != m_rows.cend() && gone(*old))
            ++old;
        if (old == m_rows.cend() && next == fresh.cend())
            break;
        // A new entry goes first only when it is strictly less: an old "Bob" stays ahead of a new
        // "bob", the same order place() gives.
        if (next == fresh.cend() || (old != m_rows.cend() && !less(next->id, *old)))
            rows.push_back(*old++);
        else
            rows.push_back((next++)->id);
    }
    std::vector<Fresh>().swap(fresh);

    // The new rows are complete by now, so the list changes only between the two reset calls, as
    // Qt's models require.
    beginResetModel();
    m_rows.swap(rows);
    m_pinned = int(m_batchPinned.size());
    endResetModel();
    // Only now does no row refer to these entries any more, so their numbers can be used again.
    for (quint32 id : m_gone)
        release(id);
    std::vector<quint32>().swap(m_gone);
    std::vector<quint32>().swap(m_batchPinned);
    packIfSparse();
}
