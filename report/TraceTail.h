#pragma once

// The last lines of the protocol log, kept for a report. It observes a recorder as the log
// does (link/TrafficTrace.h), so it sees the traffic with every secret already masked.

#include "link/RecordingTransport.h"

#include <QByteArray>
#include <QStringList>

#include <deque>

namespace report {

class TraceTail final : public TrafficObserver {
public:
    static constexpr int DefaultLines = 200;
    explicit TraceTail(int maxLines = DefaultLines) : maxLines_(maxLines) {}
    void observe(const traffic::Event& event) override;
    QStringList lines() const;

private:
    int maxLines_;
    std::deque<QByteArray> lines_;
};

} // namespace report
