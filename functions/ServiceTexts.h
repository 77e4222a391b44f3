#pragma once

// Texts of the service routines' own safeguards (the progress window, cancelling, a printer that
// went away), English at 0 and German at 1, like the string tables.

#include <QString>

namespace service {

enum class TextId {
    ProgressWait,     // the progress window's notice
    ProgressState,    // "Printer state: " before the state text
    ProgressElapsed,  // "Elapsed time: " before m:ss
    ProgressNoAnswer, // the state text while the printer does not answer
    CancelButton,
    Cancelled,          // %1 the routine's name
    PrinterLost,        // %1 the routine's name
    MarginsRestored,    // %1 left, %2 top, in mm
    MarginsNotRestored, // %1 left, %2 top, in mm
};

QString text(TextId id, int language);

} // namespace service
