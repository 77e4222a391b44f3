#include "functions/Margins.h"
#include "functions/ServiceRoutines.h"
#include "functions/ServiceRules.h"
#include "link/CommandChannel.h"
#include "platform/SessionContext.h"
#include "state/MachineStateTable.h"
#include "state/PrinterStatus.h"

using namespace machinestate;

// The printer prints its alignment pages in state 4; the routine follows it through paper
// problems and an abort on the printer's own cancel button, then reads the two results.
ServiceRoutines::AlignmentExit ServiceRoutines::App_PrintheadAlignment(int int_ServiceType) {
    // References: every reading below updates them.
    const PrinterState& printer = status_.state;
    const supplies::OemDeviceStatus& oem = printer.oem;
    const MessageAnswer start = serviceMessage(
        service::alignmentStartPrompt(context_.Text("String_CalibMsg"), context_.Text("String_CheckMargins"),
                                      context_.Text("String_InsertMedia"), oem.MediaInFrontTray != 0),
        MessageIcon::Information, MessageButtons::OkCancel);
    if (start != MessageAnswer::Ok) {
        serviceSetResult(Outcome::cancelled());
        return AlignmentExit::Plain;
    }

    if (!oem.MediaInFrontTray)
        serviceShowProgress();
    while (!oem.MediaInFrontTray) {
        if (!serviceLetMessagesThrough() || !servicePause(1000) || !serviceRefreshMediaFlags())
            return AlignmentExit::Plain;
        if (oem.MediaInFrontTray)
            break;
        // Flags from a reading that failed are stale: asking for paper again would only repeat
        // the last answer.
        if (!oem.MediaPreLoaded && !printer.PrinterDevIDStr.isEmpty())
            serviceMessage(context_.Text("String_InsertMedia"), MessageIcon::Information, MessageButtons::Ok);
    }

    const QByteArray startCommand = int_ServiceType == service::Alignment1
                                        ? QByteArrayLiteral("uifp.multi_button_push 3;")
                                        : QByteArrayLiteral("uifp.multi_button_push 146;");
    if (const Outcome read = margins_.App_GetMarginsFromPrinter(); !read) {
        serviceSetResult(read);
        return AlignmentExit::Plain;
    }
    if (serviceWait(PrintingJob, Idle, 5000) < 0)
        return AlignmentExit::Plain;
    serviceRequestSent();
    if (const Outcome sent = channel_.Printer_SendCommand(startCommand); !sent) {
        serviceSetResult(sent);
        return AlignmentExit::Plain;
    }
    serviceShowProgress();
    if (serviceWait(Idle, PrintingReports, 5000) < 0)
        return AlignmentExit::Plain;
    int state = serviceWait(PrintingReports, Idle, 1000);
    if (state < 0)
        return AlignmentExit::Plain;

    bool aborted = false;
    if (state != Idle) {
        for (;;) {
            // Neither printing the pages nor waiting for paper: one last wait for idle.
            const int s = printer.Printer_MachineState;
            if (s != PrintingReports && s != OutOfMedia) {
                if (serviceWait(PrintingReports, Idle, 1000) < 0)
                    return AlignmentExit::Plain;
                break;
            }
            if (!serviceLetMessagesThrough() || !serviceRefreshMediaFlags())
                return AlignmentExit::Plain;
            if (oem.WaitingForMediaInsert || oem.ErrorNoMedia || oem.NoGripOnMedia) {
                // A paper problem while the pages print.
                if (serviceMessage(context_.Text("String_InsertMedia"), MessageIcon::Error,
                                   MessageButtons::OkCancel) != MessageAnswer::Ok)
                    return serviceStopped() ? AlignmentExit::Plain : alignmentAbort();
                if (printer.Printer_MachineState == OutOfMedia) {
                    state = serviceWait(OutOfMedia, PrintingReports, 1000);
                    if (state < 0)
                        return AlignmentExit::Plain;
                    while (state != PrintingReports) {
                        if (!serviceLetMessagesThrough())
                            return AlignmentExit::Plain;
                        if (printer.Printer_MachineState == CancelingJob) {
                            aborted = true;
                            while ((state = serviceWait(CancelingJob, Idle, 1000)) != Idle) {
                                if (state < 0 || !serviceLetMessagesThrough())
                                    return AlignmentExit::Plain;
                            }
                            break;
                        }
                        state = serviceWait(OutOfMedia, PrintingReports, 1000);
                        if (state < 0)
                            return AlignmentExit::Plain;
                    }
                    if (!aborted) {
                        while (oem.ErrorNoMedia) {
                            if (!serviceLetMessagesThrough() || !servicePause(100) ||
                                !serviceRefreshMediaFlags())
                                return AlignmentExit::Plain;
                        }
                    }
                } else if (oem.WaitingForMediaInsert) {
                    do {
                        if (!serviceLetMessagesThrough())
                            return AlignmentExit::Plain;
                        state = serviceWait(PrintingReports, Idle, 1000);
                        if (state < 0)
                            return AlignmentExit::Plain;
                        if (state == CancelingJob) {
                            aborted = true;
                            break;
                        }
                        if (!serviceRefreshMediaFlags())
                            return AlignmentExit::Plain;
                    } while (oem.WaitingForMediaInsert);
                }
            }
            // Still printing: the next pass follows the pages again.
            if (!serviceLetMessagesThrough())
                return AlignmentExit::Plain;
            state = serviceWait(PrintingReports, Idle, 1000);
            if (state < 0)
                return AlignmentExit::Plain;
            if (state == Idle)
                break;
        }
    }

    if (aborted) {
        // The job was cancelled at the printer's panel while it waited for paper.
        serviceSetResult(
            Outcome::interrupted(Interruption::CancelledOnPrinter, CancelingJob,
                                 QString::fromLatin1(machinestate::entry(CancelingJob).displayText)));
        serviceMessage(context_.Text("String_PHcalibFail"), MessageIcon::Error, MessageButtons::Ok);
        return AlignmentExit::Marked;
    }

    // The pages are out: read the two results once the printer is idle.
    if (!serviceWaitForIdle())
        return AlignmentExit::Plain;
    const std::optional<qint32> result1 = serviceQueryNumber(QByteArrayLiteral("ds2.get 70197;"));
    const std::optional<qint32> result2 =
        result1 ? serviceQueryNumber(QByteArrayLiteral("ds2.get 71462;")) : std::nullopt;
    if (!result1 || !result2) {
        serviceSetResult(Outcome::failed(FailedStep::AlignmentResults));
        return AlignmentExit::Marked;
    }
    if (serviceStopped())
        return AlignmentExit::Plain;
    const bool succeeded = service::alignmentSucceeded(*result1, *result2);
    Outcome verdict = succeeded ? Outcome::done() : Outcome::failed(FailedStep::AlignmentVerdict);
    verdict.alignment = AlignmentResults{*result1, *result2, succeeded};
    serviceSetResult(verdict);
    if (succeeded)
        serviceMessage(context_.Text("String_PHcalibOk"), MessageIcon::Information, MessageButtons::Ok);
    else
        serviceMessage(context_.Text("String_PHcalibFail") + QStringLiteral("\r\n") +
                           service::alignmentFailureDetail(*result1, *result2),
                       MessageIcon::Error, MessageButtons::Ok);
    return AlignmentExit::Marked;
}

// The operator gave up at the paper prompt: the job can only be cancelled on the printer itself.
ServiceRoutines::AlignmentExit ServiceRoutines::alignmentAbort() {
    const PrinterState& printer = status_.state;
    serviceSetResult(Outcome::cancelled()); // the operator gave up; the printer still has to cancel
    serviceMessage(context_.Text("String_CalibAbortMsg"), MessageIcon::Information, MessageButtons::Ok);
    serviceShowProgress();
    if (serviceWait(PrintingReports, CancelingJob, 1000) < 0)
        return AlignmentExit::Plain;
    const int s = printer.Printer_MachineState;
    int state;
    while ((state = serviceWait(s, CancelingJob, 1000)) != CancelingJob) {
        if (state < 0 || !serviceLetMessagesThrough())
            return AlignmentExit::Plain;
    }
    while ((state = serviceWait(CancelingJob, Idle, 1000)) != Idle) {
        if (state < 0 || !serviceLetMessagesThrough())
            return AlignmentExit::Plain;
    }
    serviceMessage(context_.Text("String_PHcalibFail"), MessageIcon::Error, MessageButtons::Ok);
    return AlignmentExit::Marked;
}
