#pragma once

// Printers of the virtual printer's model behind the fleet's datagram seam, on the fake clock:
// each request goes to the model's own SNMP agent, and its reply is due `latencyMs` later. A
// printer switched off, or an address without a printer, stays silent. Waiting moves the clock.

#include "fleet/DatagramPort.h"
#include "platform/fakes/FakeClock.h"
#include "sim/PrinterModel.h"
#include "sim/SnmpAgent.h"

#include <QHash>
#include <QList>

#include <map>
#include <memory>

class FakeFleetLan final : public fleet::DatagramPort {
public:
    explicit FakeFleetLan(FakeClock& clock) : clock_(clock) {}

    sim::PrinterModel& addPrinter(const QString& address, const QString& serial) {
        auto model = std::make_unique<sim::PrinterModel>(clock_);
        model->serialNumber = serial;
        model->ipAddress = address;
        sim::PrinterModel& added = *model;
        printers_[address] = std::move(model);
        return added;
    }
    sim::PrinterModel& printer(const QString& address) { return *printers_.at(address); }
    void removePrinter(const QString& address) { printers_.erase(address); }
    // A printer moves to another address (DHCP gave it a new one).
    void movePrinter(const QString& from, const QString& to) {
        auto model = std::move(printers_.at(from));
        printers_.erase(from);
        model->ipAddress = to;
        printers_[to] = std::move(model);
    }

    // A datagram that arrives `afterMs` from now, whatever was asked.
    void inject(fleet::Datagram datagram, quint32 afterMs) {
        queue_.insert({clock_.tickCount() + afterMs, datagram});
    }

    fleet::SendResult send(const QString& address, quint16 port, const QByteArray& bytes) override {
        ++asked[address];
        sent.append(bytes);
        const auto found = printers_.find(address);
        if (found == printers_.end())
            return fleet::SendResult::Sent;
        const sim::SnmpExchange exchange = sim::answerSnmp(bytes, community, *found->second);
        if (exchange.reply)
            queue_.insert({clock_.tickCount() + latencyMs, fleet::Datagram{*exchange.reply, address, port}});
        return fleet::SendResult::Sent;
    }

    std::optional<fleet::Datagram> receive(quint32 waitMs) override {
        const quint32 now = clock_.tickCount();
        if (!queue_.empty() && queue_.begin()->first - now <= waitMs) {
            const auto first = queue_.begin();
            const quint32 due = first->first;
            if (due > now)
                clock_.advance(due - now);
            fleet::Datagram datagram = first->second;
            queue_.erase(first);
            return datagram;
        }
        clock_.advance(waitMs);
        return std::nullopt;
    }

    QByteArray community = "public";
    quint32 latencyMs = 3;
    QHash<QString, int> asked;
    QList<QByteArray> sent;

private:
    FakeClock& clock_;
    std::map<QString, std::unique_ptr<sim::PrinterModel>> printers_;
    std::multimap<quint32, fleet::Datagram> queue_; // due tick (no wrap within a test)
};

// A socket of its own on the fake LAN, for code that opens (and closes) one per round or command.
class BorrowedPort final : public fleet::DatagramPort {
public:
    explicit BorrowedPort(fleet::DatagramPort& lan) : lan_(lan) {}
    fleet::SendResult send(const QString& a, quint16 p, const QByteArray& b) override {
        return lan_.send(a, p, b);
    }
    std::optional<fleet::Datagram> receive(quint32 waitMs) override { return lan_.receive(waitMs); }

private:
    fleet::DatagramPort& lan_;
};
