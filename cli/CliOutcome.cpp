/*
 * Translates how an operation ended into what a script sees: an error kind, its name, an exit
 * status and a JSON object. kindOf reduces an Outcome to an ErrorKind, or to nothing on success;
 * exitCode and kindName then look that kind up in one table, and errorJson uses both, so that the
 * status and the name in the document agree.
 */
#include "cli/CliOutcome.h"

namespace cli {

namespace {

// Holds name and exit status together; several kinds may share a status, so the name is the finer
// distinction.
struct KindRow {
    ErrorKind kind;
    const char* name;
    Exit exit;
};

// Kinds that only say more than an older one share its exit status, so that scripts written for
// the older statuses keep working.
constexpr KindRow Kinds[] = {
    {ErrorKind::Usage, "usage", Exit::Usage},
    {ErrorKind::NotFound, "not_found", Exit::NotFound},
    {ErrorKind::OtherMake, "other_make", Exit::NotFound},
    {ErrorKind::NoAnswer, "no_answer", Exit::Failed},
    {ErrorKind::NoAdapter, "no_adapter", Exit::NotFound},
    {ErrorKind::Busy, "busy", Exit::Busy},
    {ErrorKind::NoAccess, "no_access", Exit::NoAccess},
    {ErrorKind::WrongPassword, "wrong_password", Exit::WrongPassword},
    {ErrorKind::Cancelled, "cancelled", Exit::Cancelled},
    {ErrorKind::Timeout, "timeout", Exit::TimedOut},
    {ErrorKind::Interrupted, "interrupted", Exit::Failed},
    {ErrorKind::Failed, "failed", Exit::Failed},
};

// Maps the reason for a refusal to an error kind, and through that kind to the exit status.
struct RefusalRow {
    Refusal refusal;
    ErrorKind kind;
};

// Nothing was sent: why, for a script.
constexpr RefusalRow Refusals[] = {
    {Refusal::PortAbsent, ErrorKind::NotFound}, {Refusal::NotOfFamily, ErrorKind::OtherMake},
    {Refusal::NotIdle, ErrorKind::Busy},        {Refusal::DeviceBusy, ErrorKind::Busy},
    {Refusal::NoAccess, ErrorKind::NoAccess},   {Refusal::NoAdapter, ErrorKind::NoAdapter},
    {Refusal::AlreadyRunning, ErrorKind::Busy}, {Refusal::Unsupported, ErrorKind::Usage},
    {Refusal::InvalidInput, ErrorKind::Usage},  {Refusal::AddressInUse, ErrorKind::Failed},
};

// A kind without a row gets the last one, so the row for Failed has to stay at the end of the
// table.
const KindRow& row(ErrorKind kind) {
    for (const KindRow& entry : Kinds) {
        if (entry.kind == kind)
            return entry;
    }
    return Kinds[std::size(Kinds) - 1];
}

} // namespace

Exit exitCode(ErrorKind kind) {
    return row(kind).exit;
}

QString kindName(ErrorKind kind) {
    return QLatin1String(row(kind).name);
}

// nullopt means success. Only a Failed outcome leaves the first switch and is then judged by the
// step at which it stopped.
std::optional<ErrorKind> kindOf(const Outcome& outcome) {
    switch (outcome.kind) {
    case OutcomeKind::Done:
        return std::nullopt;
    case OutcomeKind::Cancelled:
        return ErrorKind::Cancelled;
    case OutcomeKind::Interrupted:
        return ErrorKind::Interrupted;
    case OutcomeKind::Refused:
        for (const RefusalRow& entry : Refusals) {
            if (entry.refusal == outcome.refusal)
                return entry.kind;
        }
        // A refusal that is missing from the table still counts as an error, of the general kind.
        return ErrorKind::Failed;
    case OutcomeKind::Failed:
        break;
    }
    // A request that did not go out or was not answered is the printer's silence.
    switch (outcome.step) {
    case FailedStep::Command:
    case FailedStep::Query:
    case FailedStep::Reply:
        return ErrorKind::NoAnswer;
    default:
        return ErrorKind::Failed;
    }
}

// The kind decides which extra keys exist. A key that belongs to the kind is present even when its
// value is unknown, and is then null, so a reader can rely on it: a Busy error has both "state"
// and "state_text", an Interrupted one only "state".
QJsonObject errorJson(const CliError& error) {
    QJsonObject object{{QStringLiteral("exit_code"), int(exitCode(error.kind))},
                       {QStringLiteral("kind"), kindName(error.kind)},
                       {QStringLiteral("message"), error.message}};
    if (error.kind == ErrorKind::Busy || error.kind == ErrorKind::Interrupted)
        object.insert(QStringLiteral("state"), error.state ? QJsonValue(*error.state) : QJsonValue());
    if (error.kind == ErrorKind::Busy)
        object.insert(QStringLiteral("state_text"),
                      error.stateText.isEmpty() ? QJsonValue() : QJsonValue(error.stateText));
    if (error.kind == ErrorKind::Failed)
        object.insert(QStringLiteral("step"), error.step.isEmpty() ? QJsonValue() : QJsonValue(error.step));
    return object;
}

} // namespace cli
