#pragma once

#include "platform/Pinger.h"

// ICMP echo over an unprivileged ping socket where the system allows it, a raw socket otherwise.
class PingLinux final : public Pinger {
public:
    PingResult ping(const QString& ipv4Address, int timeoutMilliseconds) override;
};
