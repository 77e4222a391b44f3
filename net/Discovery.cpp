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

#include "BuildSettings.h"
#include "net/SnmpMessage.h"
#include "net/SnmpSocket.h"

#include <exception>
#include <optional>

namespace {

constexpr int probeReceiveTimeoutMs = 2000;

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

QString faultText(const std::exception& fault) {
    return QString::fromLocal8Bit(fault.what());
}

} // namespace

void Form1::EthScanButton_Click() {
    Eth_ScanPrinters();
}

void Form1::connectLanControls() {
    SystemIPLabel->setTextFormat(Qt::PlainText);
    connect(EthScanButton, &QPushButton::clicked, this, &Form1::EthScanButton_Click, Qt::UniqueConnection);
    connect(EthSelectComboBox, &QComboBox::currentIndexChanged, this,
            &Form1::EthSelectComboBox_SelectedIndexChanged, Qt::UniqueConnection);
    connect(ManualIPConnectButton, &QPushButton::clicked, this, &Form1::ManualIPConnectButton_Click,
            Qt::UniqueConnection);
    connect(setIPandSubBtn, &QPushButton::clicked, this, &Form1::setIPandSubBtn_Click, Qt::UniqueConnection);
}

bool Form1::showScanProgress(const QString& text, int value, int maximum) {
    if (!scanProgressWindow)
        scanProgressWindow = new ScanProgressWindow(*this);
    scanProgressWindow->setProgress(
        Text("String_ScanProgressCaption"), text, value, maximum, Text("String_CancelButton"));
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
            const QString checkText = Text("String_ScanProgressCheck");
            bool cancelled = scanProgressWindow && scanProgressWindow->cancelRequested();
            for (int i = 0; i < count && !cancelled; ++i) {
                progress.checksDone = i;
                cancelled = !showScanProgress(progress.text(QString(), checkText), progress.value(),
                                              progress.maximum());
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
    try {
        SystemIPLabel->setTextFormat(Qt::PlainText);
        SystemIPLabel->setText(Text("String_SystemIPLabel"));
        QString adapterText;
        Eth_GetLocalIPAddressAndSubnetMask(adapterText);
        if (adapterText.isEmpty()) {
            SystemIPLabel->setText(SystemIPLabel->text() + Text("String_NoActiveAdapter"));
            return 0;
        }
        SystemIPLabel->setText(SystemIPLabel->text() + adapterText);

        SnmpSocket::RequestSocket socket;
        QString fault;
        // The group is reached through the adapter the socket is bound to.
        if (!socket.open(SnmpSocket::adapterAddress(adapterText), probeReceiveTimeoutMs, fault,
                         SnmpSocket::MulticastInterface::BoundAdapter)) {
            App_ShowMessage(fault, MessageBoxCaption, MessageIcon::Error);
            return 0;
        }
        switch (socket.send(lan::discoveryDestination(enum_AddressType),
                            SnmpMessage::discoveryRequest(BuildSettings::snmpCommunity), fault)) {
        case SnmpSocket::SendOutcome::Failed:
            App_ShowMessage(fault, MessageBoxCaption, MessageIcon::Error);
            return 0;
        case SnmpSocket::SendOutcome::Short:
            return 0;
        case SnmpSocket::SendOutcome::Sent:
            break;
        }

        lan::ResponderList responders;
        lan::ScanProgress progress;
        const QString probeText = Text("String_ScanProgressProbe");
        const std::optional<SnmpSocket::ReceiveError> error = socket.poll(
            platform.clock, lan::ScanProgress::ProbeWaitMs,
            [&](const SnmpSocket::Datagram& datagram) {
                return responders.noteDatagram(datagram.sender) ? SnmpSocket::Verdict::Continue
                                                                : SnmpSocket::Verdict::Stop;
            },
            [&](quint32 elapsedMs) {
                progress.probeElapsedMs = elapsedMs;
                progress.answered = int(responders.addresses().size());
                // Outside a scan (a benchmark, a test) the probe shows no progress.
                const bool goOn = !scanRunning || showScanProgress(progress.text(probeText, {}),
                                                                   progress.value(), progress.maximum());
                return goOn ? SnmpSocket::Verdict::Continue : SnmpSocket::Verdict::Stop;
            });
        if (error)
            App_ShowMessage(
                QStringLiteral("Error = %1 Exception:%2").arg(error->number).arg(error->description),
                QString(), MessageIcon::Error);
        str_SrvlocReplyIPArray = responders.addresses();
        return int(str_SrvlocReplyIPArray.size());
    } catch (const std::exception& fault) {
        App_ShowMessage(faultText(fault), MessageBoxCaption, MessageIcon::Error);
        str_SrvlocReplyIPArray.clear();
        return 0;
    }
}

void Form1::EthSelectComboBox_SelectedIndexChanged() {
    Eth_ConnectSelectedEthDevice();
}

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
