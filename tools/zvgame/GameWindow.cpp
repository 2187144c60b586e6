/*
 * Puts one dice match on screen as a column of title, score, board and status line, fed from
 * outside and deciding nothing about the game. showMatch() has to come before the first
 * showRound(), because it stores the names and the round count that the score and status lines are
 * built from. Each showRound() adds to the win counts kept here, and showResult() ends the
 * sequence with a bold status line. Closing the window is reported through closed().
 */
#include "GameWindow.h"

#include "DiceBoard.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

GameWindow::GameWindow(const QString &playerName, bool hosting, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_score(new QLabel(this)),
      m_board(new DiceBoard(this)), m_status(new QLabel(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Dice duel - %1").arg(playerName));

    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setText(hosting ? QStringLiteral("%1 hosts a dice duel").arg(playerName)
                             : QStringLiteral("%1 joins a dice duel").arg(playerName));
    m_score->setAlignment(Qt::AlignCenter);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_score);
    // The stretch of 1 gives the board the spare height; the labels keep to what they need.
    layout->addWidget(m_board, 1);
    layout->addWidget(m_status);
}

void GameWindow::showStatus(const QString &text)
{
    m_status->setText(text);
}

// The names and round count are stored before showScore(), which reads them. The win counts are
// not reset, so one window serves one match.
void GameWindow::showMatch(const QString &host, const QString &joiner, int rounds)
{
    m_host = host;
    m_joiner = joiner;
    m_rounds = rounds;
    // Both names go in with one arg() call, so a host name holding "%2" is not filled with the
    // joiner's name.
    m_title->setText(QStringLiteral("%1 vs %2").arg(host, joiner));
    m_board->setNames(host, joiner);
    showScore();
    showStatus(QStringLiteral("Rolling..."));
}

// Must be called once per round: a repeated call would count the win twice, while the round number
// shown is simply the one passed in. With rolls 5 and 3 the host's count rises by one; with 4 and
// 4 neither changes, but the round still shows as played.
void GameWindow::showRound(int round, int hostRoll, int joinerRoll)
{
    m_played = round;
    if (hostRoll > joinerRoll)
        ++m_hostWins;
    else if (joinerRoll > hostRoll)
        ++m_joinerWins;
    m_board->addRound(hostRoll, joinerRoll);
    showScore();
    const QString taker = hostRoll > joinerRoll   ? m_host
                          : joinerRoll > hostRoll ? m_joiner
                                                  : QString();
    showStatus(taker.isEmpty()
                   ? QStringLiteral("Round %1 is a draw").arg(round)
                   : QStringLiteral("Round %1 goes to %2").arg(QString::number(round), taker));
}

void GameWindow::showResult(const QString &text)
{
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    showStatus(text);
}

// After three rounds of five, with two won by host A and one by joiner B, the line reads "A 2 : 1
// B    round 3 of 5".
void GameWindow::showScore()
{
    m_score->setText(QStringLiteral("%1 %2 : %3 %4    round %5 of %6")
                         .arg(m_host, QString::number(m_hostWins), QString::number(m_joinerWins),
                              m_joiner, QString::number(m_played), QString::number(m_rounds)));
}

// The base class handles the event first, so isAccepted() holds the final answer and closed() is
// not sent for a close that was refused.
void GameWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
