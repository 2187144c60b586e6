#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// How one line of a chat view is drawn: a colour (0x00BBGGRR, or the view's own text colour)
// and a bold prefix (the name part) before regular text.
struct LineStyle
{
    quint32 color = 0;
    bool viewColor = false; // the view's own text colour, whatever `color` says
    int boldLength = 0;
    friend bool operator==(const LineStyle &, const LineStyle &) = default;
};

// The lines of a chat view, kept compactly, so a view can keep every line of a long session:
// the text of each line lies in large shared pages (one byte a character when every character
// of the line fits in Latin-1, else two), beside a record of 16 bytes. Nothing is laid out
// here; the view lays out only the lines it shows.
//
// Positions count as a text editor counts them: each line's characters and one for the line
// break after it, so the position after the last line's break, endPosition(), is the start of
// the empty line that follows the last one.
class ChatLines
{
public:
    // Longer texts are cut (the view shows far less: see shownLine).
    static constexpr qsizetype maxLineLength = 0xFFFF;

    ChatLines();
    ~ChatLines();
    ChatLines(const ChatLines &) = delete;
    ChatLines &operator=(const ChatLines &) = delete;

    qsizetype count() const { return qsizetype(m_records.size()); }
    bool isEmpty() const { return m_records.empty(); }

    QString text(qsizetype line) const;
    qsizetype length(qsizetype line) const { return m_records[size_t(line)].length; }
    LineStyle style(qsizetype line) const;

    void append(QStringView text, const LineStyle &style);
    // Editing (a view the user types into): `line` may be count() for insert.
    void insert(qsizetype line, QStringView text, const LineStyle &style);
    void replace(qsizetype line, QStringView text, const LineStyle &style);
    void remove(qsizetype first, qsizetype n);
    void clear();

    qint64 endPosition() const { return m_total; }
    // The position of the first character of `line`; count() gives endPosition().
    qint64 positionOfLine(qsizetype line) const;
    // The line holding `position` (its line break included); endPosition() and beyond give
    // count(), before 0 gives 0.
    qsizetype lineOfPosition(qint64 position) const;

    // Bytes of text held in pages, those of replaced and removed lines included: what the
    // pages cost beside the records.
    qint64 storedBytes() const { return m_stored; }

private:
    struct Record
    {
        quint64 where; // byte offset in the pages, with the flags in the top bits
        quint32 color;
        quint16 length; // characters
        quint16 boldLength;
    };
    static_assert(sizeof(Record) == 16);

    Record store(QStringView text, const LineStyle &style);
    char *reserve(qsizetype bytes, qsizetype alignment, quint64 *where);
    void restartGroupsFrom(qsizetype line);
    void compactIfWasteful();

    static constexpr int groupBits = 8; // lines per group of positionOfLine's sums: 256
    static constexpr int pageBits = 18; // 256 KiB, more than the longest line's 128 KiB

    std::vector<Record> m_records;
    std::vector<std::unique_ptr<char[]>> m_pages;
    qsizetype m_pageUsed = 0;         // bytes used in the last page
    std::vector<qint64> m_groupStart; // the position of each group's first line
    qint64 m_total = 0;
    qint64 m_stored = 0; // bytes written into the pages
    qint64 m_live = 0;   // bytes of the lines held now
};
