#pragma once

// The UDP socket of one SNMP exchange and its reply poll, shared by the device-ID query and the
// discovery probe. One object per exchange: opened, used once, shut down and released when it
// goes out of scope.

#include "net/SnmpMessage.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace SnmpSocket {

// The address to send from: the local adapter text ("192.168.1.20>255.255.255.0") before ">".
QString adapterAddress(const QString& localAdapterText);

struct Datagram {
    QByteArray bytes;
    QString sender; // dotted-decimal IPv4 address
    quint16 senderPort = 0;
};

enum class Verdict { Stop, Continue };

// A receive that failed other than by finding nothing waiting.
struct ReceiveError {
    int number;          // errno
    QString description; // the system's text for it
};

enum class SendOutcome { Sent, Short, Failed };

// The receive queue asked for: room for the answers of some thousands of printers at once.
inline constexpr int ReceiveQueueBytes = 8 * 1024 * 1024;
// What the sockets opened from now on ask for; the scan benchmark sets a desktop's maximum
// (212992) to show that draining alone keeps up there.
inline int requestedReceiveQueueBytes = ReceiveQueueBytes;

// Which interface a datagram to a multicast group leaves by.
enum class MulticastInterface {
    Routed,       // the system's choice, by its routes
    BoundAdapter, // the adapter the socket is bound to, whatever the routes say
};

class RequestSocket {
public:
    RequestSocket() = default;
    RequestSocket(const RequestSocket&) = delete;
    RequestSocket& operator=(const RequestSocket&) = delete;
    ~RequestSocket();

    // An IPv4 UDP socket bound to `localAddress` (any free port), blocking, with send time-out
    // 200 ms, receive time-out `receiveTimeoutMs`, packet information on, multicast loop-back
    // off, UDP checksums on, routing on, broadcast allowed, TTL and multicast TTL 4, and with
    // BoundAdapter the multicast interface set to `localAddress`. false with a description
    // (the failing step and the system's text) in `fault` when it cannot be made.
    bool open(const QString& localAddress, int receiveTimeoutMs, QString& fault,
              MulticastInterface multicast = MulticastInterface::Routed);

    // One datagram to `destination`, the agents' UDP port 161 (or `port`). Short: the system took
    // fewer bytes than the datagram has, and the exchange should end without listening.
    SendOutcome send(const QString& destination, const QByteArray& datagram, QString& fault,
                     quint16 port = SnmpMessage::AgentPort);

    // Takes every reply waiting, then pauses `pauseMs` at a time until `accept` says Stop, a
    // datagram of zero bytes arrives (then 300 ms pass), `afterPause` says Stop, or more than
    // `deadlineMs` have passed since the poll began (unsigned 32-bit tick arithmetic). A pause
    // ends early when a datagram arrives, which is then taken at once. `afterPause`, when given,
    // runs after every pause that ended in silence, before the deadline is checked, with the
    // milliseconds since the poll began: the place to show progress and to hear Cancel. Returns
    // the receive error that ended the poll, if any.
    std::optional<ReceiveError> poll(Clock& clock, quint32 deadlineMs,
                                     const std::function<Verdict(const Datagram&)>& accept,
                                     const std::function<Verdict(quint32 elapsedMs)>& afterPause = {},
                                     quint32 pauseMs = 200);

    // The receive queue the system granted, in bytes (it reports twice what it holds of data).
    int receiveQueueBytes() const;
    // The UDP port the socket is bound to; 0 when it is not open.
    quint16 localPort() const;

private:
    int fd_ = -1;
};

} // namespace SnmpSocket
