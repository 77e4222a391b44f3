#include "link/CommandChannel.h"
#include "link/CommandFrame.h"
#include "link/Connection.h"
#include "state/PrinterStatus.h"

namespace {
const QByteArray resultQuery("fm.get_variable 343;");
constexpr quint32 stateReadPauseMs = 100;
} // namespace

CommandChannel::CommandChannel(SessionContext& context, Connection& connection, PrinterStatus& status)
    : context_(context), connection_(connection), status_(status) {}

Outcome CommandChannel::portRefusal() const {
    const Refusal refusal = Outcome::refusalOf(connection_.presence());
    return Outcome::refused(refusal == Refusal::None ? Refusal::PortAbsent : refusal);
}

Outcome CommandChannel::Printer_SendCommand(const QByteArray& CmdStr) {
    if (!connection_.App_RefreshPrinterPort())
        return portRefusal();
    if (!status_.Printer_DetectSupportedPrinter())
        return Outcome::refused(Refusal::NotOfFamily);
    status_.Printer_GetPrinterMS(true);
    if (status_.state.Printer_MachineState != 0)
        return Outcome::refused(Refusal::NotIdle, status_.state.Printer_MachineState,
                                status_.state.PrinterMSString);
    const LinkResult sent = connection_.sendCommand(CmdStr);
    return sent.ok() ? Outcome::done() : Outcome::failed(FailedStep::Command, sent.error);
}

Outcome CommandChannel::Printer_GetResponse(QString& RespString, int ExpectedSize,
                                            const QByteArray& RespCmdStr) {
    RespString.clear();
    // Room for the reply and its zero; a longer reply is cut here, never written beyond.
    QByteArray buffer(qMax(0, ExpectedSize) + 4, '\0');
    if (!connection_.App_RefreshPrinterPort())
        return portRefusal();
    if (!status_.Printer_DetectSupportedPrinter())
        return Outcome::refused(Refusal::NotOfFamily);
    if (!connection_.transport())
        return Outcome::refused(Refusal::PortAbsent);
    if (connection_.transport()->queryNeedsIdlePrinter()) {
        status_.Printer_GetPrinterMS(true);
        if (status_.state.Printer_MachineState != 0)
            return Outcome::refused(Refusal::NotIdle, status_.state.Printer_MachineState,
                                    status_.state.PrinterMSString);
    }
    const LinkResult read = connection_.sendQuery(RespCmdStr, buffer, ExpectedSize);
    if (!read.ok())
        return Outcome::failed(read.written ? FailedStep::Query : FailedStep::Command, read.error);
    if (read.count <= 0)
        return Outcome::failed(FailedStep::Query, LinkError::TimeOut);
    const qsizetype end = qMin<qsizetype>(read.count, buffer.size() - 1);
    buffer[end] = '\0';
    RespString = CommandFrame::replyText(buffer, end);
    return Outcome::done();
}

Outcome CommandChannel::Printer_GetCmdResult(qint32& AddrReturnValue) {
    // Printer_GetResponse checks the port and the family, and answers nothing when either fails.
    QString reply;
    const Outcome answered = Printer_GetResponse(reply, 128, resultQuery);
    if (!answered)
        return answered;
    if (reply.isEmpty())
        return Outcome::failed(FailedStep::Reply);
    // A reply without a whole number counts as no result: the flow fails instead of using a guess.
    const std::optional<qint32> value = CommandFrame::parseResult(reply.toLatin1());
    if (!value)
        return Outcome::failed(FailedStep::Reply);
    AddrReturnValue = *value;
    return Outcome::done();
}

int CommandChannel::Printer_WaitForStateChange(int CurrentState, int ExpectedState, quint32 TimeoutMilliSec) {
    int state = status_.Printer_GetPrinterMS(true);
    if (state == ExpectedState || state != CurrentState)
        return state;
    Clock& clock = context_.platform.clock;
    const quint32 start = clock.tickCount();
    // Events and the operator's Cancel are let through after each reading and each pause (a
    // reading from a silent printer lets them through itself), so a Cancel ends the wait within
    // one pause, whatever the printer does.
    const auto cancelled = [this] {
        context_.platform.events.processEvents();
        return context_.op.cancelRequested();
    };
    for (;;) {
        state = status_.Printer_GetPrinterMS(true);
        if (cancelled())
            return state;
        clock.sleep(stateReadPauseMs);
        if (quint32(clock.tickCount() - start) > TimeoutMilliSec)
            return state;
        if (state == ExpectedState)
            return state;
        if (cancelled())
            return state;
    }
}
