#pragma once

// The printer's machine-state codes: the text the status bar shows and, for the error states,
// the string-table key of the explanation.

namespace machinestate {

inline constexpr int Idle = 0;
inline constexpr int Initializing = 1;
inline constexpr int PrintingJob = 2;
inline constexpr int PrintingReports = 4;
inline constexpr int CancelingJob = 5;
inline constexpr int OutOfMedia = 9;
// What the state reading answers when there is no device-ID string.
inline constexpr int NoDeviceId = 239;

struct Entry {
    const char* displayText = nullptr;    // nullptr: the shown text stays as it was
    const char* explanationKey = nullptr; // set for the error states only
};

// The entry of a code; codes without a row give an entry with neither text nor key.
Entry entry(int code);

} // namespace machinestate
