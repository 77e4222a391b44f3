/*
 * Pings a device by address, or the printer at the transport's current address, and reduces the
 * outcome to whether a reply came.
 */
#include "BuildSettings.h"
#include "link/TcpTransport.h"
#include "net/LanAccess.h"
#include "platform/SessionContext.h"

bool LanAccess::Socket_PingDeviceIP(const QString& Str_DeviceIPAddress, int timeoutMilliseconds) {
    context_.platform.events.processEvents();
    if (Str_DeviceIPAddress.isEmpty())
        return false;
    context_.platform.events.processEvents();
    // Only a negative time-out selects the default; 0 is passed on as given.
    const int bound = timeoutMilliseconds < 0 ? BuildSettings::presencePingMs : timeoutMilliseconds;
    const PingResult result = context_.platform.pinger.ping(Str_DeviceIPAddress, bound);
    if (result == PingResult::NotPermitted && !pingNotPermittedTold) {
        // Set before the message is shown, so a ping made meanwhile does not repeat it.
        pingNotPermittedTold = true;
        context_.App_ShowMessage(context_.Text("String_PingNotPermitted"), context_.MessageBoxCaption,
                                 MessageIcon::Warning);
    }
    return result == PingResult::Reply;
}

bool LanAccess::Socket_PingPrinter() {
    return Socket_PingDeviceIP(tcp_.address());
}
