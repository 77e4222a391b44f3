/*
 * Puts a virtual printer on the network: bytes received over TCP go to the printer and its replies
 * go back, while UDP sockets answer SNMP requests from its model. open() has to succeed before
 * start(), which runs a single thread whose poll loop serves every socket. Replies are not tied to
 * a connection, so the first one serviced takes whatever is ready. The loop holds the mutex
 * whenever it uses the printer, and stop() wakes it through a pipe.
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

// A steady clock keeps the idle limit right when the system time is changed.
qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads errno, so it has to be called before anything else that may change it, such as close().
QString errorText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString peerText(const sockaddr_in& peer) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(text)).arg(ntohs(peer.sin_port));
}

void setNonBlocking(int socket) {
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
}

// With `reuse` a second socket may share the port: needed for a wildcard listener beside the
// printer's own address, and for a TCP listener after TIME_WAIT.
int boundSocket(int type, in_addr address, quint16 port, bool reuse, QString* error) {
    const int s = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (s < 0) {
        *error = errorText();
        return -1;
    }
    const int on = 1;
    // The option counts only if it is set before bind().
    if (reuse)
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = address;
    local.sin_port = htons(port);
    if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        *error = errorText();
        ::close(s);
        return -1;
    }
    setNonBlocking(s);
    return s;
}

// Finds the port the kernel picked when port 0 was asked for.
quint16 boundPort(int socket) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

} // namespace

struct LanServer::Connection {
    int socket = -1;
    QString peer;
    // steadyMs() of the last bytes received or sent; the idle limit counts from here.
    qint64 lastActivity = 0;
    // Bytes taken from the printer that the kernel has not accepted yet. While there are some,
    // run() also polls for room to write.
    QByteArray outgoing;
    // Set once reply bytes have been taken for this connection; from then on it may be closed as
    // soon as nothing is left to send.
    bool replied = false;
    // The peer has finished sending, but may still be reading, so waiting replies are sent before
    // the socket is closed.
    bool peerClosed = false;
};

LanServer::LanServer(VirtualPrinter& printer, LanOptions options)
    : printer_(printer), options_(std::move(options)) {}

LanServer::~LanServer() {
    // The thread is joined before the descriptors are closed, so the loop never polls a number
    // that has been closed or given to another file.
    stop();
    for (int s : {listenSocket_, snmpSocket_, wildcardSocket_, wakePipe_[0], wakePipe_[1]})
        if (s >= 0)
            ::close(s);
}

// Mostly called on the server's thread with mutex_ held, so the log callback must not call stop(),
// which takes the same lock and joins that thread.
void LanServer::note(const QString& line) {
    if (log)
        log(line);
}

bool LanServer::open(QString* error) {
    QString reason;
    in_addr address{};
    if (inet_pton(AF_INET, options_.address.toLatin1().constData(), &address) != 1) {
        *error = QStringLiteral("\"%1\" is not an IPv4 address").arg(options_.address);
        return false;
    }
    listenSocket_ = boundSocket(SOCK_STREAM, address, options_.tcpPort, true, &reason);
    // A failure here leaves a valid descriptor, which is why the next test looks at the reason as
    // well; the destructor closes the socket.
    if (listenSocket_ >= 0 && ::listen(listenSocket_, 16) != 0)
        reason = errorText();
    if (listenSocket_ < 0 || !reason.isEmpty()) {
        *error = QStringLiteral("TCP port %1 of %2: %3").arg(options_.tcpPort).arg(options_.address, reason);
        return false;
    }
    options_.tcpPort = boundPort(listenSocket_);
    // Both sockets that share a port need the reuse option, so this one sets it too when a
    // wildcard socket is to follow.
    snmpSocket_ = boundSocket(SOCK_DGRAM, address, options_.snmpPort, options_.hearBroadcast, &reason);
    if (snmpSocket_ < 0) {
        *error = QStringLiteral("UDP port %1 of %2: %3").arg(options_.snmpPort).arg(options_.address, reason);
        return false;
    }
    // Stored before the wildcard socket is bound: if port 0 was asked for, both must end up on the
    // port chosen for the first.
    options_.snmpPort = boundPort(snmpSocket_);
    if (options_.hearBroadcast) {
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
            // Joins on the interface that has the printer's address. Failing to join is only
            // logged, and the server opens without the group.
            group.imr_address = address;
            if (setsockopt(wildcardSocket_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0)
                note(QStringLiteral("could not join %1: %2").arg(options_.multicastGroup, errorText()));
        }
    }
    // The pipe must not block: run() empties it by reading until nothing is left, and a blocking
    // read would hang there.
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = errorText();
        return false;
    }
    return true;
}

void LanServer::start() {
    if (running_ || listenSocket_ < 0)
        return;
    // Set before the thread exists, because the loop ends as soon as it finds this false.
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

// The lock is released before the join, since the loop needs it to see the change. If the loop has
// ended by itself after a poll error, running_ is still true and the thread is still joined here.
void LanServer::stop() {
    if (!running_)
        return;
    {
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
        // An upper limit on the wait, so that idle connections are checked even when no socket
        // stirs.
        int timeout = 200;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (!running_)
                break;
            const qint64 due = printer_.replyDueIn();
            // A reply due in 30 ms makes the wait 31 ms; the extra millisecond avoids waking just
            // before it is due.
            if (due >= 0 && !connections.empty())
                timeout = static_cast<int>(std::min<qint64>(timeout, due + 1));
        }
        // Slots 0 to 3 are fixed and tested by number below; the connections follow from slot 4 in
        // list order.
        fds.clear();
        fds.push_back({wakePipe_[0], POLLIN, 0});
        fds.push_back({listenSocket_, POLLIN, 0});
        fds.push_back({snmpSocket_, POLLIN, 0});
        fds.push_back({wildcardSocket_, POLLIN, 0}); // a negative descriptor is passed over
        // Room to write is asked for only while bytes are waiting; an idle socket is nearly always
        // writable and would end every poll at once.
        for (const Connection& c : connections)
            fds.push_back({c.socket, static_cast<short>(POLLIN | (c.outgoing.isEmpty() ? 0 : POLLOUT)), 0});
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
            if (s >= 0) {
                std::lock_guard<std::mutex> guard(mutex_);
                if (!printer_.model().poweredOn()) {
                    note(QStringLiteral("tcp %1: printer off, connection dropped").arg(peerText(peer)));
                    ::close(s);
                } else {
                    printer_.clearReplies(); // a reply nobody collected belongs to no one now
                    connections.push_back({s, peerText(peer), steadyMs(), {}, false, false});
                    note(QStringLiteral("tcp %1: connected").arg(peerText(peer)));
                }
            }
        }
        if (fds[2].revents & POLLIN)
            answerDatagram(snmpSocket_);
        if (fds[3].revents & POLLIN)
            answerDatagram(wildcardSocket_);
        // Steps through the slots together with the list, also past an erased connection, because
        // the slots were filled before any was removed. One accepted in this round has no slot
        // yet: with two older connections there are six slots, and the new one at index 6 counts
        // as not readable.
        size_t index = 4;
        for (auto it = connections.begin(); it != connections.end(); ++index) {
            const bool readable = index < fds.size() && (fds[index].revents & (POLLIN | POLLHUP | POLLERR));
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

// Returns false when the caller is to close and remove the connection. It runs in every round,
// readable or not, because a reply can come due without any traffic.
bool LanServer::serviceConnection(Connection& c, bool readable) {
    std::lock_guard<std::mutex> guard(mutex_);
    const qint64 now = steadyMs();
    // Once the peer has closed, recv() would only return 0 again and log the same line each round.
    if (readable && !c.peerClosed) {
        char buffer[65536];
        const ssize_t n = ::recv(c.socket, buffer, sizeof buffer, 0);
        if (n == 0) {
            c.peerClosed = true;
            note(QStringLiteral("tcp %1: closed by the peer").arg(c.peer));
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            note(QStringLiteral("tcp %1: %2").arg(c.peer, errorText()));
            return false;
        } else if (n > 0) {
            c.lastActivity = now;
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
    // send() may accept only part of the bytes; the rest stays in the buffer, and a full socket is
    // left until poll reports room.
    while (!c.outgoing.isEmpty()) {
        const ssize_t sent = ::send(c.socket, c.outgoing.constData(), c.outgoing.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (sent < 0) {
            note(QStringLiteral("tcp %1: %2").arg(c.peer, errorText()));
            return false;
        }
        c.outgoing.remove(0, sent);
        c.lastActivity = now;
    }
    // The reset is asked for only once the buffer is empty, so the part of the reply before it has
    // been handed to the kernel first.
    if (c.outgoing.isEmpty() && printer_.takeReset()) {
        // Closing with a zero linger time sends a reset instead of an orderly end.
        const linger abort{1, 0};
        setsockopt(c.socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        note(QStringLiteral("tcp %1: reset in the middle of a reply").arg(c.peer));
        return false;
    }
    // Unsent bytes or a reply still to come keep the connection open ahead of the tests below,
    // even if the peer has closed its side or the idle limit has passed.
    const bool pending = printer_.replyDueIn() >= 0;
    if (!c.outgoing.isEmpty() || pending)
        return true;
    if (c.peerClosed)
        return false;
    // With keepConnectionOpen set, a connection that has had its reply stays until the peer
    // closes, an error occurs or the idle limit passes.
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
    const ssize_t n = ::recvfrom(socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &size);
    if (n < 0)
        return;
    std::lock_guard<std::mutex> guard(mutex_);
    const SnmpExchange exchange = answerSnmp(QByteArray(buffer, n), options_.community, printer_.model());
    note(QStringLiteral("snmp %1%2, %3 bytes: %4")
             .arg(peerText(peer),
                  socket == wildcardSocket_ ? QStringLiteral(" (broadcast or multicast)") : QString())
             .arg(n)
             .arg(exchange.summary));
    if (exchange.reply) {
        // Always from the printer's own address, also for a probe that came to the wildcard.
        ::sendto(snmpSocket_, exchange.reply->constData(), exchange.reply->size(), 0,
                 reinterpret_cast<sockaddr*>(&peer), sizeof peer);
    }
}

} // namespace sim
