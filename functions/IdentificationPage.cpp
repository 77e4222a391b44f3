/*
 * Queries the printer step by step for the identification page and hands the texts on through
 * `page`, the returned outcome and the printerIdRead signal. Each revision query passes
 * beginRevisionQuery first, so it can also be called on its own. The full reading asks for the
 * firmware before the other revisions and picks FirmwareVersionStr and FlowVersionStr up right
 * after a successful call. Oldmargin falls out of the flow query and tells the margin code how to
 * decode.
 */
#include "functions/IdentificationPage.h"

#include "functions/FlowCommands.h"
#include "functions/FlowRequest.h"
#include "link/CommandChannel.h"
#include "link/CommandFrame.h"
#include "link/Connection.h"
#include "net/ManualConnection.h"
#include "platform/Operator.h"
#include "platform/SessionContext.h"
#include "state/IdentificationInfo.h"
#include "state/PrinterStatus.h"

namespace {
const QByteArray FirmwareQuery("udw.get_fw_rev;");
} // namespace

IdentificationPage::IdentificationPage(SessionContext& context, CommandChannel& channel,
                                       Connection& connection, PrinterStatus& status, FlowCommands& flows,
                                       ManualConnection& manual, OutcomeLog& outcomes)
    : context_(context), channel_(channel), connection_(connection), status_(status), flows_(flows),
      manual_(manual), outcomes_(outcomes) {}

// A fresh device ID (the status bar follows), then the family test.
bool IdentificationPage::beginRevisionQuery() {
    // Nothing from the first two calls is checked here; the family test alone decides whether the
    // caller may go on asking.
    status_.readDeviceId();
    status_.Printer_GetPrinterName(false);
    return status_.Printer_DetectSupportedPrinter();
}

bool IdentificationPage::Printer_GetFirmwareVersion() {
    if (!beginRevisionQuery()) {
        FirmwareVersionStr.clear();
        return false;
    }
    QString reply;
    channel_.Printer_GetResponse(reply, 128, FirmwareQuery);
    if (reply.isEmpty()) {
        FirmwareVersionStr.clear();
        return false;
    }
    FirmwareVersionStr = CommandFrame::replyValue(reply);
    return true;
}

bool IdentificationPage::Printer_GetPrinterFlowRev() {
    // Cleared before anything can fail, so a failed query never leaves the older margin layout of
    // an earlier printer in force.
    Oldmargin = false;
    if (!beginRevisionQuery()) {
        FlowVersionStr.clear();
        return false;
    }
    // Sent and read in two calls because the failures end differently: a refused send leaves
    // FlowVersionStr alone, a request without an answer makes it "UNKNOWN".
    if (!channel_.Printer_SendCommand(flow::flowRequest(flow::GetFlowRevision)))
        return false;
    qint32 word = 0;
    if (!channel_.Printer_GetCmdResult(word)) {
        FlowVersionStr = QStringLiteral("UNKNOWN");
        return false;
    }
    const identification::FlowRevision revision = identification::splitFlowRevision(word);
    Oldmargin = revision.oldMargin;
    FlowVersionStr = revision.text();
    return true;
}

// Failures and answers below 2 all come back as -1: an answer of 1 gives -1, an answer of 2 gives
// 2.
int IdentificationPage::Printer_GetPrinterSvnRev() {
    if (!beginRevisionQuery())
        return -1;
    qint32 revision = 0;
    if (!flows_.runFlowForResult(flow::GetSourceRevision, revision))
        return -1;
    // 0 and 1 are what a firmware without a recorded revision answers.
    return revision > 1 ? revision : -1;
}

Outcome IdentificationPage::App_GetPrinterID() {
    OutcomeLog::Scope scope(outcomes_, Operation::Identification);
    if (!status_.Printer_GetPrinterName(true))
        return scope.finish(Outcome::refused(status_.state.PrinterDevIDStr.isEmpty() ? Refusal::PortAbsent
                                                                                     : Refusal::NotOfFamily));
    // The refusal above returns before the wait begins. From here to endWait there must be no
    // early return, or the wait and the progress would stay up.
    context_.op.beginWait();
    // The readings take a few seconds: a progress with a bar per step, and Cancel between steps
    // (what is skipped stays "?").
    constexpr int Steps = 5;
    // Cancel is looked at before and after the progress is shown, so one that arrives meanwhile
    // still stops the next reading.
    const auto step = [this](int done) {
        if (context_.op.cancelRequested())
            return false;
        ProgressRequest progress;
        progress.caption = context_.MessageBoxCaption;
        progress.text = context_.Text("String_IdentificationProgress");
        progress.value = done;
        progress.maximum = Steps;
        progress.cancelText = context_.Text("String_CancelButton");
        context_.op.showProgress(progress);
        return !context_.op.cancelRequested();
    };
    const PrinterState& state = status_.state;
    page = PrinterIdentification{};
    page.manufacturer = state.PrinterMfgStr;
    page.model = state.PrinterModelStr;
    page.serial = state.PrinterSerialNumStr;
    bool going = step(0);
    if (going)
        status_.Printer_GetOEMDevStatus(true);

    // `going` turns false on a Cancel only, not on a failed query: without a firmware answer the
    // MAC address is still read.
    QString firmware;
    std::optional<QString> flowVersion;
    int svnRevision = -1;
    // Without a firmware answer the printer is not asked for the other revisions.
    if (going && (going = step(1)) && Printer_GetFirmwareVersion()) {
        firmware = FirmwareVersionStr;
        if ((going = step(2)) && Printer_GetPrinterFlowRev())
            flowVersion = FlowVersionStr;
        if (going && (going = step(3)))
            svnRevision = Printer_GetPrinterSvnRev();
    }
    Outcome outcome;
    // A Cancel at step 2 still gets a line, built from the firmware alone with no flow version and
    // -1; a Cancel at step 1 leaves the "?".
    if (going || !firmware.isEmpty())
        page.firmwareLine = identification::firmwareLine(firmware, flowVersion, svnRevision,
                                                         status_.state.oem.RearSheetFeederSKU);
    if (!firmware.isEmpty())
        outcome.firmwareLine = page.firmwareLine;

    if (going && (going = step(4))) {
        // The outcome carries the address only after a successful read, while the page takes over
        // the text in either case.
        if (manual_.Printer_GetMACAddress())
            outcome.macAddress = manual_.PrinterMACAddressText;
        page.macAddress = manual_.PrinterMACAddressText;
    }
    context_.op.hideProgress();
    context_.op.endWait();
    emit printerIdRead(page);
    if (!going) {
        // What was read before the Cancel stays with it.
        Outcome cancelled = Outcome::cancelled();
        cancelled.firmwareLine = outcome.firmwareLine;
        return scope.finish(cancelled);
    }
    return scope.finish(outcome);
}
