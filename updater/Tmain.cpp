/*
 * Downloads an installer into the program folder, passes it through VerifiedInstaller::make() and
 * starts the program whose path comes back, while a small fixed window shows the progress.
 * Everything after the constructor runs from the event loop: FormCreate() calls downloadit(), the
 * signals of HttpCli1 lead to HttpCli1Finished(), and that calls install() unless the transfer was
 * aborted or answered with an HTTP error. Timer1 then removes the files and closes the window. If
 * the file cannot be created or the transfer fails, Timer1 is not started and the window stays
 * open.
 */
#include "Tmain.h"

#include "LobbyConfig.h"
#include "Shell.h"
#include "UpdaterMessages.h"
#include "VerifiedInstaller.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The window's size; larger only where the platform's font would cut a text at this size.
constexpr int WindowWidth = 191;
constexpr int WindowHeight = 81;

} // namespace

void updaterLog(const QString &text)
{
    QString line = text;
    // Keeps each call to one line of the log: "a\nb" comes out as "updater: a b". The two Unicode
    // separators are no control characters, so they are tested by themselves.
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    const QByteArray bytes = QStringLiteral("updater: %1\n").arg(line).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

Tmain::Tmain(UpdaterMessages *messages, const QString &programFolder, QWidget *parent)
    : QWidget(parent), m_messages(messages),
      m_programFolder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                              : programFolder)
{
    // A caller's object is held by a bare pointer and not deleted here, so it must outlive the
    // window. Only the fallback made below is owned.
    if (!m_messages) {
        m_ownMessages = std::make_unique<BoxMessages>();
        m_messages = m_ownMessages.get();
    }
    setObjectName(QStringLiteral("Tmain"));
    setWindowTitle(QStringLiteral("Lobby Updater"));

    InfoLabel = new QLabel(QStringLiteral("InfoLabel"), this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setAlignment(Qt::AlignCenter);
    InfoLabel2 = new QLabel(QStringLiteral("InfoLabel2"), this);
    InfoLabel2->setObjectName(QStringLiteral("InfoLabel2"));
    // Hidden, yet still in use: its text carries the file name from downloadit() to install() and
    // Timer1Timer(). Hiding it before the layout is measured also keeps it from adding to the
    // window's height.
    InfoLabel2->hide();
    abortbutton = new QPushButton(QStringLiteral("Cancel Lobby Update"), this);
    abortbutton->setObjectName(QStringLiteral("abortbutton"));
    // Stays disabled until downloadit() has a transfer to cancel.
    abortbutton->setEnabled(false);
    connect(abortbutton, &QPushButton::clicked, this, &Tmain::abortbuttonClick);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(InfoLabel);
    layout->addWidget(InfoLabel2);
    layout->addWidget(abortbutton, 0, Qt::AlignHCenter);
    // Room for the longest status ("Received" and a ten-digit size) without cutting it.
    InfoLabel->setMinimumWidth(
        InfoLabel->fontMetrics().horizontalAdvance(QStringLiteral("Received 9999999999 bytes")));
    const QSize needed = layout->totalMinimumSize();
    setFixedSize(qMax(WindowWidth, needed.width()), qMax(WindowHeight, needed.height()));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Fires once, a second after the work ends, which leaves the last status readable before the
    // window closes.
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tmain::Timer1Timer);

    HttpCli1 = new HttpDownload(this);
    HttpCli1->setObjectName(QStringLiteral("HttpCli1"));
    connect(HttpCli1, &HttpDownload::progress, this, &Tmain::HttpCli1DocData);
    connect(HttpCli1, &HttpDownload::finished, this, &Tmain::HttpCli1Finished);

    // Queued, so the window is on the screen before the first box can show.
    QMetaObject::invokeMethod(this, &Tmain::FormCreate, Qt::QueuedConnection);
}

Tmain::~Tmain()
{
    // A transfer still running ends with the window, and its end reaches nothing.
    disconnect(HttpCli1, nullptr, this, nullptr);
    // Deleted by hand while the window is still whole; this also takes it off the list of
    // children, so the base class does not delete it again.
    delete HttpCli1;
}

QString Tmain::siteAddress()
{
    return LobbyConfig::instance().siteAddress();
}

void Tmain::closeEvent(QCloseEvent *event)
{
    // install() reads this flag after VerifiedInstaller::make() returns, to avoid starting an
    // installer for a window that was closed meanwhile.
    m_closed = true;
    QWidget::closeEvent(event);
}

void Tmain::FormCreate()
{
    downloadit();
}

void Tmain::downloadit()
{
    // 1 lets HttpCli1Finished() go on to install(); it sets 2 when the transfer was aborted or got
    // an HTTP error.
    m_outcome = 1;
    m_url = siteAddress() + QStringLiteral("/lobby/zvlsetup.exe");
    // Takes what follows the last slash, here "zvlsetup.exe".
    const QString fileName = m_url.mid(m_url.lastIndexOf(QLatin1Char('/')) + 1);
    InfoLabel2->setText(fileName);
    m_target = m_programFolder + QLatin1Char('/') + fileName;

    // The receive file is made here, so a folder the user cannot write to shows before any
    // byte is fetched.
    QFile target(m_target);
    // Truncating also empties a file left by an earlier run.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        showError(QStringLiteral("Cannot create file \"%1\". %2")
                      .arg(QDir::toNativeSeparators(m_target), target.errorString()));
        return;
    }
    // Closed before the start below, because the transfer is given the same path.
    target.close();
    abortbutton->setEnabled(true);
    setStatus(QStringLiteral("Loading"));
    if (!HttpCli1->start(QUrl(m_url), m_target)) {
        abortbutton->setEnabled(false);
        showError(
            QStringLiteral("Cannot create file \"%1\".").arg(QDir::toNativeSeparators(m_target)));
    }
}

void Tmain::HttpCli1DocData(qint64 received, qint64)
{
    // Sets the label directly and not through setStatus(), which would log a line and emit
    // statusShown for every progress signal.
    InfoLabel->setText(QString::number(received) + QStringLiteral(" bytes"));
}

void Tmain::HttpCli1Finished(HttpDownload::Outcome outcome, int, const QString &error)
{
    // The transfer has closed the file by now.
    abortbutton->setEnabled(false);
    switch (outcome) {
    case HttpDownload::Outcome::Success:
        // The size is read from the file on disk, not from the last progress signal.
        setStatus(QStringLiteral("Received ") + QString::number(QFileInfo(m_target).size()) +
                  QStringLiteral(" bytes"));
        break;
    case HttpDownload::Outcome::HttpError:
    case HttpDownload::Outcome::Aborted:
        // Both cases skip install() but still reach Timer1, so the partial file is removed and the
        // window closes by itself.
        setStatus(QStringLiteral("Download Aborted"));
        m_outcome = 2;
        break;
    case HttpDownload::Outcome::Failed:
        // Stays open with the box's reason until the user closes it.
        showError(error.isEmpty() ? QStringLiteral("The download of the installer failed.")
                                  : error);
        return;
    }
    if (m_outcome != 2)
        install();
    Timer1->start();
}

void Tmain::install()
{
    // HttpCli1Finished() starts Timer1 after each return from this method, so the clean-up follows
    // a started installer as well as a failure.
    setStatus(QStringLiteral("Installing"));
    QString reason;
    const QString installer = VerifiedInstaller::make(
        m_url, m_target, InfoLabel2->text(), LobbyConfig::instance().publisherKey, &reason);
    // Closed while the signature was fetched: the user gave up on the update.
    if (m_closed)
        return;
    if (!installer.isEmpty()) {
        if (Shell::startProgram(installer, {QStringLiteral("/SP-"), QStringLiteral("/silent"),
                                            QStringLiteral("/noicons")}))
            return;
        reason = QStringLiteral("The installer could not be started.");
    }
    // Both failures end here, a file that make() turned down and an installer that did not start.
    // The exact reason goes only to the log; the box gives the user the manual way out.
    updaterLog(reason);
    showMessage(QStringLiteral("There was an error in the update process. Please download Vid "
                               "Urovu manually from ") +
                siteAddress() + QStringLiteral("."));
}

void Tmain::abortbuttonClick()
{
    // A click may arrive when no transfer is running. Label and outcome are left to
    // HttpCli1Finished(), which handles the Aborted case.
    if (HttpCli1->isRunning())
        HttpCli1->abort();
}

void Tmain::Timer1Timer()
{
    Timer1->stop();
    const QString fileName = InfoLabel2->text();
    // Removes the download and the copy of that name in VerifiedInstaller's folder. Either may be
    // missing, as after an aborted transfer; remove() then just returns false, which is ignored.
    QFile::remove(m_programFolder + QLatin1Char('/') + fileName);
    QFile::remove(VerifiedInstaller::folder() + QLatin1Char('/') + fileName);
    close();
}

void Tmain::setStatus(const QString &text)
{
    InfoLabel->setText(text);
    updaterLog(text);
    emit statusShown(text);
}

void Tmain::showError(const QString &text)
{
    // Logged first, so the text is already on standard error when the box opens.
    updaterLog(text);
    m_messages->error(this, text);
}

void Tmain::showMessage(const QString &text)
{
    updaterLog(text);
    m_messages->message(this, text);
}
