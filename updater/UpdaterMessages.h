#pragma once

#include <QString>

class QWidget;

// The updater's message boxes. The program shows them with QMessageBox; tests install a
// recorder instead, so a box never waits for a click there.
class UpdaterMessages
{
public:
    virtual ~UpdaterMessages() = default;
    // A failure that stopped the update (a file that cannot be made, a transfer that failed).
    virtual void error(QWidget *parent, const QString &text) = 0;
    // A message for the user.
    virtual void message(QWidget *parent, const QString &text) = 0;
};

// The boxes of the running program: modal, each waiting for its OK.
class BoxMessages : public UpdaterMessages
{
public:
    void error(QWidget *parent, const QString &text) override;
    void message(QWidget *parent, const QString &text) override;
};
