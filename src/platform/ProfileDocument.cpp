/*
 * Keeps an ini file as its original lines, so that changing one value leaves unrelated lines as
 * they were. parse() cuts the bytes into a preamble and sections and indexes the first section and
 * first key of each name; value() and setValue() find lines through these indexes, and toBytes()
 * joins the lines again. The indexes hold list positions, so sections are only appended, and a key
 * line is inserted only where no indexed line follows.
 */
#include "ProfileDocument.h"

namespace {

const QByteArray utf8ByteOrderMark("\xEF\xBB\xBF");

// Both indexes are filled and searched with this form, so " Version" and "VERSION" are the same
// name.
QString folded(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

// A section line starts with "[" (after blanks); its name runs to the last "]", or to the end
// of the line when there is none.
std::optional<QByteArray> sectionName(const QByteArray &trimmedLine)
{
    if (!trimmedLine.startsWith('['))
        return std::nullopt;
    // "[a]b] x" has its last "]" at 4 and gives "a]b"; "[abc" has none and gives "abc".
    const qsizetype close = trimmedLine.lastIndexOf(']');
    const qsizetype end = close > 0 ? close : trimmedLine.size();
    return trimmedLine.mid(1, end - 1).trimmed();
}

} // namespace

ProfileDocument ProfileDocument::parse(const QByteArray &bytes)
{
    ProfileDocument document;
    QByteArrayView rest(bytes);
    // Set aside first, as a section header right behind the mark would not start with "[".
    if (rest.startsWith(utf8ByteOrderMark)) {
        document.m_byteOrderMark = utf8ByteOrderMark;
        rest = rest.sliced(utf8ByteOrderMark.size());
    }

    Section *current = &document.m_preamble;
    bool firstLineEnd = true;
    while (!rest.isEmpty()) {
        const qsizetype newline = rest.indexOf('\n');
        Line line;
        // A last line without a line feed keeps an empty end, so toBytes() adds nothing to it.
        if (newline < 0) {
            line.text = rest.toByteArray();
            rest = {};
        } else {
            line.text = rest.first(newline).toByteArray();
            line.end = "\n";
            rest = rest.sliced(newline + 1);
            if (line.text.endsWith('\r')) {
                line.text.chop(1);
                line.end = "\r\n";
            }
            // The first line end found decides the style of lines added later; existing lines keep
            // their own, even in a mixed file.
            if (firstLineEnd) {
                document.m_crlf = line.end.size() == 2;
                firstLineEnd = false;
            }
        }

        const QByteArray trimmed = line.text.trimmed();
        if (const auto name = sectionName(trimmed)) {
            Section section;
            section.header = line;
            section.name = QString::fromUtf8(*name);
            const QString key = folded(section.name);
            // A repeated section stays in the list and is written back, but lookups reach only the
            // first one.
            if (!document.m_firstSection.contains(key))
                document.m_firstSection.insert(key, document.m_sections.size());
            document.m_sections.append(std::move(section));
            // append() may move the list's storage, so the pointer is taken anew each time.
            current = &document.m_sections.last();
            continue;
        }
        // Comment lines are not singled out: ";a=1" is indexed under ";a" and so never answers for
        // "a".
        const qsizetype equals = trimmed.indexOf('=');
        if (equals >= 0) {
            const QString key = folded(QString::fromUtf8(trimmed.first(equals)));
            if (!current->firstKeyLine.contains(key))
                current->firstKeyLine.insert(key, current->lines.size());
        }
        current->lines.append(std::move(line));
    }
    return document;
}

QByteArray ProfileDocument::toBytes() const
{
    QByteArray bytes = m_byteOrderMark;
    const auto appendLine = [&bytes](const Line &line) { bytes += line.text + line.end; };
    for (const Line &line : m_preamble.lines)
        appendLine(line);
    for (const Section &section : m_sections) {
        appendLine(section.header);
        for (const Line &line : section.lines)
            appendLine(line);
    }
    return bytes;
}

bool ProfileDocument::hasSection(const QString &section) const
{
    return m_firstSection.contains(folded(section));
}

// "Key=" gives an empty text rather than nullopt, so readString() uses its default only when the
// section or key is absent.
std::optional<QString> ProfileDocument::value(const QString &section, const QString &key) const
{
    const auto found = m_firstSection.constFind(folded(section));
    if (found == m_firstSection.cend())
        return std::nullopt;
    const Section &within = m_sections[*found];
    const auto line = within.firstKeyLine.constFind(folded(key));
    if (line == within.firstKeyLine.cend())
        return std::nullopt;

    const QByteArray &text = within.lines[*line].text;
    // Indexed lines have an "=", and the first one splits them: "a=b=c" gives "b=c".
    QString value = QString::fromUtf8(text.sliced(text.indexOf('=') + 1).trimmed());
    // One pair of quotes comes off, after the trimming, so blanks inside them survive. The size
    // test keeps a lone quote as it is.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.sliced(1, value.size() - 2);
    if (value.size() > maxValueLength) {
        value.truncate(maxValueLength);
        // Never hand out half of a surrogate pair.
        if (value.back().isHighSurrogate())
            value.chop(1);
    }
    return value;
}

QString ProfileDocument::readString(const QString &section, const QString &key,
                                    const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

QByteArray ProfileDocument::newLineEnd() const
{
    return m_crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

ProfileDocument::Section &ProfileDocument::appendSection(const QString &name)
{
    // The last line of the file gets a line end if it lacks one, and a blank line sets the new
    // section apart from what comes before it.
    Section &last = m_sections.isEmpty() ? m_preamble : m_sections.last();
    // A section without lines ends in its header. In an empty document there is no last line, and
    // the new section starts the file without a blank line.
    Line *lastLine = !last.lines.isEmpty()   ? &last.lines.last()
                     : !m_sections.isEmpty() ? &last.header
                                             : nullptr;
    if (lastLine) {
        if (lastLine->end.isEmpty())
            lastLine->end = newLineEnd();
        // Appending may move the lines and leave lastLine dangling, so its end is completed before
        // this.
        if (!lastLine->isBlank())
            last.lines.append(Line{QByteArray(), newLineEnd()});
    }

    Section section;
    section.name = name.trimmed();
    section.header = Line{'[' + section.name.toUtf8() + ']', newLineEnd()};
    // Taken before the append, the size is the position the new section will get.
    m_firstSection.insert(folded(section.name), m_sections.size());
    m_sections.append(std::move(section));
    return m_sections.last();
}

void ProfileDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const auto found = m_firstSection.constFind(folded(section));
    Section &within = found != m_firstSection.cend() ? m_sections[*found] : appendSection(section);

    const QString keyName = folded(key);
    const auto existing = within.firstKeyLine.constFind(keyName);
    if (existing != within.firstKeyLine.cend()) {
        // Keep the key as the file spells it and the line's own line end.
        Line &line = within.lines[*existing];
        // Blanks around the key and the "=" are dropped: "  Key = old" becomes "Key=new".
        const QByteArray name = line.text.first(line.text.indexOf('=')).trimmed();
        line.text = name + '=' + value.toUtf8();
        return;
    }

    // A new key goes after the section's last non-blank line, so that blank lines that set the
    // next section apart stay where they are. Only blank lines follow it, so no key moves.
    qsizetype position = within.lines.size();
    // With the lines "a=1", blank, blank, the position goes from 3 to 1, right behind "a=1".
    while (position > 0 && within.lines[position - 1].isBlank())
        --position;
    // This line may be the file's last and lack an end; without one the new key would run on in
    // the same line.
    Line &before = position > 0 ? within.lines[position - 1] : within.header;
    if (before.end.isEmpty())
        before.end = newLineEnd();
    within.lines.insert(position,
                        Line{key.trimmed().toUtf8() + '=' + value.toUtf8(), newLineEnd()});
    within.firstKeyLine.insert(keyName, position);
}
