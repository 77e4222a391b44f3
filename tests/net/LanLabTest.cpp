// Discovery, selection, start-up choice and manual connection over a real network: the lab of
// tests/lab/netns-lab.sh, with virtual printers of the family, one of another make and one host
// that answers SNMP but is no printer. The window runs on the real clock, adapters and ping.

#include "app/Form1.h"
#include "net/ScanProgressWindow.h"
#include "platform/fakes/FakeDesktop.h"
#include "platform/linux/NetInterfacesLinux.h"
#include "platform/linux/PingLinux.h"
#include "platform/linux/QtDesktop.h"
#include "sim/VirtualUsbBus.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

QString labVariable(const char* name) {
    return qEnvironmentVariable(name);
}

QString serialOf(int printer) {
    return labVariable(QStringLiteral("WRT84_LAB_SERIAL%1").arg(printer).toLatin1());
}
QString addressOf(int printer) {
    return labVariable(QStringLiteral("WRT84_LAB_PRINTER%1").arg(printer).toLatin1());
}
QString namespaceOf(int printer) {
    return labVariable(QStringLiteral("WRT84_LAB_PRINTER_NETNS%1").arg(printer).toLatin1());
}

bool runIp(const QStringList& arguments) {
    QProcess ip;
    ip.start(QStringLiteral("ip"), arguments);
    return ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0;
}

// A second SNMP responder inside a printer's namespace: it hears the probe beside the printer's
// own agent and answers every datagram once more, from the printer's address.
class EchoingResponder {
public:
    EchoingResponder(const QString& netns, const QString& address) {
        std::thread([&] {
            const int own = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
            const int target = ::open(("/run/netns/" + netns.toStdString()).c_str(), O_RDONLY | O_CLOEXEC);
            if (own >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0) {
                fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
                const int on = 1;
                ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
                sockaddr_in any{};
                any.sin_family = AF_INET;
                any.sin_port = htons(161);
                if (::bind(fd_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
                    ::close(fd_);
                    fd_ = -1;
                } else {
                    ip_mreqn group{};
                    ::inet_pton(AF_INET, "224.0.1.60", &group.imr_multiaddr);
                    ::inet_pton(AF_INET, address.toLatin1().constData(), &group.imr_address);
                    ::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group);
                    timeval tenth{0, 100000};
                    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tenth, sizeof tenth);
                }
                ::setns(own, CLONE_NEWNET);
            }
            if (own >= 0)
                ::close(own);
            if (target >= 0)
                ::close(target);
        }).join();
        if (fd_ >= 0)
            thread_ = std::thread([this] { serve(); });
    }
    ~EchoingResponder() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool listening() const { return fd_ >= 0; }
    int answered() const { return answered_; }

private:
    void serve() {
        char buffer[1500];
        while (!stop_) {
            sockaddr_in peer{};
            socklen_t size = sizeof peer;
            const ssize_t n =
                ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &size);
            if (n <= 0)
                continue;
            if (::sendto(fd_, buffer, size_t(n), 0, reinterpret_cast<sockaddr*>(&peer), size) == n)
                ++answered_;
        }
    }

    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

class LanLab : public ::testing::Test {
protected:
    void SetUp() override {
        if (labVariable("WRT84_LAB_HOST_ADDR").isEmpty())
            GTEST_SKIP() << "runs inside the LAN lab (tests/lab/netns-lab.sh); ctest starts it as root";
        ASSERT_TRUE(workDir_.isValid());
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(workDir_.path());
        form = std::make_unique<Form1>(
            Platform{clock, events, dialogs, sounds, cursor, browser, usb, pinger, net});
        form->connectLanControls();
        form->EthRadioButton->setChecked(true);
        form->App_ShowPortConnectionLogo(false); // the LAN group is usable while LAN is the port
        ASSERT_TRUE(form->EthGroupBox->isEnabled());
    }
    void TearDown() override {
        form.reset();
        if (!previousDir_.isEmpty())
            QDir::setCurrent(previousDir_);
    }

    QStringList entries() const {
        QStringList texts;
        for (int i = 0; i < form->EthSelectComboBox->count(); ++i)
            texts << form->EthSelectComboBox->itemText(i);
        return texts;
    }
    QStringList familyEntries(int printers) const {
        QStringList expected;
        for (int i = 1; i <= printers; ++i)
            expected << serialOf(i) + QStringLiteral(" > ") + addressOf(i);
        return expected;
    }
    QByteArray portSettingFile() const {
        QFile file(QStringLiteral("wRT84Ref/PortSetting.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList messagesAfterTheNotice() const {
        QStringList texts;
        for (qsizetype i = 1; i < dialogs.shown.size(); ++i)
            texts << dialogs.shown[i].text;
        return texts;
    }

    QtClock clock;
    FakeEventPump events;
    ScriptedDialogs dialogs;
    FakeSounds sounds;
    FakeCursor cursor;
    FakeBrowser browser;
    sim::VirtualUsbBus usb{clock};
    PingLinux pinger;
    NetInterfacesLinux net;
    std::unique_ptr<Form1> form;

private:
    QTemporaryDir workDir_;
    QString previousDir_;
};

// --printers 3 --foreign 1 --snmp-only 1
using LanLabScan = LanLab;

TEST_F(LanLabScan, BroadcastAndMulticastListTheFamilyOnlyEachOnce) {
    EchoingResponder secondAnswer(namespaceOf(1), addressOf(1));
    ASSERT_TRUE(secondAnswer.listening());
    for (QRadioButton* choice : {form->BroadcastRadioButton, form->MulticastRadioButton}) {
        SCOPED_TRACE(choice->objectName().toStdString());
        choice->setChecked(true);
        const int answeredBefore = secondAnswer.answered();
        dialogs.shown.clear();
        form->EthScanButton->click();

        EXPECT_GT(secondAnswer.answered(), answeredBefore) << "the probe reached the second responder";
        QStringList found = entries();
        found.sort();
        EXPECT_EQ(found, familyEntries(3));
        EXPECT_EQ(form->EthSelectComboBox->currentIndex(), -1) << "listing selects nothing";
        EXPECT_FALSE(form->EthSelectFromListLabel->isHidden());
        EXPECT_TRUE(messagesAfterTheNotice().isEmpty());
        EXPECT_TRUE(form->SNMPAgentIPAddressStr.isEmpty());
        EXPECT_EQ(form->SystemIPLabel->text(), form->Text("String_SystemIPLabel") +
                                                   labVariable("WRT84_LAB_HOST_ADDR") + QLatin1Char('>') +
                                                   labVariable("WRT84_LAB_NETMASK"));
    }
}

TEST_F(LanLabScan, CancelDuringTheProbeEndsTheScanWithoutChecksOrMessage) {
    events.hook = [&] {
        if (form->scanProgressWindow && form->scanProgressWindow->isVisible())
            form->scanProgressWindow->cancelButton->click();
    };
    form->Eth_ScanPrinters();
    events.hook = {};
    EXPECT_EQ(form->EthSelectComboBox->count(), 0);
    EXPECT_TRUE(messagesAfterTheNotice().isEmpty());
    EXPECT_FALSE(form->scanProgressWindow->isVisible());
    EXPECT_TRUE(form->EthScanButton->isEnabled());

    // The next scan starts afresh.
    form->Eth_ScanPrinters();
    EXPECT_EQ(form->EthSelectComboBox->count(), 3);
}

TEST_F(LanLabScan, AnEntryWhosePrinterWasSwitchedOffChangesNothing) {
    form->BroadcastRadioButton->setChecked(true);
    form->Eth_ScanPrinters();
    const int second = form->EthSelectComboBox->findText(serialOf(2) + QStringLiteral(" > ") + addressOf(2));
    ASSERT_GE(second, 0);
    const qsizetype messages = dialogs.shown.size();

    ASSERT_TRUE(runIp({"-n", namespaceOf(2), "link", "set", "eth0", "down"}));
    form->EthSelectComboBox->setCurrentIndex(second);
    ASSERT_TRUE(runIp({"-n", namespaceOf(2), "link", "set", "eth0", "up"}));
    EXPECT_TRUE(form->SNMPAgentIPAddressStr.isEmpty());
    EXPECT_TRUE(portSettingFile().isEmpty());
    EXPECT_EQ(dialogs.shown.size(), messages);

    // A printer that is on becomes the active one and is saved.
    form->EthSelectComboBox->setCurrentIndex(form->EthSelectComboBox->findText(familyEntries(1).front()));
    EXPECT_EQ(form->SNMPAgentIPAddressStr, addressOf(1));
    EXPECT_EQ(portSettingFile(), "ETH:" + addressOf(1).toLatin1() + "\r\n");
    EXPECT_EQ(form->LeftMarginValLabel->text(), "x.x");
    EXPECT_EQ(form->TopMarginValLabel->text(), "y.y");
}

TEST_F(LanLabScan, StartUpWithASavedLanPrinterListsAndSelectsItAlone) {
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("wRT84Ref")));
    QFile saved(QStringLiteral("wRT84Ref/PortSetting.txt"));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write("ETH:" + addressOf(3).toLatin1() + "\n"); // LF: a rewrite shows as CR LF
    saved.close();

    form->Form1_Load();
    EXPECT_EQ(entries(), QStringList({familyEntries(3).last()}));
    EXPECT_EQ(form->EthSelectComboBox->currentIndex(), 0);
    EXPECT_EQ(form->SNMPAgentIPAddressStr, addressOf(3));
    EXPECT_EQ(portSettingFile(), "ETH:" + addressOf(3).toLatin1() + "\r\n");
}

TEST_F(LanLabScan, ManualConnectionIgnoresBlanksAndTabsAndRefusesOtherHosts) {
    form->manualIpTextBox->setText(QStringLiteral(" \t") + addressOf(2) + QStringLiteral("\t "));
    form->ManualIPConnectButton->click();
    EXPECT_EQ(form->ManuallySelectedPrinterIP, addressOf(2));
    EXPECT_EQ(entries(), QStringList({serialOf(2) + QStringLiteral(" > ") + addressOf(2)}));
    EXPECT_EQ(form->EthSelectComboBox->currentIndex(), 0);
    EXPECT_EQ(form->SNMPAgentIPAddressStr, addressOf(2));
    EXPECT_EQ(portSettingFile(), "ETH:" + addressOf(2).toLatin1() + "\r\n");
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // Another make, a host without a device ID, nobody: the box, and the list stays.
    const QString nobody = labVariable("WRT84_LAB_FREE_ADDR");
    for (const QString& other :
         {labVariable("WRT84_LAB_FOREIGN"), labVariable("WRT84_LAB_SNMP_ONLY"), nobody}) {
        dialogs.shown.clear();
        form->manualIpTextBox->setText(other);
        form->ManualIPConnectButton->click();
        ASSERT_EQ(dialogs.shown.size(), 1) << other.toStdString();
        EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Connection Error IP: ") + other);
        EXPECT_TRUE(dialogs.shown[0].caption.isEmpty());
        EXPECT_EQ(entries().size(), 1);
        EXPECT_EQ(form->SNMPAgentIPAddressStr, addressOf(2));
    }
}

TEST_F(LanLabScan, APreConfiguredPrinterConnectsThroughTheManualConnection) {
    // Leading zeros of printer.lst disappear in the dotted form the field receives.
    const QStringList parts = addressOf(1).split(QLatin1Char('.'));
    const QString written = QStringLiteral("%1.%2.0%3.0%4").arg(parts[0], parts[1], parts[2], parts[3]);
    form->PreConfiguredPrinterList.append(IpPrinter(written, QStringLiteral("Lab printer")));
    form->PreConfiguredPrintersDropDown->addItem(form->PreConfiguredPrinterList.last().ToString());
    form->PreConfiguredPrintersDropDown->setCurrentIndex(form->PreConfiguredPrintersDropDown->count() - 1);
    EXPECT_EQ(form->manualIpTextBox->text(), addressOf(1));
    form->ManualIPConnectButton->click();
    EXPECT_EQ(entries(), QStringList({familyEntries(1).front()}));
    EXPECT_EQ(form->SNMPAgentIPAddressStr, addressOf(1));
}

TEST_F(LanLabScan, TheAddressChangeAsksTheNetworkWhetherTheAddressIsFree) {
    sim::VirtualPrinter& usbPrinter = usb.plug(QStringLiteral("/dev/usb/lp0"));
    form->USBRadioButton->setChecked(true);
    form->App_ShowPortConnectionLogo(true); // the change travels over USB
    form->PrinterDevFilePath = QStringLiteral("/dev/usb/lp0");
    ASSERT_TRUE(form->Printer_GetPrinterName(true));
    const auto addressCommands = [&] { return usbPrinter.commandsReceived().filter(QStringLiteral("nca.")); };
    form->setSubTextBox->setText(labVariable("WRT84_LAB_NETMASK"));

    // A printer of the lab answers at the address: nothing is set.
    form->setIPTextBox->setText(addressOf(2));
    form->setIPandSubBtn->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, form->Text("String_IP") + addressOf(2) + form->Text("String_IPused"));
    EXPECT_EQ(addressCommands(), QStringList({"nca.get_ip_addr ETH0;"}));

    usbPrinter.clearCommandsReceived();
    dialogs.shown.clear();
    const QString free = labVariable("WRT84_LAB_FREE_ADDR");
    form->setIPTextBox->setText(free);
    form->setIPandSubBtn->click();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(addressCommands(),
              QStringList({QStringLiteral("nca.set_ip_addr ETH0, PROT_IPV4, \"%1\", \"%2\";")
                               .arg(free, labVariable("WRT84_LAB_NETMASK")),
                           QStringLiteral("nca.reset_adaptors;")}));
    EXPECT_EQ(usbPrinter.model().ipAddress, free);
}

// --printers 0: nobody answers the probe.
using LanLabSilent = LanLab;

TEST_F(LanLabSilent, AScanWithoutResponderShowsTheNoPrintersMessage) {
    form->EthSelectComboBox->addItem(QStringLiteral("TV84LAB00009 > 10.84.0.19"));
    form->EthScanButton->click();
    EXPECT_EQ(messagesAfterTheNotice(), QStringList({form->Text("String_NoNWPrinters")}));
    EXPECT_EQ(dialogs.shown.last().caption, form->MessageBoxCaption);
    EXPECT_EQ(form->EthSelectComboBox->count(), 0);
    EXPECT_EQ(form->EthSelectComboBox->currentIndex(), -1);
    EXPECT_TRUE(form->EthSelectFromListLabel->isHidden());
    EXPECT_EQ(cursor.depth, 0);
}

} // namespace
