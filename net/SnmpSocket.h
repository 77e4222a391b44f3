#pragma once

// The UDP socket of one SNMP exchange and its reply poll, shared by the device-ID query and the
// discovery probe. One object per exchange: opened, used once, shut down and released when it
// goes out of scope.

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
};

enum class Verdict { Stop, Continue };

// A receive that failed other than by finding nothing waiting.
struct ReceiveError {
    int number;          // errno
    QString description; // the system's text for it
};

enum class SendOutcome { Sent, Short, Failed };

class RequestSocket {
public:
    RequestSocket() = default;
    RequestSocket(const RequestSocket&) = delete;
    RequestSocket& operator=(const RequestSocket&) = delete;
    ~RequestSocket();

    // An IPv4 UDP socket bound to `localAddress` (any free port), blocking, with send time-out
    // 200 ms, receive time-out `receiveTimeoutMs`, packet information on, multicast loop-back
    // off, UDP checksums on, routing on, broadcast allowed, TTL and multicast TTL 4. false with
    // a description in `fault` when it cannot be made.
    bool open(const QString& localAddress, int receiveTimeoutMs, QString& fault);

    // One datagram to `destination`, UDP port 161 (or `port`). Short: the system took fewer
    // bytes than the datagram has, and the exchange should end without listening.
    SendOutcome send(const QString& destination, const QByteArray& datagram, QString& fault,
                     quint16 port = 161);

    // Takes replies at once and then every 200 ms until `accept` says Stop, a datagram of zero
    // bytes arrives (then 300 ms pass), or more than `deadlineMs` have passed since the poll
    // began (unsigned 32-bit tick arithmetic). A pause ends early when a datagram arrives. Returns the
    // receive error that ended the poll, if any.
    std::optional<ReceiveError> poll(Clock& clock, quint32 deadlineMs,
                                     const std::function<Verdict(const Datagram&)>& accept);

private:
    int fd_ = -1;
};

} // namespace SnmpSocket
