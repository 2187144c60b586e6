#include "Prompts.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class MessageBoxPrompts : public Prompts
{
public:
    void message(QWidget *parent, const QString &text) override
    {
        QMessageBox::information(parent, QApplication::applicationName(), text);
    }
    bool confirm(QWidget *parent, const QString &text) override
    {
        return QMessageBox::question(parent, QApplication::applicationName(), text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
};

Prompts *installed = nullptr;

} // namespace

Prompts &Prompts::current()
{
    static MessageBoxPrompts boxes;
    return installed ? *installed : boxes;
}

void Prompts::install(Prompts *prompts)
{
    installed = prompts;
}
