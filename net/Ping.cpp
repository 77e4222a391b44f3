#include "app/Form1.h"

namespace {

QString pingNotPermittedText() {
    return QStringLiteral(
        "This program may not send ping (ICMP echo) requests, so it cannot tell whether a network "
        "printer is reachable.\r\n"
        "Allow ping for all users with:\r\n"
        "sudo sysctl -w net.ipv4.ping_group_range=\"0 2147483647\"\r\n"
        "(add that line to /etc/sysctl.d/ to keep it after a restart).");
}

} // namespace

bool Form1::Socket_PingDeviceIP(const QString& Str_DeviceIPAddress, int timeoutMilliseconds) {
    platform.events.processEvents();
    if (Str_DeviceIPAddress.isEmpty())
        return false;
    platform.events.processEvents();
    const PingResult result = platform.pinger.ping(Str_DeviceIPAddress, timeoutMilliseconds);
    if (result == PingResult::NotPermitted && !pingNotPermittedTold) {
        pingNotPermittedTold = true;
        App_ShowMessage(pingNotPermittedText(), MessageBoxCaption, MessageIcon::Warning);
    }
    return result == PingResult::Reply;
}

bool Form1::Socket_PingPrinter() {
    return Socket_PingDeviceIP(SNMPAgentIPAddressStr);
}
