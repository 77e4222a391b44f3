#pragma once

#include "net/IpAddress.h"
#include "ui/WindowPage.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
enum class PortKind;

// The port (USB or LAN) and the printer on it: the USB list, its address fields, the LAN scan and
// its list, a typed address and the pre-configured printers of "printer.lst".
class PrinterSelectionPage final : public WindowPage {
    Q_OBJECT

public:
    explicit PrinterSelectionPage(const WindowLink& link);

    void USBRadioButton_CheckedChanged();
    void EthRadioButton_CheckedChanged();
    void USBPrinterListComboBox_SelectedIndexChanged();
    void UsbEnumerateButton_Click();
    void EthScanButton_Click();
    void EthSelectComboBox_SelectedIndexChanged();
    void ManualIPConnectButton_Click();
    void setIPandSubBtn_Click();
    void PreConfiguredPrintersDropDown_SelectedIndexChanged();
    // "printer.lst" into PreConfiguredPrinterList and its drop-down.
    void App_LoadPreConfiguredPrinters();
    // The port the radio buttons show; None when neither is checked.
    PortKind chosenPort() const;
    QList<QWidget*> serviceLockedControls() const override;
    // The fleet window asks for a printer: the LAN chosen, the address typed, Manual IP pressed.
    void connectToAddress(const QString& address);

signals:
    void fleetRequested();

public:
    QList<IpPrinter> PreConfiguredPrinterList;

    QFrame* panel10 = nullptr;
    QRadioButton* USBRadioButton = nullptr;
    QRadioButton* EthRadioButton = nullptr;
    QGroupBox* USBGroupBox = nullptr;
    QLabel* UsbSelectFromListLabel = nullptr;
    QComboBox* USBPrinterListComboBox = nullptr;
    QPushButton* UsbEnumerateButton = nullptr;
    QLabel* PrinterIPLabel = nullptr;
    QLineEdit* setIPTextBox = nullptr;
    QLabel* PrinterSUBLabel = nullptr;
    QLineEdit* setSubTextBox = nullptr;
    QPushButton* setIPandSubBtn = nullptr;
    QGroupBox* EthGroupBox = nullptr;
    QGroupBox* groupBox4 = nullptr;
    QPushButton* EthScanButton = nullptr;
    QFrame* panel14 = nullptr;
    QRadioButton* BroadcastRadioButton = nullptr;
    QRadioButton* MulticastRadioButton = nullptr;
    QLabel* EthSelectFromListLabel = nullptr;
    QComboBox* EthSelectComboBox = nullptr;
    QGroupBox* groupBox6 = nullptr;
    QPushButton* ManualIPConnectButton = nullptr;
    QPushButton* FleetButton = nullptr; // opens the fleet window (fleetRequested)
    QLineEdit* manualIpTextBox = nullptr;
    QComboBox* PreConfiguredPrintersDropDown = nullptr; // editable
    QLabel* SystemIPLabel = nullptr;

protected:
    void build() override;
    void applyCaptions() override;

private:
    // The chosen port's group is the one enabled.
    void showPortGroups(PortKind port);
};
