/*
 * Keeps count of who answered a discovery probe and turns the state of a scan into bar values and
 * text. The probe feeds ResponderList, whose addresses the scan then checks, while ScanProgress is
 * filled by its caller and only computes.
 */
#include "net/DiscoveryProbe.h"

#include <algorithm>

namespace lan {

QString discoveryDestination(int addressType) {
    return addressType == AddressTypeMulticast ? QStringLiteral("224.0.1.60")
                                               : QStringLiteral("255.255.255.255");
}

QString discoveryNotice(int addressType) {
    const QString kind =
        addressType == AddressTypeMulticast ? QStringLiteral("Multicast") : QStringLiteral("Broadcast");
    return QStringLiteral("SNMP printer discovery: Port 161 (UDP/IP), %1 address: %2")
        .arg(kind, discoveryDestination(addressType));
}

bool ResponderList::noteDatagram(const QString& senderAddress) {
    if (full())
        return false;
    // Repeated answers from one host use up room too, which bounds the probe. The 8092nd datagram
    // is still noted, and the call returns false.
    ++datagrams_;
    if (!seen_.contains(senderAddress)) {
        seen_.insert(senderAddress);
        addresses_.append(senderAddress);
    }
    return !full();
}

int ScanProgress::maximum() const {
    // At least 1, so a scan without responders gives no empty range.
    return phase == Phase::Probe ? int(ProbeWaitMs) : std::max(checksTotal, 1);
}

int ScanProgress::value() const {
    if (phase == Phase::Probe)
        return int(std::min(probeElapsedMs, ProbeWaitMs));
    return std::clamp(checksDone, 0, maximum());
}

QString ScanProgress::text(const QString& probeTemplate, const QString& checkTemplate) const {
    if (phase == Phase::Probe) {
        const quint32 seconds = std::min(probeElapsedMs, ProbeWaitMs) / 1000;
        return probeTemplate.arg(QString::number(seconds), QString::number(ProbeWaitMs / 1000),
                                 QString::number(answered));
    }
    // During the last of three checks checksDone is 2, giving 3 of 3; the minimum holds it there
    // afterwards.
    return checkTemplate.arg(QString::number(std::min(checksDone + 1, checksTotal)), QString::number(checksTotal));
}

} // namespace lan
