/*
 * Decodes supply and OEM status from the stored device ID and sends the resulting texts to the
 * status page. A failed decode leaves the earlier record and its read flag in the state, so the
 * display step goes by the return values and drops the texts of whatever was not decoded this
 * time.
 */
#include "state/PrinterStatus.h"
#include "state/SupplyRecords.h"

bool PrinterStatus::Printer_GetPrintheadStatus(bool ReadDevID) {
    if (ReadDevID)
        readDeviceId();
    if (state.PrinterDevIDStr.isEmpty())
        return false;
    const auto status = supplies::readSupplyStatus(state.PrinterDevIDStr);
    if (!status)
        return false;
    state.supplies = *status;
    state.suppliesRead = true;
    return true;
}

bool PrinterStatus::Printer_GetOEMDevStatus(bool ReadDevID) {
    if (ReadDevID)
        readDeviceId();
    if (state.PrinterMSString == u"INITIALIZING" || state.PrinterDevIDStr.isEmpty())
        return false;
    const auto status = supplies::readOemDeviceStatus(state.PrinterDevIDStr);
    if (!status)
        return false;
    state.oem = *status;
    state.oemRead = true;
    return true;
}

void PrinterStatus::App_DisplayPrinterStatusInfo() {
    showPrinterStatusInfo(true);
}

void PrinterStatus::showPrinterStatusInfo(bool readDeviceId) {
    const bool suppliesFresh = Printer_GetPrintheadStatus(readDeviceId);
    if (state.PrinterDevIDStr.isEmpty()) {
        emit statusPageChanged(statusPageWithoutPrinter(state));
        return;
    }
    // Passes false because the supply call above has already refreshed the ID if asked, so both
    // decodes work on the same answer.
    const bool oemFresh = Printer_GetOEMDevStatus(false);
    StatusPageTexts texts = statusPageTexts(state, context_.texts);
    // What was not read this time stays as the page shows it.
    if (!suppliesFresh)
        texts.supplies.reset();
    if (!oemFresh)
        texts.messages.reset();
    emit statusPageChanged(texts);
}
