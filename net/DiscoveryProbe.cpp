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
    ++datagrams_;
    if (seen_.contains(senderAddress))
        return true;
    if (full()) {
        ++leftOut_;
        return false;
    }
    seen_.insert(senderAddress);
    addresses_.append(senderAddress);
    return true;
}

FamilyChecks::FamilyChecks(QStringList addresses)
    : addresses_(std::move(addresses)), checks_(size_t(addresses_.size())) {}

std::optional<int> FamilyChecks::nextToSend() {
    if (next_ >= int(addresses_.size()) || inFlight_ >= Window)
        return std::nullopt;
    return next_++;
}

void FamilyChecks::sent(int index, quint32 nowMs) {
    checks_[size_t(index)] = {State::Asked, nowMs};
    sendOrder_.append(index);
    ++inFlight_;
}

void FamilyChecks::sendFailed(int index) {
    checks_[size_t(index)].state = State::Unsent;
    ++unsent_;
    ++finished_;
}

std::optional<int> FamilyChecks::takeAnswer(qint32 requestId, const QString& sender) {
    const qint64 index = qint64(requestId) - 1;
    if (index < 0 || index >= qint64(checks_.size()) || checks_[size_t(index)].state != State::Asked ||
        addresses_[qsizetype(index)] != sender) {
        ++dropped_;
        return std::nullopt;
    }
    checks_[size_t(index)].state = State::Answered;
    --inFlight_;
    ++finished_;
    return int(index);
}

void FamilyChecks::expire(quint32 nowMs) {
    while (oldest_ < sendOrder_.size()) {
        Check& check = checks_[size_t(sendOrder_[oldest_])];
        if (check.state == State::Asked) {
            if (quint32(nowMs - check.sentAtMs) <= DeadlineMs)
                return;
            check.state = State::Silent;
            --inFlight_;
            ++finished_;
            ++silent_;
        }
        ++oldest_;
    }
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
    return checkTemplate.arg(QString::number(std::min(checksDone + 1, checksTotal)),
                             QString::number(checksTotal));
}

} // namespace lan
