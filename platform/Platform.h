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
};
