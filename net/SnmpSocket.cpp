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

#include <array>

namespace SnmpSocket {

namespace {

constexpr int sendTimeoutMs = 200;
constexpr int firstReceiveTimeoutMs = 2000;
constexpr int hopLimit = 4;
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
// True when one is waiting.
bool pause(Clock& clock, int fd, quint32 milliseconds) {
    const quint32 start = clock.tickCount();
    pollfd waiting{fd, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, int(milliseconds));
    const quint32 waited = clock.tickCount() - start;
    if (ready <= 0 && waited < milliseconds)
        clock.sleep(milliseconds - waited);
    return ready > 0;
}

// A burst of answers (a thousand printers at once) must fit in the socket's queue until it is
// drained: the system's default holds about two hundred. More than the system's maximum is
// asked with the privileged option where the program may; otherwise the maximum is what it gets.
void enlargeReceiveQueue(int fd) {
    const int wanted = requestedReceiveQueueBytes;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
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
    enlargeReceiveQueue(fd_); // best effort: a smaller queue still works, only drained sooner
    return true;
}

quint16 RequestSocket::localPort() const {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 0;
    return ntohs(local.sin_port);
}

int RequestSocket::receiveQueueBytes() const {
    int bytes = 0;
    socklen_t size = sizeof bytes;
    return ::getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, &size) == 0 ? bytes : 0;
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
                                                const std::function<Verdict(quint32 elapsedMs)>& afterPause,
                                                quint32 pauseMs) {
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0)
        return ReceiveError{errno, systemText(errno)};
    pauseMs = qMax<quint32>(1, pauseMs);
    const quint32 start = clock.tickCount();
    quint32 lastAsked = 0; // when `afterPause` last ran, since the poll began
    // Many datagrams a call: a burst of answers is drained faster than it arrives.
    constexpr int batch = 64;
    QByteArray buffer(qsizetype(batch) * SnmpMessage::ReceiveBufferSize, Qt::Uninitialized);
    std::array<mmsghdr, batch> messages{};
    std::array<iovec, batch> pieces{};
    std::array<sockaddr_in, batch> senders{};
    for (;;) {
        for (int i = 0; i < batch; ++i) {
            pieces[i] = {buffer.data() + qsizetype(i) * SnmpMessage::ReceiveBufferSize,
                         size_t(SnmpMessage::ReceiveBufferSize)};
            messages[i].msg_hdr = {};
            messages[i].msg_hdr.msg_name = &senders[i];
            messages[i].msg_hdr.msg_namelen = sizeof senders[i];
            messages[i].msg_hdr.msg_iov = &pieces[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int received = ::recvmmsg(fd_, messages.data(), batch, MSG_DONTWAIT, nullptr);
        if (received > 0) {
            for (int i = 0; i < received; ++i) {
                const qsizetype n = qsizetype(messages[i].msg_len);
                if (n == 0) {
                    clock.sleep(emptyDatagramPauseMs);
                    return std::nullopt;
                }
                char text[INET_ADDRSTRLEN] = {};
                ::inet_ntop(AF_INET, &senders[i].sin_addr, text, sizeof text);
                const QByteArray bytes(static_cast<const char*>(pieces[i].iov_base), n);
                if (accept(Datagram{bytes, QString::fromLatin1(text), ntohs(senders[i].sin_port)}) ==
                    Verdict::Stop)
                    return std::nullopt;
            }
            // A host that never stops sending must not hold the poll beyond its deadline, nor
            // keep Cancel unheard.
            const quint32 elapsed = clock.tickCount() - start;
            if (elapsed > deadlineMs)
                return std::nullopt;
            if (afterPause && elapsed - lastAsked >= pauseMs) {
                lastAsked = elapsed;
                if (afterPause(elapsed) == Verdict::Stop)
                    return std::nullopt;
            }
            continue;
        }
        if (received == 0)
            errno = EAGAIN;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return ReceiveError{errno, systemText(errno)};
        // A datagram that came during the pause is taken before the hook runs: answers are
        // drained while they arrive, and the hook's Stop never drops one that is already here.
        if (pause(clock, fd_, pauseMs))
            continue;
        const quint32 elapsed = clock.tickCount() - start;
        lastAsked = elapsed;
        // Asked even when the deadline has passed, so that progress shows the whole wait.
        if (afterPause && afterPause(elapsed) == Verdict::Stop)
            return std::nullopt;
        if (elapsed > deadlineMs)
            return std::nullopt;
    }
}

} // namespace SnmpSocket
