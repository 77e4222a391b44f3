#pragma once

// The one UDP socket of a fleet round, behind a seam: the real one (UdpDatagramPort) and, in
// tests, agents in process on the fake clock. Non-blocking sends; receive() waits at most
// `waitMs` for one datagram and lets that time pass on the given clock when none arrives.

#include "platform/Clock.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace fleet {

struct Datagram {
    QByteArray bytes;
    QString sender; // dotted-decimal IPv4
    quint16 senderPort = 0;
};

enum class SendResult {
    Sent,
    WouldBlock, // the system's send queue is full: try again after a receive
    Failed,     // this destination cannot be reached (no route, bad address)
};

class DatagramPort {
public:
    virtual ~DatagramPort() = default;
    virtual SendResult send(const QString& address, quint16 port, const QByteArray& bytes) = 0;
    // One datagram, or nullopt once `waitMs` passed without one (0: only what waits already).
    virtual std::optional<Datagram> receive(quint32 waitMs) = 0;
};

// An IPv4 UDP socket bound to `localAddress` (empty: any), non-blocking, with a receive queue
// for thousands of answers, TTL 4 as the single-printer query has, broadcast allowed and
// multicast leaving by the bound adapter. nullptr with `fault`
// naming the failing call when it cannot be made.
std::unique_ptr<DatagramPort> openUdpPort(Clock& clock, const QString& localAddress, QString& fault);

} // namespace fleet
