#pragma once

// The printer as read through the chosen port: identity, machine state, printheads and
// cartridges, the OEM device status. Implemented in Identity.cpp, MachineState.cpp and
// Supplies.cpp. What the window used to paint leaves as signals; the status page's texts are the
// pure statusPageTexts (state/StatusPage.h). Settings files: link/SettingsFile.h.

#include "platform/SessionContext.h"
#include "state/DeviceIdSource.h"
#include "state/PrinterState.h"
#include "state/StatusLook.h"
#include "state/StatusPage.h"

#include <QObject>
#include <QString>

class PrinterStatus : public QObject {
    Q_OBJECT

public:
    PrinterStatus(SessionContext& context, DeviceIdSource& deviceIds, QObject* parent = nullptr);

    // Written only by the readings below (state.PrinterDevIDStr by readDeviceId and
    // takeDeviceId alone): the one owner of what was read last.
    PrinterState state;
    bool MSErrorSoundPlayed = false; // one beep per error episode

    // A fresh device-ID string into state.PrinterDevIDStr (empty when none came).
    void readDeviceId();
    // A string read elsewhere (the USB listing's) taken as the reading.
    void takeDeviceId(const QString& deviceId);

    // With ReadDevID a fresh device-ID string is read first, otherwise the one read last is used.
    bool Printer_GetPrinterName(bool ReadDevID);
    bool Printer_DetectSupportedPrinter();
    int Printer_GetPrinterMS(bool ReadDevID);
    bool Printer_GetPrintheadStatus(bool ReadDevID);
    bool Printer_GetOEMDevStatus(bool ReadDevID);

    // Reads the printheads and cartridges (fresh) and the OEM device status, then emits
    // statusPageChanged.
    void App_DisplayPrinterStatusInfo();
    // As App_DisplayPrinterStatusInfo, on the string read last when `readDeviceId` is false (the
    // poll has just read and checked it).
    void showPrinterStatusInfo(bool readDeviceId);

signals:
    // The status bar's name and serial-number labels: the printer name and "Ser# <number>", or
    // the wrong-printer text with the name read and "unknown".
    void printerNameShown(const QString& name, const QString& serial);
    // After each name reading. true: the Printer selection, Status, Printer ID and Service pages
    // are enabled (Advanced is left as it is); false: those and Advanced are disabled.
    void printerPagesEnabled(bool enabled);
    // The machine-state label, each time a state code was read. Plain: idle (the label shows
    // steadily); Busy: any other state (the window blinks it).
    void machineStateShown(const QString& text, StatusLook look);
    // The status page's texts; parts not read this time are absent (the labels keep theirs).
    void statusPageChanged(const StatusPageTexts& texts);

private:
    SessionContext& context_;
    DeviceIdSource& deviceIds_;
};
