/*
 * Counts milliseconds from the clock's construction, blocks the calling thread to sleep, and runs
 * pending Qt events.
 */
#include "platform/linux/QtClock.h"

#include <QCoreApplication>
#include <QThread>

QtClock::QtClock() {
    started_.start();
}

quint32 QtClock::tickCount() {
    // The cast wraps the count to 0 after 2^32 ms, about 49.7 days.
    return static_cast<quint32>(started_.elapsed());
}

void QtClock::sleep(quint32 milliseconds) {
    QThread::msleep(milliseconds);
}

void QtEventPump::processEvents() {
    QCoreApplication::processEvents();
}
