#include "state/DeviceId.h"
#include "state/MachineStateTable.h"
#include "state/PrinterStatus.h"

int PrinterStatus::Printer_GetPrinterMS(bool ReadDevID) {
    if (ReadDevID)
        readDeviceId();
    if (state.PrinterDevIDStr.isEmpty())
        return machinestate::NoDeviceId;
    // A string without a readable code is treated like no string: every state stays as it was.
    const std::optional<int> code = devid::machineStateCode(state.PrinterDevIDStr);
    if (!code)
        return machinestate::NoDeviceId;

    state.Printer_MachineState = *code;
    const machinestate::Entry entry = machinestate::entry(*code);
    if (entry.displayText)
        state.PrinterMSString = QString::fromLatin1(entry.displayText);
    if (entry.explanationKey)
        state.PrinterMSErrorStr = context_.Text(entry.explanationKey) + QStringLiteral("\r\n");
    if (*code == machinestate::Idle)
        state.PrinterMSErrorStr.clear();

    // One beep per error episode: the explanation stays set until the printer is idle again.
    if (state.PrinterMSErrorStr.isEmpty()) {
        MSErrorSoundPlayed = false;
    } else if (!MSErrorSoundPlayed) {
        context_.platform.sounds.beep();
        MSErrorSoundPlayed = true;
    }

    emit machineStateShown(state.PrinterMSString,
                           *code == machinestate::Idle ? StatusLook::Plain : StatusLook::Busy);
    return *code;
}
