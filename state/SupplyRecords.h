#pragma once

// The printhead and ink records of the status field, the OEM device-status item of the Z field,
// the part numbers per printer name and the health words. Pure decoding: a record that is
// missing, short or not hexadecimal gives nullopt, never a partial result.

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace supplies {

struct PrintheadRecord {
    int penType = 0;   // 0 and 128 mean no printhead
    int penHealth = 0; // 0 to 3
    bool present() const { return penType != 0 && penType != 128; }
};

struct InkRecord {
    int inkType = 0; // 64 means no cartridge
    int inkLevelTrig = 0;
    int inkHealth = 0; // 0 to 3
    int inkOEMField = 0;
    int inkLevel = 0; // percent, not limited to 100
    bool present() const { return inkType != 64; }
};

// Status-field contents in the order the printer sends them: printheads KY, MC; inks K, C, M, Y.
struct SupplyStatus {
    PrintheadRecord ky;
    PrintheadRecord mc;
    InkRecord k;
    InkRecord c;
    InkRecord m;
    InkRecord y;
};

// All six records, or nullopt when ";S:" is missing or any digit read is absent or not hexadecimal.
std::optional<SupplyStatus> readSupplyStatus(QStringView deviceId);
std::optional<PrintheadRecord> decodePrintheadRecord(QStringView record); // 8 characters
std::optional<InkRecord> decodeInkRecord(QStringView record);             // 8 characters

// Index of the four inks in the per-ink flag groups: bit 0 is K, then C, M, Y.
struct InkFlags {
    int K = 0, C = 0, M = 0, Y = 0;
    bool any() const { return K || C || M || Y; }
};

struct OemDeviceStatus {
    int WaitingForMediaRemoval = 0;
    int RearSheetFeederSKU = 0;
    int MediaInFrontTray = 0;
    int WaitingForMediaInsert = 0;
    int NoGripOnMedia = 0;
    int MediaPreLoaded = 0;
    InkFlags refilledInk;
    InkFlags expiredInk;
    InkFlags wrongInkCode;
    int ErrorNoMedia = 0;
    int ErrorSkewTolerance = 0;
    int ErrorCodeVal = 0; // digits 4 to 7 as one number
};

// The item after the first ",17" that follows the first ";Z:" (an item 17 standing first in the
// field is therefore not found). nullopt when there is no such item, fewer than 8 characters
// follow, or digits 2 to 7 are not hexadecimal.
std::optional<OemDeviceStatus> readOemDeviceStatus(QStringView deviceId);

// Part numbers shown above the printheads and cartridges.
struct PartNumbers {
    QString ky, mc, k, y, m, c;
};
// The row of a printer name, compared exactly; "?" everywhere for a name without a row.
PartNumbers partNumbers(const QString& printerName);

// String-table keys of the health words.
const char* printheadHealthKey(int health);
const char* inkHealthKey(int health);
inline constexpr const char* MissingKey = "MissingText";

} // namespace supplies
