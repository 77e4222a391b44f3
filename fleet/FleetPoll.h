#pragma once

// One round of the fleet poll: the device-ID GetRequest of the single-printer query, each with
// a request id of its own, to every address at once over one socket. At most `window` requests
// are outstanding; each waits at most the query's 2 s deadline from its own send, so a round
// costs one deadline however many printers are silent. Answers are matched by request id and
// sender; the reading uses the same decoders as the session. Pure of the registry: addresses in,
// outcomes out.

#include "fleet/DatagramPort.h"
#include "fleet/FleetPrinter.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace fleet {

struct PollSettings {
    quint32 deadlineMs = 2000; // per printer, from its request's send
    // Requests outstanding at once: room for the silent printers of a large site to wait side by
    // side (each holds its place for a deadline), while their answers fit the 8 MiB receive queue.
    int window = 4096;
    quint16 port = 161;
    QByteArray community; // the build's community unless set
};

struct PollTarget {
    QString address;
    QString expectedSerial; // empty: any printer of the family (a pending address)
};

struct PollAnswer {
    enum class Kind {
        Answered,    // a family printer answered with a readable device ID
        Silent,      // no answer within the deadline
        Unreachable, // the send failed (no route)
        Foreign,     // an answer, but not a printer of the family (kept out of the registry)
    };
    QString address;
    Kind kind = Kind::Silent;
    Reading reading;   // Answered (and Foreign: what was read)
    quint32 rttMs = 0; // Answered: send to answer on the round's clock
};

struct RoundStats {
    int asked = 0;
    int answered = 0;
    int silent = 0;
    int unreachable = 0;
    int foreign = 0;
    int ignoredDatagrams = 0; // unmatched, late, duplicated or malformed
    quint32 elapsedMs = 0;
};

struct RoundOutcome {
    QList<PollAnswer> answers; // in the order of the targets
    RoundStats stats;
};

class FleetPoll {
public:
    FleetPoll(Clock& clock, DatagramPort& port, PollSettings settings);
    // Asks every target once. Returns when each has answered or passed its deadline.
    RoundOutcome round(const QList<PollTarget>& targets);

private:
    Clock& clock_;
    DatagramPort& port_;
    PollSettings settings_;
    qint32 nextRequestId_ = 1;
};

} // namespace fleet
