#pragma once

// How a command ended, as a value: the kind of end, and the exit status and JSON error of each
// kind from one table. The texts are for the person at the terminal; nothing here reads them.

#include "cli/CliCommand.h"
#include "link/Outcome.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace cli {

enum class ErrorKind {
    Usage,         // the command line is wrong, or a choice only the operator can make is missing
    NotFound,      // no printer on the chosen port
    OtherMake,     // a printer that is not of the family
    NoAnswer,      // the printer did not answer or did not take a request
    NoAdapter,     // no active IPv4 adapter: nothing was sent
    Busy,          // the printer is not idle (state), or another program holds its USB device
    NoAccess,      // the USB device may not be opened
    WrongPassword, // the administrator password did not match
    Cancelled,     // Ctrl+C, or Cancel answered at a prompt
    Timeout,       // --timeout (or the bound of --yes) came first
    Interrupted,   // the printer was lost, or its cover opened or it jammed, during a routine (state)
    Failed,        // anything else that did not complete (step)
};

struct CliError {
    ErrorKind kind = ErrorKind::Failed;
    QString message;          // for the person: standard error, and the JSON "message"
    std::optional<int> state; // Busy, Interrupted: the machine state seen
    QString stateText;        // Busy: its text
    QString step;             // Failed: where it stopped
    bool alreadyTold = false; // the session told the message on standard error already
};

Exit exitCode(ErrorKind kind);
QString kindName(ErrorKind kind);

// The kind of end of a session's outcome (its refusal, interruption or failed step); nullopt for
// one that is done.
std::optional<ErrorKind> kindOf(const Outcome& outcome);

// The "error" object of a JSON document.
QJsonObject errorJson(const CliError& error);

} // namespace cli
