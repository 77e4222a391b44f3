/*
 * Serves the virtual printers on IPv4 with one thread and one poll() loop. open() makes the
 * sockets and a wake pipe, start() launches run(), and stop() clears the running flag, writes to
 * the pipe and joins the thread. Each round of run() accepts a connection, answers datagrams
 * through answerSnmp(), then moves bytes between every connection and its printer in
 * serviceConnection(). The mutex guards the printers against callers of withPrinter(), while the
 * list of connections belongs to the thread alone and needs no lock.
 */
#include "sim/LanServer.h"

#include "sim/SnmpAgent.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <list>
#include <vector>

namespace sim {

namespace {

// Steady time, so a change of the wall clock cannot age a connection. Differences between two
// readings are all that counts.
qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads errno, so call it right after the failing call, before another one can overwrite it.
QString errorText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString peerText(const sockaddr_in& peer) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(text)).arg(ntohs(peer.sin_port));
}

// poll() may report a socket whose datagram or connection is gone by the time it is read. On a
// blocking socket that read would stall the thread for all printers.
void setNonBlocking(int socket) {
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
}

// With `reuse` a second socket may share the port: needed for a wildcard listener beside the
// printer's own address, and for a TCP listener after TIME_WAIT.
int boundSocket(int type, in_addr address, quint16 port, bool reuse, QString* error) {
    // Gives a bound, non-blocking descriptor that the caller must close, or -1 with *error set.
    const int s = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (s < 0) {
        *error = errorText();
        return -1;
    }
    const int on = 1;
    // The option has to be set before bind(), which is where the kernel checks for a port in use.
    if (reuse)
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = address;
    local.sin_port = htons(port);
    // The error text is taken before close(), which may change errno.
    if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        *error = errorText();
        ::close(s);
        return -1;
    }
    setNonBlocking(s);
    return s;
}

// Asks the kernel, because a bind to port 0 picks a free port that only getsockname() can tell.
quint16 boundPort(int socket) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

} // namespace

// Works in host byte order, where adding carries between the bytes: a last byte of 255 with offset
// 1 becomes 0 and raises the third byte by one. Text that inet_pton() refuses and a negative
// offset both give an empty string.
QString addressAfter(const QString& first, int offset) {
    in_addr address{};
    if (inet_pton(AF_INET, first.toLatin1().constData(), &address) != 1 || offset < 0)
        return {};
    // The 64-bit sum shows an overflow instead of wrapping: 0xFFFFFFFF plus 1 is 0x100000000,
    // which the next test turns into an empty result.
    const quint64 value = quint64(ntohl(address.s_addr)) + quint64(offset);
    if (value > 0xFFFFFFFFu)
        return {};
    address.s_addr = htonl(quint32(value));
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return QString::fromLatin1(text);
}

// One accepted TCP connection. It does not close its socket itself: run() does so when
// serviceConnection() returns false or the loop ends.
struct LanServer::Connection {
    // Borrowed, and set for every connection that run() puts in its list.
    VirtualPrinter* printer = nullptr;
    int socket = -1;
    QString peer;
    // steadyMs() of the last bytes received or sent; the idle limit counts from here.
    qint64 lastActivity = 0;
    // Reply bytes already taken from the printer that the kernel has not accepted yet.
    QByteArray outgoing;
    // Set with the first reply bytes. From then on the connection closes once nothing is left to
    // send, unless the model asks to keep it open.
    bool replied = false;
    // The peer has finished sending. It may still be reading, so a pending reply is delivered
    // before the close.
    bool peerClosed = false;
};

LanServer::LanServer(VirtualPrinter& printer, LanOptions options)
    : printers_{&printer}, options_(std::move(options)) {}

// The printers are borrowed and must outlive the server. At least one is needed, since run() and
// answerDatagram() use the first without a check.
LanServer::LanServer(std::vector<VirtualPrinter*> printers, LanOptions options)
    : printers_(std::move(printers)), options_(std::move(options)) {}

VirtualPrinter* LanServer::printerAt(quint32 hostOrderAddress) const {
    // Unsigned subtraction checks both ends with one comparison: an address one below the first
    // wraps to 0xFFFFFFFF, which is past any fleet, and gives nullptr.
    const quint32 offset = hostOrderAddress - firstAddress_;
    return offset < printers_.size() ? printers_[offset] : nullptr;
}

// The thread is joined before the descriptors are closed, so none disappears, or is reused by the
// system, while poll() still watches it.
LanServer::~LanServer() {
    stop();
    for (int s : {listenSocket_, snmpSocket_, wildcardSocket_, wakePipe_[0], wakePipe_[1]})
        if (s >= 0)
            ::close(s);
}

// Takes no lock itself. The calls on the server thread hold the mutex already, so locking here
// would deadlock.
void LanServer::note(const QString& line) {
    if (log)
        log(line);
}

// After a failure the sockets made so far stay in their members and the destructor closes them.
// Ports are bound in order, because the wildcard socket needs the SNMP port that was really
// obtained.
bool LanServer::open(QString* error) {
    QString reason;
    in_addr address{};
    if (inet_pton(AF_INET, options_.address.toLatin1().constData(), &address) != 1) {
        *error = QStringLiteral("\"%1\" is not an IPv4 address").arg(options_.address);
        return false;
    }
    firstAddress_ = ntohl(address.s_addr);
    if (fleet()) {
        // The last address is first + count - 1. Three printers from 0xFFFFFFFE would need
        // 0x100000000, so they are refused before any socket is made.
        if (quint64(firstAddress_) + printers_.size() - 1 > 0xFFFFFFFFu) {
            *error = QStringLiteral("%1 printers from %2 run past the last IPv4 address")
                         .arg(printers_.size())
                         .arg(options_.address);
            return false;
        }
        // One socket per protocol for all of them: the wildcard hears every address of the host,
        // and the destination of each datagram (packet information) names the printer.
        address.s_addr = htonl(INADDR_ANY);
    }
    listenSocket_ = boundSocket(SOCK_STREAM, address, options_.tcpPort, true, &reason);
    if (listenSocket_ >= 0 && ::listen(listenSocket_, 16) != 0)
        reason = errorText();
    // Covers two failures: no socket at all, or a bound socket on which listen() failed and left
    // its text in `reason`.
    if (listenSocket_ < 0 || !reason.isEmpty()) {
        *error = QStringLiteral("TCP port %1 of %2: %3").arg(options_.tcpPort).arg(options_.address, reason);
        return false;
    }
    // Replaces a requested 0 with the real port, which tcpPort() then reports.
    options_.tcpPort = boundPort(listenSocket_);
    // Sharing is asked for only when broadcasts are heard, as the wildcard socket below then binds
    // the same port and Linux wants the option on both sockets.
    snmpSocket_ = boundSocket(SOCK_DGRAM, address, options_.snmpPort, options_.hearBroadcast, &reason);
    if (snmpSocket_ < 0) {
        *error = QStringLiteral("UDP port %1 of %2: %3").arg(options_.snmpPort).arg(options_.address, reason);
        return false;
    }
    options_.snmpPort = boundPort(snmpSocket_);
    if (fleet()) {
        const int on = 1;
        const int queue = 8 * 1024 * 1024; // a round's requests of thousands of printers at once
        // Without this option datagrams arrive without their destination, and
        // answerFleetDatagram() drops those.
        setsockopt(snmpSocket_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        // The forced size may exceed the system's limit but needs a privilege. Without it the
        // plain option is used, which the kernel cuts down to that limit.
        if (setsockopt(snmpSocket_, SOL_SOCKET, SO_RCVBUFFORCE, &queue, sizeof queue) != 0)
            setsockopt(snmpSocket_, SOL_SOCKET, SO_RCVBUF, &queue, sizeof queue);
        if (options_.hearBroadcast && !options_.multicastGroup.isEmpty()) {
            ip_mreqn group{};
            // Joins on the interface that holds the first address. A failed join is logged and
            // does not stop the server, since unicast and broadcast work without it.
            group.imr_address.s_addr = htonl(firstAddress_);
            if (inet_pton(AF_INET, options_.multicastGroup.toLatin1().constData(), &group.imr_multiaddr) !=
                    1 ||
                setsockopt(snmpSocket_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0)
                note(QStringLiteral("could not join %1: %2").arg(options_.multicastGroup, errorText()));
        }
    } else if (options_.hearBroadcast) {
        // Datagrams to 255.255.255.255 and to a group reach only a socket bound to the wildcard.
        in_addr any{};
        any.s_addr = htonl(INADDR_ANY);
        wildcardSocket_ = boundSocket(SOCK_DGRAM, any, options_.snmpPort, true, &reason);
        if (wildcardSocket_ < 0) {
            *error = QStringLiteral("UDP port %1 of 0.0.0.0: %2").arg(options_.snmpPort).arg(reason);
            return false;
        }
        if (!options_.multicastGroup.isEmpty()) {
            ip_mreqn group{};
            if (inet_pton(AF_INET, options_.multicastGroup.toLatin1().constData(), &group.imr_multiaddr) !=
                1) {
                *error = QStringLiteral("\"%1\" is not a multicast group").arg(options_.multicastGroup);
                return false;
            }
            group.imr_address = address;
            if (setsockopt(wildcardSocket_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0)
                note(QStringLiteral("could not join %1: %2").arg(options_.multicastGroup, errorText()));
        }
    }
    // Both ends are non-blocking: run() empties the pipe until a read fails, and stop() must not
    // hang on a full one.
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = errorText();
        return false;
    }
    return true;
}

// Call after open() has returned true. A second call while running does nothing.
void LanServer::start() {
    if (running_ || listenSocket_ < 0)
        return;
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

// Must not be called from the log callback or from inside withPrinter(): both hold the mutex this
// function takes, and the server thread cannot join itself.
void LanServer::stop() {
    if (!running_)
        return;
    {
        // The flag is cleared before the byte is written. The other way round, the thread could
        // wake, find itself still running and go back to sleep.
        std::lock_guard<std::mutex> guard(mutex_);
        running_ = false;
    }
    const char wake = 'x';
    [[maybe_unused]] const auto written = ::write(wakePipe_[1], &wake, 1);
    if (thread_.joinable())
        thread_.join();
}

void LanServer::run() {
    std::list<Connection> connections;
    std::vector<pollfd> fds;
    while (true) {
        // Upper limit of one sleep in milliseconds, so that idle connections and replies caused
        // through withPrinter() are noticed without any socket event.
        int timeout = 200;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (!running_)
                break;
            for (const Connection& c : connections) {
                // A negative value means no reply is pending. Otherwise sleep until just after it
                // is due: 35 ms gives a timeout of 36, while 500 ms leaves it at 200.
                const qint64 due = c.printer->replyDueIn();
                if (due >= 0)
                    timeout = static_cast<int>(std::min<qint64>(timeout, due + 1));
            }
        }
        // The order is relied on below: places 0 to 3 are fixed, and connections follow from 4 in
        // list order.
        fds.clear();
        fds.push_back({wakePipe_[0], POLLIN, 0});
        fds.push_back({listenSocket_, POLLIN, 0});
        fds.push_back({snmpSocket_, POLLIN, 0});
        fds.push_back({wildcardSocket_, POLLIN, 0}); // a negative descriptor is passed over
        // POLLOUT is asked for only while bytes wait. An idle socket is nearly always writable and
        // would make poll() return at once, over and over.
        for (const Connection& c : connections)
            fds.push_back({c.socket, static_cast<short>(POLLIN | (c.outgoing.isEmpty() ? 0 : POLLOUT)), 0});
        // After an interrupting signal the round goes on with all `revents` still zero, so due
        // replies are served anyway.
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            char drain[16];
            while (::read(wakePipe_[0], drain, sizeof drain) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) {
            sockaddr_in peer{};
            socklen_t size = sizeof peer;
            const int s = ::accept4(listenSocket_, reinterpret_cast<sockaddr*>(&peer), &size,
                                    SOCK_CLOEXEC | SOCK_NONBLOCK);
            VirtualPrinter* printer = printers_.front();
            if (s >= 0 && fleet()) {
                sockaddr_in local{};
                socklen_t localSize = sizeof local;
                // The listener is bound to the wildcard, so the local address of the accepted
                // socket tells which printer the peer dialled.
                getsockname(s, reinterpret_cast<sockaddr*>(&local), &localSize);
                printer = printerAt(ntohl(local.sin_addr.s_addr));
                // Ends the round early for an address outside the fleet. Nothing is lost, as
                // poll() reports sockets that are still ready again.
                if (!printer) {
                    ::close(s);
                    continue;
                }
            }
            if (s >= 0) {
                std::lock_guard<std::mutex> guard(mutex_);
                // The kernel has completed the connection by now, so a printer that is off can
                // only drop it.
                if (!printer->model().poweredOn()) {
                    note(QStringLiteral("tcp %1: printer off, connection dropped").arg(peerText(peer)));
                    ::close(s);
                } else {
                    printer->clearReplies(); // a reply nobody collected belongs to no one now
                    connections.push_back({printer, s, peerText(peer), steadyMs(), {}, false, false});
                    note(QStringLiteral("tcp %1: connected").arg(peerText(peer)));
                }
            }
        }
        if ((fds[2].revents & POLLIN) && fleet())
            answerFleetDatagram();
        else if (fds[2].revents & POLLIN)
            answerDatagram(snmpSocket_);
        if (fds[3].revents & POLLIN)
            answerDatagram(wildcardSocket_);
        // Steps along with the list, also past erased connections, to keep each one paired with
        // its poll entry.
        size_t index = 4;
        for (auto it = connections.begin(); it != connections.end(); ++index) {
            // A connection accepted in this round has no poll entry yet: with two polled, fds
            // holds 6 entries and the new one gets index 6. It counts as not readable until the
            // next round. Hang-up and error count as readable so that recv() can report them.
            const bool readable = index < fds.size() && (fds[index].revents & (POLLIN | POLLHUP | POLLERR));
            // Called even without an event, because a reply can come due by time alone.
            if (serviceConnection(*it, readable)) {
                ++it;
            } else {
                ::close(it->socket);
                it = connections.erase(it);
            }
        }
    }
    for (Connection& c : connections)
        ::close(c.socket);
}

// Receives, collects the reply, sends, then decides whether the connection stays. On false the
// caller closes the socket and erases the entry, so `c` must not be used afterwards.
bool LanServer::serviceConnection(Connection& c, bool readable) {
    std::lock_guard<std::mutex> guard(mutex_);
    VirtualPrinter& printer_ = *c.printer;
    const qint64 now = steadyMs();
    if (readable && !c.peerClosed) {
        char buffer[65536];
        // One read a round is enough: whatever remains makes the next poll() return at once.
        const ssize_t n = ::recv(c.socket, buffer, sizeof buffer, 0);
        if (n == 0) {
            c.peerClosed = true;
            note(QStringLiteral("tcp %1: closed by the peer").arg(c.peer));
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            note(QStringLiteral("tcp %1: %2").arg(c.peer, errorText()));
            return false;
        } else if (n > 0) {
            c.lastActivity = now;
            // A printer switched off during a connection drops it, and the bytes just read are not
            // passed on.
            if (!printer_.model().poweredOn())
                return false;
            printer_.receive(QByteArray(buffer, n));
        }
    }
    const QByteArray ready = printer_.takeReply(65536);
    if (!ready.isEmpty()) {
        c.outgoing += ready;
        c.replied = true;
    }
    while (!c.outgoing.isEmpty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE for
        // the whole process.
        const ssize_t sent = ::send(c.socket, c.outgoing.constData(), c.outgoing.size(), MSG_NOSIGNAL);
        // The kernel's buffer is full. The rest stays in `outgoing`, and run() then waits for
        // POLLOUT.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (sent < 0) {
            note(QStringLiteral("tcp %1: %2").arg(c.peer, errorText()));
            return false;
        }
        // send() may take a part: of 65536 bytes with 20000 accepted, 45536 remain for the next
        // pass.
        c.outgoing.remove(0, sent);
        c.lastActivity = now;
    }
    // The reset is asked for only once everything taken so far is handed to the kernel, so the
    // beginning of the reply is sent before the cut.
    if (c.outgoing.isEmpty() && printer_.takeReset()) {
        // Closing with a zero linger time sends a reset instead of an orderly end.
        const linger abort{1, 0};
        setsockopt(c.socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        note(QStringLiteral("tcp %1: reset in the middle of a reply").arg(c.peer));
        return false;
    }
    // Unsent bytes or a reply not yet due keep the connection, even when the peer has finished
    // sending or the idle limit has passed.
    const bool pending = printer_.replyDueIn() >= 0;
    if (!c.outgoing.isEmpty() || pending)
        return true;
    if (c.peerClosed)
        return false;
    if (c.replied && !printer_.model().replyFaults.keepConnectionOpen) {
        ::shutdown(c.socket, SHUT_RDWR);
        note(QStringLiteral("tcp %1: replied, connection closed").arg(c.peer));
        return false;
    }
    if (now - c.lastActivity > options_.idleConnectionMs) {
        note(QStringLiteral("tcp %1: idle, connection closed").arg(c.peer));
        return false;
    }
    return true;
}

void LanServer::answerDatagram(int socket) {
    char buffer[65536];
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    // Received before the lock is taken, so the printers are locked only while the answer is made.
    const ssize_t n = ::recvfrom(socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &size);
    if (n < 0)
        return;
    std::lock_guard<std::mutex> guard(mutex_);
    const SnmpExchange exchange =
        answerSnmp(QByteArray(buffer, n), options_.community, printers_.front()->model());
    note(QStringLiteral("snmp %1%2, %3 bytes: %4")
             .arg(peerText(peer),
                  socket == wildcardSocket_ ? QStringLiteral(" (broadcast or multicast)") : QString())
             .arg(n)
             .arg(exchange.summary));
    // A request may get no reply. It has been logged by then all the same.
    if (exchange.reply) {
        // Always from the printer's own address, also for a probe that came to the wildcard.
        ::sendto(snmpSocket_, exchange.reply->constData(), exchange.reply->size(), 0,
                 reinterpret_cast<sockaddr*>(&peer), sizeof peer);
    }
}

// Takes up to 256 datagrams a call, so that a flood of requests still leaves TCP connections their
// turn. What remains is reported by the next poll().
void LanServer::answerFleetDatagram() {
    // Drains what waits: a round of the fleet poll brings thousands at once.
    for (int taken = 0; taken < 256; ++taken) {
        char buffer[65536];
        sockaddr_in peer{};
        char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        iovec piece{buffer, sizeof buffer};
        msghdr message{};
        message.msg_name = &peer;
        message.msg_namelen = sizeof peer;
        message.msg_iov = &piece;
        message.msg_iovlen = 1;
        message.msg_control = control;
        // recvmsg() overwrites both lengths with what it received, so the header is built afresh
        // for each datagram.
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(snmpSocket_, &message, MSG_DONTWAIT);
        // Usually the queue is empty, which ends the drain.
        if (n < 0)
            return;
        in_addr destination{};
        bool known = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                destination = reinterpret_cast<const in_pktinfo*>(CMSG_DATA(c))->ipi_addr;
                known = true;
            }
        if (!known)
            continue;
        const quint32 to = ntohl(destination.s_addr);
        // A probe to the broadcast or multicast address reaches every printer; any other
        // datagram the one printer of its address, if it is one of ours.
        const bool everyone = to == 0xFFFFFFFFu || (to >> 28) == 0xE;
        if (everyone && !options_.hearBroadcast)
            continue;
        // Locked for one datagram at a time, so callers of withPrinter() can get in between two of
        // them.
        std::lock_guard<std::mutex> guard(mutex_);
        // Goes through the whole fleet for a probe to everyone. For a single destination it leaves
        // after the first pass.
        for (std::size_t i = 0; i < printers_.size(); ++i) {
            VirtualPrinter* printer = everyone ? printers_[i] : printerAt(to);
            if (!printer)
                break;
            const SnmpExchange exchange =
                answerSnmp(QByteArray(buffer, n), options_.community, printer->model());
            const quint32 from = everyone ? firstAddress_ + quint32(i) : to;
            // A probe to everyone is logged for the first printer alone, not once for each of
            // thousands.
            if (log && (!everyone || i == 0))
                note(QStringLiteral("snmp %1 to %2, %3 bytes: %4")
                         .arg(peerText(peer), addressAfter(options_.address, int(from - firstAddress_)))
                         .arg(n)
                         .arg(exchange.summary));
            if (exchange.reply) {
                // From the printer's own address, whichever address the request went to.
                char replyControl[CMSG_SPACE(sizeof(in_pktinfo))] = {};
                // iovec has no const form; sendmsg() only reads these bytes.
                iovec replyPiece{const_cast<char*>(exchange.reply->constData()),
                                 size_t(exchange.reply->size())};
                msghdr reply{};
                reply.msg_name = &peer;
                reply.msg_namelen = sizeof peer;
                reply.msg_iov = &replyPiece;
                reply.msg_iovlen = 1;
                reply.msg_control = replyControl;
                reply.msg_controllen = sizeof replyControl;
                cmsghdr* c = CMSG_FIRSTHDR(&reply);
                c->cmsg_level = IPPROTO_IP;
                c->cmsg_type = IP_PKTINFO;
                c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
                in_pktinfo info{};
                // On sending, this field sets the source address. The socket is bound to the
                // wildcard, so without it the kernel would choose the source by its route and the
                // answer could seem to come from another printer.
                info.ipi_spec_dst.s_addr = htonl(from);
                std::memcpy(CMSG_DATA(c), &info, sizeof info);
                ::sendmsg(snmpSocket_, &reply, MSG_DONTWAIT);
            }
            if (!everyone)
                break;
        }
    }
}

} // namespace sim
