/*
 * Sends and receives IPv4 UDP datagrams on one non-blocking socket, behind the DatagramPort
 * interface. openUdpPort sets up the socket and, once the required options and the bind have
 * worked, hands it to a UdpDatagramPort, which closes it in the end. Sending reports a full queue
 * instead of waiting; receiving first takes what is already queued and only then waits. One buffer
 * serves every receive, so a port must not be read from two threads at once.
 */
#include "fleet/DatagramPort.h"

#include "net/SnmpMessage.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fleet {

namespace {

// Room for the answers of thousands of printers arriving at once (about 600 bytes each).
constexpr int ReceiveQueueBytes = 8 * 1024 * 1024;
// The TTL of unicast and multicast alike. Each router takes one off and drops the datagram at 0,
// so a device behind more than three routers is not reached.
constexpr int HopLimit = 4;

QString systemFault(const char* step) {
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(step),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

class UdpDatagramPort final : public DatagramPort {
public:
    UdpDatagramPort(Clock& clock, int fd)
        : clock_(clock), fd_(fd), buffer_(SnmpMessage::ReceiveBufferSize, '\0') {}
    ~UdpDatagramPort() override { ::close(fd_); }

    SendResult send(const QString& address, quint16 port, const QByteArray& bytes) override {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(port);
        if (::inet_pton(AF_INET, address.toLatin1().constData(), &peer.sin_addr) != 1)
            return SendResult::Failed;
        for (;;) {
            const ssize_t sent =
                ::sendto(fd_, bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL,
                         reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
            if (sent == bytes.size())
                return SendResult::Sent;
            if (sent < 0 && errno == EINTR)
                continue;
            // Nothing was queued, so the caller can send the same datagram again later, as the
            // sweep does.
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS))
                return SendResult::WouldBlock;
            return SendResult::Failed;
        }
    }

    std::optional<Datagram> receive(quint32 waitMs) override {
        if (std::optional<Datagram> waiting = take())
            return waiting;
        if (waitMs == 0)
            return std::nullopt;
        const quint32 start = clock_.tickCount();
        pollfd ready{fd_, POLLIN, 0};
        // The cap also keeps the cast positive: a waitMs above the int range would turn negative,
        // which poll takes as no time limit.
        const int result = ::poll(&ready, 1, int(qMin<quint32>(waitMs, 60000)));
        // This can still be empty, when a queued error and not a datagram woke poll; a caller with
        // time left has to ask again.
        if (result > 0)
            return take();
        const quint32 waited = clock_.tickCount() - start;
        if (waited < waitMs)
            clock_.sleep(waitMs - waited); // only a fake clock needs telling; a real one moved
        return std::nullopt;
    }

private:
    std::optional<Datagram> take() {
        for (;;) {
            sockaddr_in sender{};
            socklen_t size = sizeof sender;
            const ssize_t n = ::recvfrom(fd_, buffer_.data(), size_t(buffer_.size()), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&sender), &size);
            if (n < 0 && errno == EINTR)
                continue;
            // An ICMP error queued for an earlier send (port unreachable) is not an answer.
            if (n < 0 && (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH))
                continue;
            if (n < 0)
                return std::nullopt;
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
            // The bytes are copied out of the shared buffer, which the next receive overwrites. A
            // sweep compares the sender's text with the addresses it asked, so it must stay in
            // plain dotted form.
            return Datagram{QByteArray(buffer_.constData(), n), QString::fromLatin1(text),
                            ntohs(sender.sin_port)};
        }
    }

    Clock& clock_;
    int fd_;
    QByteArray buffer_;
};

} // namespace

std::unique_ptr<DatagramPort> openUdpPort(Clock& clock, const QString& localAddress, QString& fault) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // With no local address the zeroed one means any interface; port 0 lets the system pick a free
    // port.
    if (!localAddress.isEmpty() &&
        ::inet_pton(AF_INET, localAddress.toLatin1().constData(), &local.sin_addr) != 1) {
        fault = QStringLiteral("The local address \"%1\" is not an IPv4 address.").arg(localAddress);
        return nullptr;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
    if (fd < 0) {
        fault = systemFault("socket");
        return nullptr;
    }
    const int queue = ReceiveQueueBytes;
    // SO_RCVBUFFORCE needs a privilege (CAP_NET_ADMIN); without it SO_RCVBUF gives as much as the
    // system's limit allows. Neither result stops the opening: a smaller queue works but overflows
    // sooner.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &queue, sizeof queue) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &queue, sizeof queue);
    const int ttl = HopLimit;
    const int on = 1;
    // The broadcast and multicast probes of a scan leave by the bound adapter, as discovery's do.
    const bool multicastIf =
        local.sin_addr.s_addr == htonl(INADDR_ANY) ||
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &local.sin_addr, sizeof local.sin_addr) == 0;
    if (::setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) != 0 ||
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 || !multicastIf ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // The text is built from errno, so this comes before close, which may change it.
        fault = systemFault("bind");
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<UdpDatagramPort>(clock, fd);
}

} // namespace fleet
