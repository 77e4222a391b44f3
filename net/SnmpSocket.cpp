#include "net/SnmpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace SnmpSocket {

namespace {

constexpr int sendTimeoutMs = 200;
constexpr int firstReceiveTimeoutMs = 2000;
constexpr int hopLimit = 4;
constexpr quint32 idlePauseMs = 200;
constexpr quint32 emptyDatagramPauseMs = 300;

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A failed call, named so that the message tells which step of the exchange failed.
QString systemFault(const char* step, int error) {
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(step), systemText(error));
}

bool setTimeout(int fd, int option, int milliseconds) {
    timeval value{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return ::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) == 0;
}

bool setInt(int fd, int level, int option, int value) {
    return ::setsockopt(fd, level, option, &value, sizeof value) == 0;
}

bool parseAddress(const QString& text, in_addr& address) {
    return ::inet_pton(AF_INET, text.toLatin1().constData(), &address) == 1;
}

// Waits up to `milliseconds` for a datagram; the clock sees the whole pause unless one arrived.
void pause(Clock& clock, int fd, quint32 milliseconds) {
    const quint32 start = clock.tickCount();
    pollfd waiting{fd, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, int(milliseconds));
    const quint32 waited = clock.tickCount() - start;
    if (ready <= 0 && waited < milliseconds)
        clock.sleep(milliseconds - waited);
}

} // namespace

QString adapterAddress(const QString& localAdapterText) {
    return localAdapterText.section(QLatin1Char('>'), 0, 0).trimmed();
}

RequestSocket::~RequestSocket() {
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
    }
}

bool RequestSocket::open(const QString& localAddress, int receiveTimeoutMs, QString& fault,
                         MulticastInterface multicast) {
    in_addr local{};
    if (!parseAddress(localAddress, local)) {
        fault = QStringLiteral("The local adapter address \"%1\" is not an IPv4 address.").arg(localAddress);
        return false;
    }
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd_ < 0) {
        fault = systemFault("socket", errno);
        return false;
    }
    if (!setTimeout(fd_, SO_SNDTIMEO, sendTimeoutMs) ||
        !setTimeout(fd_, SO_RCVTIMEO, firstReceiveTimeoutMs)) {
        fault = systemFault("setsockopt", errno);
        return false;
    }
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr = local;
    bound.sin_port = 0;
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
        fault = systemFault("bind", errno);
        return false;
    }
    // Linux forms of the request's options; the hop-limit option of IPv4 is the TTL itself.
    const bool set =
        setInt(fd_, IPPROTO_IP, IP_PKTINFO, 1) && setTimeout(fd_, SO_RCVTIMEO, receiveTimeoutMs) &&
        setInt(fd_, IPPROTO_IP, IP_MULTICAST_LOOP, 0) && setInt(fd_, SOL_SOCKET, SO_NO_CHECK, 0) &&
        setInt(fd_, SOL_SOCKET, SO_DONTROUTE, 0) && setInt(fd_, SOL_SOCKET, SO_BROADCAST, 1) &&
        setInt(fd_, IPPROTO_IP, IP_TTL, hopLimit) && setInt(fd_, IPPROTO_IP, IP_MULTICAST_TTL, hopLimit) &&
        (multicast != MulticastInterface::BoundAdapter ||
         ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local) == 0);
    if (!set) {
        fault = systemFault("setsockopt", errno);
        return false;
    }
    return true;
}

SendOutcome RequestSocket::send(const QString& destination, const QByteArray& datagram, QString& fault,
                                quint16 port) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (!parseAddress(destination, peer.sin_addr)) {
        fault = QStringLiteral("\"%1\" is not an IPv4 address.").arg(destination);
        return SendOutcome::Failed;
    }
    ssize_t sent;
    do
        sent = ::sendto(fd_, datagram.constData(), size_t(datagram.size()), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        fault = systemFault("sendto", errno);
        return SendOutcome::Failed;
    }
    return sent < datagram.size() ? SendOutcome::Short : SendOutcome::Sent;
}

std::optional<ReceiveError> RequestSocket::poll(Clock& clock, quint32 deadlineMs,
                                                const std::function<Verdict(const Datagram&)>& accept,
                                                const std::function<Verdict(quint32 elapsedMs)>& afterPause) {
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0)
        return ReceiveError{errno, systemText(errno)};
    const quint32 start = clock.tickCount();
    QByteArray buffer(SnmpMessage::ReceiveBufferSize, '\0');
    for (;;) {
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        const ssize_t n = ::recvfrom(fd_, buffer.data(), size_t(buffer.size()), 0,
                                     reinterpret_cast<sockaddr*>(&sender), &senderSize);
        if (n > 0) {
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
            if (accept(Datagram{buffer.left(n), QString::fromLatin1(text)}) == Verdict::Stop)
                return std::nullopt;
            // A host that never stops sending must not hold the poll beyond its deadline.
            if (quint32(clock.tickCount() - start) > deadlineMs)
                return std::nullopt;
            continue;
        }
        if (n == 0) {
            clock.sleep(emptyDatagramPauseMs);
            return std::nullopt;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return ReceiveError{errno, systemText(errno)};
        pause(clock, fd_, idlePauseMs);
        const quint32 elapsed = clock.tickCount() - start;
        // Asked even when the deadline has passed, so that progress shows the whole wait.
        if (afterPause && afterPause(elapsed) == Verdict::Stop)
            return std::nullopt;
        if (elapsed > deadlineMs)
            return std::nullopt;
    }
}

} // namespace SnmpSocket
