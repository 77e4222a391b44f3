#pragma once

// The command-line tool's texts. They live in the string tables beside the window's
// (resources/strings, keys "Cli_..."); this is the list of the keys the tool looks up, so that
// a key missing from a table is a test failure, not an empty line on a terminal.

#include "resources/LangRes.h"

#include <QString>
#include <QStringList>

namespace cli {

enum class Msg {
    UnknownCommand,   // %1 command
    UnknownOption,    // %1 option
    OptionNeedsValue, // %1 option
    OptionNotHere,    // %1 option, %2 command
    MissingCommand,
    MissingArguments, // %1 command
    TooManyArguments, // %1 command
    BadChoice,        // %1 value, %2 command, %3 choices
    BadMillimetres,   // %1 value
    BadOnOff,         // %1 option
    BadLanguage,      // %1 value
    BadSeconds,       // %1 option, %2 low, %3 high, %4 value
    PasswordOnCommandLine,
    TwoTargets,
    NothingToSet,
    UsageHint, // %1 command
    NoPortChosen,
    NoUsbPrinter,
    SeveralUsbPrinters, // %1 list of paths
    NotOfFamily,        // %1 printer name
    PrinterBusy,        // %1 state text, %2 code
    MarginOutOfRange,   // %1 low, %2 high
    MarginsNotWritten,
    NoAnswer,
    PaperNeeded,
    PromptNeedsAnswer,
    Continue, // %1 the OK button's text: the prompt after an OK/Cancel message
    PasswordPrompt,
    PasswordNotRead,  // %1 file, %2 reason
    PasswordFileOpen, // %1 file: readable by others
    NoTerminalForPassword,
    WrongPassword,
    JobNotRead,  // %1 file, %2 reason
    JobEmpty,    // a reason of JobNotRead
    JobTooLarge, // %1 MiB; a reason of JobNotRead
    StandardInput,
    JobNotSent,
    JobSent, // %1 bytes
    Cancelled,
    TimedOut,    // %1 seconds
    Interrupted, // %1 state text, %2 code
    RoutineFailed,
    FailedStep, // %1 what failed, %2 the step
    Done,
    AddressSent, // %1 address, %2 mask
    SettingsWritten,
    SkewRecoverySent,
    BadAddress,     // %1 value
    ToleranceRange, // %1 low, %2 high
    LabelPrinter,   // the labels of the text output
    LabelManufacturer,
    LabelModel,
    LabelState,
    LabelMedia,
    RecordNotOpened, // %1 file and reason
    RecordStopped,   // %1 file and reason
    HelpOverview,
    HelpTarget, // the line after a command's help
    // The window's own texts, where the tool tells the same.
    CheckAddress,
    NoAdapter,
    PrinterNotFound,
    WrongPrinter,
};

// Every key, for the tests that hold the tables to them.
QStringList textKeys();

// The compiled-in tables, loaded once.
const LangRes& standardTables();

// The text of `key` in `language`, with %1, %2 ... filled from `args`; line breaks as "\n".
QString text(Msg key, Language language, const QStringList& args = {},
             const LangRes& tables = standardTables());

// A table text for a terminal: "\r\n" as "\n".
QString terminalText(const QString& tableText);

} // namespace cli
