/*
 * Builds one small tool window that is filled again for each invitation. showInvitation stores the
 * inviter and game as received and gives the labels one-line forms of them; the join button sends
 * out the stored strings through joinRequested, not the label texts. Either button closes the
 * window, which only hides it, so it can be shown again.
 */
#include "InvitationWindow.h"

#include "ShownText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton *pictureButton(const char *name, QStyle::StandardPixmap picture, const QString &what)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setIcon(button->style()->standardIcon(picture));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    // The buttons carry pictures only; their names are for the keyboard and screen readers.
    button->setToolTip(what);
    button->setAccessibleName(what);
    return button;
}
} // namespace

TInvited::TInvited(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("invited"));
    setWindowTitle(QStringLiteral("Invitation to Join..."));
    auto *row = new QHBoxLayout(this);
    auto *texts = new QVBoxLayout;
    label_iname = new QLabel;
    label_iname->setObjectName(QStringLiteral("label_iname"));
    // Plain text keeps a name that holds markup from being rendered as rich text.
    label_iname->setTextFormat(Qt::PlainText);
    texts->addWidget(label_iname);
    texts->addWidget(new QLabel(QStringLiteral("Invited you to Join")));
    label_igame = new QLabel;
    label_igame->setObjectName(QStringLiteral("label_igame"));
    label_igame->setTextFormat(Qt::PlainText);
    QFont bold = label_igame->font();
    bold.setBold(true);
    label_igame->setFont(bold);
    texts->addWidget(label_igame);
    row->addLayout(texts, 1);
    auto *buttons = new QVBoxLayout;
    FlatButton1 = pictureButton("FlatButton1", QStyle::SP_DialogCloseButton,
                                QStringLiteral("Dismiss the invitation"));
    FlatButton2 = pictureButton("FlatButton2", QStyle::SP_DialogApplyButton,
                                QStringLiteral("Join the game"));
    buttons->addWidget(FlatButton1);
    buttons->addWidget(FlatButton2);
    row->addLayout(buttons);
    connect(FlatButton1, &QToolButton::clicked, this, &TInvited::FlatButton1Click);
    connect(FlatButton2, &QToolButton::clicked, this, &TInvited::FlatButton2Click);
}

void TInvited::showInvitation(const QString &inviter, const QString &game)
{
    m_inviter = inviter;
    m_game = game;
    label_iname->setText(shownLine(inviter));
    label_igame->setText(shownLine(game));
    show();
    // For a window that is already open show() changes nothing, so it is brought to the front
    // separately.
    raise();
}

void TInvited::FlatButton1Click()
{
    close();
}

void TInvited::FlatButton2Click()
{
    // Inviter Ann with game Duel sends out "Ann - Duel". The stored strings are joined because
    // shownLine may have altered the labels' copies.
    emit joinRequested(m_inviter + QStringLiteral(" - ") + m_game);
    close();
}
