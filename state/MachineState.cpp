#include "app/Form1.h"
#include "state/DeviceId.h"
#include "state/MachineStateTable.h"

#include <QLabel>
#include <QPalette>
#include <QTimer>

namespace {
const QColor stateYellow(204, 204, 2);

void setForeColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}
} // namespace

int Form1::Printer_GetPrinterMS(bool ReadDevID) {
    if (ReadDevID)
        GetDeviceID(PrinterDevIDStr);
    if (PrinterDevIDStr.isEmpty())
        return machinestate::NoDeviceId;
    // A string without a readable code is treated like no string: every state stays as it was.
    const std::optional<int> code = devid::machineStateCode(PrinterDevIDStr);
    if (!code)
        return machinestate::NoDeviceId;

    Printer_MachineState = *code;
    const machinestate::Entry entry = machinestate::entry(*code);
    if (entry.displayText)
        PrinterMSString = QString::fromLatin1(entry.displayText);
    if (entry.explanationKey)
        PrinterMSErrorStr = Text(entry.explanationKey) + QStringLiteral("\r\n");
    if (*code == machinestate::Idle)
        PrinterMSErrorStr.clear();

    PrinterMSLabel->setText(PrinterMSString);

    // One beep per error episode: the explanation stays set until the printer is idle again.
    if (PrinterMSErrorStr.isEmpty()) {
        MSErrorSoundPlayed = false;
    } else if (!MSErrorSoundPlayed) {
        platform.sounds.beep();
        MSErrorSoundPlayed = true;
    }

    if (*code == machinestate::Idle) {
        MSBlinkTimer->stop();
        setForeColour(PrinterMSLabel, Qt::white);
        PrinterMSLabel->setVisible(true);
    } else {
        if (!MSBlinkTimer->isActive())
            MSBlinkTimer->start();
        setForeColour(PrinterMSLabel, stateYellow);
    }
    return *code;
}

void Form1::App_MSBlinking() {
    MSBlinkTimer->stop();
    PrinterMSLabel->setVisible(PrinterMSLabel->isHidden());
    MSBlinkTimer->setInterval(500);
    MSBlinkTimer->start();
    platform.events.processEvents();
}
