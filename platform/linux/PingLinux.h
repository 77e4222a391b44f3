#pragma once

#include "platform/Pinger.h"

#include <QByteArrayView>

// ICMP echo over an unprivileged ping socket where the system allows it, a raw socket otherwise.
class PingLinux final : public Pinger {
public:
    PingResult ping(const QString& ipv4Address, int timeoutMilliseconds) override;

    // Whether a datagram read from the ping socket is the echo reply to our request. A raw
    // socket sees every ICMP message of the host, behind its IP header, so there the identifier
    // must match as well; on the unprivileged socket the kernel owns the identifier.
    static bool isEchoReplyTo(QByteArrayView datagram, bool raw, quint16 identifier, quint16 sequence);
};
