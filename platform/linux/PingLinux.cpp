/*
 * Sends one ICMP echo request and waits, within a time bound, for the reply that belongs to it.
 * ping opens a socket, builds and sends the packet, then reads datagrams until isEchoReplyTo
 * accepts one from the pinged address or the time is up. Whether the socket is raw decides how a
 * datagram is laid out and whether the identifier counts, so that flag is carried from the choice
 * of socket to the check.
 */
#include "platform/linux/PingLinux.h"

#include <arpa/inet.h>
#include <cerrno>
#include <ctime>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

constexpr int echoRequest = 8;
constexpr int echoReply = 0;
constexpr int payloadSize = 16;

// Adds big-endian 16-bit words, folds the carries back in and inverts the result: 0xFFFF and
// 0x0002 add up to 0x10001, fold to 0x0002 and give 0xFFFD.
quint16 checksum(const unsigned char* data, size_t size) {
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += quint32(data[i]) << 8 | data[i + 1];
    if (size % 2)
        sum += quint32(data[size - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

// The monotonic clock, so that setting the system time cannot stretch or cut a wait.
qint64 nowMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Closes the descriptor on every way out of ping. It must not be copied, or both copies would
// close the same descriptor.
class Socket {
public:
    explicit Socket(int fd) : fd(fd) {}
    ~Socket() {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

} // namespace

PingResult PingLinux::ping(const QString& ipv4Address, int timeoutMilliseconds) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    if (::inet_pton(AF_INET, ipv4Address.toLatin1().constData(), &peer.sin_addr) != 1)
        return PingResult::CannotSend;

    // The unprivileged ping socket where the system allows it (net.ipv4.ping_group_range); the
    // kernel then owns the identifier and hands back only our replies, without the IP header.
    bool raw = false;
    Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (socket.fd < 0) {
        socket.fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        raw = true;
    }
    if (socket.fd < 0)
        return (errno == EACCES || errno == EPERM || errno == EPROTONOSUPPORT) ? PingResult::NotPermitted
                                                                               : PingResult::CannotSend;

    static std::atomic<quint16> sequenceCounter{0};
    const quint16 identifier = quint16(::getpid());
    // Counted across all calls in the process, so a late reply to an earlier ping is not taken for
    // this one. It wraps to 0 after 65535.
    const quint16 sequence = ++sequenceCounter;
    unsigned char request[8 + payloadSize] = {};
    request[0] = echoRequest;
    request[4] = identifier >> 8;
    request[5] = identifier & 0xFF;
    request[6] = sequence >> 8;
    request[7] = sequence & 0xFF;
    for (int i = 0; i < payloadSize; ++i)
        request[8 + i] = static_cast<unsigned char>('a' + i);
    // The checksum field must be zero while the sum is taken; it still is, from the initialiser,
    // and is filled in afterwards.
    const quint16 sum = checksum(request, sizeof request);
    request[2] = sum >> 8;
    request[3] = sum & 0xFF;

    const qint64 deadline = nowMicroseconds() + qint64(qMax(0, timeoutMilliseconds)) * 1000;
    if (::sendto(socket.fd, request, sizeof request, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&peer),
                 sizeof peer) != ssize_t(sizeof request))
        return PingResult::CannotSend;

    unsigned char reply[1500];
    for (;;) {
        // Once the bound has passed the socket is still looked at, without waiting: a reply that
        // arrived while the program was not scheduled is a reply.
        const qint64 left = qMax<qint64>(0, deadline - nowMicroseconds());
        pollfd ready{socket.fd, POLLIN, 0};
        // 1500000 microseconds left become 1 s and 500000000 ns.
        const timespec wait{time_t(left / 1000000), long(left % 1000000) * 1000};
        const int waiting = ::ppoll(&ready, 1, &wait, nullptr);
        if (waiting < 0 && errno == EINTR)
            continue;
        // Silence is reported only after a look that had no time left to wait; a wait that has
        // just run out goes round once more.
        if (waiting < 0 || (waiting == 0 && left == 0))
            return PingResult::NoReply;
        if (waiting == 0)
            continue;
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        const ssize_t n = ::recvfrom(socket.fd, reply, sizeof reply, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&sender), &senderSize);
        if (n < 0)
            continue;
        // A raw socket also receives ICMP meant for other programs. Such a datagram costs one turn
        // of the loop but no extra time, since the deadline is fixed.
        if (sender.sin_addr.s_addr != peer.sin_addr.s_addr ||
            !isEchoReplyTo(QByteArrayView(reply, n), raw, identifier, sequence))
            continue;
        return PingResult::Reply;
    }
}

bool PingLinux::isEchoReplyTo(QByteArrayView datagram, bool raw, quint16 identifier, quint16 sequence) {
    const auto byte = [&](qsizetype i) { return quint8(datagram[i]); };
    qsizetype icmp = 0;
    if (raw) {
        // The header's length is in 32-bit words, 5 at least.
        if (datagram.size() < 20)
            return false;
        // A first byte of 0x45 gives 5 * 4 = 20 bytes; options make the header longer and move the
        // ICMP part back.
        const int headerSize = (byte(0) & 0x0F) * 4;
        if (headerSize < 20)
            return false;
        icmp = headerSize;
    }
    // The difference is signed, so a header length that points past the end turns it negative and
    // is refused here, before the fields are read.
    if (datagram.size() - icmp < 8 || byte(icmp) != echoReply)
        return false;
    const quint16 replyIdentifier = quint16(byte(icmp + 4) << 8 | byte(icmp + 5));
    const quint16 replySequence = quint16(byte(icmp + 6) << 8 | byte(icmp + 7));
    // The identifier counts only on a raw socket; on the other kind the kernel sets its own, which
    // need not be the one ping wrote.
    return replySequence == sequence && (!raw || replyIdentifier == identifier);
}
