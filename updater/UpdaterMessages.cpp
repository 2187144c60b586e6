#include "UpdaterMessages.h"

#include <QMessageBox>

namespace {

// Paths and reasons are shown as written, never read as markup.
void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QStringLiteral("Lobby Updater"), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void BoxMessages::error(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::Critical, text);
}

void BoxMessages::message(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::Information, text);
}
