#pragma once

#include <QtGlobal>

// Time as the printer link sees it. Tests pass a fake that moves only when code sleeps or a
// virtual device blocks, so that waits of seconds or minutes pass in microseconds.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps at 2^32, so compare with unsigned differences.
    virtual quint32 tickCount() = 0;
    // Blocks the calling thread for about `milliseconds` (the fake advances its time instead).
    virtual void sleep(quint32 milliseconds) = 0;
};
