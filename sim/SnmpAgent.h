#pragma once

// The printer's SNMPv1 agent, without sockets: one request datagram in, the reply datagram (or
// silence) out. It knows two objects: the device-ID string and the Printer MIB's
// configuration-change counter; any other object gets the standard noSuchName error.

#include "sim/PrinterModel.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace sim {

inline constexpr char DeviceIdObject[] = ".1.3.6.1.4.1.11.2.3.9.1.1.7.0";
inline constexpr char ConfigChangesObject[] = ".1.3.6.1.2.1.43.5.1.1.1.1";

struct SnmpExchange {
    std::optional<QByteArray> reply; // nullopt: the agent stays silent
    QString summary;                 // one line for the log
};

// A powered-off printer, a wrong community, another SNMP version or a malformed datagram get
// no reply.
SnmpExchange answerSnmp(const QByteArray& datagram, const QByteArray& community, PrinterModel& model);

} // namespace sim
