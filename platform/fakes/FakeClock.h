#pragma once

#include "platform/Clock.h"

#include <atomic>

// Virtual time: moves only through sleep() and advance(), so tests never wait and never depend
// on the machine's speed. Atomic, because a test's network server may read it from its thread.
class FakeClock final : public Clock {
public:
    explicit FakeClock(quint32 start = 1000) : now_(start) {}
    quint32 tickCount() override { return now_.load(); }
    void sleep(quint32 milliseconds) override { now_ += milliseconds; }
    void advance(quint32 milliseconds) { now_ += milliseconds; }

private:
    std::atomic<quint32> now_;
};
