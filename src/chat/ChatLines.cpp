/*
 * Keeps the text of a chat view in shared pages of raw bytes, with a small record per line that
 * says where its bytes lie, how wide they are and how the line is drawn. New and edited text goes
 * through store, which picks one or two bytes a character and takes room from reserve. Positions
 * are found from running sums kept for each group of 256 lines, so an edit must rebuild the sums
 * from its line on. Edits leave dead bytes in the pages, and compactIfWasteful moves the living
 * lines out once these pile up.
 */
#include "ChatLines.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr quint64 wideFlag = quint64(1) << 63;      // two bytes a character
constexpr quint64 viewColorFlag = quint64(1) << 62; // the view's own text colour
constexpr quint64 offsetMask = viewColorFlag - 1;

// Ors all units together, so one unit above 0xFF leaves a high bit set and the result reaches
// 0x100.
bool fitsLatin1(const char16_t *text, qsizetype n)
{
    char16_t high = 0;
    for (qsizetype i = 0; i < n; ++i)
        high |= text[i];
    return high < 0x100;
}

} // namespace

ChatLines::ChatLines() = default;
ChatLines::~ChatLines() = default;

QString ChatLines::text(qsizetype line) const
{
    const Record &r = m_records[size_t(line)];
    if (r.length == 0)
        return {};
    // The low 18 bits are the place in a page and the rest its number: offset 262154 is byte 10 of
    // page 1.
    const quint64 offset = r.where & offsetMask;
    const char *bytes =
        m_pages[size_t(offset >> pageBits)].get() + (offset & ((quint64(1) << pageBits) - 1));
    if (r.where & wideFlag)
        return QString(reinterpret_cast<const QChar *>(bytes), r.length);
    return QString::fromLatin1(bytes, r.length);
}

LineStyle ChatLines::style(qsizetype line) const
{
    const Record &r = m_records[size_t(line)];
    return {r.color, (r.where & viewColorFlag) != 0, r.boldLength};
}

char *ChatLines::reserve(qsizetype bytes, qsizetype alignment, quint64 *where)
{
    constexpr qsizetype pageSize = qsizetype(1) << pageBits;
    // Rounds up to the alignment, which must be a power of two: 5 bytes used and alignment 2 give
    // 6. A text that does not fit goes whole into a new page, as text() reads it from one run of
    // bytes.
    qsizetype at = (m_pageUsed + alignment - 1) & ~(alignment - 1);
    if (m_pages.empty() || at + bytes > pageSize) {
        // Not zeroed: the memory becomes resident only as lines are written into it.
        m_pages.emplace_back(new char[size_t(pageSize)]);
        at = 0;
    }
    m_pageUsed = at + bytes;
    *where = (quint64(m_pages.size() - 1) << pageBits) | quint64(at);
    return m_pages.back().get() + at;
}

ChatLines::Record ChatLines::store(QStringView text, const LineStyle &style)
{
    qsizetype n = std::min(text.size(), maxLineLength);
    // A cut between the two halves of a surrogate pair would leave half a character, so the half
    // goes too.
    if (n < text.size() && text.at(n - 1).isHighSurrogate())
        --n;
    const auto *chars = reinterpret_cast<const char16_t *>(text.data());
    Record r{0, style.color, quint16(n), quint16(std::clamp<qsizetype>(style.boldLength, 0, n))};
    if (n > 0) {
        const bool latin1 = fitsLatin1(chars, n);
        const qsizetype bytes = latin1 ? n : 2 * n;
        char *out = reserve(bytes, latin1 ? 1 : 2, &r.where);
        if (latin1) {
            for (qsizetype i = 0; i < n; ++i)
                out[i] = char(chars[i]);
        } else {
            std::memcpy(out, chars, size_t(bytes));
            r.where |= wideFlag;
        }
        m_stored += bytes;
        m_live += bytes;
    }
    if (style.viewColor)
        r.where |= viewColorFlag;
    return r;
}

void ChatLines::append(QStringView text, const LineStyle &style)
{
    if ((m_records.size() & ((size_t(1) << groupBits) - 1)) == 0)
        m_groupStart.push_back(m_total);
    m_records.push_back(store(text, style));
    m_total += m_records.back().length + 1;
}

void ChatLines::insert(qsizetype line, QStringView text, const LineStyle &style)
{
    if (line >= count()) {
        append(text, style);
        return;
    }
    m_records.insert(m_records.begin() + line, store(text, style));
    restartGroupsFrom(line);
}

void ChatLines::replace(qsizetype line, QStringView text, const LineStyle &style)
{
    Record &old = m_records[size_t(line)];
    // Taken off before store() adds the new text's bytes; the old bytes stay in m_stored as waste.
    m_live -= (old.where & wideFlag) ? 2 * old.length : old.length;
    m_records[size_t(line)] = store(text, style);
    restartGroupsFrom(line);
    compactIfWasteful();
}

void ChatLines::remove(qsizetype first, qsizetype n)
{
    first = std::clamp<qsizetype>(first, 0, count());
    n = std::clamp<qsizetype>(n, 0, count() - first);
    if (n == 0)
        return;
    for (qsizetype i = first; i < first + n; ++i) {
        const Record &r = m_records[size_t(i)];
        m_live -= (r.where & wideFlag) ? 2 * r.length : r.length;
    }
    m_records.erase(m_records.begin() + first, m_records.begin() + first + n);
    restartGroupsFrom(first);
    compactIfWasteful();
}

void ChatLines::clear()
{
    // Swapped out, so the memory of a long session goes back at once.
    std::vector<Record>().swap(m_records);
    std::vector<std::unique_ptr<char[]>>().swap(m_pages);
    std::vector<qint64>().swap(m_groupStart);
    m_pageUsed = 0;
    m_total = 0;
    m_stored = 0;
    m_live = 0;
}

qint64 ChatLines::positionOfLine(qsizetype line) const
{
    if (line >= count())
        return m_total;
    if (line <= 0)
        return 0;
    const size_t group = size_t(line) >> groupBits;
    qint64 position = m_groupStart[group];
    for (size_t i = group << groupBits; i < size_t(line); ++i)
        position += m_records[i].length + 1;
    return position;
}

qsizetype ChatLines::lineOfPosition(qint64 position) const
{
    if (position >= m_total)
        return count();
    if (position <= 0)
        return 0;
    // The last group starting at or before the position: with starts 0 and 5000, position 5000
    // gives group 1 and 4999 group 0.
    const auto after = std::upper_bound(m_groupStart.begin(), m_groupStart.end(), position);
    const size_t group = size_t(after - m_groupStart.begin()) - 1;
    qint64 start = m_groupStart[group];
    size_t line = group << groupBits;
    for (; line + 1 < m_records.size(); ++line) {
        const qint64 next = start + m_records[line].length + 1;
        if (position < next)
            break;
        start = next;
    }
    return qsizetype(line);
}

// Group sums and the total from `line` on, after an edit there; the groups before it keep
// theirs.
void ChatLines::restartGroupsFrom(qsizetype line)
{
    const size_t groups = (m_records.size() + (size_t(1) << groupBits) - 1) >> groupBits;
    size_t group = std::min(size_t(std::max<qsizetype>(line, 0)) >> groupBits, groups);
    if (group > 0 && group >= m_groupStart.size())
        group = m_groupStart.size() - 1;
    // Read before the resize, because the group may lie past the new end: removing the last of 257
    // lines gives group 1, whose old start is then the new total.
    qint64 position = group < m_groupStart.size() ? m_groupStart[group] : 0;
    m_groupStart.resize(groups);
    for (size_t i = group << groupBits; i < m_records.size(); ++i) {
        if ((i & ((size_t(1) << groupBits) - 1)) == 0)
            m_groupStart[i >> groupBits] = position;
        position += m_records[i].length + 1;
    }
    m_total = position;
    if (m_records.empty())
        m_total = 0;
}

// Replaced and removed lines leave their bytes behind in the pages; once they outweigh the
// lines still held, the lines move to fresh pages, so editing costs memory in proportion to
// what the view holds.
void ChatLines::compactIfWasteful()
{
    constexpr qint64 slack = qint64(1) << 20;
    // Waste must pass both the live bytes and 1 MiB, so a copy of the lines is paid for by at
    // least as many bytes of edits.
    if (m_stored - m_live <= std::max(m_live, slack))
        return;
    std::vector<std::unique_ptr<char[]>> old;
    old.swap(m_pages);
    m_pageUsed = 0;
    m_stored = 0;
    for (Record &r : m_records) {
        if (r.length == 0)
            continue;
        const bool wide = r.where & wideFlag;
        const quint64 offset = r.where & offsetMask;
        const char *from =
            old[size_t(offset >> pageBits)].get() + (offset & ((quint64(1) << pageBits) - 1));
        const qsizetype bytes = wide ? 2 * r.length : r.length;
        quint64 where = 0;
        std::memcpy(reserve(bytes, wide ? 2 : 1, &where), from, size_t(bytes));
        // Only the offset changes; the width and colour flags are kept. m_live stays as it is,
        // since the same lines are held.
        r.where = where | (r.where & ~offsetMask);
        m_stored += bytes;
    }
}
