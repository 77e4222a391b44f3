#pragma once

// Finding printers past the local subnet: the discovery probe's GetRequest sent by unicast to
// every address of a range, paced, then the family check of discovery (the device-ID query, MFG
// and MDL joining to the family name) on every address that answered. Also the broadcast and
// multicast probes of discovery for the local subnet, with the same check.

#include "fleet/DatagramPort.h"
#include "fleet/FleetPoll.h"
#include "platform/Clock.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <variant>

namespace fleet {

// Inclusive, host order.
struct AddressRange {
    quint32 first = 0;
    quint32 last = 0;
    quint32 size() const { return last - first + 1; }
    bool operator==(const AddressRange&) const = default;
};

inline constexpr quint32 MaxRangeSize = 65536; // a /16

// "10.1.0.0/22" (the network and broadcast addresses left out for prefixes up to /30),
// "10.1.0.10-10.1.0.99" or one address. The text of why not otherwise (English, names the text).
std::variant<AddressRange, QString> parseRange(QStringView text);
QString addressText(quint32 hostOrder);

struct SweepSettings {
    int ratePerSecond = 500; // probes a second
    quint32 listenMs = 2000; // after the last probe, for late answers
    quint16 port = 161;
    QByteArray community; // the build's unless set
    PollSettings check;   // the family check's round
};

struct SweepResult {
    QList<PollAnswer> printers; // Answered: family printers with their reading
    int probed = 0;
    int responders = 0;
    QStringList foreign; // answered the probe but are not printers of the family
    bool cancelled = false;
};

// `cancel` is asked between probes and while listening; true ends the sweep with what it found.
SweepResult sweepRange(Clock& clock, DatagramPort& port, const AddressRange& range, SweepSettings settings,
                       const std::function<bool()>& cancel = {});

// The broadcast (255.255.255.255) and multicast (224.0.1.60) probes over `port`, then the same
// family check. `port` should be bound to the adapter's address.
SweepResult broadcastScan(Clock& clock, DatagramPort& port, SweepSettings settings,
                          const std::function<bool()>& cancel = {});

} // namespace fleet
