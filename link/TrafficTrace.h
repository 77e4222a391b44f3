#pragma once

// The protocol log: every frame sent and every reply received, one line each, for a technician
// to read. It observes the recorder (link/RecordingTransport.h), so it sees what a recording sees
// with the password already masked. The command-line tool writes it to standard error
// (--trace); the window to the logging category below.
//
//   [     12 ms] usb > query \x1B%Pudw.get_fw_rev;udw.quit;\x1BE\x1B%-12345X
//   [     19 ms] usb < reply RZ4_02.10  ;
//
// Commands and queries are shown as the framed bytes that went out; over the LAN the frame fills
// a zeroed block, said after it. Bytes outside printable ASCII are \xHH, a backslash is \\.

#include "link/RecordingTransport.h"
#include "platform/TrafficRecord.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <functional>

// Off by default: QT_LOGGING_RULES="servokit.link.trace.debug=true" turns it on. A session reads
// it once, when it is built.
Q_DECLARE_LOGGING_CATEGORY(lcLinkTrace)

namespace traffic {
// One event as its trace line, without a line end.
QByteArray traceLine(const Event& event);
} // namespace traffic

class TrafficTrace final : public TrafficObserver {
public:
    using Sink = std::function<void(const QByteArray& line)>;
    explicit TrafficTrace(Sink sink) : sink_(std::move(sink)) {}
    void observe(const traffic::Event& event) override;

    // The window's trace: each line to lcLinkTrace at debug level, while that is on.
    static bool logEnabled();
    static TrafficTrace toLog();

private:
    Sink sink_;
};
