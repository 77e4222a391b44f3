/*
 * Owns one object of each Linux facility and hands them out together as a Platform.
 */
#pragma once

#include "platform/Platform.h"
#include "platform/linux/NetInterfacesLinux.h"
#include "platform/linux/PingLinux.h"
#include "platform/linux/QtDesktop.h"
#include "platform/linux/UsbLinuxLp.h"

// The real platform of the installed program.
class LinuxPlatform {
public:
    // The values are matched by position, so their order here must follow the one Platform
    // expects.
    Platform platform() {
        return Platform{clock_, events_, dialogs_, sounds_, cursor_, browser_, usb_, pinger_, net_};
    }

private:
    QtClock clock_;
    QtEventPump events_;
    QtDialogs dialogs_;
    QtSounds sounds_;
    QtCursor cursor_;
    QtBrowser browser_;
    UsbLinuxLp usb_;
    PingLinux pinger_;
    NetInterfacesLinux net_;
};
