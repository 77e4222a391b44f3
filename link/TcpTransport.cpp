#include "link/TcpTransport.h"
#include "link/CommandFrame.h"
#include "link/Connection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>

namespace {

constexpr quint16 printerPort = 9100;

bool isTimeout(int error) {
    return error == ETIMEDOUT || error == EAGAIN || error == EWOULDBLOCK;
}

bool setTimeout(int fd, int option, int milliseconds) {
    timeval value{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return ::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) == 0;
}

qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One connection to the printer's port 9100; shut down and closed on every way out. With a
// total bound every step waits at most for what is left of it (then ETIMEDOUT).
class PrinterConnection {
public:
    explicit PrinterConnection(const TcpBounds& bounds, int totalMs = -1)
        : bounds_(bounds), deadline_(totalMs < 0 ? -1 : steadyMs() + totalMs) {}
    ~PrinterConnection() { close(); }

    // The milliseconds a step may wait: `step`, or less when the total bound ends sooner.
    int stepBound(int step) const {
        if (deadline_ < 0)
            return step;
        return int(qBound<qint64>(0, deadline_ - steadyMs(), qint64(step)));
    }
    bool totalBoundPassed() const { return deadline_ >= 0 && steadyMs() >= deadline_; }

    // 0 when connected, else the error number (EDESTADDRREQ: the text is no IPv4 address).
    int connect(const QString& address) {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(printerPort);
        if (::inet_pton(AF_INET, address.trimmed().toLatin1().constData(), &peer.sin_addr) != 1)
            return EDESTADDRREQ;
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0)
            return errno;
        // Bounded by bounds_.connectMs instead of the system's minutes of retries.
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0)
            return errno;
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) < 0) {
            if (errno != EINPROGRESS)
                return errno;
            pollfd pending{fd_, POLLOUT, 0};
            int ready;
            do
                ready = ::poll(&pending, 1, stepBound(bounds_.connectMs));
            while (ready < 0 && errno == EINTR);
            if (ready < 0)
                return errno;
            if (ready == 0)
                return ETIMEDOUT;
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) < 0)
                return errno;
            if (error != 0)
                return error;
        }
        if (::fcntl(fd_, F_SETFL, flags) < 0)
            return errno;
        connected_ = true;
        return 0;
    }

    // Sends every byte, each step bounded by the send time-out. 0 or the error number of the
    // step that failed; `sent` counts the bytes taken.
    int sendAll(const char* data, qsizetype size, qsizetype& sent, int stallSteps, EventPump* events) {
        sent = 0;
        int idleSteps = 0;
        while (sent < size) {
            const int step = stepBound(bounds_.sendStepMs);
            if (step <= 0)
                return ETIMEDOUT;
            if (!setTimeout(fd_, SO_SNDTIMEO, step))
                return errno;
            const ssize_t n = ::send(fd_, data + sent, size_t(size - sent), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (!isTimeout(errno) || ++idleSteps >= stallSteps)
                    return errno;
            } else {
                sent += n;
                idleSteps = 0;
            }
            if (events)
                events->processEvents();
        }
        return 0;
    }

    // One receive with the receive time-out: the count, 0 at the end, or -1 with errno set
    // (EAGAIN: the silence that ends a reply; ETIMEDOUT: the total bound ended it first).
    ssize_t receive(char* into, qsizetype room) {
        if (room <= 0)
            return 0;
        const int step = stepBound(bounds_.receiveMs);
        if (step <= 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        pollfd readable{fd_, POLLIN, 0};
        int ready;
        do
            ready = ::poll(&readable, 1, step);
        while (ready < 0 && errno == EINTR);
        if (ready < 0)
            return -1;
        if (ready == 0) {
            errno = step < bounds_.receiveMs ? ETIMEDOUT : EAGAIN;
            return -1;
        }
        ssize_t n;
        do
            n = ::recv(fd_, into, size_t(room), MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        return n;
    }

    // false when the socket could not be released.
    bool close() {
        if (fd_ < 0)
            return true;
        if (connected_)
            ::shutdown(fd_, SHUT_RDWR);
        connected_ = false;
        const bool closed = ::close(fd_) == 0 || errno == EINTR;
        fd_ = -1;
        return closed;
    }

private:
    const TcpBounds& bounds_;
    const qint64 deadline_; // steady milliseconds; -1: no total bound
    int fd_ = -1;
    bool connected_ = false;
};

// The reason of an error number of a socket step.
LinkError linkErrorOf(int error) {
    if (error == 0)
        return LinkError::None;
    if (error == EDESTADDRREQ)
        return LinkError::NoAddress;
    if (isTimeout(error))
        return LinkError::TimeOut;
    if (error == ECONNRESET || error == EPIPE || error == ECONNABORTED)
        return LinkError::Reset;
    return LinkError::SocketError;
}

// Steps of the send bound in a row without a byte taken that end a print job.
int stallSteps(const TcpBounds& bounds) {
    return qMax(1, bounds.printJobStallMs / qMax(1, bounds.sendStepMs));
}

} // namespace

TcpTransport::TcpTransport(SessionContext& context, LanPresence& lan, const Connection& owner,
                           QObject* parent)
    : QObject(parent), context_(context), lan_(lan), owner_(owner) {}

QString TcpTransport::address() const {
    return owner_.chosen().lanAddress;
}

LinkResult TcpTransport::Socket_TCPSendData(const QByteArray& pTCPMessage) {
    const QString address = this->address();
    if (address.isEmpty())
        return LinkResult::failed(LinkError::NoAddress);
    const std::optional<QByteArray> block = CommandFrame::tcpBlock(pTCPMessage);
    if (!block)
        return LinkResult::failed(LinkError::TooLong);
    PrinterConnection connection(bounds, bounds.exchangeTotalMs);
    int error = connection.connect(address);
    LinkResult result;
    if (error == 0) {
        qsizetype count = 0;
        error = connection.sendAll(block->constData(), block->size(), count, 1, nullptr);
        result.written = error == 0;
    }
    result.error = linkErrorOf(error);
    result.systemError = error;
    result.closeFailed = !connection.close();
    return result;
}

LinkResult TcpTransport::Socket_TCPGetPrinterResponse(QByteArray& ReadBuffer, int /*ReadSize*/,
                                                      const QByteArray& RespCmdStr) {
    const QString address = this->address();
    if (address.isEmpty())
        return LinkResult::failed(LinkError::NoAddress);
    const std::optional<QByteArray> block = CommandFrame::tcpBlock(RespCmdStr);
    if (!block)
        return LinkResult::failed(LinkError::TooLong);
    LinkResult result;
    char reply[CommandFrame::BlockSize] = {};
    int count = 0;
    PrinterConnection connection(bounds, bounds.exchangeTotalMs);
    int error = connection.connect(address);
    if (error == 0) {
        qsizetype sent = 0;
        error = connection.sendAll(block->constData(), block->size(), sent, 1, nullptr);
        result.written = error == 0;
    }
    if (error == 0) {
        for (;;) {
            const ssize_t n = connection.receive(reply + count, qsizetype(sizeof reply) - count);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                error = errno;
            if (n <= 0)
                break;
            count += int(n);
        }
        // Only a reply that ended (the printer closed, fell silent or filled the block) is one:
        // bytes before a reset, an error or the total bound are a fragment, never a value. A
        // reset once the value's ";" has come ends nothing that is read.
        if (error != 0 && !isTimeout(error) && count > 0 && std::memchr(reply, ';', size_t(count)))
            error = 0;
    }
    result.error = linkErrorOf(error);
    result.systemError = error;
    if (result.error == LinkError::Reset)
        result.fragment = QByteArray(reply, count);
    result.closeFailed = !connection.close();
    if (error != 0 || count <= 0)
        return result;
    // The reply and its zero stay within the caller's buffer; a longer reply is cut there.
    const int delivered = int(qMin<qsizetype>(count, ReadBuffer.size() - 1));
    if (delivered <= 0)
        return result;
    std::copy(reply, reply + delivered, ReadBuffer.data());
    ReadBuffer[delivered] = '\0';
    result.count = delivered;
    return result;
}

LinkResult TcpTransport::Socket_SendPCLFile(const QByteArray& DataBuff, qsizetype DataByteSize) {
    const QString address = this->address();
    // Nothing can go out: reporting success would let the operator wait for a printout.
    if (address.isEmpty())
        return LinkResult::failed(LinkError::NoAddress);
    const qsizetype size = qBound<qsizetype>(0, DataByteSize, DataBuff.size());
    PrinterConnection connection(bounds);
    int error = connection.connect(address);
    LinkResult result;
    if (error == 0)
        error = connection.sendAll(DataBuff.constData(), size, result.count, stallSteps(bounds),
                                   &context_.platform.events);
    connection.close();
    result.error = linkErrorOf(error);
    result.systemError = error;
    return result;
}

LinkError TcpTransport::present() {
    if (address().isEmpty())
        return LinkError::NoAddress;
    if (lan_.Socket_PingPrinter())
        return LinkError::None;
    // The ping still goes out as it always has (a route may lead past the adapters); only why
    // the printer was not found changes.
    return lan_.adapterPresent() ? LinkError::Absent : LinkError::NoAdapter;
}

LinkResult TcpTransport::deviceId(QString& id) {
    id.clear();
    if (lan_.SNMP_GetDeviceID(id, address()) > 0)
        return {};
    return LinkResult::failed(address().isEmpty() ? LinkError::NoAddress : LinkError::TimeOut);
}

LinkResult TcpTransport::write(const QByteArray& command) {
    return Socket_TCPSendData(command);
}

LinkResult TcpTransport::exchange(const QByteArray& query, QByteArray& reply, int expectedSize) {
    return Socket_TCPGetPrinterResponse(reply, expectedSize, query);
}

LinkResult TcpTransport::printJob(const QByteArray& job) {
    return Socket_SendPCLFile(job, job.size());
}
