/*
 * Finds printers by sending one SNMP GetRequest to a list of addresses and then checking those
 * that answered. parseRange turns text into an inclusive range; sweepRange spells out its
 * addresses, broadcastScan uses the two discovery destinations, and both hand over to
 * probeAndCheck. That works in three stages on one port: paced sending that also listens, a last
 * wait for late answers, and a FleetPoll round that sorts responders into printers and foreign
 * devices. The caller's thread is held throughout.
 */
#include "fleet/RangeSweep.h"

#include "BuildSettings.h"
#include "net/DiscoveryProbe.h"
#include "net/IpAddress.h"
#include "net/SnmpMessage.h"

#include <QSet>

namespace fleet {

namespace {

// The probes of one sweep share an id; answers to anything else are not the sweep's.
constexpr qint32 SweepRequestId = 0x5357;
constexpr quint32 PaceStepMs = 10;

std::optional<quint32> parseAddress(QStringView text) {
    const std::optional<IPADDR> address = IPADDR::parse(text.trimmed().toString());
    if (!address)
        return std::nullopt;
    return quint32(address->value);
}

QString tooLarge(QStringView text, quint64 size) {
    return QStringLiteral("\"%1\" holds %2 addresses; at most %3 (a /16) are swept at once")
        .arg(text.toString())
        .arg(size)
        .arg(MaxRangeSize);
}

// Sends the probe to `addresses` at the settings' pace and collects who answered, then checks
// each responder as discovery does.
SweepResult probeAndCheck(Clock& clock, DatagramPort& port, const QStringList& addresses, bool broadcast,
                          const SweepSettings& settings, const std::function<bool()>& cancel) {
    SweepResult result;
    const QByteArray community =
        settings.community.isEmpty() ? QByteArray(BuildSettings::snmpCommunity) : settings.community;
    const QByteArray probe =
        SnmpMessage::getRequest(community, SnmpMessage::discoveryObject(), SweepRequestId);
    // Each sender once, in the order of its first answer.
    QStringList responders;
    QSet<QString> heard;
    QSet<QString> asked(addresses.begin(), addresses.end());
    auto take = [&](const Datagram& datagram) {
        if (datagram.senderPort != settings.port ||
            SnmpMessage::responseRequestId(datagram.bytes) != std::optional<qint32>(SweepRequestId))
            return;
        // A unicast sweep hears only the addresses it asked; the broadcast probe anyone, up to
        // discovery's bound on responders.
        if (!broadcast && !asked.contains(datagram.sender))
            return;
        if (heard.size() >= lan::ResponderList::Room || heard.contains(datagram.sender))
            return;
        heard.insert(datagram.sender);
        responders.append(datagram.sender);
    };
    // The default 500 a second gives 500 * 10 / 1000 = 5 probes a step, so the 1022 addresses of a
    // /22 take 205 steps, about 2 seconds. A rate under 100 divides to 0, and qMax keeps one probe
    // a step so that the loop still advances.
    const int perStep = qMax(1, settings.ratePerSecond * int(PaceStepMs) / 1000);
    qsizetype next = 0;
    while (next < addresses.size()) {
        if (cancel && cancel()) {
            result.cancelled = true;
            break;
        }
        const quint32 stepStart = clock.tickCount();
        for (int i = 0; i < perStep && next < addresses.size(); ++i, ++next) {
            // A full send queue: this address goes again after the step has drained it.
            if (port.send(addresses[next], settings.port, probe) == SendResult::WouldBlock)
                break;
            // A send that fails outright is counted here and not tried again; only WouldBlock
            // leaves `next` where it is.
            ++result.probed;
        }
        // The rest of the step listens; answers come in while the sweep goes on.
        for (;;) {
            const quint32 spent = clock.tickCount() - stepStart;
            if (spent >= PaceStepMs)
                break;
            if (std::optional<Datagram> datagram = port.receive(PaceStepMs - spent))
                take(*datagram);
        }
    }
    const quint32 listenStart = clock.tickCount();
    // A sweep cancelled while sending skips this wait, but the responders heard so far are still
    // checked below.
    while (!result.cancelled) {
        const quint32 spent = clock.tickCount() - listenStart;
        if (spent >= settings.listenMs)
            break;
        if (cancel && cancel()) {
            result.cancelled = true;
            break;
        }
        // At most 100 ms a wait, so that `cancel` is asked again soon even when nothing arrives.
        if (std::optional<Datagram> datagram = port.receive(qMin<quint32>(settings.listenMs - spent, 100)))
            take(*datagram);
    }
    result.responders = int(responders.size());

    QList<PollTarget> targets;
    for (const QString& address : std::as_const(responders))
        targets.append({address, QString()});
    FleetPoll check(clock, port, settings.check);
    const RoundOutcome outcome = check.round(targets);
    for (const PollAnswer& answer : outcome.answers) {
        // An answer without a serial number goes to the foreign ones. Other kinds go into neither
        // list, so `responders` can be larger than printers and foreign together.
        if (answer.kind == PollAnswer::Kind::Answered && !answer.reading.serial.isEmpty())
            result.printers.append(answer);
        else if (answer.kind == PollAnswer::Kind::Foreign || answer.kind == PollAnswer::Kind::Answered)
            result.foreign.append(answer.address);
    }
    return result;
}

} // namespace

QString addressText(quint32 hostOrder) {
    IPADDR address;
    address.value = qint32(hostOrder);
    return address.ToString();
}

std::variant<AddressRange, QString> parseRange(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (const qsizetype slash = trimmed.indexOf(u'/'); slash >= 0) {
        const std::optional<quint32> base = parseAddress(trimmed.left(slash));
        bool ok = false;
        const int prefix = trimmed.mid(slash + 1).toInt(&ok);
        if (!base || !ok || prefix < 0 || prefix > 32)
            return QStringLiteral("\"%1\" is not an address range (such as 10.1.0.0/22)")
                .arg(text.toString());
        // 64 bits, since a /0 has 2^32 addresses, one more than the highest quint32. A /16 is
        // 65536 and passes; a /15 is 131072 and is refused.
        const quint64 size = quint64(1) << (32 - prefix);
        if (size > MaxRangeSize)
            return tooLarge(text, size);
        const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
        AddressRange range{*base & mask, (*base & mask) | ~mask};
        if (prefix <= 30) { // the network's own address and its broadcast address hold no printer
            ++range.first;
            --range.last;
        }
        return range;
    }
    if (const qsizetype dash = trimmed.indexOf(u'-'); dash >= 0) {
        const std::optional<quint32> from = parseAddress(trimmed.left(dash));
        const std::optional<quint32> to = parseAddress(trimmed.mid(dash + 1));
        if (!from || !to)
            return QStringLiteral("\"%1\" is not an address range (such as 10.1.0.10-10.1.0.99)")
                .arg(text.toString());
        if (*from > *to)
            return QStringLiteral("\"%1\" ends before it begins").arg(text.toString());
        const quint64 size = quint64(*to) - *from + 1;
        if (size > MaxRangeSize)
            return tooLarge(text, size);
        return AddressRange{*from, *to};
    }
    if (const std::optional<quint32> one = parseAddress(trimmed))
        return AddressRange{*one, *one};
    return QStringLiteral("\"%1\" is neither an IPv4 address nor a range").arg(text.toString());
}

SweepResult sweepRange(Clock& clock, DatagramPort& port, const AddressRange& range, SweepSettings settings,
                       const std::function<bool()>& cancel) {
    QStringList addresses;
    addresses.reserve(range.size());
    for (quint64 a = range.first; a <= range.last; ++a)
        addresses.append(addressText(quint32(a)));
    return probeAndCheck(clock, port, addresses, false, settings, cancel);
}

SweepResult broadcastScan(Clock& clock, DatagramPort& port, SweepSettings settings,
                          const std::function<bool()>& cancel) {
    // `broadcast` is true because answers come from the printers' own addresses, not from the two
    // asked here.
    return probeAndCheck(clock, port,
                         {lan::discoveryDestination(lan::AddressTypeBroadcast),
                          lan::discoveryDestination(lan::AddressTypeMulticast)},
                         true, settings, cancel);
}

} // namespace fleet
