#pragma once

// Pieces of the tests and benchmarks that play many hosts on one machine: a network namespace of
// the process's own, and a datagram sent from a chosen address.

#include <QByteArrayView>
#include <QString>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ownnet {

// Moves the process into a network namespace of its own with its loopback up, so that a
// broadcast stays inside it. Call it before any thread starts (a namespace is the calling
// thread's and its children's). Needs root; false with the reason otherwise.
inline bool enter(QString* why) {
    if (::unshare(CLONE_NEWNET) != 0) {
        *why = QStringLiteral("no network namespace of its own: ") +
               QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ::ioctl(s, SIOCSIFFLAGS, &request) == 0);
    if (!up)
        *why =
            QStringLiteral("the loopback does not come up: ") + QString::fromLocal8Bit(std::strerror(errno));
    if (s >= 0)
        ::close(s);
    return up;
}

// One datagram from `from` (an address of this host, or any with IP_TRANSPARENT on `fd`) to `to`.
inline bool sendFrom(int fd, in_addr from, const sockaddr_in& to, QByteArrayView bytes) {
    char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    iovec piece{const_cast<char*>(bytes.data()), size_t(bytes.size())};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&to);
    message.msg_namelen = sizeof to;
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst = from;
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    return ::sendmsg(fd, &message, 0) == bytes.size();
}

} // namespace ownnet
