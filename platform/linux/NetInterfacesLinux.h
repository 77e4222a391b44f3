#pragma once

#include "platform/NetInterfaces.h"

// The adapters as getifaddrs() lists them.
class NetInterfacesLinux final : public NetInterfaces {
public:
    QList<NetAdapter> adapters() override;
};
