#include "cli/CliOutcome.h"

namespace cli {

namespace {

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
