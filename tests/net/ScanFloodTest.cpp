// The scan among hosts that answer the probe but never the family check, and under a flood of
// made-up answers: the family's printers are listed, the silent ones cost one deadline in all,
// and what the flood cost is one line. The probe is broadcast, so the whole test runs in a
// network namespace of its own (root), with only its loopback; elsewhere it is skipped (exit 77).

#include "net/DiscoveryProbe.h"
#include "net/SnmpMessage.h"
#include "sim/LanServer.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/SessionHarness.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace {

in_addr ipv4(const QString& text) {
    in_addr address{};
    ::inet_pton(AF_INET, text.toLatin1().constData(), &address);
    return address;
}

// Hosts that answer every probe and nothing else: `silent` from addresses of this namespace, and
// `madeUp` answers from addresses of no network here (a flood of forged senders).
class ProbeAnswerers {
public:
    ProbeAnswerers(QStringList silent, int madeUp) : silent_(std::move(silent)), madeUp_(madeUp) {}
    ~ProbeAnswerers() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (int s : {listen_, send_})
            if (s >= 0)
                ::close(s);
    }

    bool open(QString* why) {
        listen_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        send_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(SnmpMessage::AgentPort);
        // Forged senders need a socket that may send from any address.
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
            ::setsockopt(send_, SOL_IP, IP_TRANSPARENT, &on, sizeof on) != 0) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        thread_ = std::thread([this] { run(); });
        return true;
    }

private:
    void run() {
        const QByteArray probe = SnmpMessage::discoveryRequest("public");
        while (!stop_) {
            pollfd ready{listen_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            char buffer[2048];
            sockaddr_in prober{};
            socklen_t size = sizeof prober;
            const ssize_t n =
                ::recvfrom(listen_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&prober), &size);
            if (n != probe.size() || QByteArray(buffer, int(n)) != probe)
                continue; // a family check of a silent host: silence
            QByteArray answer = probe;
            answer[13] = char(0xA2); // the same message as a GetResponse, request id 1
            for (const QString& address : silent_)
                ownnet::sendFrom(send_, ipv4(address), prober, answer);
            for (int i = 0; i < madeUp_; ++i)
                ownnet::sendFrom(send_, ipv4(QStringLiteral("198.18.%1.%2").arg(i / 250).arg(i % 250 + 1)),
                                 prober, answer);
        }
    }

    QStringList silent_;
    int madeUp_;
    int listen_ = -1;
    int send_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// What the net code logs, line by line.
QStringList snmpLog;
std::mutex snmpLogMutex;
void collect(QtMsgType, const QMessageLogContext& context, const QString& text) {
    std::lock_guard<std::mutex> lock(snmpLogMutex);
    if (context.category && std::strcmp(context.category, "servokit.net.snmp") == 0)
        snmpLog << text;
}

struct Scan {
    QStringList entries;
    QStringList shown;
    quint32 ms = 0; // the scan's time on its clock
    QStringList log;
    Outcome outcome;
    std::optional<OutcomeRecord> logged;
};

// `cancelAtChecks`: the operator cancels once the family checks show their progress.
Scan scanAmong(int silentCount, int madeUp, QString* why, bool cancelAtChecks = false) {
    Scan scan;
    std::list<FakeClock> clocks;
    std::list<sim::VirtualPrinter> printers;
    std::list<sim::LanServer> servers;
    const QStringList printerAddresses{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")};
    for (const QString& address : printerAddresses) {
        sim::VirtualPrinter& printer = printers.emplace_back(clocks.emplace_back());
        if (address.endsWith(u'3'))
            printer.model().serialNumber = QStringLiteral("TV84B0000002");
        sim::LanOptions options;
        options.address = address;
        options.multicastGroup.clear();
        sim::LanServer& server = servers.emplace_back(printer, options);
        if (!server.open(why))
            return scan;
        server.start();
    }
    QStringList silent;
    for (int i = 0; i < silentCount; ++i)
        silent << QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(i % 250 + 1);
    ProbeAnswerers answerers(silent, madeUp);
    if (!answerers.open(why))
        return scan;

    SessionHarness harness{false};
    harness.net.list = {NetAdapter{QStringLiteral("test0"), true, false, false, {{0x7F000001, 0xFF000000}}}};
    harness.op.onMessage = [&scan](const MessageRequest& m) { scan.shown << m.text; };
    if (cancelAtChecks) {
        harness.op.onProgress = [&harness](const ProgressRequest& progress) {
            if (progress.text.contains(harness.texts.Text("String_ScanProgressCheck").section(u'%', 0, 0)))
                harness.op.cancel = true;
        };
    }
    // On the fake clock the scan's time is its waits alone, however fast the machine.
    FakeClock& clock = harness.clock;
    PrinterSession& session = harness.session();
    session.connection.setPort(PortKind::Lan);
    {
        std::lock_guard<std::mutex> lock(snmpLogMutex);
        snmpLog.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    const quint32 start = clock.tickCount();
    scan.outcome = session.discovery.Eth_ScanPrinters(lan::AddressTypeBroadcast);
    scan.ms = clock.tickCount() - start;
    scan.logged = session.outcomes.last();
    qInstallMessageHandler(previous);
    scan.entries = session.discovery.EthEntries;
    scan.entries.sort();
    std::lock_guard<std::mutex> lock(snmpLogMutex);
    scan.log = snmpLog;
    for (sim::LanServer& server : servers)
        server.stop();
    return scan;
}

const QStringList bothPrinters{"TV84A0012345 > 127.0.0.2", "TV84B0000002 > 127.0.0.3"};
const QString notice =
    QStringLiteral("SNMP printer discovery: Port 161 (UDP/IP), Broadcast address: 255.255.255.255");

TEST(ScanAmongSilentHosts, TwoPrintersAmong150SilentHostsAreListedAfterOneDeadline) {
    QString why;
    const Scan scan = scanAmong(150, 0, &why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(scan.entries, bothPrinters);
    EXPECT_EQ(scan.shown, QStringList{notice}) << scan.shown.join('\n').toStdString();
    EXPECT_EQ(scan.outcome.kind, OutcomeKind::Done);
    QStringList found = scan.outcome.printersFound;
    found.sort();
    EXPECT_EQ(found, bothPrinters);
    ASSERT_TRUE(scan.logged.has_value());
    EXPECT_EQ(scan.logged->operation, Operation::Discovery);
    EXPECT_EQ(scan.logged->outcome.printersFound, scan.outcome.printersFound);
    EXPECT_EQ(scan.logged->durationMs, scan.ms);
    // One after another, the silent hosts alone took 150 deadlines.
    EXPECT_LT(scan.ms, lan::ScanProgress::ProbeWaitMs + 2 * lan::FamilyChecks::DeadlineMs) << scan.ms;
    EXPECT_GT(scan.ms, lan::ScanProgress::ProbeWaitMs + lan::FamilyChecks::DeadlineMs)
        << "the silent ones waited for";
}

TEST(ScanAmongSilentHosts, AFloodOfForgedAnswersCostsOneLineAndKeepsThePrinters) {
    QString why;
    const Scan scan = scanAmong(20, 20000, &why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(scan.entries, bothPrinters);
    // No box for each check that could not be sent: one line says what the flood cost.
    EXPECT_EQ(scan.shown, QStringList{notice}) << scan.shown.mid(0, 5).join('\n').toStdString();
    ASSERT_EQ(scan.log.size(), 1) << scan.log.mid(0, 5).join('\n').toStdString();
    EXPECT_TRUE(scan.log[0].contains(QStringLiteral("sendto: Network is unreachable x")))
        << scan.log[0].toStdString();
    EXPECT_LT(scan.ms, lan::ScanProgress::ProbeWaitMs + 2 * lan::FamilyChecks::DeadlineMs) << scan.ms;
}

TEST(ScanAmongSilentHosts, ACancelDuringTheChecksEndsTheScanCancelledWithoutTheNoPrintersBox) {
    QString why;
    const Scan scan = scanAmong(150, 0, &why, true);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(scan.outcome.kind, OutcomeKind::Cancelled);
    EXPECT_EQ(scan.outcome.printersFound,
              scan.logged ? scan.logged->outcome.printersFound : QStringList{"?"});
    EXPECT_EQ(scan.shown, QStringList{notice}) << scan.shown.join('\n').toStdString();
    EXPECT_LT(scan.ms, lan::ScanProgress::ProbeWaitMs + lan::FamilyChecks::DeadlineMs) << "not waited out";
}

} // namespace
