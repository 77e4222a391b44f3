/*
 * Lets the operator pick the port and the printer on it, and mirrors what the session finds. The
 * two directions are kept apart: handlers read the widgets and post the values to the session with
 * toSession(), while the reports subscribed to in the constructor write the session's state back
 * into the widgets. Because a widget changed by code emits the same signals as one changed by
 * hand, list filling is done with signals blocked wherever it must not count as a choice. Where
 * the echo is wanted, as with the port buttons and the USB re-selection, the signals are left on.
 */
#include "ui/PrinterSelectionPage.h"

#include "link/SettingsFile.h"
#include "net/DiscoveryProbe.h"
#include "session/PrinterSession.h"
#include "ui/PageControls.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

// Filling a list is no choice of the operator: its handler does not run.
void fillQuietly(QComboBox* list, const QStringList& entries, int selectedIndex) {
    // Blocked for the whole function, as each of these calls can change the current index; adding
    // entries to an empty list even selects the first one by itself. The signals come back when
    // the function returns.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(entries);
    list->setCurrentIndex(selectedIndex);
}

} // namespace

PrinterSelectionPage::PrinterSelectionPage(const WindowLink& link)
    : WindowPage(link, "PrinterSelectTabPage") {
    Connection* connection = &session.connection;
    // A button emits toggled only when its state really changes, so a report of the port already
    // shown sends nothing back to the connection. PortKind::None leaves both buttons as they are.
    onReport(connection, &Connection::portChosen, [this](PortKind port) {
        // The buttons' handlers tell the connection, as a click would.
        if (port == PortKind::Usb) {
            EthRadioButton->setChecked(false);
            USBRadioButton->setChecked(true);
        } else if (port == PortKind::Lan) {
            USBRadioButton->setChecked(false);
            EthRadioButton->setChecked(true);
        }
    });
    onReport(connection, &Connection::portLogoShown, [this](PortKind port, bool) { showPortGroups(port); });

    UsbTransport* usb = &session.usb;
    onReport(usb, &UsbTransport::usbListChanged,
             [this](const QStringList& entries, int reselectedIndex, bool showSelectLabel) {
                 // Filled with nothing selected, so that setting the index afterwards is a real
                 // change and emits the signal, even for entry 0. With a negative
                 // `reselectedIndex` the list stays unselected and no handler runs.
                 fillQuietly(USBPrinterListComboBox, entries, -1);
                 // The re-selection is taken as the operator's choice: its handler runs once.
                 if (reselectedIndex >= 0)
                     USBPrinterListComboBox->setCurrentIndex(reselectedIndex);
                 UsbSelectFromListLabel->setVisible(showSelectLabel);
             });
    onReport(usb, &UsbTransport::usbSelectLabelShown,
             [this](bool shown) { UsbSelectFromListLabel->setVisible(shown); });

    Discovery* discovery = &session.discovery;
    // Unlike the USB list, the selection here is set while signals are blocked: showing entry 0 as
    // selected does not make the handler connect to it.
    onReport(discovery, &Discovery::lanListChanged, [this](const QStringList& entries, int selectedIndex) {
        fillQuietly(EthSelectComboBox, entries, selectedIndex);
    });
    onReport(discovery, &Discovery::selectHintChanged,
             [this](bool visible) { EthSelectFromListLabel->setVisible(visible); });
    // The button stays off while a scan runs, so a second one cannot be started from here.
    onReport(discovery, &Discovery::scanRunningChanged,
             [this](bool running) { EthScanButton->setEnabled(!running); });
    onReport(&session.lan, &LanAccess::systemIpTextChanged,
             [this](const QString& text) { SystemIPLabel->setText(text); });
    onReport(&session.manual, &ManualConnection::printerIpAddressTextChanged,
             [this](const QString& text) { setIPTextBox->setText(text); });
}

void PrinterSelectionPage::build() {
    panel10 = panel(this, "panel10", 3, 132, 73, 203);
    USBRadioButton = radio(panel10, "USBRadioButton", QStringLiteral("USB"), 9, 17, 54, 20);
    // Set before the signals are connected further down, so this default is only shown and no port
    // choice goes to the session.
    USBRadioButton->setChecked(true);
    EthRadioButton = radio(panel10, "EthRadioButton", QStringLiteral("LAN"), 9, 171, 52, 20);

    USBGroupBox = group(this, "USBGroupBox", QStringLiteral("USB"), 93, 22, 528, 178);
    // Both port groups start disabled; showPortGroups() enables one of them once the connection
    // reports a port.
    USBGroupBox->setEnabled(false);
    UsbSelectFromListLabel =
        label(USBGroupBox, "UsbSelectFromListLabel", QStringLiteral("Select from list"), 65, 27, 200, 16);
    UsbSelectFromListLabel->hide();
    USBPrinterListComboBox = dropDown(USBGroupBox, "USBPrinterListComboBox", 68, 46, 277, 24);
    // On Linux a screen reader names a list by its value and finds its label by this relation.
    UsbSelectFromListLabel->setBuddy(USBPrinterListComboBox);
    UsbEnumerateButton =
        button(USBGroupBox, "UsbEnumerateButton", QStringLiteral("Enumerate"), 377, 46, 121, 24);
    PrinterIPLabel = label(USBGroupBox, "PrinterIPLabel", QStringLiteral("IP:"), 65, 110, 56, 22);
    setIPTextBox = place(new QLineEdit(USBGroupBox), "setIPTextBox", 127, 110, 140, 22);
    PrinterSUBLabel = label(USBGroupBox, "PrinterSUBLabel", QStringLiteral("Subnet:"), 65, 132, 56, 22);
    setSubTextBox = place(new QLineEdit(USBGroupBox), "setSubTextBox", 127, 132, 140, 22);
    PrinterIPLabel->setBuddy(setIPTextBox);
    PrinterSUBLabel->setBuddy(setSubTextBox);
    // Sized for the longest caption of both languages ("Netzwerkkonfiguration speichern").
    setIPandSubBtn = button(USBGroupBox, "setIPandSubBtn", QStringLiteral("Change IP"), 300, 119, 198, 28);

    EthGroupBox = group(this, "EthGroupBox", QStringLiteral("LAN"), 93, 253, 528, 228);
    EthGroupBox->setEnabled(false);
    // The inner groups sit a little higher than on the old 96 dpi form, so that the System IP
    // label fits inside the LAN group instead of below its lower edge.
    groupBox4 = group(EthGroupBox, "groupBox4", QString(), 41, 18, 442, 108);
    EthScanButton = button(groupBox4, "EthScanButton", QStringLiteral("Scan"), 15, 19, 170, 30);
    // Radio buttons exclude each other among the children of one parent. This pair therefore has
    // its own panel, as the port buttons have panel10, and choosing Multicast leaves the port
    // alone.
    panel14 = panel(groupBox4, "panel14", 256, 21, 170, 27);
    BroadcastRadioButton = radio(panel14, "BroadcastRadioButton", QStringLiteral("Broadcast"), 3, 4, 80, 17);
    BroadcastRadioButton->setChecked(true);
    MulticastRadioButton = radio(panel14, "MulticastRadioButton", QStringLiteral("Multicast"), 90, 4, 78, 17);
    EthSelectFromListLabel =
        label(groupBox4, "EthSelectFromListLabel", QStringLiteral("Select from list"), 12, 52, 200, 16);
    EthSelectFromListLabel->hide();
    EthSelectComboBox = dropDown(groupBox4, "EthSelectComboBox", 15, 71, 411, 24);
    EthSelectFromListLabel->setBuddy(EthSelectComboBox);
    groupBox6 = group(EthGroupBox, "groupBox6", QString(), 41, 130, 442, 76);
    ManualIPConnectButton =
        button(groupBox6, "ManualIPConnectButton", QStringLiteral("Manual IP"), 15, 11, 170, 30);
    manualIpTextBox = place(new QLineEdit(groupBox6), "manualIpTextBox", 191, 15, 141, 22);
    FleetButton = button(groupBox6, "FleetButton", QStringLiteral("Fleet..."), 338, 11, 88, 30);
    PreConfiguredPrintersDropDown =
        dropDown(groupBox6, "PreConfiguredPrintersDropDown", 15, 46, 411, 24, true);
    // Typing an address must not pick an entry by completing it: only a choice from the list does.
    PreConfiguredPrintersDropDown->setCompleter(nullptr);
    SystemIPLabel = label(EthGroupBox, "SystemIPLabel", QStringLiteral("System IP:"), 45, 207, 438, 18);
    SystemIPLabel->setEnabled(false);
    keepRadioGroupsInTabChain(this);

    // Connected last, after the initial checks and texts are set, so that building the page runs
    // none of these handlers.
    connect(USBRadioButton, &QRadioButton::toggled, this, [this] { USBRadioButton_CheckedChanged(); });
    connect(EthRadioButton, &QRadioButton::toggled, this, [this] { EthRadioButton_CheckedChanged(); });
    connect(USBPrinterListComboBox, &QComboBox::currentIndexChanged, this,
            [this] { USBPrinterListComboBox_SelectedIndexChanged(); });
    connect(UsbEnumerateButton, &QPushButton::clicked, this, [this] { UsbEnumerateButton_Click(); });
    connect(EthScanButton, &QPushButton::clicked, this, [this] { EthScanButton_Click(); });
    connect(EthSelectComboBox, &QComboBox::currentIndexChanged, this,
            [this] { EthSelectComboBox_SelectedIndexChanged(); });
    connect(ManualIPConnectButton, &QPushButton::clicked, this, [this] { ManualIPConnectButton_Click(); });
    connect(FleetButton, &QPushButton::clicked, this, &PrinterSelectionPage::fleetRequested);
    connect(setIPandSubBtn, &QPushButton::clicked, this, [this] { setIPandSubBtn_Click(); });
    connect(PreConfiguredPrintersDropDown, &QComboBox::currentIndexChanged, this,
            [this] { PreConfiguredPrintersDropDown_SelectedIndexChanged(); });
}

void PrinterSelectionPage::applyCaptions() {
    // The table pairs each control with its text key; a control that is missing here, such as the
    // two port buttons, gets no caption from this method and shows what build() gave it. A new
    // translated control needs its own row.
    const std::pair<QWidget*, const char*> captions[] = {
        {UsbSelectFromListLabel, "String_UsbSelectFromListLabel"},
        {UsbEnumerateButton, "String_UsbEnumerateButton"},
        {EthSelectFromListLabel, "String_EthSelectFromListLabel"},
        {EthScanButton, "String_EthScanButton"},
        {SystemIPLabel, "String_SystemIPLabel"},
        {ManualIPConnectButton, "String_ManualIP"},
        {FleetButton, "Fleet_OpenButton"},
        {setIPandSubBtn, "String_SetIpAndSub"},
        {PrinterSUBLabel, "String_SubnetLabel"},
    };
    for (const auto& [control, key] : captions)
        setCaption(control, Text(key));
    // Lists and edit fields carry no caption of their own, so their names for screen readers are
    // set separately from the table.
    setAccessibleNameOf(USBPrinterListComboBox, Text("String_UsbPrinterListName"));
    setAccessibleNameOf(setIPTextBox, Text("String_PrinterIpFieldName"));
    setAccessibleNameOf(setSubTextBox, Text("String_PrinterSubnetFieldName"));
    setAccessibleNameOf(EthSelectComboBox, Text("String_EthPrinterListName"));
    setAccessibleNameOf(manualIpTextBox, Text("String_ManualIpFieldName"));
    setAccessibleNameOf(PreConfiguredPrintersDropDown, Text("String_PreConfiguredPrintersName"));
}

PortKind PrinterSelectionPage::chosenPort() const {
    if (USBRadioButton->isChecked())
        return PortKind::Usb;
    if (EthRadioButton->isChecked())
        return PortKind::Lan;
    return PortKind::None;
}

// The port is a setting: a choice still queued when the window closes is kept.
void PrinterSelectionPage::USBRadioButton_CheckedChanged() {
    // Switching ports turns one button on and the other off, and both changes lead here. The port
    // is therefore read from the two buttons rather than from the signal's flag, and it is read
    // now, in the window, because the job runs later.
    PrinterSession* s = &session;
    toSession([s, port = chosenPort()] { s->connection.choosePort(port); }, SessionThread::AtStop::Run);
}

void PrinterSelectionPage::EthRadioButton_CheckedChanged() {
    USBRadioButton_CheckedChanged();
}

void PrinterSelectionPage::showPortGroups(PortKind port) {
    // With PortKind::None neither branch applies and the groups keep their state.
    if (port == PortKind::Usb) {
        EthGroupBox->setEnabled(false);
        USBGroupBox->setEnabled(true);
    } else if (port == PortKind::Lan) {
        USBGroupBox->setEnabled(false);
        EthGroupBox->setEnabled(true);
        // The hint makes sense only when there is something to pick and nothing is picked: three
        // entries with index -1 show it, while an empty list or a selected entry hides it.
        EthSelectFromListLabel->setVisible(EthSelectComboBox->count() > 0 &&
                                           EthSelectComboBox->currentIndex() < 0);
    }
}

void PrinterSelectionPage::USBPrinterListComboBox_SelectedIndexChanged() {
    PrinterSession* s = &session;
    // The choice is a setting and kept at closing; reading the printer's address is not.
    toSession(
        [s, index = USBPrinterListComboBox->currentIndex(), text = USBPrinterListComboBox->currentText()] {
            s->usb.USB_PrinterSelectionChanged(index, text);
        },
        SessionThread::AtStop::Run);
    // Posted after the selection, because the address to read is that of the printer just
    // selected.
    toSession([s] { s->manual.Printer_GetIPAddress(); });
}

void PrinterSelectionPage::UsbEnumerateButton_Click() {
    PrinterSession* s = &session;
    toSession([s] { s->usb.EnumerateMultiUSBPorts(true); });
}

void PrinterSelectionPage::EthScanButton_Click() {
    PrinterSession* s = &session;
    // Multicast is the fallback: it is used whenever Broadcast is not checked. The lan constants
    // are passed on, so the discovery code never looks at the buttons.
    const int addressType =
        BroadcastRadioButton->isChecked() ? lan::AddressTypeBroadcast : lan::AddressTypeMulticast;
    toSession([s, addressType] { s->discovery.Eth_ScanPrinters(addressType); });
}

void PrinterSelectionPage::EthSelectComboBox_SelectedIndexChanged() {
    PrinterSession* s = &session;
    // Posted without AtStop::Run, unlike the port and the USB choice, which are settings to be
    // kept at closing.
    toSession(
        [s, index = EthSelectComboBox->currentIndex()] { s->discovery.Eth_ConnectSelectedEthDevice(index); });
}

void PrinterSelectionPage::ManualIPConnectButton_Click() {
    PrinterSession* s = &session;
    // The text goes over exactly as typed; nothing is parsed or checked on this side.
    toSession([s, address = manualIpTextBox->text()] { s->manual.App_ManualPrinterIPConnect(address); });
}

void PrinterSelectionPage::connectToAddress(const QString& address) {
    ensureBuilt();
    // The order matters. Checking the LAN button posts the port choice through its handler before
    // the connect is posted, and the address must be in the field before the last call, which
    // reads it from there. If LAN was already checked, only the connect is posted.
    EthRadioButton->setChecked(true);
    manualIpTextBox->setText(address);
    ManualIPConnectButton_Click();
}

void PrinterSelectionPage::setIPandSubBtn_Click() {
    PrinterSession* s = &session;
    // Both fields are read together at the click, so the address and mask sent belong to the same
    // moment even if the operator types on.
    toSession([s, address = setIPTextBox->text(), mask = setSubTextBox->text()] {
        s->manual.App_SetIPandSub(address, mask);
    });
}

void PrinterSelectionPage::App_LoadPreConfiguredPrinters() {
    ensureBuilt();
    PreConfiguredPrinterList.clear();
    // The name is appended directly, so settingsPath has to end with a separator. A missing file
    // is normal and gives no message; the list just stays empty.
    const QString path = session.context.settingsPath + QStringLiteral("printer.lst");
    if (QFile::exists(path)) {
        QByteArray content;
        QString error;
        bool capped = false;
        // The limit is in bytes and the message divides it by 1024, so a limit of 65536 would be
        // shown as 64. After a failed read the list stays empty, which hides the drop-down just as
        // a missing file does.
        if (readListFile(path, content, error, ListFileReadLimit, capped)) {
            // A huge file must not cost the start-up its memory and time: its head is used.
            if (capped)
                App_ShowMessage(Text("String_ListFileCapped")
                                    .arg(QFileInfo(path).absoluteFilePath())
                                    .arg(ListFileReadLimit / 1024),
                                Text("ExceptionError"), MessageIcon::Warning);
            PreConfiguredPrinterList = parsePrinterList(content);
        } else {
            App_ShowMessage(QStringLiteral("%1: %2").arg(QFileInfo(path).absoluteFilePath(), error),
                            Text("ExceptionError"), MessageIcon::Error);
        }
    }
    if (PreConfiguredPrinterList.isEmpty())
        PreConfiguredPrintersDropDown->hide();

    // Filling the list is no choice of the operator: the address field stays as it is.
    const QSignalBlocker blocker(PreConfiguredPrintersDropDown);
    // Row i of the drop-down must stay entry i of PreConfiguredPrinterList, since the selection
    // handler uses the row as an index into the list. Sorting or filtering one without the other
    // would put the wrong address into the field.
    for (const IpPrinter& printer : PreConfiguredPrinterList)
        PreConfiguredPrintersDropDown->addItem(printer.ToString());
    // The first entry added to an empty list becomes current by itself. It is deselected here, and
    // the editable line is cleared so that no printer seems chosen.
    PreConfiguredPrintersDropDown->setCurrentIndex(-1);
    PreConfiguredPrintersDropDown->clearEditText();
}

void PrinterSelectionPage::PreConfiguredPrintersDropDown_SelectedIndexChanged() {
    const int index = PreConfiguredPrintersDropDown->currentIndex();
    // The index is -1 when nothing is selected, and the address field then keeps its text. A valid
    // choice only fills the field; connecting still takes a press of the Manual IP button.
    if (index >= 0 && index < PreConfiguredPrinterList.size())
        manualIpTextBox->setText(PreConfiguredPrinterList[index].ipAddr.ToString());
}

QList<QWidget*> PrinterSelectionPage::serviceLockedControls() const {
    // Before build() the button pointer is null, so an empty list is returned rather than one
    // holding a null entry.
    if (!isBuilt())
        return {};
    return {setIPandSubBtn};
}
