#pragma once

#include <QPlainTextEdit>
#include <QString>

class QLineEdit;

// A limit on what the player types. Text the program puts into a field is shown whole, so a
// longer value from the server or the settings is neither cut nor changed by showing it.
void limitTyping(QLineEdit *edit, int maxLength);

// A plain-text box with the same kind of limit: typing and pasting stop at maxLength
// characters, while setLoadedText shows any length.
class LimitedTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit LimitedTextEdit(QWidget *parent = nullptr);

    void setMaxLength(int maxLength) { m_maxLength = maxLength; }
    int maxLength() const { return m_maxLength; }
    void setLoadedText(const QString &text);

private:
    void trimInsertion(int position, int removed, int added);

    int m_maxLength = 0;
    bool m_loading = false;
    bool m_trimming = false;
};
