#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// "Invitation to Join...": the latest invitation, its inviter and game, with a button that
// dismisses it and one that joins.
class TInvited : public QWidget
{
    Q_OBJECT
public:
    explicit TInvited(QWidget *parent = nullptr);

    // Shows the invitation, replacing any shown before.
    void showInvitation(const QString &inviter, const QString &game);

    QLabel *label_iname;
    QLabel *label_igame;
    QToolButton *FlatButton1; // dismiss
    QToolButton *FlatButton2; // join

    void FlatButton1Click();
    void FlatButton2Click();

signals:
    // Join the inviter's game: inviter + " - " + game.
    void joinRequested(const QString &hostingText);

private:
    // As received: the labels show them as one line each.
    QString m_inviter;
    QString m_game;
};
