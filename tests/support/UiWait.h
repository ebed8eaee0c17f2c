#pragma once
// Lets a ui test's event loop run until a condition holds (timers, queued runs, listing threads).

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

namespace testsupport {

// True once `condition` holds; false when `ms` milliseconds pass first.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace testsupport
