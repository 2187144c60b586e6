#include "TypingLimit.h"

#include <QLineEdit>
#include <QTextCursor>
#include <QValidator>

namespace {

// Refuses an edit that makes the text longer than the limit. Text set by the program is not
// an edit: the line edit keeps it even when the validator would refuse it.
class LengthValidator : public QValidator
{
public:
    LengthValidator(int maxLength, QObject *parent) : QValidator(parent), m_maxLength(maxLength) {}

    State validate(QString &input, int &) const override
    {
        return input.size() > m_maxLength ? Invalid : Acceptable;
    }

private:
    int m_maxLength;
};

} // namespace

void limitTyping(QLineEdit *edit, int maxLength)
{
    edit->setValidator(new LengthValidator(maxLength, edit));
}

LimitedTextEdit::LimitedTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    connect(document(), &QTextDocument::contentsChange, this, &LimitedTextEdit::trimInsertion);
}

void LimitedTextEdit::setLoadedText(const QString &text)
{
    m_loading = true;
    setPlainText(text);
    m_loading = false;
}

void LimitedTextEdit::trimInsertion(int position, int removed, int added)
{
    if (m_loading || m_trimming || m_maxLength <= 0 || added <= removed)
        return;
    // The document counts one extra character: the end of its last paragraph.
    const int excess = document()->characterCount() - 1 - m_maxLength;
    if (excess <= 0)
        return;
    const int cut = qMin(excess, added - removed);
    QTextCursor cursor(document());
    cursor.setPosition(position + added - cut);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    m_trimming = true;
    cursor.removeSelectedText();
    m_trimming = false;
}
