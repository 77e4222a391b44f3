#pragma once

// Bookkeeping of one discovery probe and of the scan's progress, without sockets or widgets.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace lan {

inline constexpr int AddressTypeMulticast = 1;
inline constexpr int AddressTypeBroadcast = 2;
// Any other type is taken as broadcast, the scan's default.
QString discoveryDestination(int addressType);
// The notice shown before the probe goes out (a fixed English text).
QString discoveryNotice(int addressType);

// The senders of the probe's answers, each address once, in the order of its first answer. The
// probe listens for its whole wait, however many answers come: a flood of answers from made-up
// senders costs at most Room addresses, and the printers that answered before it stay listed.
class ResponderList {
public:
    // More than the printers of any site: a flood's cost in memory and in family checks.
    static constexpr int Room = 16384;

    // Notes one answer's sender. False when it is a new sender beyond Room (it is counted only).
    bool noteDatagram(const QString& senderAddress);
    // Counts a datagram that is no answer to the probe (another request id, not a reply).
    void noteForeign() { ++foreign_; }
    const QStringList& addresses() const { return addresses_; }
    int datagramsNoted() const { return datagrams_; }
    bool full() const { return addresses_.size() >= Room; }
    int sendersLeftOut() const { return leftOut_; }
    int foreignDatagrams() const { return foreign_; }

private:
    QStringList addresses_;
    QSet<QString> seen_;
    int datagrams_ = 0;
    int leftOut_ = 0;
    int foreign_ = 0;
};

// The family checks of a scan, run side by side on one socket: check i asks responder i with
// request id i + 1; at most Window are outstanding, and each gets Deadline from its send. So a
// hundred silent responders cost one deadline, not one each. Pure bookkeeping, no sockets: the
// caller sends, receives and tells the time (milliseconds since the checks began).
class FamilyChecks {
public:
    static constexpr int Window = 4096;
    static constexpr quint32 DeadlineMs = 2000;

    explicit FamilyChecks(QStringList addresses);

    // The next responder to ask now, if the window has room; the caller then calls sent() or
    // sendFailed() for it.
    std::optional<int> nextToSend();
    void sent(int index, quint32 nowMs);
    void sendFailed(int index);
    static qint32 requestIdOf(int index) { return qint32(index) + 1; }

    // A reply with `requestId` from `sender`: the index of the check it answers, or nullopt when
    // it answers none (unknown id, another sender than the one asked, one already answered or
    // expired), which is counted as dropped.
    std::optional<int> takeAnswer(qint32 requestId, const QString& sender);
    // A reply that is no answer of an agent at all (another port, no GetResponse).
    void drop() { ++dropped_; }
    // Checks whose deadline has passed count as silent and leave the window.
    void expire(quint32 nowMs);
    bool done() const { return finished_ == int(addresses_.size()); }

    const QStringList& addresses() const { return addresses_; }
    quint32 sentAtMs(int index) const { return checks_[index].sentAtMs; }
    int finished() const { return finished_; }
    int outstanding() const { return inFlight_; }
    int dropped() const { return dropped_; }
    int unsent() const { return unsent_; }
    int silent() const { return silent_; }

private:
    enum class State : quint8 { Waiting, Asked, Answered, Silent, Unsent };
    struct Check {
        State state = State::Waiting;
        quint32 sentAtMs = 0;
    };
    QStringList addresses_;
    std::vector<Check> checks_;
    QList<int> sendOrder_; // the checks asked, in order of sending: the oldest expires first
    qsizetype oldest_ = 0; // the first of sendOrder_ that may still be in flight
    int inFlight_ = 0;
    int next_ = 0;
    int finished_ = 0;
    int dropped_ = 0;
    int unsent_ = 0;
    int silent_ = 0;
};

// How far a scan has come, for the progress window: the probe's fixed wait first, then one
// family check per responder.
struct ScanProgress {
    static constexpr quint32 ProbeWaitMs = 5000;

    enum class Phase { Probe, Checks };
    Phase phase = Phase::Probe;
    quint32 probeElapsedMs = 0; // since the probe was sent
    int answered = 0;           // distinct responders so far
    int checksDone = 0;         // family checks finished
    int checksTotal = 0;        // responders to check

    // The bar: value out of maximum (the probe in milliseconds, the checks in addresses).
    int maximum() const;
    int value() const;
    // The line above the bar, from the two templates of the window's language:
    // probeTemplate with %1 seconds waited, %2 seconds in all, %3 hosts that answered;
    // checkTemplate with %1 the address being checked (1-based), %2 addresses in all.
    QString text(const QString& probeTemplate, const QString& checkTemplate) const;
};

} // namespace lan
