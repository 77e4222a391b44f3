#include "functions/ServiceRoutines.h"

#include "functions/FlowCommands.h"
#include "functions/FlowRequest.h"
#include "functions/Margins.h"
#include "functions/ServiceRules.h"
#include "link/CommandChannel.h"
#include "link/Connection.h"
#include "platform/SessionContext.h"
#include "resources/printjob/EmbeddedPrintJob.h"
#include "state/MachineStateTable.h"
#include "state/PrinterStatus.h"

#include <QLocale>

#include <array>

using namespace machinestate;

namespace {

// A routine puts the printer on 5.0 mm left and 5.0 mm top.
constexpr qint32 ServiceMarginTenths = 50;

// A printer that gives no device-ID reading for this long is taken as gone.
constexpr quint32 PrinterLostAfterMs = 30000;
// Longest piece of one wait, so that a Cancel is seen within about a second.
constexpr quint32 WaitSliceMs = 1000;
// Shortest time one wait takes: a printer that changes state at every reading would otherwise
// make a waiting loop spin without pause.
constexpr quint32 MinimumWaitMs = 100;

QString millimetreText(qint32 tenths, const QLocale& locale) {
    return locale.toString(tenths / 10.0, 'f', 1);
}

} // namespace

ServiceRoutines::ServiceRoutines(SessionContext& context, CommandChannel& channel, Connection& connection,
                                 PrinterStatus& status, FlowCommands& flows, Margins& margins,
                                 OutcomeLog& outcomes)
    : context_(context), channel_(channel), connection_(connection), status_(status), flows_(flows),
      margins_(margins), outcomes_(outcomes) {}

ServiceRoutines::~ServiceRoutines() = default;

// ------------------------------------------------------------------------------- the frame

Outcome ServiceRoutines::App_ExecuteServiceCommands(int int_ServiceType) {
    // One routine at a time: its waits let clicks through, and a second routine inside the first
    // would switch and restore the margins under it.
    if (run_)
        return Outcome::refused(Refusal::AlreadyRunning);
    OutcomeLog::Scope scope(outcomes_, serviceOperation(int_ServiceType));
    if (!service::isKnownType(int_ServiceType))
        return scope.finish(Outcome::refused(Refusal::Unsupported));

    context_.op.beginWait();
    // The run begins before the first step that lets events through (the margin read), so that a
    // second click is refused from the start.
    run_ = std::make_unique<ServiceRun>();
    run_->name = context_.Text(service::captionKey(int_ServiceType));
    run_->startTick = context_.platform.clock.tickCount();
    emit runningChanged(true);
    Outcome ready = Outcome::refused(Refusal::NotOfFamily);
    if (status_.Printer_DetectSupportedPrinter()) {
        status_.Printer_GetOEMDevStatus(true);
        ready = margins_.App_GetMarginsFromPrinter();
        if (ready && !margins_.marginsRead)
            ready = Outcome::failed(FailedStep::Reply);
    }
    if (!ready) {
        serviceSetResult(ready);
        const Outcome outcome = serviceEndRun(false, false, 0, 0);
        context_.op.endWait();
        return scope.finish(outcome);
    }
    // The values read, not the fields: a field clamps a margin beyond its range, and
    // writing the clamped value back would change what the printer held.
    const qint32 savedLeft = margins_.marginsRead->leftTenths;
    const qint32 savedTop = margins_.marginsRead->topTenths;

    bool switched = false;
    if (savedLeft != ServiceMarginTenths || savedTop != ServiceMarginTenths) {
        if (serviceWait(PrintingJob, Idle, 5000) >= 0)
            switched =
                flows_.runFlow(flow::SetMargins, ServiceMarginTenths, ServiceMarginTenths, flow::BothMargins)
                    .ok();
    }

    AlignmentExit exit = AlignmentExit::Plain;
    if (!serviceStopped()) {
        switch (int_ServiceType) {
        case service::Alignment1:
        case service::Alignment2:
            exit = App_PrintheadAlignment(int_ServiceType);
            break;
        case service::AutoCleaning:
            serviceSetResult(App_PenService(true, 0));
            break;
        case service::StrongCleaning:
            serviceSetResult(App_PenService(false, 4));
            break;
        case service::PageCount:
            servicePageCount();
            break;
        default:
            serviceReportPrint(int_ServiceType);
            break;
        }
    }

    bool restored = false;
    if (switched) {
        // After a Cancel or a lost printer the margins go back only if the printer takes the
        // request now; the routine does not wait for it any longer.
        if (!serviceStopped())
            serviceWaitForIdle();
        restored = flows_.runFlow(flow::SetMargins, savedLeft, savedTop, flow::BothMargins).ok();
        if (!serviceStopped() && exit == AlignmentExit::Marked)
            margins_.App_ResetMarginLabels(true);
    }
    const Outcome outcome = serviceEndRun(switched, restored, savedLeft, savedTop);
    context_.op.endWait();
    return scope.finish(outcome);
}

void ServiceRoutines::serviceSetResult(const Outcome& outcome) {
    if (run_)
        run_->result = outcome;
}

void ServiceRoutines::serviceRequestSent() {
    if (run_)
        run_->printingSeen = false;
}

Outcome ServiceRoutines::serviceEndRun(bool switched, bool restored, qint32 savedLeft, qint32 savedTop) {
    const ServiceStop stop = run_->stop;
    const QString name = run_->name;
    if (run_->progressVisible)
        context_.op.hideProgress();
    // A stop comes first, then what the printer did to the routine, then the routine's own end.
    Outcome outcome = run_->result.value_or(Outcome::done());
    if (stop == ServiceStop::Cancelled) {
        outcome = Outcome::cancelled();
    } else if (stop == ServiceStop::Lost) {
        outcome = Outcome::interrupted(Interruption::PrinterLost, status_.state.Printer_MachineState,
                                       status_.state.PrinterMSString);
    } else if (run_->interruption != Interruption::None && outcome.kind != OutcomeKind::Cancelled) {
        outcome = Outcome::interrupted(run_->interruption, run_->interruptedState, run_->interruptedText);
    }
    if (run_->result) {
        // The values read stay with the outcome, whatever ended the routine.
        outcome.pageCount = run_->result->pageCount;
        outcome.alignment = run_->result->alignment;
    }
    if (switched) {
        outcome.marginsRestored = restored;
        if (!restored && outcome.ok()) {
            outcome.kind = OutcomeKind::Failed;
            outcome.step = FailedStep::MarginsRestore;
        }
    }
    run_.reset();
    emit runningChanged(false);
    const QLocale locale = context_.texts.numberLocale();
    const auto marginsText = [&] {
        return context_.Text(restored ? "String_ServiceMarginsRestored" : "String_ServiceMarginsNotRestored")
            .arg(millimetreText(savedLeft, locale), millimetreText(savedTop, locale));
    };
    if (stop == ServiceStop::None) {
        // A routine that ran to its end with the printer left on the service margins would
        // otherwise pass for one that put everything back.
        if (switched && !restored)
            context_.App_ShowMessage(marginsText(), context_.MessageBoxCaption, MessageIcon::Warning);
        return outcome;
    }

    QString message =
        context_
            .Text(stop == ServiceStop::Cancelled ? "String_ServiceCancelled" : "String_ServicePrinterLost")
            .arg(name);
    if (switched)
        message += QStringLiteral("\r\n\r\n") + marginsText();
    context_.App_ShowMessage(message, context_.MessageBoxCaption,
                             stop == ServiceStop::Cancelled ? MessageIcon::Information : MessageIcon::Error);
    return outcome;
}

// ------------------------------------------------------------------ waits with a way out

bool ServiceRoutines::serviceStopped() {
    if (!run_)
        return false;
    // A Cancel given while another part of the session let events through counts at once.
    if (run_->stop == ServiceStop::None && run_->progressStarted && context_.op.cancelRequested())
        run_->stop = ServiceStop::Cancelled;
    return run_->stop != ServiceStop::None;
}

void ServiceRoutines::serviceNoteReading() {
    if (!run_)
        return;
    ServiceRun& run = *run_;
    const quint32 now = context_.platform.clock.tickCount();
    if (!status_.state.PrinterDevIDStr.isEmpty()) {
        run.printerSilent = false;
        const int state = status_.state.Printer_MachineState;
        if (state == PrintingJob || state == PrintingReports)
            run.printingSeen = true;
        const Interruption interruption = interruptionOfState(state);
        if (interruption != Interruption::None && run.interruption == Interruption::None) {
            run.interruption = interruption;
            run.interruptedState = state;
            run.interruptedText = status_.state.PrinterMSString;
        }
    } else if (!run.printerSilent) {
        run.printerSilent = true;
        run.silentSince = now;
    } else if (now - run.silentSince >= PrinterLostAfterMs && run.stop == ServiceStop::None) {
        run.stop = ServiceStop::Lost;
    }
}

void ServiceRoutines::serviceShowProgress() {
    if (!run_ || run_->progressStarted)
        return;
    run_->progressStarted = true;
    serviceUpdateProgress();
}

// Once shown, every update shows it again: a prompt puts it aside only until the next wait.
void ServiceRoutines::serviceUpdateProgress() {
    if (!run_ || !run_->progressStarted)
        return;
    const QString state =
        run_->printerSilent ? context_.Text("String_ServiceNoAnswer") : status_.state.PrinterMSString;
    const QString lineBreak = QStringLiteral("\r\n");
    ProgressRequest progress;
    progress.caption = context_.MessageBoxCaption;
    progress.text = run_->name + lineBreak + context_.Text("String_ServiceProgressWait") + lineBreak +
                    context_.Text("String_ServiceProgressState") + state + lineBreak +
                    context_.Text("String_ServiceProgressElapsed") +
                    service::elapsedText(context_.platform.clock.tickCount() - run_->startTick);
    progress.cancelText = context_.Text("String_CancelButton");
    progress.notice = run_->notice;
    run_->progressVisible = true;
    context_.op.showProgress(progress);
}

bool ServiceRoutines::serviceLetMessagesThrough() {
    context_.platform.events.processEvents();
    serviceNoteReading();
    return !serviceStopped();
}

bool ServiceRoutines::servicePause(quint32 milliseconds) {
    // In steps, so that the window stays responsive and a Cancel is seen during the pause.
    for (quint32 waited = 0; waited < milliseconds; waited += MinimumWaitMs) {
        context_.platform.clock.sleep(qMin(MinimumWaitMs, milliseconds - waited));
        if (!serviceLetMessagesThrough())
            return false;
    }
    serviceUpdateProgress();
    return true;
}

int ServiceRoutines::serviceWait(int from, int to, quint32 limitMs) {
    if (serviceStopped())
        return -1;
    Clock& clock = context_.platform.clock;
    const quint32 start = clock.tickCount();
    // The first reading decides as in one long wait: a state other than `from` ends it at once.
    int state = status_.Printer_GetPrinterMS(true);
    serviceNoteReading();
    serviceUpdateProgress();
    if (serviceStopped() || !servicePause(MinimumWaitMs))
        return -1;
    // A cover opened or a jam is a pause of the work waited for: the wait goes on through it,
    // the progress showing the state, until the printer goes on or the bound ends it.
    if (state == to || (state != from && interruptionOfState(state) == Interruption::None))
        return state;
    for (;;) {
        const quint32 sliceStart = clock.tickCount();
        const quint32 elapsed = sliceStart - start;
        if (elapsed > limitMs)
            return state;
        const quint32 slice = qMin(WaitSliceMs, limitMs - elapsed);
        state = channel_.Printer_WaitForStateChange(from, to, slice);
        serviceNoteReading();
        serviceUpdateProgress();
        if (serviceStopped())
            return -1;
        const quint32 sliceTook = clock.tickCount() - sliceStart;
        if (sliceTook < MinimumWaitMs && !servicePause(MinimumWaitMs - sliceTook))
            return -1;
        if (state == to)
            return state;
    }
}

bool ServiceRoutines::serviceWaitForIdle() {
    serviceShowProgress();
    if (serviceWait(PrintingJob, Idle, 1000) < 0)
        return false;
    const int state = status_.state.Printer_MachineState;
    for (;;) {
        const int reached = serviceWait(state, Idle, 1000);
        if (reached < 0)
            return false;
        if (reached == Idle)
            return true;
        if (!serviceLetMessagesThrough())
            return false;
    }
}

bool ServiceRoutines::serviceRefreshMediaFlags() {
    status_.Printer_GetOEMDevStatus(true);
    serviceNoteReading();
    serviceUpdateProgress();
    return !serviceStopped();
}

MessageAnswer ServiceRoutines::serviceMessage(const QString& text, MessageIcon icon, MessageButtons buttons) {
    if (serviceStopped())
        return MessageAnswer::Cancel;
    // A prompt is the operator's turn: the progress steps aside until the next wait. A Cancel
    // given before it has just been taken by serviceStopped.
    if (run_ && run_->progressVisible) {
        run_->progressVisible = false;
        context_.op.hideProgress();
    }
    return context_.App_ShowMessage(text, context_.MessageBoxCaption, icon, buttons);
}

std::optional<qint32> ServiceRoutines::serviceQueryNumber(const QByteArray& query) {
    if (serviceStopped())
        return std::nullopt;
    QString reply;
    channel_.Printer_GetResponse(reply, 128, query);
    return service::replyNumber(reply);
}

// ------------------------------------------------------------------------- the functions

void ServiceRoutines::servicePageCount() {
    qint32 pages = 0;
    serviceShowProgress(); // the count takes a few seconds: the operator sees it under way
    if (serviceStopped())
        return;
    Outcome counted = flows_.runFlowForResult(flow::GetPageCount, pages);
    if (!counted) {
        serviceSetResult(counted);
        return;
    }
    counted.pageCount = pages;
    serviceSetResult(counted);
    serviceMessage(context_.Text("String_PageCount") + QLatin1Char(' ') + QString::number(pages),
                   MessageIcon::Information, MessageButtons::Ok);
}

void ServiceRoutines::serviceReportPrint(int int_ServiceType) {
    if (!serviceRefreshMediaFlags())
        return;
    const auto& oem = status_.state.oem;
    if (!oem.MediaInFrontTray && !oem.MediaPreLoaded &&
        serviceMessage(context_.Text("String_InsertMedia"), MessageIcon::Information,
                       MessageButtons::OkCancel) != MessageAnswer::Ok) {
        serviceSetResult(Outcome::cancelled());
        return;
    }
    if (serviceStopped())
        return;
    serviceRequestSent();
    Outcome sent;
    if (int_ServiceType == service::NozzlePattern)
        sent = channel_.Printer_SendCommand(QByteArrayLiteral("uifp.multi_button_push 18;"));
    else if (int_ServiceType == service::NetworkConfig)
        sent = channel_.Printer_SendCommand(QByteArrayLiteral("uifp.multi_button_push 240;"));
    else
        sent = App_WritePCLFromResource(printjob::ColourBarsResourceId);
    // The report is waited for as before; only what the printer showed tells whether it printed.
    serviceSetResult(sent ? Outcome::failed(FailedStep::StateChange) : sent);

    serviceShowProgress();
    if (serviceWait(Idle, PrintingReports, 5000) < 0)
        return;
    // The printer's state decides, not the wait's value: a reading that failed in between is no
    // end of the report (the lost-printer bound ends a printer that stays silent).
    int state = serviceWait(PrintingReports, Idle, 5000);
    while (state >= 0 && status_.state.Printer_MachineState == PrintingReports) {
        if (!serviceLetMessagesThrough())
            return;
        state = serviceWait(PrintingReports, Idle, 5000);
    }
    if (sent && run_ && run_->printingSeen)
        serviceSetResult(Outcome::done());
}

Outcome ServiceRoutines::App_PenService(bool Auto_Intensity, int Intensity_Level) {
    if (!status_.Printer_DetectSupportedPrinter())
        return Outcome::refused(Refusal::NotOfFamily);
    // A stop is told by the frame; the value here only has to be no success.
    const Outcome stopped = Outcome::cancelled();
    std::array<int, 4> intensities{};
    if (Auto_Intensity) {
        for (int element = 0; element < 4; ++element) {
            if (serviceStopped())
                return stopped;
            QString reply;
            channel_.Printer_GetResponse(reply, 128,
                                         "ds2.get_sim_array 71578," + QByteArray::number(element) + ';');
            intensities[element] = service::intensityFromReply(reply);
        }
    } else if (Intensity_Level == 4) {
        intensities.fill(service::StrongIntensity);
    } else {
        return Outcome::refused(Refusal::Unsupported); // better no cleaning than a guessed one
    }
    if (serviceStopped())
        return stopped;
    const service::IntensityWords words = service::intensityWords(intensities);
    serviceRequestSent();
    if (Outcome sent = flows_.runFlow(flow::ServiceIntensity, words.a, words.b, 0); !sent)
        return sent;
    // The notice goes with the wait rather than in a box of its own, which would stand until
    // answered, long after the cleaning, and hide the printer's state and the Cancel meanwhile.
    if (run_)
        run_->notice = context_.Text("string_ServiceWait");
    serviceShowProgress();
    if (serviceWait(Idle, PrintingJob, 5000) == PrintingJob)
        serviceWait(PrintingJob, Idle, 600000);
    // A cleaning the printer never began is no cleaning.
    if (run_ && !run_->printingSeen)
        return Outcome::failed(FailedStep::StateChange);
    return Outcome::done();
}

Outcome ServiceRoutines::App_WritePCLFromResource(int ResourceID) {
    OutcomeLog::Scope scope(outcomes_, Operation::PrintJob);
    context_.platform.events.processEvents();
    if (ResourceID != printjob::ColourBarsResourceId)
        return scope.finish(Outcome::refused(Refusal::Unsupported));
    const QByteArray job = printjob::embeddedJob(ResourceID);
    if (job.isEmpty())
        return scope.finish(Outcome::refused(Refusal::Unsupported));
    return scope.finish(sendPrintJob(job));
}

Outcome ServiceRoutines::sendPrintJob(const QByteArray& job) {
    OutcomeLog::Scope scope(outcomes_, Operation::PrintJob);
    if (!connection_.transport())
        return scope.finish(Outcome::refused(Refusal::PortAbsent));
    const LinkResult sent = connection_.sendPrintJob(job);
    if (sent.ok())
        return scope.finish(Outcome::done());
    // Nothing went out for lack of a printer or of access: a refusal, not a failed job.
    const Refusal refusal = sent.count == 0 ? Outcome::refusalOf(sent.error) : Refusal::None;
    return scope.finish(refusal != Refusal::None ? Outcome::refused(refusal)
                                                 : Outcome::failed(FailedStep::PrintJob, sent.error));
}

Outcome ServiceRoutines::App_SkewPinchMove(int MoveDir) {
    OutcomeLog::Scope scope(outcomes_, Operation::SkewMotor);
    return scope.finish(flows_.runFlow(flow::MoveSkewMotor, MoveDir, 0, 0));
}
