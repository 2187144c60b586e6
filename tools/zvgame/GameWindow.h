#pragma once

#include <QWidget>

class DiceBoard;
class QLabel;

// The match on screen: both names, the dice of each round, the score and the result.
// Shown without taking the focus, since the lobby starts the game behind the player's back.
class GameWindow : public QWidget
{
    Q_OBJECT
public:
    GameWindow(const QString &playerName, bool hosting, QWidget *parent = nullptr);

    void showStatus(const QString &text);
    void showMatch(const QString &host, const QString &joiner, int rounds);
    void showRound(int round, int hostRoll, int joinerRoll);
    void showResult(const QString &text);

signals:
    // The player closed the window: the game ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showScore();

    QLabel *m_title;
    QLabel *m_score;
    DiceBoard *m_board;
    QLabel *m_status;
    QString m_host;
    QString m_joiner;
    int m_rounds = 0;
    int m_played = 0;
    int m_hostWins = 0;
    int m_joinerWins = 0;
};
