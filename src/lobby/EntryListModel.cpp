#include "EntryListModel.h"

#include <algorithm>
#include <vector>

EntryListModel::EntryListModel(KeyRule rule, QObject *parent)
    : QAbstractListModel(parent), m_rule(rule)
{
}

int EntryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant EntryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_rows.at(index.row());
    return {};
}

QString EntryListModel::keyOf(const QString &entry) const
{
    if (m_rule == KeyRule::PlayerName) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        return colon < 0 ? entry : entry.left(colon);
    }
    return entry.toCaseFolded();
}

QString EntryListModel::lookupKey(const QString &text) const
{
    return m_rule == KeyRule::PlayerName ? text : text.toCaseFolded();
}

bool EntryListModel::entryLess(const QString &left, const QString &right)
{
    return QString::compare(left, right, Qt::CaseInsensitive) < 0;
}

QString EntryListModel::firstOf(const QString &key) const
{
    const QString *first = m_index.find(key);
    if (!first)
        return {};
    QString best = *first;
    if (m_batching || m_more.isEmpty())
        return best;
    auto more = m_more.constFind(key);
    if (more == m_more.constEnd())
        return best;
    int bestRow = rowOfEntry(best);
    for (; more != m_more.constEnd() && more.key() == key; ++more) {
        const int row = rowOfEntry(more.value());
        if (bestRow < 0 || (row >= 0 && row < bestRow)) {
            bestRow = row;
            best = more.value();
        }
    }
    return best;
}

QString EntryListModel::find(const QString &text) const
{
    return firstOf(lookupKey(text));
}

int EntryListModel::rowOfEntry(const QString &entry) const
{
    for (int row = 0; row < m_pinned; ++row)
        if (m_rows.at(row) == entry)
            return row;
    auto it = std::lower_bound(m_rows.cbegin() + m_pinned, m_rows.cend(), entry, entryLess);
    for (; it != m_rows.cend() && !entryLess(entry, *it); ++it)
        if (*it == entry)
            return int(it - m_rows.cbegin());
    return -1;
}

int EntryListModel::rowOf(const QString &text)
{
    endBatch();
    const QString entry = find(text);
    return entry.isNull() ? -1 : rowOfEntry(entry);
}

QString EntryListModel::entryAt(int row)
{
    endBatch();
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QString();
}

QStringList EntryListModel::entries()
{
    endBatch();
    return m_rows;
}

void EntryListModel::remember(const QString &key, const QString &entry)
{
    bool inserted = false;
    QString &slot = m_index.findOrInsert(key, &inserted);
    if (inserted)
        slot = entry;
    else
        m_more.insert(key, entry);
}

void EntryListModel::forget(const QString &key, const QString &entry)
{
    QString *first = m_index.find(key);
    if (!first)
        return;
    if (*first == entry) {
        const auto more = m_more.find(key);
        if (more == m_more.end()) {
            m_index.erase(key);
        } else {
            *first = more.value();
            m_more.erase(more);
        }
        return;
    }
    const auto more = m_more.find(key, entry);
    if (more != m_more.end())
        m_more.erase(more);
}

void EntryListModel::reserve(qsizetype entries)
{
    if (entries > m_index.capacity())
        m_index.reserve(entries);
    if (m_batching && entries > m_pending.capacity())
        m_pending.reserve(entries);
}

void EntryListModel::add(const QString &entry)
{
    add(entry, keyOf(entry));
}

void EntryListModel::add(const QString &entry, const QString &key)
{
    remember(key, entry);
    place(entry);
}

QString EntryListModel::addIfAbsent(const QString &entry, const QString &key)
{
    bool inserted = false;
    QString &slot = m_index.findOrInsert(key, &inserted);
    if (!inserted)
        return firstOf(key);
    slot = entry;
    place(entry);
    return {};
}

void EntryListModel::place(const QString &entry)
{
    if (m_batching) {
        m_pending.append(entry);
        m_batchChanged = true;
        return;
    }
    // After any equal entries, as a list box adds them.
    const auto at = std::upper_bound(m_rows.cbegin() + m_pinned, m_rows.cend(), entry, entryLess);
    const int row = int(at - m_rows.cbegin());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, entry);
    endInsertRows();
}

void EntryListModel::addEntries(const QStringList &entries)
{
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
    remember(keyOf(entry), entry);
    if (m_batching) {
        m_batchPinned.prepend(entry);
        m_batchChanged = true;
        return;
    }
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.prepend(entry);
    ++m_pinned;
    endInsertRows();
}

bool EntryListModel::remove(const QString &text)
{
    const QString key = lookupKey(text);
    const QString entry = firstOf(key);
    if (entry.isNull())
        return false;
    if (!m_batching) {
        removeRow(rowOfEntry(entry));
        return true;
    }
    forget(key, entry);
    m_batchChanged = true;
    const qsizetype pinned = m_batchPinned.indexOf(entry);
    if (pinned >= 0)
        m_batchPinned.removeAt(pinned);
    else
        ++m_dropped[entry]; // copies of one text are alike, so any copy may go
    return true;
}

void EntryListModel::removeRow(int row)
{
    endBatch();
    if (row < 0 || row >= m_rows.size())
        return;
    const QString entry = m_rows.at(row);
    forget(keyOf(entry), entry);
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    if (row < m_pinned)
        --m_pinned;
    endRemoveRows();
}

void EntryListModel::clear()
{
    m_index.clear();
    m_more.clear();
    if (m_batching) {
        m_batchPinned.clear();
        m_pending.clear();
        m_dropped.clear();
        m_dropCommitted = true;
        m_batchChanged = true;
        return;
    }
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    m_pinned = 0;
    endResetModel();
}

void EntryListModel::beginBatch()
{
    if (m_batching)
        return;
    m_batching = true;
    m_batchChanged = false;
    m_dropCommitted = false;
    m_batchPinned = m_rows.mid(0, m_pinned);
    m_pending.clear();
    m_dropped.clear();
}

void EntryListModel::endBatch()
{
    if (!m_batching)
        return;
    m_batching = false;
    if (!m_batchChanged)
        return;

    // Sort the new entries once, on folded copies so that each comparison is a plain one. The
    // copies share one buffer; plain ASCII, which most names are, is folded here directly.
    struct Pending
    {
        quint64 head; // four units after the prefix all texts share, for quick comparisons
        qsizetype from;
        qsizetype length;
        qsizetype at;
    };
    std::vector<Pending> fresh;
    fresh.reserve(m_pending.size());
    qsizetype total = 0;
    for (const QString &entry : std::as_const(m_pending))
        total += entry.size();
    std::vector<char16_t> folds;
    folds.reserve(size_t(total));
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        const QString &entry = m_pending.at(i);
        const auto from = qsizetype(folds.size());
        const bool ascii = std::all_of(entry.cbegin(), entry.cend(),
                                       [](QChar c) { return c.unicode() < 0x80; });
        if (ascii) {
            for (QChar c : entry) {
                const char16_t unit = c.unicode();
                folds.push_back(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit);
            }
        } else {
            const QString folded = entry.toCaseFolded();
            folds.insert(folds.end(), folded.utf16(), folded.utf16() + folded.size());
        }
        fresh.push_back({0, from, qsizetype(folds.size()) - from, i});
    }
    const char16_t *base = folds.data();
    // Names often start alike ("player1", "player2"): the units every text shares are skipped,
    // and the next four decide most comparisons as one number.
    qsizetype shared = fresh.empty() ? 0 : fresh.front().length;
    for (const Pending &pending : fresh) {
        const char16_t *first = base + fresh.front().from;
        const char16_t *text = base + pending.from;
        qsizetype same = 0;
        while (same < shared && same < pending.length && text[same] == first[same])
            ++same;
        shared = same;
    }
    for (Pending &pending : fresh) {
        for (qsizetype unit = 0; unit < 4; ++unit) {
            const qsizetype at = shared + unit;
            pending.head = (pending.head << 16) | (at < pending.length ? base[pending.from + at] : 0);
        }
    }
    // Equal texts keep the order they came in.
    std::sort(fresh.begin(), fresh.end(), [base, shared](const Pending &a, const Pending &b) {
        if (a.head != b.head)
            return a.head < b.head;
        const int order = QStringView(base + a.from + shared, a.length - shared)
                              .compare(QStringView(base + b.from + shared, b.length - shared),
                                       Qt::CaseSensitive);
        return order != 0 ? order < 0 : a.at < b.at;
    });

    QStringList rows;
    const qsizetype keptFrom = m_dropCommitted ? m_rows.size() : m_pinned;
    rows.reserve(m_batchPinned.size() + (m_rows.size() - keptFrom) + m_pending.size());
    rows.append(m_batchPinned);
    auto keep = [this, &rows](const QString &entry) {
        if (!m_dropped.isEmpty()) {
            auto dropped = m_dropped.find(entry);
            if (dropped != m_dropped.end()) {
                if (--dropped.value() == 0)
                    m_dropped.erase(dropped);
                return;
            }
        }
        rows.append(entry);
    };
    // Merge; an entry already listed goes before a new one that compares equal.
    qsizetype old = keptFrom;
    auto next = fresh.cbegin();
    while (old < m_rows.size() || next != fresh.cend()) {
        if (next == fresh.cend() ||
            (old < m_rows.size() && !entryLess(m_pending.at(next->at), m_rows.at(old))))
            keep(m_rows.at(old++));
        else
            keep(m_pending.at((next++)->at));
    }

    beginResetModel();
    m_rows = std::move(rows);
    m_pinned = int(m_batchPinned.size());
    endResetModel();
    m_batchPinned.clear();
    m_pending.clear();
    m_dropped.clear();
    m_dropCommitted = false;
}
