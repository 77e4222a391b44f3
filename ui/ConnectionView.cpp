/*
 * Joins the printer selection page to the session in both directions. The handlers read the
 * controls at once and post closures holding plain values through toSession(), so those closures
 * touch no widget. The session answers with signals, which connectPrinterSelection() turns into
 * changes of buttons, lists, labels and pictures. Lists are filled with their signals blocked, so
 * that a report does not come back as a choice of the operator, except where a re-selection is
 * meant to. The controls must exist before connectPrinterSelection() runs.
 */
#include "app/Form1.h"
#include "net/DiscoveryProbe.h"
#include "session/PrinterSession.h"
#include "ui/SessionSignals.h"
#include "ui/StatusLookColours.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace {

// Filling a list is no choice of the operator: its handler does not run.
void fillQuietly(QComboBox* list, const QStringList& entries, int selectedIndex) {
    // Signals stay blocked until this function returns, which covers clear(), addItems() and
    // setCurrentIndex() alike.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(entries);
    // Needed even for -1: QComboBox selects its first entry by itself when entries are added to an
    // empty list.
    list->setCurrentIndex(selectedIndex);
}

} // namespace

PortKind Form1::chosenPort() const {
    if (USBRadioButton->isChecked())
        return PortKind::Usb;
    if (EthRadioButton->isChecked())
        return PortKind::Lan;
    // Neither button is checked.
    return PortKind::None;
}

// The port is a setting: a choice still queued when the window closes is kept.
void Form1::USBRadioButton_CheckedChanged() {
    // The closure holds the session's address and the port, not the window; chosenPort() runs now,
    // while the closure is made.
    PrinterSession* s = &session;
    toSession([s, port = chosenPort()] { s->connection.choosePort(port); }, SessionThread::AtStop::Run);
}

// Sharing one handler works because chosenPort() looks at both buttons. A switch toggles both, the
// old one off and the new one on, so the same port can be posted twice.
void Form1::EthRadioButton_CheckedChanged() {
    USBRadioButton_CheckedChanged();
}

// Enables the group of the given port, disables the other, and leaves one of the four port
// pictures visible. With PortKind::None nothing changes, so the last state stays on show.
void Form1::App_ShowPortConnectionLogo(PortKind port, bool PrinterConnection) {
    if (port == PortKind::Usb) {
        EthGroupBox->setEnabled(false);
        USBGroupBox->setEnabled(true);
        TCPConnectedPic->hide();
        TCPDisconnectedPic->hide();
        USBConnectedPic->setVisible(PrinterConnection);
        USBDisconnectedPic->setVisible(!PrinterConnection);
    } else if (port == PortKind::Lan) {
        USBGroupBox->setEnabled(false);
        EthGroupBox->setEnabled(true);
        USBConnectedPic->hide();
        USBDisconnectedPic->hide();
        // The hint makes sense only with something to choose from: three entries and index -1 show
        // it, while an empty list or a chosen entry hides it.
        EthSelectFromListLabel->setVisible(EthSelectComboBox->count() > 0 &&
                                           EthSelectComboBox->currentIndex() < 0);
        TCPConnectedPic->setVisible(PrinterConnection);
        TCPDisconnectedPic->setVisible(!PrinterConnection);
    }
}

void Form1::USBPrinterListComboBox_SelectedIndexChanged() {
    PrinterSession* s = &session;
    // The choice is a setting and kept at closing; reading the printer's address is not.
    toSession([s, index = USBPrinterListComboBox->currentIndex(), text = USBPrinterListComboBox->currentText()] {
        s->usb.USB_PrinterSelectionChanged(index, text);
    }, SessionThread::AtStop::Run);
    // Posted after the choice, as a task of its own, because the two differ in what happens to
    // them at closing.
    toSession([s] { s->manual.Printer_GetIPAddress(); });
}

void Form1::UsbEnumerateButton_Click() {
    PrinterSession* s = &session;
    toSession([s] { s->usb.EnumerateMultiUSBPorts(true); });
}

void Form1::EthScanButton_Click() {
    PrinterSession* s = &session;
    // Read before posting, since the closure must not touch the radio button. Whatever is not
    // broadcast counts as multicast.
    const int addressType =
        BroadcastRadioButton->isChecked() ? lan::AddressTypeBroadcast : lan::AddressTypeMulticast;
    toSession([s, addressType] { s->discovery.Eth_ScanPrinters(addressType); });
}

// Runs for a choice in the list, not for a refill: fillQuietly() blocks the signal, so a new scan
// result does not start a connection here.
void Form1::EthSelectComboBox_SelectedIndexChanged() {
    PrinterSession* s = &session;
    toSession([s, index = EthSelectComboBox->currentIndex()] { s->discovery.Eth_ConnectSelectedEthDevice(index); });
}

void Form1::ManualIPConnectButton_Click() {
    PrinterSession* s = &session;
    toSession([s, address = manualIpTextBox->text()] { s->manual.App_ManualPrinterIPConnect(address); });
}

// Both fields go as typed; no parsing or checking happens on the window's side.
void Form1::setIPandSubBtn_Click() {
    PrinterSession* s = &session;
    toSession([s, address = setIPTextBox->text(), mask = setSubTextBox->text()] {
        s->manual.App_SetIPandSub(address, mask);
    });
}

// To be called once, after buildControls(): a null control cannot be connected, and a second call
// would make each handler run twice per click.
void Form1::connectPrinterSelection() {
    // The operator's side.
    connect(USBRadioButton, &QRadioButton::toggled, this, [this] { USBRadioButton_CheckedChanged(); });
    connect(EthRadioButton, &QRadioButton::toggled, this, [this] { EthRadioButton_CheckedChanged(); });
    connect(USBPrinterListComboBox, &QComboBox::currentIndexChanged, this,
            [this] { USBPrinterListComboBox_SelectedIndexChanged(); });
    connect(UsbEnumerateButton, &QPushButton::clicked, this, [this] { UsbEnumerateButton_Click(); });
    connect(EthScanButton, &QPushButton::clicked, this, [this] { EthScanButton_Click(); });
    connect(EthSelectComboBox, &QComboBox::currentIndexChanged, this,
            [this] { EthSelectComboBox_SelectedIndexChanged(); });
    connect(ManualIPConnectButton, &QPushButton::clicked, this, [this] { ManualIPConnectButton_Click(); });
    connect(setIPandSubBtn, &QPushButton::clicked, this, [this] { setIPandSubBtn_Click(); });

    // The connection's reports.
    Connection* connection = &session.connection;
    follow(connection, &Connection::portChosen, this, [this](PortKind port) {
        // The buttons' handlers tell the connection, as a click would.
        if (port == PortKind::Usb) {
            // Qt does not let the checked button of an exclusive pair be unchecked directly, so it
            // is the setChecked(true) that makes the switch. If the port is already the checked
            // one, nothing toggles and nothing is sent back to the session.
            EthRadioButton->setChecked(false);
            USBRadioButton->setChecked(true);
        } else if (port == PortKind::Lan) {
            USBRadioButton->setChecked(false);
            EthRadioButton->setChecked(true);
        }
    });
    follow(connection, &Connection::printerSelectionPageWanted, this,
           [this] { MainTabControl->setCurrentWidget(PrinterSelectTabPage); });
    follow(connection, &Connection::statusPageWanted, this,
           [this] { MainTabControl->setCurrentWidget(StatusTabPage); });
    follow(connection, &Connection::portLogoShown, this,
           [this](PortKind port, bool connected) { App_ShowPortConnectionLogo(port, connected); });
    follow(connection, &Connection::printerNameLook, this, [this](StatusLook look) {
        showStatusLook(PrinterNameLabel, look);
    });
    follow(connection, &Connection::printerNotFound, this, [this](const QString& text) {
        PrinterNameLabel->setText(text);
        PrinterMSLabel->clear();
    });
    follow(connection, &Connection::mainMenuButtonsActivated, this,
           [this](bool activate) { App_ActivateMainMenuButtons(activate); });
    // The strip's look follows Connected; repainted on a change only.
    follow(connection, &Connection::connectedChanged, this, [this](bool connected) {
        // Stored before update(), which only schedules the painting; the strip is then drawn with
        // the new value.
        printerConnected_ = connected;
        MainTabControl->tabBar()->update();
    });

    // The USB list.
    UsbTransport* usb = &session.usb;
    follow(usb, &UsbTransport::usbListChanged, this,
           [this](const QStringList& entries, int reselectedIndex, bool showSelectLabel) {
               // Filled with -1 first, so that the re-selection is a real change. With
               // reselectedIndex 0, an entry 0 already selected by the quiet fill would make
               // setCurrentIndex(0) emit nothing, and the choice would not reach the session.
               fillQuietly(USBPrinterListComboBox, entries, -1);
               // The re-selection is taken as the operator's choice: its handler runs once.
               if (reselectedIndex >= 0)
                   USBPrinterListComboBox->setCurrentIndex(reselectedIndex);
               UsbSelectFromListLabel->setVisible(showSelectLabel);
           });
    follow(usb, &UsbTransport::usbSelectLabelShown, this,
           [this](bool shown) { UsbSelectFromListLabel->setVisible(shown); });

    // The LAN list, the scan and the address texts.
    Discovery* discovery = &session.discovery;
    follow(discovery, &Discovery::lanListChanged, this,
           [this](const QStringList& entries, int selectedIndex) {
               // Unlike the USB list, the selected entry is set with signals blocked, so it is
               // displayed without asking the session to connect.
               fillQuietly(EthSelectComboBox, entries, selectedIndex);
           });
    follow(discovery, &Discovery::selectHintChanged, this,
           [this](bool visible) { EthSelectFromListLabel->setVisible(visible); });
    follow(discovery, &Discovery::scanRunningChanged, this,
           [this](bool running) { EthScanButton->setEnabled(!running); });
    follow(discovery, &Discovery::pollPauseChanged, this, [this](bool paused) {
        if (paused) {
            // Remembers whether polling was on, so that the end of a pause does not start a timer
            // that was stopped before it. Pauses and resumptions must alternate: a second pause in
            // a row would record the timer as stopped, and it would stay so.
            pollRanBeforePause_ = DevIDPollTimer->isActive();
            DevIDPollTimer->stop();
        } else if (pollRanBeforePause_) {
            DevIDPollTimer->start();
        }
    });

    follow(&session.lan, &LanAccess::systemIpTextChanged, this,
           [this](const QString& text) { SystemIPLabel->setText(text); });
    // Overwrites the field that the operator also types a new address into; setIPandSubBtn_Click()
    // sends whatever stands there.
    follow(&session.manual, &ManualConnection::printerIpAddressTextChanged, this,
           [this](const QString& text) { setIPTextBox->setText(text); });
    follow(&session.manual, &ManualConnection::printerMacAddressTextChanged, this,
           [this](const QString& text) { MacAddrLabel->setText(text); });
}
