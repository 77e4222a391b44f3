#include "app/Form1.h"
#include "link/PortSettings.h"
#include "state/MachineStateTable.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QSaveFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace {
const QColor notFoundGold(255, 215, 0);
constexpr quint32 printingBeforeStatusPageMs = 3000;
constexpr qint64 portSettingReadLimit = 64 * 1024; // one line; anything longer is no setting of ours

QString portSettingPath(const QString& settingsPath) {
    return settingsPath + QStringLiteral("PortSetting.txt");
}

void setForeColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}
} // namespace

bool Form1::App_RefreshPrinterPort() {
    bool present = false;
    if (USBRadioButton->isChecked())
        present = RefreshUSBPort();
    else if (EthRadioButton->isChecked())
        present = Socket_PingPrinter();

    if (present) {
        setForeColour(PrinterNameLabel, Qt::white);
        App_ShowPortConnectionLogo(true);
        USBDiconnectSoundPlayed = false;
        return true;
    }
    App_ShowPortConnectionLogo(false);
    setForeColour(PrinterNameLabel, notFoundGold);
    PrinterNameLabel->setText(Text("PrinterNotFoundText"));
    PrinterMSLabel->clear();
    if (!USBDiconnectSoundPlayed) {
        platform.sounds.informationSound();
        USBDiconnectSoundPlayed = true;
    }
    return false;
}

void Form1::App_ShowPortConnectionLogo(bool PrinterConnection) {
    if (USBRadioButton->isChecked()) {
        EthGroupBox->setEnabled(false);
        USBGroupBox->setEnabled(true);
        TCPConnectedPic->hide();
        TCPDisconnectedPic->hide();
        USBConnectedPic->setVisible(PrinterConnection);
        USBDisconnectedPic->setVisible(!PrinterConnection);
    } else if (EthRadioButton->isChecked()) {
        USBGroupBox->setEnabled(false);
        EthGroupBox->setEnabled(true);
        USBConnectedPic->hide();
        USBDisconnectedPic->hide();
        EthSelectFromListLabel->setVisible(EthSelectComboBox->count() > 0 &&
                                           EthSelectComboBox->currentIndex() < 0);
        TCPConnectedPic->setVisible(PrinterConnection);
        TCPDisconnectedPic->setVisible(!PrinterConnection);
    } else {
        return;
    }
    platform.events.processEvents();
}

int Form1::GetDeviceID(QString& DevIDBufferStr) {
    if (USBRadioButton->isChecked())
        USB_GetDeviceID(DevIDBufferStr);
    else if (EthRadioButton->isChecked())
        SNMP_GetDeviceID(DevIDBufferStr, SNMPAgentIPAddressStr);
    // Whatever answers without the manufacturer key first is not a printer we can read.
    if (!DevIDBufferStr.isEmpty() && !DevIDBufferStr.startsWith(u"MFG:"))
        DevIDBufferStr.clear();
    return int(DevIDBufferStr.size());
}

bool Form1::App_UpdateDevIDStatus() {
    if (!App_RefreshPrinterPort())
        return false;
    GetDeviceID(PrinterDevIDStr);
    if (PrinterDevIDStr.isEmpty())
        return false;
    Printer_GetPrinterName(false);
    if (!Printer_DetectSupportedPrinter())
        return false;
    Printer_GetPrinterMS(false);
    Printer_GetPrintheadStatus(false);
    return true;
}

void Form1::App_SetConnected(bool connected) {
    App_ActivateMainMenuButtons(connected);
    if (Connected == connected)
        return;
    Connected = connected;
    ++TabStripRepaints;
    MainTabControl->tabBar()->update();
}

void Form1::App_DevIDPollEventHandler() {
    platform.events.processEvents();
    DevIDPollTimer->stop();

    const bool updated = App_UpdateDevIDStatus();
    App_SetConnected(updated && Printer_MachineState == machinestate::Idle);

    if (MainTabControl->currentWidget() == StatusTabPage) {
        // A run that has just read the device ID fills the page from that string, not a second reading.
        showPrinterStatusInfo(!updated);
        EventHandlerWaitStarted = false;
    } else if (Printer_MachineState == machinestate::PrintingJob ||
               Printer_MachineState == machinestate::PrintingReports) {
        const quint32 now = platform.clock.tickCount();
        if (!EventHandlerWaitStarted) {
            EventHandlerStartTick = now;
            EventHandlerWaitStarted = true;
        } else if (quint32(now - EventHandlerStartTick) > printingBeforeStatusPageMs) {
            MainTabControl->setCurrentWidget(StatusTabPage);
            EventHandlerWaitStarted = false;
        }
    } else {
        EventHandlerWaitStarted = false;
    }

    DevIDPollTimer->start();
}

void Form1::setupConnectionControls() {
    if (connectionControlsSetUp_)
        return;
    connectionControlsSetUp_ = true;
    connect(USBRadioButton, &QRadioButton::toggled, this, [this] { USBRadioButton_CheckedChanged(); });
    connect(EthRadioButton, &QRadioButton::toggled, this, [this] { EthRadioButton_CheckedChanged(); });
}

void Form1::App_LoadPortSettingsFromDisc() {
    setupConnectionControls();
    QFile file(portSettingPath(settingsPath));
    if (!file.exists()) {
        // First run: nothing chosen yet, so the operator starts on the printer-selection page.
        UserSelectedUSBPrinterStr = QStringLiteral("Default");
        SNMPAgentIPAddressStr.clear();
        MainTabControl->setCurrentWidget(PrinterSelectTabPage);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        App_ShowMessage(file.errorString(), Text("ExceptionError"), MessageIcon::Error);
        return;
    }
    const QByteArray bytes = file.read(portSettingReadLimit);
    if (file.error() != QFileDevice::NoError) {
        App_ShowMessage(file.errorString(), Text("ExceptionError"), MessageIcon::Error);
        return;
    }
    const auto setting = parsePortSettingLine(portSettingFirstLine(bytes));
    if (!setting)
        return;
    if (setting->port == PortSetting::Port::Usb) {
        UserSelectedUSBPrinterStr = setting->value;
        EthRadioButton->setChecked(false);
        USBRadioButton->setChecked(true);
    } else {
        USBRadioButton->setChecked(false);
        EthRadioButton->setChecked(true);
        SNMPAgentIPAddressStr = setting->value;
    }
}

void Form1::App_SavePortSettingsToDisc() {
    const QString folder = settingsPath.isEmpty() ? QStringLiteral(".") : settingsPath;
    if (!QDir().mkpath(folder))
        return;
    QByteArray bytes;
    if (USBRadioButton->isChecked())
        bytes = portSettingFileBytes({PortSetting::Port::Usb, USBPrinterListComboBox->currentText()});
    else if (EthRadioButton->isChecked())
        bytes = portSettingFileBytes({PortSetting::Port::Eth, SNMPAgentIPAddressStr});

    QSaveFile file(portSettingPath(settingsPath));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        App_ShowMessage(file.errorString(), Text("ExceptionError"), MessageIcon::Error);
}

void Form1::USBRadioButton_CheckedChanged() {
    App_ShowPortConnectionLogo(false);
}

void Form1::EthRadioButton_CheckedChanged() {
    App_ShowPortConnectionLogo(false);
}
