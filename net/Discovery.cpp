#include "app/Form1.h"
#include "net/DiscoveryProbe.h"
#include "net/IpTextRules.h"
#include "net/ScanProgressWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include <exception>

namespace {

// Stops the device-ID poll for the length of a LAN operation and restarts it only if it ran.
class PollTimerPause {
public:
    explicit PollTimerPause(QTimer* timer) : timer_(timer), wasRunning_(timer && timer->isActive()) {
        if (wasRunning_)
            timer_->stop();
    }
    ~PollTimerPause() {
        if (wasRunning_)
            timer_->start();
    }
    PollTimerPause(const PollTimerPause&) = delete;
    PollTimerPause& operator=(const PollTimerPause&) = delete;

private:
    QTimer* timer_;
    bool wasRunning_;
};

QString faultText(const std::exception& fault) { return QString::fromLocal8Bit(fault.what()); }

} // namespace

void Form1::EthScanButton_Click() { Eth_ScanPrinters(); }

QString Form1::scanText(const char* key, const char* english) const {
    const QString text = Text(key);
    return text.isEmpty() ? QString::fromUtf8(english) : text;
}

bool Form1::showScanProgress(const QString& text, int value, int maximum) {
    if (!scanProgressWindow)
        scanProgressWindow = new ScanProgressWindow(*this);
    scanProgressWindow->setProgress(scanText("String_ScanProgressCaption", "Network scan"), text, value, maximum,
                                    SelectedLanguage == 1 ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel"));
    platform.events.processEvents();
    return !scanProgressWindow->cancelRequested();
}

void Form1::hideScanProgress() {
    if (scanProgressWindow)
        scanProgressWindow->hide();
}

void Form1::Eth_ScanPrinters() {
    if (scanRunning)
        return;
    scanRunning = true;
    EthSelectComboBox->clear();
    EthScanButton->setEnabled(false);
    platform.cursor.setWait();
    platform.events.processEvents();
    {
        PollTimerPause pause(DevIDPollTimer);
        try {
            const int addressType =
                BroadcastRadioButton->isChecked() ? lan::AddressTypeBroadcast : lan::AddressTypeMulticast;
            App_ShowMessage(lan::discoveryNotice(addressType), QString());
            if (scanProgressWindow)
                scanProgressWindow->start();
            QStringList responders;
            const int count = Eth_SNMPDiscoverPrinterBroadcast(responders, addressType);

            lan::ScanProgress progress;
            progress.phase = lan::ScanProgress::Phase::Checks;
            progress.checksTotal = count;
            const QString probeText = scanText("String_ScanProgressProbe", "Waiting for answers: {0} of {1} s, {2} answered");
            const QString checkText = scanText("String_ScanProgressCheck", "Checking printer {0} of {1}");
            bool cancelled = scanProgressWindow && scanProgressWindow->cancelRequested();
            for (int i = 0; i < count && !cancelled; ++i) {
                progress.checksDone = i;
                cancelled = !showScanProgress(progress.text(probeText, checkText), progress.value(), progress.maximum());
                if (cancelled)
                    break;
                QString serialNumber;
                if (Printer_EthReadPrinterNameAndCheckForRZN4000(responders[i], serialNumber)) {
                    // Listing never selects: the operator picks the printer.
                    const QSignalBlocker quiet(EthSelectComboBox);
                    EthSelectComboBox->addItem(lan::discoveredEntry(serialNumber, responders[i]));
                    EthSelectComboBox->setCurrentIndex(-1);
                }
            }
            hideScanProgress();

            if (EthSelectComboBox->count() > 0) {
                EthSelectFromListLabel->show();
            } else {
                EthSelectFromListLabel->hide();
                // After Cancel the operator knows why nothing is listed.
                if (!cancelled)
                    App_ShowMessage(Text("String_NoNWPrinters"), MessageBoxCaption, MessageIcon::Information);
            }
        } catch (const std::exception& fault) {
            hideScanProgress();
            App_ShowMessage(faultText(fault), MessageBoxCaption, MessageIcon::Error);
        }
    }
    EthScanButton->setEnabled(true);
    platform.cursor.restore();
    scanRunning = false;
    platform.events.processEvents();
}

int Form1::Eth_SNMPDiscoverPrinterBroadcast(QStringList& str_SrvlocReplyIPArray, int enum_AddressType) {
    str_SrvlocReplyIPArray.clear();
    (void)enum_AddressType;
    return 0;
}

void Form1::EthSelectComboBox_SelectedIndexChanged() { Eth_ConnectSelectedEthDevice(); }

void Form1::selectFirstDiscoveredEntry() {
    {
        // Adding to an empty list may select by itself; the handler must run once, not twice.
        const QSignalBlocker quiet(EthSelectComboBox);
        EthSelectComboBox->setCurrentIndex(0);
    }
    EthSelectComboBox_SelectedIndexChanged();
}

void Form1::Eth_ConnectSelectedEthDevice() {
    if (EthSelectComboBox->currentIndex() < 0)
        return;
    PollTimerPause pause(DevIDPollTimer);
    try {
        const QString address = lan::entryAddress(EthSelectComboBox->currentText());
        if (address.isEmpty())
            return;
        if (!Socket_PingDeviceIP(address))
            return;
        SNMPAgentIPAddressStr = address;
        App_SavePortSettingsToDisc();
        LeftMarginValLabel->setText(QStringLiteral("x.x"));
        TopMarginValLabel->setText(QStringLiteral("y.y"));
    } catch (const std::exception& fault) {
        App_ShowMessage(faultText(fault), MessageBoxCaption, MessageIcon::Error);
    }
}

void Form1::Eth_AutoConnectEthDevice() {
    PollTimerPause pause(DevIDPollTimer);
    try {
        const QString address = SNMPAgentIPAddressStr;
        if (address.isEmpty() || !Socket_PingDeviceIP(address) || EthSelectComboBox->currentIndex() >= 0)
            return;
        QString serialNumber;
        if (!Printer_EthReadPrinterNameAndCheckForRZN4000(address, serialNumber))
            return;
        {
            const QSignalBlocker quiet(EthSelectComboBox);
            EthSelectComboBox->addItem(lan::discoveredEntry(serialNumber, address));
        }
        selectFirstDiscoveredEntry();
    } catch (const std::exception& fault) {
        App_ShowMessage(faultText(fault), MessageBoxCaption, MessageIcon::Error);
    }
}

bool Form1::Socket_PingDeviceIP(const QString& /*Str_DeviceIPAddress*/, int /*timeoutMilliseconds*/) { return false; }
bool Form1::Socket_PingPrinter() { return false; }
