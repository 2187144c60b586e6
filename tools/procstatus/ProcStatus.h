#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A number field of /proc/<pid>/status (VmRSS, VmHWM: kB), for the benchmarks and the tests
// that watch a process's memory; pid 0 is this process. -1 when it cannot be read.
inline qint64 procStatus(qint64 pid, const char *field = "VmRSS")
{
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status")
                          : QStringLiteral("/proc/%1/status").arg(pid));
    if (pid < 0 || !status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
