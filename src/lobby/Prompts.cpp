#include "Prompts.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class MessageBoxPrompts : public Prompts
{
public:
    void message(QWidget *parent, const QString &text) override
    {
        std::unique_ptr<QMessageBox> box = Prompts::makeBox(parent, text, false);
        box->exec();
    }
    bool confirm(QWidget *parent, const QString &text) override
    {
        std::unique_ptr<QMessageBox> box = Prompts::makeBox(parent, text, true);
        return box->exec() == QMessageBox::Yes;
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

std::unique_ptr<QMessageBox> Prompts::makeBox(QWidget *parent, const QString &text, bool question)
{
    auto box = std::make_unique<QMessageBox>(
        question ? QMessageBox::Question : QMessageBox::Information, QApplication::applicationName(),
        text, question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    // Texts often carry what a server or another player sent: shown as written, never as
    // markup that could restyle the box or load pictures.
    box->setTextFormat(Qt::PlainText);
    return box;
}
