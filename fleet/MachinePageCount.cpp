// The machine's half of the page count: the system's platform, kept out of FleetPageCount.cpp so
// that what links the fleet without the machine's platform (tests) needs none of it.

#include "fleet/FleetPageCount.h"
#include "platform/linux/NetInterfacesLinux.h"
#include "platform/linux/PingLinux.h"
#include "platform/linux/UsbLinuxLp.h"

namespace fleet {

namespace {

// The fleet's thread has no events of its own to let through, and letting a queued round run
// inside a routine's wait would poll in the middle of it.
class NoEventPump final : public EventPump {
public:
    void processEvents() override {}
};

class SilentSounds final : public Sounds {
public:
    void beep() override {}
    void informationSound() override {}
};

} // namespace

PageCountReader machinePageCountReader(Clock& clock, QString settingsPath) {
    return [&clock, settingsPath](const QString& address, const QString& serial) {
        NoEventPump events;
        SilentSounds sounds;
        UsbLinuxLp usb;
        PingLinux pinger;
        NetInterfacesLinux net;
        return readPageCount(DevicePlatform{clock, events, sounds, usb, pinger, net}, settingsPath, address,
                             serial);
    };
}

} // namespace fleet
