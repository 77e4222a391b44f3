#pragma once

// The command-line tool's own texts, in English and German. Everything the window also says
// comes from the shared string tables instead (Texts); these are only what a terminal needs
// beyond that: usage errors, the choice of a printer, the exit reasons.

#include <QString>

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
    Continue, // the prompt after an OK/Cancel message
    PasswordPrompt,
    PasswordNotRead,  // %1 file, %2 reason
    PasswordFileOpen, // %1 file: readable by others
    NoTerminalForPassword,
    WrongPassword,
    JobNotRead, // %1 file, %2 reason
    JobNotSent,
    JobSent, // %1 bytes
    Cancelled,
    RoutineFailed,
    Done,
    NoUsbPrinters,
    AddressSent, // %1 address, %2 mask
    SettingsWritten,
    MarginsWritten, // %1 left, %2 top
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
};

QString text(Msg key, int language);

} // namespace cli
