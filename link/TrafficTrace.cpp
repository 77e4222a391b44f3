#include "link/TrafficTrace.h"

#include "link/CommandFrame.h"

Q_LOGGING_CATEGORY(lcLinkTrace, "servokit.link.trace", QtInfoMsg)

namespace traffic {

namespace {

bool received(Kind kind) {
    switch (kind) {
    case Kind::DeviceId:
    case Kind::Reply:
    case Kind::NoReply:
    case Kind::Reset:
    case Kind::ProbeAnswer:
    case Kind::SnmpId:
    case Kind::SnmpNoReply:
        return true;
    case Kind::Command:
    case Kind::CommandFailed:
    case Kind::Query:
    case Kind::Job:
    case Kind::JobFailed:
    case Kind::Probe:
        break;
    }
    return false;
}

// The bytes a command or query went out as; a text no frame holds never left the program.
QByteArray framed(const Event& event) {
    const std::optional<QByteArray> frame = CommandFrame::frame(event.text);
    if (!frame)
        return escapeText(event.text) + " (too long for a frame)";
    QByteArray out = escapeText(*frame);
    if (event.port == Port::Lan)
        out += " (+" + QByteArray::number(CommandFrame::BlockSize - frame->size()) + " zero bytes: the " +
               QByteArray::number(CommandFrame::BlockSize) + "-byte block)";
    return out;
}

} // namespace

QByteArray traceLine(const Event& event) {
    QByteArray line = '[' + QByteArray::number(event.ms).rightJustified(7, ' ') + " ms] ";
    line += portName(event.port).toLatin1();
    line += received(event.kind) ? " < " : " > ";
    line += kindName(event.kind).toLatin1();
    if (hasAddress(event.kind))
        line += ' ' + event.address;
    QByteArray what;
    switch (event.kind) {
    case Kind::Command:
    case Kind::CommandFailed:
    case Kind::Query:
        what = framed(event);
        break;
    case Kind::Job:
    case Kind::JobFailed:
        what = QByteArray::number(event.jobSize) + " bytes sha256:" + event.jobHash;
        break;
    case Kind::DeviceId:
    case Kind::SnmpId:
        // An empty reading is an answer too, and must not look like a cut line.
        what = event.text.isEmpty() ? QByteArray("(empty)") : escapeText(event.text);
        break;
    case Kind::Reply:
    case Kind::Probe:
        what = escapeText(event.text);
        break;
    case Kind::Reset:
        // What came before the connection broke off; none at all is said as such.
        what = event.text.isEmpty() ? QByteArray("(nothing came)") : escapeText(event.text);
        break;
    case Kind::NoReply:
    case Kind::ProbeAnswer:
    case Kind::SnmpNoReply:
        break;
    }
    if (!what.isEmpty())
        line += ' ' + what;
    return line;
}

} // namespace traffic

void TrafficTrace::observe(const traffic::Event& event) {
    sink_(traffic::traceLine(event));
}

bool TrafficTrace::logEnabled() {
    return lcLinkTrace().isDebugEnabled();
}

TrafficTrace TrafficTrace::toLog() {
    return TrafficTrace([](const QByteArray& line) {
        // Asked at each line, so that turning the rule off at run time stops the log.
        if (lcLinkTrace().isDebugEnabled())
            qCDebug(lcLinkTrace).noquote() << QString::fromLatin1(line);
    });
}
