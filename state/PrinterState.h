#pragma once

// The printer as the session last read it: identity, machine state, printheads and cartridges,
// the OEM device status. One value, so that a front end shows it and a test compares it whole.

#include "state/DeviceId.h"
#include "state/SupplyRecords.h"

#include <QString>

struct PrinterState {
    QString PrinterDevIDStr; // the device-ID string read last; empty when none was read

    // Identity of the string read last; PrinterName stays null until the first reading.
    QString PrinterName;
    QString PrinterSerialNumStr;
    QString PrinterMfgStr;
    QString PrinterModelStr;
    QString PrinterDesStr;

    // Machine state: the code, its display text, and the explanation of the error episode
    // (CR LF ended; empty while the printer is idle).
    int Printer_MachineState = 0;
    QString PrinterMSString;
    QString PrinterMSErrorStr;

    supplies::SupplyStatus supplies; // printheads KY, MC and inks K, C, M, Y
    bool suppliesRead = false;       // false until a status field was decoded
    supplies::OemDeviceStatus oem;   // media flags and cartridge errors
    bool oemRead = false;
};
