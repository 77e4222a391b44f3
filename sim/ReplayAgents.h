#pragma once

// The SNMP side of a recorded discovery, played on this host: one agent for every address that
// answered a recorded probe (bound to it, which must be an address of this host or namespace)
// and a listener on the wildcard for the probe itself. A probe is answered from the recorded
// addresses in the recorded order, so that the list the program builds comes out as it did; a
// device-ID request to an address gets that address's next recorded family check (snmp-id), or
// silence for a recorded snmp-no-reply. What the recording does not have is logged and gets
// silence. Serves on a thread of its own.

#include "platform/TrafficRecord.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <thread>

namespace sim {

class ReplayAgents {
public:
    explicit ReplayAgents(const QList<traffic::Event>& events, QByteArray community = "public",
                          quint16 port = 161);
    ~ReplayAgents();
    ReplayAgents(const ReplayAgents&) = delete;
    ReplayAgents& operator=(const ReplayAgents&) = delete;

    // The addresses that answered the recorded probes, in order of first answer.
    const QStringList& addresses() const { return addresses_; }
    // Binds the sockets; false with a reason when one cannot be made.
    bool open(QString* error);
    void start();
    void stop();
    // Requests the recording did not have; read after stop().
    int unexpected() const { return unexpected_; }

    // One line per datagram; called on the serving thread.
    std::function<void(const QString&)> log;

private:
    struct Reading {
        bool answers = false;
        QByteArray deviceId;
        int line = 0;
    };
    void run();
    void answer(int socket, const QString& address);
    void note(const QString& line);

    QByteArray community_;
    quint16 port_;
    QStringList addresses_;                  // the probe's answers
    QStringList served_;                     // those, then the addresses only checked; one socket each
    QMap<QString, QList<Reading>> readings_; // by address, in order
    int probes_ = 0;                         // recorded probes still to answer
    int unexpected_ = 0;
    QList<int> sockets_; // one per address, then the wildcard
    int wakePipe_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace sim
