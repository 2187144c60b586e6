#pragma once

#include <QObject>
#include <QString>

class QWidget;
class TQuarnUser;

// Runs the profile window on one record. The owner keeps the record; the window lives for
// one Execute.
class TQuarnUserInfoDialog : public QObject
{
    Q_OBJECT
public:
    // The window is centred on owner and modal to it.
    explicit TQuarnUserInfoDialog(QWidget *owner = nullptr);

    // The window's caption; the lobby's profile window keeps this one.
    QString Title = QStringLiteral("Zorvik Lobby User Info");

    // Shows the record: a new account when its name is empty, else editable or read-only as
    // asked. True exactly when the player saved with every check passed; the record then
    // holds the edits. A look at another player's profile always gives false.
    bool Execute(TQuarnUser &user, bool editable);

private:
    QWidget *m_owner;
};
