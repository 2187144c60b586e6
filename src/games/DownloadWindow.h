#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// "Download Zorvik Games": the small tool window that fetches a game's installer. It only
// shows; the lobby's Downloads subsystem runs the transfer and sets the texts.
class Tdownload : public QWidget
{
    Q_OBJECT
public:
    explicit Tdownload(QWidget *parent = nullptr);

    // The bar beside the byte count: a percentage when the size is known (total > 0), busy
    // otherwise.
    void setProgress(qint64 received, qint64 total);
    void resetProgress();
    // Why the last install failed, in words a player can read; empty hides the line.
    void setReason(const QString &reason);
    QString reason() const;

    QLabel *label_gamename;
    QLabel *Label1;
    QLabel *label_gamename2;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *infolabel3; // status line
    QLabel *infolabel;  // progress line
    QLabel *infolabel2; // the installer's file name (hidden)
    QLabel *label_reason;
    QProgressBar *progressbar;
    QPushButton *getbutton;
    QPushButton *abortbutton;

protected:
    void showEvent(QShowEvent *event) override;
};
