#pragma once

#include "platform/Clock.h"

// Virtual time: moves only through sleep() and advance(), so tests never wait and never depend
// on the machine's speed.
class FakeClock final : public Clock {
public:
    explicit FakeClock(quint32 start = 1000) : now_(start) {}
    quint32 tickCount() override { return now_; }
    void sleep(quint32 milliseconds) override { now_ += milliseconds; }
    void advance(quint32 milliseconds) { now_ += milliseconds; }

private:
    quint32 now_;
};
