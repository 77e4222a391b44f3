#pragma once

#include <QString>

enum class PingResult {
    Reply,        // an echo reply from that address arrived within the time-out
    NoReply,      // nothing (or nothing matching) within the time-out
    CannotSend,   // the text is no address the system can send to
    NotPermitted, // neither an unprivileged ping socket nor a raw socket may be opened
};

class Pinger {
public:
    virtual ~Pinger() = default;
    // One ICMP echo request to an IPv4 address in dotted-decimal form.
    virtual PingResult ping(const QString& ipv4Address, int timeoutMilliseconds) = 0;
};
