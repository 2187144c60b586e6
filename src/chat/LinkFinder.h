#pragma once

#include <QString>

#include <array>

class ChatView;
class QTextDocument;

// The link prefixes, searched in this order (the earlier row wins over the earlier position).
extern const std::array<const char *, 8> URLPrefixes;

// A range of character positions in a view: start included, end excluded.
struct CharRange
{
    int start = 0;
    int end = 0;
    friend bool operator==(const CharRange &, const CharRange &) = default;
};

// Read access to a view's characters one at a time, so link finding on a mouse move touches
// only the few characters around the pointer, however long the view's text is.
class TextSource
{
public:
    virtual ~TextSource() = default;
    virtual int length() const = 0;
    // The character at 0 <= position < length(); a line break reads as "\n".
    virtual QChar at(int position) const = 0;

    // The characters from `from` up to `to`, each clamped to the text.
    QString text(int from, int to) const;
};

// A plain string as a text source.
class StringTextSource : public TextSource
{
public:
    explicit StringTextSource(QString text) : m_text(std::move(text)) {}
    int length() const override { return int(m_text.size()); }
    QChar at(int position) const override { return m_text.at(position); }

private:
    QString m_text;
};

// A text document as a text source: paragraph and line separators read as "\n".
class DocumentTextSource : public TextSource
{
public:
    explicit DocumentTextSource(const QTextDocument *document) : m_document(document) {}
    int length() const override;
    QChar at(int position) const override;

private:
    const QTextDocument *m_document;
};

// The word-break rule. A word is a run of non-white-space characters together with the white
// space that follows it, as a caret moves word by word; white space at the very start of the
// text is a word of its own.
//
// The start of the word that holds `position` (white space belongs to the word before it).
int wordStartAtOrBefore(const TextSource &text, int position);
// The start of the first word after the one that holds `position`, or the text's length.
int nextWordStart(const TextSource &text, int position);

// The link in the word around `range`, or an empty string. With a link found, `range`
// becomes the link's own range; without one it may still have been widened to the word.
QString FindURLInRange(const TextSource &text, CharRange &range);
QString FindURLInRange(const QTextDocument *document, CharRange &range);

// A link never spans lines: the view's links are found in the one line under the point.
//
// Whether a link lies under the viewport point (x, y).
bool IsURLAtPoint(const ChatView *view, int x, int y);

// Selects the link under the point and hands it to the shell, which opens web and mail
// addresses only. Returns the link found (empty when none), whether or not it was opened.
QString OpenURLAtPoint(ChatView *view, int x, int y);
