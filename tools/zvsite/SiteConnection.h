#pragma once

#include "HttpRequest.h"
#include "SiteServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

// One client: reads its requests one after another and answers each, streaming a file's body
// in chunks as the socket drains (and as the pace allows), so a large file is never held in
// memory. Owns the connection's descriptor; deletes itself when the connection is done.
class SiteConnection : public QObject
{
    Q_OBJECT
public:
    SiteConnection(int descriptor, const SiteSettings &settings, QObject *parent);
    ~SiteConnection() override;

    // Bytes read from a file at once, and the most left waiting to be sent before the next
    // chunk is read.
    static constexpr qint64 ChunkBytes = 64 * 1024;
    static constexpr qint64 QueuedBytes = 256 * 1024;
    // How long a client may take to send a request, or to take in more of a reply.
    static constexpr int TimeoutMs = 30000;
    // How long a closing connection waits for the client to close its end.
    static constexpr int LingerMs = 5000;

private:
    enum class Phase
    {
        Waiting, // for the next request
        Sending, // a body
        Closing  // the last reply goes out, then the connection closes
    };

    void readable();
    void writable();
    void readRequests();
    void answer(const HttpRequest::Head &head);
    void sendStatus(int status, const HttpRequest::Head *head, bool close,
                    QByteArrayView extraHeaders = {});
    void sendBody();
    qint64 paceAllowance() const;
    int paceWaitMs() const;
    void finishReply();
    void closeAfterWrites();
    void queue(const QByteArray &bytes);
    bool flush();
    qint64 unsent() const { return m_output.size() - m_outputSent; }
    void updateNotifiers();
    void timedOut();
    void drop();
    void log(int status, qint64 length, const char *note = "");

    SiteSettings m_settings;
    int m_descriptor;
    QSocketNotifier m_readNotifier;
    QSocketNotifier m_writeNotifier;
    QString m_peer;
    Phase m_phase = Phase::Waiting;
    QByteArray m_input;
    QByteArray m_output;
    qsizetype m_outputSent = 0;
    bool m_clientDone = false; // the client sends nothing more
    bool m_closeAfterReply = false;
    bool m_halfClosed = false;
    bool m_dropped = false;

    QFile m_file;
    QByteArray m_request; // for the log
    qint64 m_bodyLeft = 0;
    qint64 m_bodySent = 0;
    qint64 m_cutAt = -1;
    QElapsedTimer m_paceClock;
    QTimer m_paceTimer;
    QTimer m_timeout;
};
