#include "app/Form1.h"

bool Form1::Socket_PingDeviceIP(const QString& Str_DeviceIPAddress, int timeoutMilliseconds) {
    platform.events.processEvents();
    if (Str_DeviceIPAddress.isEmpty())
        return false;
    platform.events.processEvents();
    const PingResult result = platform.pinger.ping(Str_DeviceIPAddress, timeoutMilliseconds);
    if (result == PingResult::NotPermitted && !pingNotPermittedTold) {
        pingNotPermittedTold = true;
        App_ShowMessage(Text("String_PingNotPermitted"), MessageBoxCaption, MessageIcon::Warning);
    }
    return result == PingResult::Reply;
}

bool Form1::Socket_PingPrinter() {
    return Socket_PingDeviceIP(SNMPAgentIPAddressStr);
}
