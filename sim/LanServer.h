#pragma once

// The printer's network side for one IPv4 address: raw TCP on port 9100 and the SNMPv1 agent on
// UDP port 161. The agent also hears the discovery probe sent to 255.255.255.255 and to the
// multicast group, and answers from its own address. Serves on a thread of its own; everything
// that touches the printer from outside goes through withPrinter(), under the server's lock.
//
// A fleet: several printers on consecutive addresses from the first, served by one thread and
// one socket per protocol bound to the wildcard address; each datagram and connection goes to
// the printer of the address it was sent to, and each answer leaves from that address. Every
// address must be one of this host (loopback 127.x.y.z, addresses of an interface, or a local
// route for the range).
// The printer's clock is read on the server thread: give it one that may be read there
// (SystemClock), or do not move a fake clock while the server runs.

#include "sim/VirtualPrinter.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sim {

struct LanOptions {
    QString address; // the printer's IPv4 address, bound for TCP and SNMP
    quint16 tcpPort = 9100;
    quint16 snmpPort = 161;
    QByteArray community = "public";
    bool hearBroadcast = true; // also listen on 0.0.0.0 for broadcast and multicast
    QString multicastGroup = QStringLiteral("224.0.1.60"); // empty: join no group
    int idleConnectionMs = 60000;                          // a silent connection is closed after this long
};

// The address `offset` places after `first` (dotted decimal); empty when it leaves IPv4.
QString addressAfter(const QString& first, int offset);

class LanServer {
public:
    LanServer(VirtualPrinter& printer, LanOptions options);
    // A fleet: printers[i] answers on addressAfter(options.address, i).
    LanServer(std::vector<VirtualPrinter*> printers, LanOptions options);
    ~LanServer();
    LanServer(const LanServer&) = delete;
    LanServer& operator=(const LanServer&) = delete;

    // Creates and binds the sockets; false with a reason when one cannot be made.
    bool open(QString* error);
    void start();
    void stop();
    // The ports bound (useful when the options asked for port 0, any free port).
    quint16 tcpPort() const { return options_.tcpPort; }
    quint16 snmpPort() const { return options_.snmpPort; }

    template <typename F> auto withPrinter(F&& action) { return withPrinterAt(0, std::forward<F>(action)); }
    template <typename F> auto withPrinterAt(std::size_t index, F&& action) {
        std::lock_guard<std::mutex> guard(mutex_);
        return action(*printers_.at(index));
    }
    std::size_t printerCount() const { return printers_.size(); }

    // One line per connection, datagram and command; called on the server thread, under the lock.
    std::function<void(const QString&)> log;

private:
    struct Connection;
    void run();
    void note(const QString& line);
    void acceptConnection();
    bool serviceConnection(Connection& connection, bool readable); // false: close it
    void answerDatagram(int socket);
    void answerFleetDatagram();
    bool fleet() const { return printers_.size() > 1; }
    // The printer of a local address; nullptr for an address outside the fleet.
    VirtualPrinter* printerAt(quint32 hostOrderAddress) const;

    std::vector<VirtualPrinter*> printers_;
    quint32 firstAddress_ = 0; // host order
    LanOptions options_;
    std::mutex mutex_;
    std::thread thread_;
    int listenSocket_ = -1;
    int snmpSocket_ = -1;
    int wildcardSocket_ = -1;
    int wakePipe_[2] = {-1, -1};
    bool running_ = false;
};

} // namespace sim
