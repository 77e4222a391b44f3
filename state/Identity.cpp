#include "app/Form1.h"
#include "state/DeviceId.h"

#include <QLabel>

bool Form1::Printer_GetPrinterName(bool ReadDevID) {
    if (ReadDevID)
        GetDeviceID(PrinterDevIDStr);

    if (PrinterDevIDStr.isEmpty()) {
        const QString unknown = QStringLiteral("Unknown");
        PrinterMfgStr = unknown;
        PrinterModelStr = unknown;
        PrinterDesStr = unknown;
        PrinterSerialNumStr = unknown;
        PrinterName = QStringLiteral("unknown");
    } else {
        const devid::Identity identity = devid::readIdentity(PrinterDevIDStr);
        PrinterMfgStr = identity.manufacturer;
        PrinterModelStr = identity.model;
        PrinterName = identity.name();
        PrinterDesStr = identity.description;
        PrinterSerialNumStr = identity.serialNumber;
    }

    const bool supported = Printer_DetectSupportedPrinter();
    if (!supported) {
        PrinterNameLabel->setText(Text("WrongPrinterText") + QStringLiteral("- ") + PrinterName);
        SerialNumberLabel->setText(QStringLiteral("unknown"));
        for (QWidget* page :
             {PrinterSelectTabPage, AdvancedTabPage, StatusTabPage, PrinterIDTabPage, ServiceTabPage})
            page->setEnabled(false);
        return false;
    }
    PrinterNameLabel->setText(PrinterName);
    SerialNumberLabel->setText(QStringLiteral("Ser# ") + PrinterSerialNumStr);
    for (QWidget* page : {PrinterSelectTabPage, StatusTabPage, PrinterIDTabPage, ServiceTabPage})
        page->setEnabled(true);
    return true;
}

bool Form1::Printer_DetectSupportedPrinter() {
    return !PrinterName.isNull() && PrinterName == devid::FamilyName;
}

bool Form1::Printer_EthReadPrinterNameAndCheckForRZN4000(const QString& str_PrinterIPAddrStr,
                                                         QString& str_PrinterSerialNumParam) {
    // Reads past GetDeviceID on purpose: the active printer's string stays as it is.
    QString deviceId;
    SNMP_GetDeviceID(deviceId, str_PrinterIPAddrStr);
    if (deviceId.isEmpty())
        return false;
    const auto serial = devid::familySerialNumber(deviceId);
    if (!serial)
        return false;
    str_PrinterSerialNumParam = *serial;
    return true;
}
