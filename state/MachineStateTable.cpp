/*
 * Maps a machine-state code to its display text and explanation key by using the code as a row
 * index. Printer_GetPrinterMS looks up the code it has decoded and leaves the shown text or
 * explanation alone where the entry holds nullptr.
 */
#include "state/MachineStateTable.h"

#include <array>

namespace machinestate {

namespace {
// The row number is the code, so a row inserted or removed in the middle shifts the meaning of the
// later ones; codes without a text, such as 23, keep an empty row for that reason. "INITIALIZING"
// is also compared literally in Printer_GetOEMDevStatus, so both places must change together.
constexpr std::array<Entry, 55> Table{{
    {"IDLE", nullptr},
    {"INITIALIZING", nullptr},
    {"PRINTING JOB", nullptr},
    {"OFF", nullptr},
    {"PRINTING REPORTS", nullptr},
    {"CANCELING JOB", nullptr},
    {"IO STALL", "IOStallText"},
    {"DRY TIME WAIT", nullptr},
    {"COVER/DOOR OPEN [PEN CHANGE]", "CoverOpenText"},
    {"OUT OF MEDIA (check status)", "OutOfMediaText"},
    {"BANNER EJECT NEEDED", nullptr}, // 10
    {"BANNER MISMATCH", nullptr},
    {"PHOTO MISMATCH", nullptr},
    {"DUPLEX MISMATCH", nullptr},
    {"MEDIA JAM", "MediaJamText"},
    {"CARRIAGE STALL", "CrgStallText"},
    {"PAPER STALL", "PaperStallText"},
    {"PEN FAILURE", "PenFailureText"},
    {"SEVERE HARD ERROR", "SevereErrorText"},
    {"POWERING DOWN", nullptr},
    {"FRONT PANEL TEST", nullptr}, // 20
    {"DUPLEX MISSING", nullptr},
    {"OUTPUT BIN FULL", nullptr},
    {nullptr, nullptr},
    {"MANUAL DUPLEX BLOCK", nullptr},
    {"SERVICE STALL", "ServiceStallText"},
    {"OUT OF INK", "OutOfInkText"},
    {nullptr, nullptr},
    {"PUMP STALL", "PumpStallText"},
    {nullptr, nullptr},
    {"DUPLEX MISSING", nullptr}, // 30
    {"REAR TRAY MISSING", nullptr},
    {"PEN NOT LATCHED", "NotLatchedText"},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"OUTPUT TRAY", nullptr},
    {"MANUAL FEED BLOCK", nullptr},
    {"REAR FEED BLOCK", nullptr},
    {"TRAY 2 OUT OF PAPER", nullptr},
    {"UNABLE LOAD LOCKED TRAY", nullptr},
    {"NON GENUINE INK", "NonGenuineInkText"}, // 40
    {"PPC RESUME", nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"PEN CLEANING", nullptr},
    {"PEN CHECKING", nullptr},
    {"DUPLEXER INVALID", nullptr},
    {"PICK STALL", nullptr},
    {"MECH ERROR", nullptr},
    {"SUPPLY FAILURE", "SupplyFailureText"},
    {"IDS START REQUIRED", nullptr}, // 50
    {"IDS STARTUP", nullptr},
    {"IO INSTALL", nullptr},
    {"MEDIA UPSIDE DOWN", nullptr},
    {"AIO LANGUAGE MENU", nullptr},
}};
} // namespace

Entry entry(int code) {
    // The code comes from two hexadecimal digits and can reach 255, while the last row is 54. "1A"
    // is 26 and gives "OUT OF INK"; "37" is 55 and gives the empty entry.
    if (code < 0 || code >= int(Table.size()))
        return {};
    return Table[std::size_t(code)];
}

} // namespace machinestate
