#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The parsed text of an ini file, read and changed the way the Windows private-profile calls
// do it: names match without regard to case, blanks around names and "=" are ignored, the
// first of duplicate sections or keys wins, and every line that is not changed is written back
// byte for byte as it was read.
//
// The file is UTF-8, the text encoding of the desktop on Linux; a UTF-8 byte-order mark is
// accepted and kept. A line that is not valid UTF-8 is still kept as it was, only its value
// reads with replacement characters.
class ProfileDocument
{
public:
    // The most characters a read returns, as with the Windows calls' 2,048-character buffer.
    static constexpr qsizetype maxValueLength = 2047;

    ProfileDocument() = default;
    static ProfileDocument parse(const QByteArray &bytes);
    QByteArray toBytes() const;

    bool hasSection(const QString &section) const;
    // The value of the key (at most maxValueLength characters), or nothing when the section or
    // the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = {}) const;

    // Replaces the key's value in place; a new key goes after the last line of its section, a
    // new section at the end of the file.
    void setValue(const QString &section, const QString &key, const QString &value);

private:
    struct Line
    {
        QByteArray text; // without the line end
        QByteArray end;  // "\n", "\r\n", or empty for a last line without one
        bool isBlank() const { return text.trimmed().isEmpty(); }
    };
    struct Section
    {
        Line header;
        QString name; // as written between the brackets
        QList<Line> lines;
        QHash<QString, qsizetype> firstKeyLine; // case-folded key -> index into lines
    };

    Section &appendSection(const QString &name);
    QByteArray newLineEnd() const;

    QByteArray m_byteOrderMark;
    bool m_crlf = false;
    Section m_preamble; // lines before the first section: no key there is ever found
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_firstSection; // case-folded name -> index into m_sections
};
