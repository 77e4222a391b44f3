#pragma once

// The wall clock for a printer that serves real sockets.

#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace sim {

class SystemClock final : public Clock {
public:
    quint32 tickCount() override {
        const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<quint32>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    void sleep(quint32 milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

} // namespace sim
