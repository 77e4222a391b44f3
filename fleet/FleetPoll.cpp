/*
 * Sends one request per target and collects the answers in a single loop that fills the window,
 * expires old requests and then receives. A queue in send order gives the next deadline, while a
 * hash by request id matches answers and counts the places taken in the window. Each target ends
 * with one outcome, from which the round's figures are counted at the end.
 */
#include "fleet/FleetPoll.h"

#include "BuildSettings.h"
#include "net/SnmpMessage.h"

#include <QHash>

#include <deque>
#include <limits>

namespace fleet {

FleetPoll::FleetPoll(Clock& clock, DatagramPort& port, PollSettings settings)
    : clock_(clock), port_(port), settings_(std::move(settings)) {
    if (settings_.community.isEmpty())
        settings_.community = QByteArray(BuildSettings::snmpCommunity);
    // With a window of zero nothing would ever be sent and the loop in round() would not end.
    settings_.window = qMax(1, settings_.window);
}

RoundOutcome FleetPoll::round(const QList<PollTarget>& targets) {
    RoundOutcome outcome;
    outcome.answers.resize(targets.size());
    for (qsizetype i = 0; i < targets.size(); ++i)
        outcome.answers[i].address = targets[i].address;
    const quint32 start = clock_.tickCount();

    struct Outstanding {
        qint32 requestId;
        qsizetype index;
        quint32 sentAt;
    };
    std::deque<Outstanding> outstanding; // in send order, so the front has the nearest deadline
    // An answered request leaves this hash at once but stays in the queue until it reaches the
    // front, so only the hash tells how full the window is.
    QHash<qint32, Outstanding> byRequestId;
    QList<bool> done(targets.size(), false);
    qsizetype next = 0;

    // Ids run on from round to round, so a late answer to an earlier round does not match a
    // current request. After the largest value they start again at 1, avoiding signed overflow.
    auto takeId = [&] {
        const qint32 id = nextRequestId_;
        nextRequestId_ = nextRequestId_ == std::numeric_limits<qint32>::max() ? 1 : nextRequestId_ + 1;
        return id;
    };

    while (next < targets.size() || !outstanding.empty()) {
        // Fill the window.
        bool blocked = false;
        while (next < targets.size() && qsizetype(byRequestId.size()) < settings_.window) {
            const qint32 id = takeId();
            const QByteArray request = SnmpMessage::deviceIdRequest(settings_.community, id);
            const SendResult sent = port_.send(targets[next].address, settings_.port, request);
            // next stays where it is, so the same target is tried again on the next pass, under a
            // new id.
            if (sent == SendResult::WouldBlock) {
                blocked = true;
                break;
            }
            if (sent == SendResult::Failed) {
                outcome.answers[next].kind = PollAnswer::Kind::Unreachable;
                done[next] = true;
                ++next;
                continue;
            }
            outstanding.push_back({id, next, clock_.tickCount()});
            byRequestId.insert(id, outstanding.back());
            ++next;
        }
        // Requests past their deadline are silent.
        const quint32 now = clock_.tickCount();
        while (!outstanding.empty()) {
            const Outstanding& oldest = outstanding.front();
            // Already answered: its place in the window was freed then, and only the queue entry
            // is left to drop.
            if (done[oldest.index]) {
                outstanding.pop_front();
                continue;
            }
            // The unsigned difference holds across a wrap of the tick counter: sent at 4294967290
            // and now 10 gives 16 ms. Reaching the deadline exactly counts as silent.
            if (quint32(now - oldest.sentAt) < settings_.deadlineMs)
                break;
            outcome.answers[oldest.index].kind = PollAnswer::Kind::Silent;
            done[oldest.index] = true;
            byRequestId.remove(oldest.requestId);
            outstanding.pop_front();
        }
        if (outstanding.empty() && next >= targets.size())
            break;
        // Wait for an answer: not at all while the window has room, up to the oldest request's
        // deadline otherwise (a blocked send waits a little for the queue to drain).
        quint32 wait = 0;
        // Also true once every target has been sent, when there is nothing left to do but wait.
        const bool windowFull = qsizetype(byRequestId.size()) >= settings_.window || next >= targets.size();
        // The loop above left an unanswered request younger than the deadline at the front, so
        // this cannot go below zero: 1500 ms after its send, with a deadline of 2000, the wait is
        // 500.
        if ((windowFull || blocked) && !outstanding.empty())
            wait = settings_.deadlineMs - quint32(now - outstanding.front().sentAt);
        else if (blocked)
            wait = 1;
        std::optional<Datagram> datagram = port_.receive(wait);
        while (datagram) {
            const std::optional<qint32> id = SnmpMessage::responseRequestId(datagram->bytes);
            const auto found = id ? byRequestId.constFind(*id) : byRequestId.constEnd();
            // The id alone is not enough: address and port must match the request too. A mismatch
            // leaves the request outstanding, so the real answer can still arrive.
            if (found == byRequestId.constEnd() || datagram->sender != targets[found->index].address ||
                datagram->senderPort != settings_.port) {
                ++outcome.stats.ignoredDatagrams;
            } else {
                // Copied out first, because the erase below invalidates found. Once erased, a
                // duplicate of this answer counts as ignored.
                const qsizetype index = found->index;
                const quint32 sentAt = found->sentAt;
                byRequestId.erase(found);
                done[index] = true;
                PollAnswer& answer = outcome.answers[index];
                const std::optional<QByteArray> value = SnmpMessage::deviceIdValue(datagram->bytes);
                answer.reading = decodeReading(value ? QString::fromUtf8(*value) : QString());
                answer.kind =
                    value && answer.reading.family ? PollAnswer::Kind::Answered : PollAnswer::Kind::Foreign;
                answer.rttMs = clock_.tickCount() - sentAt;
            }
            datagram = port_.receive(0); // drain what waits before sending more
        }
    }

    outcome.stats.asked = int(targets.size());
    // Each target has exactly one kind, so answered, silent, unreachable and foreign add up to
    // asked.
    for (const PollAnswer& answer : outcome.answers) {
        switch (answer.kind) {
        case PollAnswer::Kind::Answered:
            ++outcome.stats.answered;
            break;
        case PollAnswer::Kind::Silent:
            ++outcome.stats.silent;
            break;
        case PollAnswer::Kind::Unreachable:
            ++outcome.stats.unreachable;
            break;
        case PollAnswer::Kind::Foreign:
            ++outcome.stats.foreign;
            break;
        }
    }
    outcome.stats.elapsedMs = clock_.tickCount() - start;
    return outcome;
}

} // namespace fleet
