// Discovery, selection, start-up choice and manual connection over a real network: the lab of
// tests/lab/netns-lab.sh, with virtual printers of the family, one of another make and one host
// that answers SNMP but is no printer. The session runs on the real clock, adapters and ping.

#include "net/DiscoveryProbe.h"
#include "net/IpAddress.h"
#include "platform/fakes/FakeDevice.h"
#include "platform/fakes/FakeOperator.h"
#include "platform/linux/NetInterfacesLinux.h"
#include "platform/linux/PingLinux.h"
#include "platform/linux/QtClock.h"
#include "session/PrinterSession.h"
#include "sim/VirtualUsbBus.h"
#include "tests/support/DiscoverySignals.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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

// GoogleTest finds this through argument-dependent lookup, so it has to stand in the namespace of
// QString, the global one, and not in the unnamed namespace below. Without it a failed comparison
// would not show the string as readable text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A variable that is not set gives an empty text, which SetUp uses to tell whether the test runs
// inside the lab.
QString labVariable(const char* name) {
    return qEnvironmentVariable(name);
}

// Printers are numbered from 1, as in the variable names: serialOf(2) reads WRT84_LAB_SERIAL2.
QString serialOf(int printer) {
    return labVariable(QStringLiteral("WRT84_LAB_SERIAL%1").arg(printer).toLatin1());
}
QString addressOf(int printer) {
    return labVariable(QStringLiteral("WRT84_LAB_PRINTER%1").arg(printer).toLatin1());
}
QString namespaceOf(int printer) {
    return labVariable(QStringLiteral("WRT84_LAB_PRINTER_NETNS%1").arg(printer).toLatin1());
}

// True means that the command started, ended by itself within ten seconds and returned 0. The exit
// status is checked as well because the exit code means nothing after a crash.
bool runIp(const QStringList& arguments) {
    QProcess ip;
    ip.start(QStringLiteral("ip"), arguments);
    return ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0;
}

// A second SNMP responder inside a printer's namespace: it hears the probe beside the printer's
// own agent and answers every datagram once more, from the printer's address.
class EchoingResponder {
public:
    // A socket belongs for good to the network namespace it was created in, while setns moves just
    // the calling thread. So a short-lived thread enters the printer's namespace, opens the socket
    // there and ends, and the test's own thread never leaves its namespace. Joining at once also
    // keeps the captured references valid for as long as the thread uses them.
    EchoingResponder(const QString& netns, const QString& address) {
        std::thread([&] {
            // The thread's own namespace is opened before the switch, so that there is a
            // descriptor to return through afterwards.
            const int own = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
            const int target = ::open(("/run/netns/" + netns.toStdString()).c_str(), O_RDONLY | O_CLOEXEC);
            if (own >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0) {
                fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
                // Port 161 is already held by the printer's agent in this namespace. On Linux two
                // UDP sockets can share a port when both set this option, and each then gets its
                // own copy of a broadcast or multicast datagram.
                const int on = 1;
                ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
                // The address stays zero, which means any local address. Bound to the printer's
                // own address, the socket would not receive datagrams sent to the broadcast or
                // group address.
                sockaddr_in any{};
                any.sin_family = AF_INET;
                any.sin_port = htons(161);
                if (::bind(fd_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
                    ::close(fd_);
                    // With -1 here listening() is false and no serving thread is started, so a
                    // test can stop with a clear failure.
                    fd_ = -1;
                } else {
                    // The group is joined on the interface that carries the printer's address;
                    // without membership the multicast probe would not be delivered to this
                    // socket.
                    ip_mreqn group{};
                    ::inet_pton(AF_INET, "224.0.1.60", &group.imr_multiaddr);
                    ::inet_pton(AF_INET, address.toLatin1().constData(), &group.imr_address);
                    ::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group);
                    // The timeout of 100000 microseconds, a tenth of a second, lets serve() wake
                    // up and look at stop_ even when nothing arrives.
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
        // The serving thread starts after the join above, so fd_ has its final value before
        // serve() reads it.
        if (fd_ >= 0)
            thread_ = std::thread([this] { serve(); });
    }
    // The order matters: the flag first, then the join, then the close. Closing earlier would take
    // the descriptor away while serve() may still be receiving on it. The wait is short because a
    // receive gives up after a tenth of a second.
    ~EchoingResponder() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool listening() const { return fd_ >= 0; }
    // Counts from construction on, over every scan, so a test compares it with an earlier reading.
    int answered() const { return answered_; }

private:
    void serve() {
        char buffer[1500];
        while (!stop_) {
            sockaddr_in peer{};
            socklen_t size = sizeof peer;
            const ssize_t n =
                ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &size);
            // A timeout arrives here as a negative result and leads back to the check of stop_.
            if (n <= 0)
                continue;
            // The bytes go back unchanged to whoever sent them, and a reply counts only when it
            // was sent in full.
            if (::sendto(fd_, buffer, size_t(n), 0, reinterpret_cast<sockaddr*>(&peer), size) == n)
                ++answered_;
        }
    }

    int fd_ = -1;
    // Both atomics are shared between the test's thread and the serving one: stop_ is written by
    // the destructor, answered_ is read while serve() runs.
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
        session = std::make_unique<PrinterSession>(DevicePlatform{clock, events, sounds, usb, pinger, net},
                                                   op, texts);
        told = std::make_unique<DiscoverySignals>(session->discovery);
        session->connection.choosePort(PortKind::Lan);
    }
    void TearDown() override {
        told.reset();
        session.reset();
        if (!previousDir_.isEmpty())
            QDir::setCurrent(previousDir_);
    }

    Discovery& discovery() { return session->discovery; }
    QString text(const char* key) const { return session->context.Text(key); }
    // The entries come in printer order, and the scan test compares them with a sorted list. That
    // holds as long as the lab's serial numbers rise with the printer number.
    QStringList familyEntries(int printers) const {
        QStringList expected;
        for (int i = 1; i <= printers; ++i)
            expected << serialOf(i) + QStringLiteral(" > ") + addressOf(i);
        return expected;
    }
    // A missing file gives the same empty result as an empty one; the tests take it as nothing
    // saved.
    QByteArray portSettingFile() const {
        QFile file(QStringLiteral("wRT84Ref/PortSetting.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The first message of a scan is the notice about port and destination, so counting starts at
    // 1 and what remains are the scan's results.
    QStringList messagesAfterTheNotice() const {
        QStringList texts;
        for (qsizetype i = 1; i < op.shown.size(); ++i)
            texts << op.shown[i].text;
        return texts;
    }

    QtClock clock;
    FakeEventPump events;
    FakeSounds sounds;
    sim::VirtualUsbBus usb{clock};
    PingLinux pinger;
    NetInterfacesLinux net;
    ScriptedOperator op;
    Texts texts;
    std::unique_ptr<PrinterSession> session;
    std::unique_ptr<DiscoverySignals> told;

private:
    QTemporaryDir workDir_;
    QString previousDir_;
};

// --printers 3 --foreign 1 --snmp-only 1
using LanLabScan = LanLab;

TEST_F(LanLabScan, BroadcastAndMulticastListTheFamilyOnlyEachOnce) {
    EchoingResponder secondAnswer(namespaceOf(1), addressOf(1));
    ASSERT_TRUE(secondAnswer.listening());
    for (int addressType : {lan::AddressTypeBroadcast, lan::AddressTypeMulticast}) {
        SCOPED_TRACE(lan::discoveryDestination(addressType).toStdString());
        const int answeredBefore = secondAnswer.answered();
        op.shown.clear();
        told->hints.clear();
        discovery().Eth_ScanPrinters(addressType);

        EXPECT_GT(secondAnswer.answered(), answeredBefore) << "the probe reached the second responder";
        QStringList found = discovery().EthEntries;
        found.sort();
        EXPECT_EQ(found, familyEntries(3));
        EXPECT_EQ(discovery().EthSelectedIndex, -1) << "listing selects nothing";
        EXPECT_EQ(told->lists.last(), qMakePair(discovery().EthEntries, -1));
        EXPECT_EQ(told->hints, QList<bool>({true}));
        EXPECT_TRUE(messagesAfterTheNotice().isEmpty());
        EXPECT_TRUE(session->connection.chosen().lanAddress.isEmpty());
        EXPECT_EQ(session->lan.SystemIPText, text("String_SystemIPLabel") +
                                                 labVariable("WRT84_LAB_HOST_ADDR") + QLatin1Char('>') +
                                                 labVariable("WRT84_LAB_NETMASK"));
        EXPECT_FALSE(op.progress.isEmpty());
        EXPECT_FALSE(op.progressShown) << "the progress is taken away when the scan ends";
        EXPECT_EQ(op.waitDepth, 0);
    }
}

TEST_F(LanLabScan, CancelDuringTheProbeEndsTheScanWithoutChecksOrMessage) {
    // Cancel is raised from inside the first progress request, while the probe is still waiting
    // for answers. The single recorded request with the probe's maximum then shows that the scan
    // never reached the checks.
    op.onProgress = [&](const ProgressRequest&) { op.cancel = true; };
    discovery().Eth_ScanPrinters(lan::AddressTypeBroadcast);
    // The hook has to go, or the second scan below would be cancelled at its first pause as well.
    op.onProgress = {};
    EXPECT_TRUE(discovery().EthEntries.isEmpty());
    EXPECT_TRUE(messagesAfterTheNotice().isEmpty());
    ASSERT_EQ(op.progress.size(), 1) << "Cancel at the probe's first pause: no family check began";
    EXPECT_EQ(op.progress[0].maximum, int(lan::ScanProgress::ProbeWaitMs));
    EXPECT_FALSE(op.progressShown);
    EXPECT_EQ(told->scans, QList<bool>({true, false})) << "the Scan button is usable again";

    // The next scan starts afresh.
    discovery().Eth_ScanPrinters(lan::AddressTypeBroadcast);
    EXPECT_EQ(discovery().EthEntries.size(), 3);
}

TEST_F(LanLabScan, AnEntryWhosePrinterWasSwitchedOffChangesNothing) {
    discovery().Eth_ScanPrinters(lan::AddressTypeBroadcast);
    const int second =
        int(discovery().EthEntries.indexOf(serialOf(2) + QStringLiteral(" > ") + addressOf(2)));
    ASSERT_GE(second, 0);
    const qsizetype messages = op.shown.size();

    ASSERT_TRUE(runIp({"-n", namespaceOf(2), "link", "set", "eth0", "down"}));
    discovery().Eth_ConnectSelectedEthDevice(second);
    ASSERT_TRUE(runIp({"-n", namespaceOf(2), "link", "set", "eth0", "up"}));
    EXPECT_TRUE(session->connection.chosen().lanAddress.isEmpty());
    EXPECT_TRUE(portSettingFile().isEmpty());
    EXPECT_EQ(op.shown.size(), messages);
    EXPECT_TRUE(told->chosen.isEmpty());

    // A printer that is on becomes the active one and is saved.
    discovery().Eth_ConnectSelectedEthDevice(int(discovery().EthEntries.indexOf(familyEntries(1).front())));
    EXPECT_EQ(session->connection.chosen().lanAddress, addressOf(1));
    EXPECT_EQ(portSettingFile(), "ETH:" + addressOf(1).toLatin1() + "\r\n");
    EXPECT_EQ(told->chosen, QStringList({addressOf(1)})) << "the margin labels show x.x and y.y";
}

TEST_F(LanLabScan, StartUpWithASavedLanPrinterListsAndSelectsItAlone) {
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("wRT84Ref")));
    QFile saved(QStringLiteral("wRT84Ref/PortSetting.txt"));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write("ETH:" + addressOf(3).toLatin1() + "\n"); // LF: a rewrite shows as CR LF
    saved.close();

    session->start();
    EXPECT_EQ(discovery().EthEntries, QStringList({familyEntries(3).last()}));
    EXPECT_EQ(discovery().EthSelectedIndex, 0);
    EXPECT_EQ(session->connection.chosen().lanAddress, addressOf(3));
    EXPECT_EQ(portSettingFile(), "ETH:" + addressOf(3).toLatin1() + "\r\n");
}

TEST_F(LanLabScan, ManualConnectionIgnoresBlanksAndTabsAndRefusesOtherHosts) {
    session->manual.App_ManualPrinterIPConnect(QStringLiteral(" \t") + addressOf(2) + QStringLiteral("\t "));
    EXPECT_EQ(session->manual.ManuallySelectedPrinterIP, addressOf(2));
    EXPECT_EQ(discovery().EthEntries, QStringList({serialOf(2) + QStringLiteral(" > ") + addressOf(2)}));
    EXPECT_EQ(discovery().EthSelectedIndex, 0);
    EXPECT_EQ(session->connection.chosen().lanAddress, addressOf(2));
    EXPECT_EQ(portSettingFile(), "ETH:" + addressOf(2).toLatin1() + "\r\n");
    EXPECT_TRUE(op.shown.isEmpty());

    // Another make, a host without a device ID, nobody: the box, and the list stays.
    const QString nobody = labVariable("WRT84_LAB_FREE_ADDR");
    for (const QString& other :
         {labVariable("WRT84_LAB_FOREIGN"), labVariable("WRT84_LAB_SNMP_ONLY"), nobody}) {
        op.shown.clear();
        session->manual.App_ManualPrinterIPConnect(other);
        ASSERT_EQ(op.shown.size(), 1) << other.toStdString();
        EXPECT_EQ(op.shown[0].text, QStringLiteral("Connection Error IP: ") + other);
        EXPECT_TRUE(op.shown[0].caption.isEmpty());
        EXPECT_EQ(discovery().EthEntries.size(), 1);
        EXPECT_EQ(session->connection.chosen().lanAddress, addressOf(2));
    }
}

TEST_F(LanLabScan, APreConfiguredPrinterConnectsThroughTheManualConnection) {
    // Leading zeros of printer.lst disappear in the dotted form the field receives.
    const QStringList parts = addressOf(1).split(QLatin1Char('.'));
    const QString written = QStringLiteral("%1.%2.0%3.0%4").arg(parts[0], parts[1], parts[2], parts[3]);
    const QString field = IpPrinter(written, QStringLiteral("Lab printer")).ipAddr.ToString();
    EXPECT_EQ(field, addressOf(1));
    session->manual.App_ManualPrinterIPConnect(field);
    EXPECT_EQ(discovery().EthEntries, QStringList({familyEntries(1).front()}));
    EXPECT_EQ(session->connection.chosen().lanAddress, addressOf(1));
}

TEST_F(LanLabScan, TheAddressChangeAsksTheNetworkWhetherTheAddressIsFree) {
    sim::VirtualPrinter& usbPrinter = usb.plug(QStringLiteral("/dev/usb/lp0"));
    session->connection.choosePort(PortKind::Usb); // the change travels over USB
    session->connection.chooseUsbPath(QStringLiteral("/dev/usb/lp0"));
    ASSERT_TRUE(session->status.Printer_GetPrinterName(true));
    const auto addressCommands = [&] { return usbPrinter.commandsReceived().filter(QStringLiteral("nca.")); };
    const QString mask = labVariable("WRT84_LAB_NETMASK");

    // A printer of the lab answers at the address: nothing is set.
    session->manual.App_SetIPandSub(addressOf(2), mask);
    ASSERT_EQ(op.shown.size(), 1);
    EXPECT_EQ(op.shown[0].text, text("String_IP") + addressOf(2) + text("String_IPused"));
    EXPECT_EQ(addressCommands(), QStringList({"nca.get_ip_addr ETH0;"}));

    usbPrinter.clearCommandsReceived();
    op.shown.clear();
    const QString free = labVariable("WRT84_LAB_FREE_ADDR");
    session->manual.App_SetIPandSub(free, mask);
    EXPECT_TRUE(op.shown.isEmpty());
    EXPECT_EQ(addressCommands(),
              QStringList({QStringLiteral("nca.set_ip_addr ETH0, PROT_IPV4, \"%1\", \"%2\";").arg(free, mask),
                           QStringLiteral("nca.reset_adaptors;")}));
    EXPECT_EQ(usbPrinter.model().ipAddress, free);
}

// --printers 0: nobody answers the probe.
using LanLabSilent = LanLab;

TEST_F(LanLabSilent, AScanWithoutResponderShowsTheNoPrintersMessage) {
    // An entry left from earlier is put in so that the empty list afterwards proves that the scan
    // cleared it.
    discovery().EthEntries = {QStringLiteral("TV84LAB00009 > 10.84.0.19")};
    discovery().Eth_ScanPrinters(lan::AddressTypeBroadcast);
    EXPECT_EQ(messagesAfterTheNotice(), QStringList({text("String_NoNWPrinters")}));
    EXPECT_EQ(op.shown.last().caption, session->context.MessageBoxCaption);
    EXPECT_TRUE(discovery().EthEntries.isEmpty());
    EXPECT_EQ(discovery().EthSelectedIndex, -1);
    EXPECT_EQ(told->hints, QList<bool>({false}));
    EXPECT_EQ(op.waitDepth, 0);
}

} // namespace
