#include "platform/linux/PingLinux.h"

// Placeholder until the link lands.
PingResult PingLinux::ping(const QString&, int) { return PingResult::NoReply; }
