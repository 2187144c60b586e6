#pragma once

// A zvsite process serving one folder on a loopback port, for tests of programs that download
// from the maker's site. Header-only: each test names its own build of zvsite.
#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

class SiteProcess
{
public:
    explicit SiteProcess(const QString &program) : m_program(program) {}
    ~SiteProcess() { stop(); }

    // Starts serving root on port (0: a free one) with the given switches; false when it
    // could not listen.
    bool start(const QString &root, quint16 port = 0, const QStringList &switches = {})
    {
        m_log.clear();
        m_process.start(m_program,
                        QStringList{"--root", root, "--port", QString::number(port)} + switches);
        if (!m_process.waitForStarted(10000))
            return false;
        static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
        QByteArray output;
        while (!output.contains('\n') && m_process.waitForReadyRead(10000))
            output += m_process.readAllStandardOutput();
        m_port = quint16(listening.match(QString::fromUtf8(output)).captured(1).toUInt());
        if (m_port == 0)
            stop();
        return m_port != 0;
    }

    // Stops the site and starts it again on the same port with other switches. The port the
    // killed site held may stay taken for a moment.
    bool restart(const QString &root, const QStringList &switches, int patienceMs = 15000)
    {
        const quint16 port = m_port;
        stop();
        m_switches = switches;
        return QTest::qWaitFor([&] { return start(root, port, switches); }, patienceMs);
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    quint16 port() const { return m_port; }
    const QStringList &switches() const { return m_switches; }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // The requests logged so far ("GET /path"), in order.
    QStringList requests()
    {
        m_log += m_process.readAllStandardError();
        static const QRegularExpression request(QStringLiteral("\"([A-Z]+ [^ \"]+) HTTP/"));
        QStringList found;
        for (const QByteArray &line : m_log.split('\n')) {
            const QRegularExpressionMatch match = request.match(QString::fromUtf8(line));
            if (match.hasMatch())
                found << match.captured(1);
        }
        return found;
    }

private:
    QString m_program;
    QProcess m_process;
    quint16 m_port = 0;
    QStringList m_switches;
    QByteArray m_log;
};
