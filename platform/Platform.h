#pragma once

#include "platform/Browser.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/NetInterfaces.h"
#include "platform/Pinger.h"
#include "platform/Sounds.h"
#include "platform/UsbBus.h"

// The facilities the printer session calls on: no window among them, so that the command-line
// tool and widget-free tests use the same session.
struct DevicePlatform {
    Clock& clock;
    EventPump& events;
    Sounds& sounds;
    UsbBus& usb;
    Pinger& pinger;
    NetInterfaces& net;
};

// Every platform facility the window calls on. main passes the Linux/Qt implementations
// (platform/linux), tests pass fakes (platform/fakes) and the virtual printer's USB bus (sim/).
struct Platform {
    Clock& clock;
    EventPump& events;
    Dialogs& dialogs;
    Sounds& sounds;
    Cursor& cursor;
    Browser& browser;
    UsbBus& usb;
    Pinger& pinger;
    NetInterfaces& net;

    DevicePlatform device() const { return DevicePlatform{clock, events, sounds, usb, pinger, net}; }
};
