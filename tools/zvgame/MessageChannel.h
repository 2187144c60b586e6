#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

// The connection to the other copy, cut into messages as spelled under the scramble key.
// The other side is not trusted: the socket buffers at most one chunk, and the first fault
// in the stream (a byte no message holds, a message without end) stops all reading.
class MessageChannel : public QObject
{
    Q_OBJECT
public:
    // Takes the socket over.
    MessageChannel(QTcpSocket *socket, quint16 scrambleKey, QObject *parent = nullptr);

    // Delivers what already arrived, for a receiver connected after the socket was read.
    void readPending();
    void send(const QByteArray &message);
    // Stops reading; what was sent still goes out, then the connection closes and closed()
    // follows.
    void close();
    // Cuts the connection at once. Nothing is signalled after it.
    void abort();

signals:
    // A message body, terminator excluded. A receiver may close or abort from here.
    void messageArrived(const QByteArray &body);
    void faulted(const QString &reason);
    // The other side closed, once all it sent before has been delivered.
    void peerLeft();
    void closed();

private:
    void onDisconnected();
    void finishClosing();

    QTcpSocket *m_socket;
    quint16 m_scrambleKey;
    QByteArray m_pending;
    bool m_stopped = false;
    bool m_closing = false;
    QTimer m_closeTimer;
};
