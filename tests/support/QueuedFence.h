#pragma once

#include <QCoreApplication>
#include <QTest>

#include <memory>

// Returns once a call queued now has run. The event queue is first in, first out, so work
// queued before it (a queued signal, a zero-time timer) has run by then: what such work
// would have done has shown.
inline bool queuedWorkDone(int timeoutMs = 5000)
{
    auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([ran] { return *ran; }, timeoutMs);
}
