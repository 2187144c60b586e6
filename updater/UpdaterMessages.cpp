#include "UpdaterMessages.h"

#include <QMessageBox>

void BoxMessages::error(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, QStringLiteral("Lobby Updater"), text);
}

void BoxMessages::message(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, QStringLiteral("Lobby Updater"), text);
}
