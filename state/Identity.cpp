/*
 * Turns the device-ID string read last into the identity fields of `state` and signals whether the
 * tool serves that printer. The string enters through readDeviceId, fresh from the port, or
 * through takeDeviceId when it was read elsewhere. Printer_GetPrinterName then splits it, and
 * Printer_DetectSupportedPrinter judges the joined name, so the fields must be filled before that
 * check.
 */
#include "state/DeviceId.h"
#include "state/PrinterStatus.h"

PrinterStatus::PrinterStatus(SessionContext& context, DeviceIdSource& deviceIds, QObject* parent)
    : QObject(parent), context_(context), deviceIds_(deviceIds) {}

void PrinterStatus::readDeviceId() {
    deviceIds_.GetDeviceID(state.PrinterDevIDStr);
}

void PrinterStatus::takeDeviceId(const QString& deviceId) {
    state.PrinterDevIDStr = deviceId;
}

bool PrinterStatus::Printer_GetPrinterName(bool ReadDevID) {
    if (ReadDevID)
        readDeviceId();

    if (state.PrinterDevIDStr.isEmpty()) {
        // These words replace the previous printer's identity, and as "unknown" is not the family
        // name, the check below fails and disables the pages.
        const QString unknown = QStringLiteral("Unknown");
        state.PrinterMfgStr = unknown;
        state.PrinterModelStr = unknown;
        state.PrinterDesStr = unknown;
        state.PrinterSerialNumStr = unknown;
        state.PrinterName = QStringLiteral("unknown");
    } else {
        const devid::Identity identity = devid::readIdentity(state.PrinterDevIDStr);
        state.PrinterMfgStr = identity.manufacturer;
        state.PrinterModelStr = identity.model;
        state.PrinterName = identity.name();
        state.PrinterDesStr = identity.description;
        state.PrinterSerialNumStr = identity.serialNumber;
    }

    const bool supported = Printer_DetectSupportedPrinter();
    if (!supported) {
        emit printerNameShown(context_.Text("WrongPrinterText") + QStringLiteral("- ") + state.PrinterName,
                              context_.Text("String_UnknownSerial"));
        emit printerPagesEnabled(false);
        return false;
    }
    emit printerNameShown(state.PrinterName, QStringLiteral("Ser# ") + state.PrinterSerialNumStr);
    emit printerPagesEnabled(true);
    return true;
}

bool PrinterStatus::Printer_DetectSupportedPrinter() {
    // The whole name must match, including case; before the first reading it is null and gives
    // false.
    return !state.PrinterName.isNull() && state.PrinterName == devid::FamilyName;
}
