#pragma once

// Small scripted peers on loopback addresses for the transport tests: a TCP listener that
// records what arrives and answers as told, and a UDP agent that records requests and answers
// from any loopback address. Each test takes addresses of its own in 127/8, so parallel tests
// never meet.

#include <QByteArray>
#include <QList>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace loopback {

// A loopback address no other test process uses at the same time.
inline QString uniqueAddress() {
    static int next = 0;
    const int pid = int(::getpid());
    ++next;
    return QStringLiteral("127.%1.%2.%3").arg(1 + (pid / 250) % 250).arg(pid % 250).arg(1 + next % 250);
}

inline sockaddr_in socketAddress(const QString& address, quint16 port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    ::inet_pton(AF_INET, address.toLatin1().constData(), &result.sin_addr);
    return result;
}

// Accepts one connection on address:port.
class TcpPeer {
public:
    struct Script {
        QByteArray reply; // sent once `replyAfter` bytes have arrived
        qsizetype replyAfter = 256;
        bool closeAfterReply = true;  // else the connection stays open until the client ends it
        bool takeNothing = false;     // accept, then never read (a printer that stops taking bytes)
        bool resetAfterReply = false; // the reply, then a connection reset instead of an orderly end
    };

    TcpPeer(const QString& address, Script script, quint16 port = 9100) : script_(std::move(script)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (script_.takeNothing) {
            const int small = 4096;
            ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        const sockaddr_in bound = socketAddress(address, port);
        listening_ = ::bind(listener_, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) == 0 &&
                     ::listen(listener_, 4) == 0;
        if (listening_)
            thread_ = std::thread([this] { run(); });
    }
    ~TcpPeer() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }
    bool listening() const { return listening_; }
    // Everything received, once the client has closed (waits up to 10 s).
    QByteArray received() {
        for (int i = 0; i < 1000 && !done_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    bool waitReadable(int fd) {
        while (!stop_) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 20) > 0)
                return true;
        }
        return false;
    }
    void run() {
        if (!waitReadable(listener_))
            return;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0)
            return;
        if (script_.takeNothing) {
            while (!stop_)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::close(connection);
            return;
        }
        bool replied = script_.reply.isEmpty();
        char buffer[65536];
        while (waitReadable(connection)) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            qsizetype total;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.append(buffer, n);
                total = received_.size();
            }
            if (!replied && total >= script_.replyAfter) {
                ::send(connection, script_.reply.constData(), size_t(script_.reply.size()), MSG_NOSIGNAL);
                replied = true;
                if (script_.resetAfterReply) {
                    const linger abort{1, 0};
                    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                    break;
                }
                if (script_.closeAfterReply)
                    break;
            }
        }
        ::close(connection);
        done_ = true;
    }

    Script script_;
    int listener_ = -1;
    bool listening_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    QByteArray received_;
    std::thread thread_;
};

// Listens on address:161; on the first request sends each scripted datagram to the requester,
// from the given loopback address (the agent's own when empty).
class UdpAgent {
public:
    struct Datagram {
        QString from;
        QByteArray bytes;
        quint16 fromPort = 0; // another port than the agent's (from its address unless `from` names one)
    };

    UdpAgent(const QString& address, QList<Datagram> script, quint16 port = 161)
        : address_(address), script_(std::move(script)) {
        socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in bound = socketAddress(address, port);
        listening_ = ::bind(socket_, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) == 0;
        if (listening_)
            thread_ = std::thread([this] { run(); });
    }
    ~UdpAgent() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(socket_);
    }
    bool listening() const { return listening_; }
    QList<QByteArray> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void run() {
        while (!stop_) {
            pollfd ready{socket_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            char buffer[8192];
            sockaddr_in requester{};
            socklen_t size = sizeof requester;
            const ssize_t n =
                ::recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&requester), &size);
            if (n < 0)
                continue;
            bool first;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                first = requests_.isEmpty();
                requests_.append(QByteArray(buffer, n));
            }
            if (!first)
                continue;
            for (const Datagram& datagram : script_) {
                int from = socket_;
                if ((!datagram.from.isEmpty() && datagram.from != address_) || datagram.fromPort != 0) {
                    from = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
                    const sockaddr_in bound =
                        socketAddress(datagram.from.isEmpty() ? address_ : datagram.from, datagram.fromPort);
                    ::bind(from, reinterpret_cast<const sockaddr*>(&bound), sizeof bound);
                }
                ::sendto(from, datagram.bytes.constData(), size_t(datagram.bytes.size()), 0,
                         reinterpret_cast<const sockaddr*>(&requester), sizeof requester);
                if (from != socket_)
                    ::close(from);
            }
        }
    }

    QString address_;
    QList<Datagram> script_;
    int socket_ = -1;
    bool listening_ = false;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QList<QByteArray> requests_;
    std::thread thread_;
};

} // namespace loopback
