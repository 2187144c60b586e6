#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

// Draws a die showing value (1 to 6) filling rect.
void paintDieFace(QPainter &painter, const QRectF &rect, int value, const QColor &face);

// The dice of the latest rounds: the host's row above the joiner's, the newest round on the
// right, the die that took a round in gold.
class DiceBoard : public QWidget
{
    Q_OBJECT
public:
    explicit DiceBoard(QWidget *parent = nullptr);

    void setNames(const QString &host, const QString &joiner);
    void addRound(int hostRoll, int joinerRoll);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Round
    {
        int hostRoll;
        int joinerRoll;
    };
    QString m_host;
    QString m_joiner;
    QList<Round> m_rounds;
};
