#pragma once

#include "HttpDownload.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class UpdaterMessages;

// The updater's window. Right after it is made it downloads the lobby installer from the
// maker's site into the updater's own folder, checks the installer's signature, starts the
// checked copy, and a second later removes the downloaded files and closes, which ends the
// program. A failure is shown in a box and on standard error.
class Tmain : public QWidget
{
    Q_OBJECT
public:
    // messages: where boxes go (nullptr: QMessageBox). programFolder: where the installer is
    // saved, for tests; empty: the folder of the running program.
    explicit Tmain(UpdaterMessages *messages = nullptr, const QString &programFolder = {},
                   QWidget *parent = nullptr);
    ~Tmain() override;

    // 1 while the download runs or after it completed, 2 after an HTTP error or an abort, 0
    // before it began.
    int outcome() const { return m_outcome; }
    const QString &programFolder() const { return m_programFolder; }
    const QString &url() const { return m_url; }

    // The maker's site with the HTTP scheme and no trailing "/".
    static QString siteAddress();

signals:
    // Each status InfoLabel shows ("Loading", "Received N bytes", ...), as it is shown.
    void statusShown(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void downloadit();
    void HttpCli1DocData(qint64 received, qint64 total);
    void HttpCli1Finished(HttpDownload::Outcome outcome, int status, const QString &error);
    void install();
    void abortbuttonClick();
    void Timer1Timer();
    // Shows text in InfoLabel and writes it to standard error.
    void setStatus(const QString &text);
    void showError(const QString &text);
    void showMessage(const QString &text);

    QLabel *InfoLabel = nullptr;
    QLabel *InfoLabel2 = nullptr;
    QPushButton *abortbutton = nullptr;
    QTimer *Timer1 = nullptr;
    HttpDownload *HttpCli1 = nullptr;

    std::unique_ptr<UpdaterMessages> m_ownMessages;
    UpdaterMessages *m_messages = nullptr;
    QString m_programFolder;
    QString m_url;
    QString m_target;
    int m_outcome = 0;
    bool m_closed = false;
};

// Writes one line to standard error: control characters become blanks, so whatever a server
// or a file put into a message stays on its line.
void updaterLog(const QString &text);
