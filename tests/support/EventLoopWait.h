#pragma once

// Runs the event loop until `condition` holds or five seconds pass; whether it holds. The bound
// only ends a test that would otherwise hang: nothing here measures time.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

inline bool waitUntil(const std::function<bool()>& condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return condition();
}
