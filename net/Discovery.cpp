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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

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

namespace {

// The request socket of the probe: one per probe, released whatever happens.
class ProbeSocket {
public:
    ProbeSocket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~ProbeSocket() {
        if (fd_ >= 0) {
            ::shutdown(fd_, SHUT_RDWR);
            ::close(fd_);
        }
    }
    ProbeSocket(const ProbeSocket&) = delete;
    ProbeSocket& operator=(const ProbeSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

QString systemError(const char* step, int error) {
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(step),
                                        QString::fromLocal8Bit(std::strerror(error)));
}

template <typename T> bool setOption(int fd, int level, int name, T value) {
    return ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

bool setTimeout(int fd, int name, int milliseconds) {
    timeval time{};
    time.tv_sec = milliseconds / 1000;
    time.tv_usec = (milliseconds % 1000) * 1000;
    return setOption(fd, SOL_SOCKET, name, time);
}

// Sets the socket up as both SNMP exchanges do and sends the probe. Returns an empty text when it
// went out, else what failed; `sentShort` tells a datagram the system sent only in part.
QString sendProbe(int fd, const in_addr& local, const in_addr& destination, const QByteArray& datagram,
                  bool& sentShort) {
    sentShort = false;
    if (fd < 0)
        return systemError("socket", errno);
    setTimeout(fd, SO_SNDTIMEO, 200);
    setTimeout(fd, SO_RCVTIMEO, 2000);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr = local;
    own.sin_port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0)
        return systemError("bind", errno);
    const int on = 1;
    const int off = 0;
    const int hops = 4;
    const bool configured =
        setOption(fd, IPPROTO_IP, IP_PKTINFO, on) && setTimeout(fd, SO_RCVTIMEO, 2000) &&
        setOption(fd, IPPROTO_IP, IP_MULTICAST_LOOP, quint8(off)) &&
        setOption(fd, SOL_SOCKET, SO_NO_CHECK, off) && setOption(fd, SOL_SOCKET, SO_DONTROUTE, off) &&
        setOption(fd, SOL_SOCKET, SO_BROADCAST, on) && setOption(fd, IPPROTO_IP, IP_TTL, hops) &&
        setOption(fd, IPPROTO_IP, IP_MULTICAST_TTL, quint8(hops)) &&
        // The group is reached through the adapter the socket is bound to.
        setOption(fd, IPPROTO_IP, IP_MULTICAST_IF, local);
    if (!configured)
        return systemError("setsockopt", errno);
    sockaddr_in agent{};
    agent.sin_family = AF_INET;
    agent.sin_addr = destination;
    agent.sin_port = htons(SnmpMessage::AgentPort);
    const ssize_t sent = ::sendto(fd, datagram.constData(), size_t(datagram.size()), 0,
                                  reinterpret_cast<const sockaddr*>(&agent), sizeof agent);
    if (sent < 0)
        return systemError("sendto", errno);
    sentShort = sent < datagram.size();
    return {};
}

} // namespace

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
        const QString localText = adapterText.section(QLatin1Char('>'), 0, 0).trimmed();
        in_addr local{};
        in_addr destination{};
        if (::inet_pton(AF_INET, localText.toLatin1().constData(), &local) != 1)
            throw std::runtime_error("The local adapter address " + localText.toStdString() +
                                     " is not an IPv4 address");
        ::inet_pton(AF_INET, lan::discoveryDestination(enum_AddressType).toLatin1().constData(),
                    &destination);

        ProbeSocket socket;
        bool sentShort = false;
        const QString failure =
            sendProbe(socket.fd(), local, destination,
                      SnmpMessage::discoveryRequest(BuildSettings::snmpCommunity), sentShort);
        if (!failure.isEmpty()) {
            App_ShowMessage(failure, MessageBoxCaption, MessageIcon::Error);
            return 0;
        }
        if (sentShort)
            return 0;

        lan::ResponderList responders;
        lan::ScanProgress progress;
        const QString probeText =
            Text("String_ScanProgressProbe");
        const quint32 sentAt = platform.clock.tickCount();
        QByteArray buffer(SnmpMessage::ReceiveBufferSize, Qt::Uninitialized);
        for (;;) {
            sockaddr_in sender{};
            socklen_t senderSize = sizeof sender;
            const ssize_t received =
                ::recvfrom(socket.fd(), buffer.data(), size_t(buffer.size()), MSG_DONTWAIT,
                           reinterpret_cast<sockaddr*>(&sender), &senderSize);
            if (received > 0) {
                char text[INET_ADDRSTRLEN] = {};
                ::inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
                if (!responders.noteDatagram(QString::fromLatin1(text)))
                    break;
                continue;
            }
            if (received == 0) {
                platform.clock.sleep(300);
                break;
            }
            const int error = errno;
            if (error != EAGAIN && error != EWOULDBLOCK) {
                App_ShowMessage(QStringLiteral("Error = %1 Exception:%2")
                                    .arg(error)
                                    .arg(QString::fromLocal8Bit(std::strerror(error))),
                                QString(), MessageIcon::Error);
                break;
            }
            platform.clock.sleep(200);
            progress.probeElapsedMs = platform.clock.tickCount() - sentAt;
            progress.answered = int(responders.addresses().size());
            // Outside a scan (a benchmark, a test) the probe shows no progress.
            const bool goOn = !scanRunning || showScanProgress(progress.text(probeText, {}), progress.value(),
                                                               progress.maximum());
            if (quint32(platform.clock.tickCount() - sentAt) > lan::ScanProgress::ProbeWaitMs || !goOn)
                break;
        }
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
