/*
 * Gives fixed names to the enumerators of transport errors and operation outcomes, builds outcome
 * values, and keeps a bounded log of what operations did. An operation opens a Scope, which raises
 * the log's count of open scopes and, if it is the outermost, takes the start times. Its finish()
 * then makes one record and passes it to append(), which stores it under the mutex and calls the
 * listeners once the mutex is free. The mutex guards the records and the listeners; the scope
 * count is kept without it.
 */
#include "link/Outcome.h"

#include "state/MachineStateTable.h"

#include <QMutexLocker>

// The switch has no default, so a compiler that checks enum switches can point out an enumerator
// left without a name. Values outside the enumeration fall through to the last return and read as
// "none", the same as a call that went well.
const char* linkErrorName(LinkError error) {
    switch (error) {
    case LinkError::None:
        return "none";
    case LinkError::NoAccess:
        return "no_access";
    case LinkError::Busy:
        return "busy";
    case LinkError::Absent:
        return "absent";
    case LinkError::TooLong:
        return "too_long";
    case LinkError::WriteFailed:
        return "write_failed";
    case LinkError::NoAddress:
        return "no_address";
    case LinkError::SocketError:
        return "socket_error";
    case LinkError::TimeOut:
        return "timeout";
    case LinkError::Reset:
        return "reset";
    case LinkError::NoAdapter:
        return "no_adapter";
    }
    return "none";
}

const char* operationName(Operation operation) {
    switch (operation) {
    case Operation::None:
        return "none";
    case Operation::Identification:
        return "identification";
    case Operation::MarginsRead:
        return "margins_read";
    case Operation::MarginsWrite:
        return "margins_write";
    case Operation::SettingsRead:
        return "settings_read";
    case Operation::SettingsWrite:
        return "settings_write";
    case Operation::Alignment1:
        return "alignment_1";
    case Operation::Alignment2:
        return "alignment_2";
    case Operation::AutoCleaning:
        return "auto_cleaning";
    case Operation::NozzlePattern:
        return "nozzle_pattern";
    case Operation::NetworkConfig:
        return "network_config";
    case Operation::StrongCleaning:
        return "strong_cleaning";
    case Operation::PageCount:
        return "page_count";
    case Operation::SpitOnPaper:
        return "spit_on_paper";
    case Operation::SkewMotor:
        return "skew_motor";
    case Operation::PrintJob:
        return "print_job";
    case Operation::ManualConnect:
        return "manual_connect";
    case Operation::AddressChange:
        return "address_change";
    case Operation::Discovery:
        return "discovery";
    }
    return "none";
}

Operation serviceOperation(int serviceType) {
    // The numbers of service::Type, in order from 1.
    static constexpr Operation routines[] = {Operation::Alignment1,    Operation::Alignment2,
                                             Operation::AutoCleaning,  Operation::NozzlePattern,
                                             Operation::NetworkConfig, Operation::StrongCleaning,
                                             Operation::PageCount,     Operation::SpitOnPaper};
    // Checks both ends before the number becomes a zero-based index: 1 gives Alignment1 at index 0
    // and 8 gives SpitOnPaper at index 7, while 0, 9 and negative numbers give None. The upper
    // bound follows the table's size, so a routine appended to the table is accepted without a
    // change here.
    if (serviceType < 1 || serviceType > int(std::size(routines)))
        return Operation::None;
    return routines[serviceType - 1];
}

const char* outcomeKindName(OutcomeKind kind) {
    switch (kind) {
    case OutcomeKind::Done:
        return "done";
    case OutcomeKind::Refused:
        return "refused";
    case OutcomeKind::Cancelled:
        return "cancelled";
    case OutcomeKind::Interrupted:
        return "interrupted";
    case OutcomeKind::Failed:
        return "failed";
    }
    // OutcomeKind has no None, so a value outside the enumeration reads as "done".
    return "done";
}

const char* refusalName(Refusal refusal) {
    switch (refusal) {
    case Refusal::None:
        return "none";
    case Refusal::PortAbsent:
        return "port_absent";
    case Refusal::NotOfFamily:
        return "not_of_family";
    case Refusal::NotIdle:
        return "not_idle";
    case Refusal::DeviceBusy:
        return "device_busy";
    case Refusal::NoAccess:
        return "no_access";
    case Refusal::NoAdapter:
        return "no_adapter";
    case Refusal::AlreadyRunning:
        return "already_running";
    case Refusal::Unsupported:
        return "unsupported";
    case Refusal::InvalidInput:
        return "invalid_input";
    case Refusal::AddressInUse:
        return "address_in_use";
    }
    return "none";
}

const char* interruptionName(Interruption interruption) {
    switch (interruption) {
    case Interruption::None:
        return "none";
    case Interruption::PrinterLost:
        return "printer_lost";
    case Interruption::CoverOpen:
        return "cover_open";
    case Interruption::Jammed:
        return "jammed";
    case Interruption::PrinterError:
        return "printer_error";
    case Interruption::CancelledOnPrinter:
        return "cancelled_on_printer";
    }
    return "none";
}

Interruption interruptionOfState(int machineState) {
    constexpr int CoverOpen = 8;
    constexpr int MediaJam = 14;
    // These two states are picked out before the table lookup at the end, which could only tell
    // them as the general PrinterError.
    if (machineState == CoverOpen)
        return Interruption::CoverOpen;
    if (machineState == MediaJam)
        return Interruption::Jammed;
    // Paper the routine asks for is part of its run; every other state with an explanation is
    // an error the printer stopped in.
    if (machineState == machinestate::OutOfMedia)
        return Interruption::None;
    // The presence of an explanation key decides here, so giving a state an explanation in the
    // table, or taking it away, also changes whether that state stops a routine.
    return machinestate::entry(machineState).explanationKey ? Interruption::PrinterError : Interruption::None;
}

const char* failedStepName(FailedStep step) {
    switch (step) {
    case FailedStep::None:
        return "none";
    case FailedStep::Command:
        return "command";
    case FailedStep::Query:
        return "query";
    case FailedStep::Reply:
        return "reply";
    case FailedStep::PrintJob:
        return "print_job";
    case FailedStep::MarginsSwitch:
        return "margins_switch";
    case FailedStep::MarginsRestore:
        return "margins_restore";
    case FailedStep::AlignmentResults:
        return "alignment_results";
    case FailedStep::AlignmentVerdict:
        return "alignment_verdict";
    case FailedStep::SettingsStore:
        return "settings_store";
    case FailedStep::StateChange:
        return "state_change";
    case FailedStep::File:
        return "file";
    case FailedStep::Socket:
        return "socket";
    }
    return "none";
}

// ------------------------------------------------------------------------------ Outcome

Outcome Outcome::refused(Refusal refusal, int state, const QString& stateText) {
    // Starts from a default Outcome, so the interruption, step and link error stay None and the
    // optional values stay empty. The builders below rely on the same defaults for the fields they
    // do not set.
    Outcome outcome;
    outcome.kind = OutcomeKind::Refused;
    outcome.refusal = refusal;
    outcome.state = state;
    outcome.stateText = stateText;
    return outcome;
}

Outcome Outcome::cancelled() {
    Outcome outcome;
    outcome.kind = OutcomeKind::Cancelled;
    return outcome;
}

Outcome Outcome::interrupted(Interruption interruption, int state, const QString& stateText) {
    Outcome outcome;
    outcome.kind = OutcomeKind::Interrupted;
    outcome.interruption = interruption;
    outcome.state = state;
    outcome.stateText = stateText;
    return outcome;
}

Outcome Outcome::failed(FailedStep step, LinkError linkError) {
    Outcome outcome;
    outcome.kind = OutcomeKind::Failed;
    outcome.step = step;
    outcome.linkError = linkError;
    return outcome;
}

// Two errors share PortAbsent. Errors without a case, such as TimeOut or Reset, come out as None,
// which here means that no refusal fits and not that the call went well.
Refusal Outcome::refusalOf(LinkError error) {
    switch (error) {
    case LinkError::Absent:
    case LinkError::NoAddress:
        return Refusal::PortAbsent;
    case LinkError::NoAccess:
        return Refusal::NoAccess;
    case LinkError::Busy:
        return Refusal::DeviceBusy;
    case LinkError::NoAdapter:
        return Refusal::NoAdapter;
    default:
        return Refusal::None;
    }
}

// ---------------------------------------------------------------------------- the log

OutcomeLog::OutcomeLog(Ticks ticks, Now now) : ticks_(std::move(ticks)), now_(std::move(now)) {
    // The members are tested, not the parameters, which have been moved from by now. With both
    // filled in, a Scope can call them unchecked; without a tick source each scope's duration is
    // 0, though its start and end still carry wall time.
    if (!now_)
        now_ = [] { return QDateTime::currentDateTimeUtc(); };
    if (!ticks_)
        ticks_ = [] { return quint32(0); };
}

// With a null log the scope stays inert: outermost_ keeps its false, and finish() only hands the
// outcome back.
OutcomeLog::Scope::Scope(OutcomeLog* log, Operation operation) : log_(log), operation_(operation) {
    if (!log_)
        return;
    // The count is compared before it is raised. A routine opened at depth 0 is outermost and
    // leaves 1; a margins read inside it sees 1, is not outermost and leaves 2.
    outermost_ = log_->depth_++ == 0;
    if (outermost_) {
        start_ = log_->now_();
        startTick_ = log_->ticks_();
    }
}

// Lowers the count for each scope that raised it, finished or not. A missed step would leave the
// count above 0, and no later operation would be logged. The log has to outlive its scopes.
OutcomeLog::Scope::~Scope() {
    if (log_)
        --log_->depth_;
}

// Only the first call on an outermost scope logs; a nested scope or a second call just returns the
// outcome. The scope is still open while append() tells the listeners, so an operation that a
// listener starts on the same log counts as nested and is not logged.
Outcome OutcomeLog::Scope::finish(const Outcome& outcome) {
    if (!log_ || !outermost_ || finished_)
        return outcome;
    finished_ = true;
    OutcomeRecord record;
    record.operation = operation_;
    record.start = start_;
    record.end = log_->now_();
    // Unsigned subtraction stays right when the tick counter wraps once: from 4294967290 to 10
    // gives 16 ms.
    record.durationMs = log_->ticks_() - startTick_;
    record.outcome = outcome;
    log_->append(record);
    return outcome;
}

// Returns a copy made under the lock, so the caller can walk it while operations go on logging.
QList<OutcomeRecord> OutcomeLog::records() const {
    QMutexLocker lock(&mutex_);
    return records_;
}

std::optional<OutcomeRecord> OutcomeLog::last() const {
    QMutexLocker lock(&mutex_);
    if (records_.isEmpty())
        return std::nullopt;
    return records_.last();
}

// Drops the records only; listeners stay registered and open scopes keep their depth.
void OutcomeLog::clear() {
    QMutexLocker lock(&mutex_);
    records_.clear();
}

// An empty function is dropped, because calling it in append() would throw. A new listener is not
// told the records logged before it.
void OutcomeLog::addListener(Listener listener) {
    QMutexLocker lock(&mutex_);
    if (listener)
        listeners_.append(std::move(listener));
}

void OutcomeLog::append(const OutcomeRecord& record) {
    QList<Listener> listeners;
    {
        QMutexLocker lock(&mutex_);
        records_.append(record);
        // Trims from the front after the new record is in, so the newest one is kept: at 1001
        // records one is removed.
        if (records_.size() > Capacity)
            records_.remove(0, records_.size() - Capacity);
        // The listeners are called from this copy after the lock is released. QMutex is not
        // recursive by default, so a listener that called records() or last() under the lock would
        // deadlock. One added during the calls first hears the next record.
        listeners = listeners_;
    }
    for (const Listener& listener : listeners)
        listener(record);
}
