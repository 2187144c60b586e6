#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

// One HTTP GET at a time, performed by libcurl in a worker thread so the windows stay
// responsive. The request is the lobby's fixed one: HTTP/1.0, the user agent
// "Mozilla/3.0 (compatible)", the Accept header "image/gif, image/x-xbitmap, image/jpeg,
// image/pjpeg, */*", and no proxy. Signals arrive on the thread that owns the object.
class HttpDownload : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        Success,   // the whole body arrived with a status below 400
        HttpError, // a status of 400 or above
        Aborted,   // abort() was called
        Failed     // anything else: no connection, a cut-off body, a file that cannot be written
    };
    Q_ENUM(Outcome)

    explicit HttpDownload(QObject *parent = nullptr);
    ~HttpDownload() override;

    // Starts a GET whose body goes to the file at path (created or truncated). False, starting
    // nothing, while a transfer runs or when the file cannot be opened.
    bool start(const QUrl &url, const QString &path);
    // Starts a GET whose body is kept in memory, up to maxBytes (more fails the transfer).
    bool startToMemory(const QUrl &url, qint64 maxBytes);
    // Stops the transfer; finished() follows with Aborted.
    void abort();
    bool isRunning() const;

    // The body of a transfer to memory, once finished.
    QByteArray body() const;
    int httpStatus() const;

    // A blocking GET to memory for small files (a signature): runs the event loop of the
    // calling thread while it waits, so windows keep working.
    static QByteArray fetch(const QUrl &url, qint64 maxBytes, Outcome *outcome = nullptr,
                            QString *error = nullptr);

signals:
    // Each header line of the reply, as it arrives.
    void headerLine(const QByteArray &line);
    // The first byte of the body arrived.
    void bodyStarted();
    // Bytes of the body so far, and the whole size when the reply says it (else -1).
    void progress(qint64 received, qint64 total);
    void finished(HttpDownload::Outcome outcome, int httpStatus, const QString &error);

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};
