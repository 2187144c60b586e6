#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Runs act on the next modal window of type Window once it is open, from inside its exec().
// Returns a flag that tells afterwards whether the window was found.
template <typename Window>
std::shared_ptr<bool> whenModal(std::function<void(Window *)> act, int timeoutMs = 5000)
{
    auto found = std::make_shared<bool>(false);
    auto *poll = new QTimer;
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(poll, &QTimer::timeout, [poll, act, found, deadline] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (!window && !deadline.hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        if (window) {
            *found = true;
            QPointer<Window> guard(window);
            act(window);
            // A failed check returns early from act; close the window so exec() returns.
            if (guard && guard->isVisible())
                guard->reject();
        }
    });
    poll->start(5);
    return found;
}
