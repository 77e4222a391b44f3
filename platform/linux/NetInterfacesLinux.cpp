#include "platform/linux/NetInterfacesLinux.h"

// Placeholder until the link lands.
QList<NetAdapter> NetInterfacesLinux::adapters() { return {}; }
