/*
 * Serves a recorded discovery over UDP. The constructor sorts the events into printer addresses, a
 * probe count and one queue of readings per address; open() binds a socket for each address and
 * one for the wildcard, and start() hands them to a thread that runs run(). That loop passes each
 * readable socket to answer(), which uses up one recorded probe or reading per datagram. The
 * serving thread changes the counters and queues without a lock, so the owner calls open(),
 * start() and stop() in that order and reads results afterwards.
 */
#include "sim/ReplayAgents.h"

#include "sim/PrinterModel.h"
#include "sim/SnmpAgent.h"
#include "sim/SystemClock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace sim {

namespace {

// Reads errno, so call it straight after the failed call, before another one can overwrite it.
QString errorText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// SO_REUSEADDR: the wildcard listener shares the port with the agents' own addresses.
int boundSocket(const QString& address, quint16 port, QString* error) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    // Takes dotted IPv4 text only; a host name is refused, not resolved.
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &local.sin_addr) != 1) {
        *error = QStringLiteral("%1 is no IPv4 address").arg(address);
        return -1;
    }
    // Non-blocking, so that a datagram dropped after poll() reported it cannot hang the serving
    // thread in recvfrom().
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) {
        *error = errorText();
        return -1;
    }
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // The message is built before close(), which may change errno.
    if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        *error = QStringLiteral("%1 port %2: %3").arg(address).arg(port).arg(errorText());
        ::close(s);
        return -1;
    }
    return s;
}

} // namespace

ReplayAgents::ReplayAgents(const QList<traffic::Event>& events, QByteArray community, quint16 port)
    : community_(std::move(community)), port_(port) {
    for (const traffic::Event& e : events) {
        const QString address = QString::fromLatin1(e.address);
        switch (e.kind) {
        case traffic::Kind::Probe:
            ++probes_;
            break;
        case traffic::Kind::ProbeAnswer:
            // An address that answers several probes is listed once, at its first answer: answers
            // from A, B, then A give A, B.
            if (!addresses_.contains(address))
                addresses_ << address;
            break;
        case traffic::Kind::SnmpId:
        case traffic::Kind::SnmpNoReply:
            // A printer checked without a probe (typed by hand, the saved one) is served as well.
            readings_[address].append(Reading{e.kind == traffic::Kind::SnmpId, e.text, e.line});
            break;
        default:
            break;
        }
    }
}

// The thread must end first, since it polls the descriptors closed here.
ReplayAgents::~ReplayAgents() {
    stop();
    for (int s : sockets_)
        ::close(s);
    for (int fd : wakePipe_) {
        if (fd >= 0)
            ::close(fd);
    }
}

// Call once, before start(). served_ begins with addresses_, so sockets_[i] belongs to
// addresses_[i], which the probe's answer relies on. After a failure the sockets already bound
// stay in sockets_ for the destructor to close.
bool ReplayAgents::open(QString* error) {
    served_ = addresses_;
    for (auto it = readings_.cbegin(); it != readings_.cend(); ++it) {
        if (!served_.contains(it.key()))
            served_ << it.key();
    }
    QString reason;
    for (const QString& address : served_) {
        const int s = boundSocket(address, port_, &reason);
        if (s < 0) {
            *error = reason;
            return false;
        }
        sockets_ << s;
    }
    const int wildcard = boundSocket(QStringLiteral("0.0.0.0"), port_, &reason);
    // The wildcard is not in sockets_ yet, so a failed pipe has to close it here.
    if (wildcard < 0 || ::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = wildcard < 0 ? reason : errorText();
        if (wildcard >= 0)
            ::close(wildcard);
        return false;
    }
    sockets_ << wildcard;
    return true;
}

// Does nothing while a thread is held or before open() has made the pipe.
void ReplayAgents::start() {
    if (!thread_.joinable() && wakePipe_[0] >= 0)
        thread_ = std::thread([this] { run(); });
}

// The byte makes the pipe readable, which ends the poll() in run() that otherwise waits without
// limit.
void ReplayAgents::stop() {
    if (!thread_.joinable())
        return;
    const char wake = 1;
    (void)::write(wakePipe_[1], &wake, 1);
    thread_.join();
}

void ReplayAgents::note(const QString& line) {
    if (log)
        log(QStringLiteral("replay: ") + line);
}

void ReplayAgents::run() {
    std::vector<pollfd> fds;
    fds.push_back({wakePipe_[0], POLLIN, 0});
    for (int s : sockets_)
        fds.push_back({s, POLLIN, 0});
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            return;
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents & POLLIN) {
                // The pipe takes fds[0], so fds[i] is sockets_[i - 1]. With two served addresses,
                // i = 3 gives index 2, past the end of served_: the wildcard, passed on as an
                // empty address.
                const qsizetype index = qsizetype(i) - 1;
                answer(fds[i].fd, index < served_.size() ? served_[index] : QString());
            }
        }
    }
}

void ReplayAgents::answer(int socket, const QString& address) {
    char buffer[65536];
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    const ssize_t n = ::recvfrom(socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &size);
    if (n < 0)
        return;
    const QByteArray datagram(buffer, n);
    SystemClock clock;
    // A fresh model for each datagram: nothing carries over from one request to the next except
    // the queues and counters.
    PrinterModel model(clock);
    if (address.isEmpty()) { // the probe
        if (probes_ == 0) {
            ++unexpected_;
            note(QStringLiteral("a probe the recording does not have: silent"));
            return;
        }
        // Used up even if answerSnmp() then stays silent.
        --probes_;
        const SnmpExchange exchange = answerSnmp(datagram, community_, model);
        note(QStringLiteral("probe: answered from %1").arg(addresses_.join(QStringLiteral(", "))));
        if (!exchange.reply)
            return;
        // In the recorded order: the program lists the printers as their answers come.
        for (qsizetype i = 0; i < addresses_.size(); ++i) {
            ::sendto(sockets_[i], exchange.reply->constData(), exchange.reply->size(), 0,
                     reinterpret_cast<sockaddr*>(&peer), sizeof peer);
        }
        return;
    }
    QList<Reading>& queue = readings_[address];
    if (queue.isEmpty()) {
        ++unexpected_;
        note(QStringLiteral("%1: a request the recording does not have: silent").arg(address));
        return;
    }
    // Taken off before the request is examined, so each request moves the address on by one
    // reading, whatever answerSnmp() makes of it.
    const Reading reading = queue.takeFirst();
    if (!reading.answers) {
        note(QStringLiteral("%1: silent as recorded (line %2)").arg(address).arg(reading.line));
        return;
    }
    model.recordedDeviceId = [&reading] { return reading.deviceId; };
    const SnmpExchange exchange = answerSnmp(datagram, community_, model);
    note(
        QStringLiteral("%1: device ID of line %2 (%3)").arg(address).arg(reading.line).arg(exchange.summary));
    if (exchange.reply)
        ::sendto(socket, exchange.reply->constData(), exchange.reply->size(), 0,
                 reinterpret_cast<sockaddr*>(&peer), sizeof peer);
}

} // namespace sim
