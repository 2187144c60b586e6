#pragma once

#include "QuarnConnection.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

// The headless client: prints one line per connection event and performs the operations it
// reads, one per line, from standard input.
class CliSession : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString host;
        int port = 0;
        QString user;
        QString password;
        bool createAccount = false;
        bool raw = false;
        quint16 scrambleKey = 0;
        QString moderatorCode;
    };

    CliSession(const Options &options, QTextStream &out, QTextStream &err,
               QObject *parent = nullptr);

    void start();
    // Performs one input line; false for an unknown operation.
    bool perform(const QString &line);
    TQuarnConnection &connection() { return m_connection; }

signals:
    void finished(int exitCode);

private:
    void print(const QString &event, const QStringList &parameters = {});
    void connectEvents();
    void readInput();
    void quit();
    void closeWhenSent();
    void finish(int exitCode);

    Options m_options;
    QTextStream &m_out;
    QTextStream &m_err;
    TQuarnConnection m_connection;
    QSocketNotifier *m_input = nullptr;
    QByteArray m_inputBuffer;
    QTimer m_drainTimer;
    bool m_everConnected = false;
    bool m_quitting = false;
    bool m_finished = false;
};
