#pragma once

// The machine's own ping and adapter list, for the harnesses, screenshots and benchmarks that run
// on the lab's LAN of network namespaces instead of on the fakes.

#include "platform/linux/NetInterfacesLinux.h"
#include "platform/linux/PingLinux.h"

// Which ping and adapter list a harness gives its session: the fakes, or the machine's own.
enum class LanSide { Fake, Real };

struct MachineLan {
    PingLinux pinger;
    NetInterfacesLinux net;
};
