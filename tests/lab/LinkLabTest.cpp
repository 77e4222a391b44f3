// The printer link on a LAN of network namespaces: SNMP device ID from the virtual printer and
// from net-snmp's snmpd, TCP commands, queries and a print job, ping on both kinds of ICMP
// socket. Real sockets and the Linux adapter list; the desktop stays fake. Each test runs
// itself again inside a new lab.

#include "platform/linux/PingLinux.h"
#include "tests/support/LabSupport.h"
#include "tests/support/SessionHarness.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using labtest::env;

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The session with the real ICMP and adapter list of the lab's program namespace.
struct LabSession {
    LabSession() {
        // Resolve the printer's link address first, so that the first echo of a test does not
        // wait for ARP.
        pinger.ping(env("WRT84_LAB_PRINTER1"), 2000);
    }
    SessionHarness harness{false, LanSide::Real};
    PingLinux pinger; // the same kind of socket the session uses, asked directly
    PrinterSession& session = harness.session();
};

// net-snmp's agent on an extra address of the program's namespace, serving `deviceId`.
class NetSnmpAgent {
public:
    NetSnmpAgent(const QString& address, const QByteArray& deviceId) : address_(address) {
        run(QStringLiteral("ip"),
            {QStringLiteral("addr"), QStringLiteral("add"), address + QStringLiteral("/32"),
             QStringLiteral("dev"), QStringLiteral("lo")});
        QFile conf(dir_.filePath(QStringLiteral("snmpd.conf")));
        conf.open(QIODevice::WriteOnly);
        conf.write("agentAddress udp:" + address.toLatin1() +
                   ":161\nrocommunity public default\n"
                   "override .1.3.6.1.4.1.11.2.3.9.1.1.7.0 octet_str \"" +
                   deviceId + "\"\n");
        conf.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SNMP_PERSISTENT_DIR"), dir_.path());
        agent_.setProcessEnvironment(environment);
        const QString log = dir_.filePath(QStringLiteral("snmpd.log"));
        agent_.start(QStringLiteral("snmpd"),
                     {QStringLiteral("-f"), QStringLiteral("-Lf"), log, QStringLiteral("-C"),
                      QStringLiteral("-c"), conf.fileName(), QStringLiteral("-m"), QString(),
                      QStringLiteral("-p"), dir_.filePath(QStringLiteral("snmpd.pid"))});
        for (int i = 0; i < 100 && !ready_; ++i) {
            QFile file(log);
            ready_ = file.open(QIODevice::ReadOnly) && file.readAll().contains("NET-SNMP version");
            if (!ready_)
                QThread::msleep(50);
        }
    }
    ~NetSnmpAgent() {
        agent_.terminate();
        if (!agent_.waitForFinished(5000))
            agent_.kill();
        agent_.waitForFinished();
        run(QStringLiteral("ip"),
            {QStringLiteral("addr"), QStringLiteral("del"), address_ + QStringLiteral("/32"),
             QStringLiteral("dev"), QStringLiteral("lo")});
    }
    bool ready() const { return ready_; }

private:
    QString address_;
    QTemporaryDir dir_;
    QProcess agent_;
    bool ready_ = false;
};

TEST(LinkLab, DeviceIdFromTheVirtualPrinterFromNetSnmpAndFromNobody) {
    RUN_IN_LAB(QStringLiteral("--printers"), QStringLiteral("1"))
    LabSession lab;
    QString id;
    EXPECT_EQ(lab.session.lan.SNMP_GetDeviceID(id, env("WRT84_LAB_PRINTER1")), 1);
    EXPECT_TRUE(id.startsWith(QStringLiteral("MFG:Tarvelin;"))) << id.toStdString();
    EXPECT_TRUE(id.contains(QStringLiteral("SN:") + env("WRT84_LAB_SERIAL1") + QLatin1Char(';')));
    EXPECT_EQ(lab.session.lan.SystemIPText, QStringLiteral("System IP: ") + env("WRT84_LAB_HOST_ADDR") +
                                                QLatin1Char('>') + env("WRT84_LAB_NETMASK"));

    // A real agent that is not ours; the string is long enough for long-form lengths.
    QByteArray served = "MFG:Tarvelin;MDL:wRT84;SN:NETSNMP1;DES:";
    while (served.size() < 300)
        served += "served by net-snmp ";
    served += ";";
    NetSnmpAgent agent(QStringLiteral("10.84.0.3"), served);
    ASSERT_TRUE(agent.ready());
    EXPECT_EQ(lab.session.lan.SNMP_GetDeviceID(id, QStringLiteral("10.84.0.3")), 1);
    EXPECT_EQ(id, QString::fromLatin1(served));

    EXPECT_EQ(lab.session.lan.SNMP_GetDeviceID(id, env("WRT84_LAB_FREE_ADDR")), 0);
    EXPECT_TRUE(id.isEmpty());
    for (const MessageRequest& box : lab.harness.op.shown)
        ADD_FAILURE() << "message: " << box.text.toStdString();
}

TEST(LinkLab, TcpCommandQueryPrintJobAndARefusedConnection) {
    RUN_IN_LAB(QStringLiteral("--printers"), QStringLiteral("1"), QStringLiteral("--snmp-only"),
               QStringLiteral("1"))
    LabSession lab;
    lab.session.connection.setPort(PortKind::Lan);
    lab.session.connection.chooseLanPrinter(env("WRT84_LAB_PRINTER1"));
    Connection& connection = lab.session.connection;
    QByteArray buffer(132, '\0');
    const LinkResult read = connection.sendQuery("udw.get_fw_rev;", buffer, 128);
    const int count = int(read.count);
    ASSERT_GT(count, 1);
    EXPECT_EQ(buffer[count - 1], ';');
    EXPECT_TRUE(connection.sendCommand("uifp.multi_button_push 18;").ok());
    EXPECT_TRUE(connection.sendPrintJob(QByteArray(4 * 1024 * 1024, '\0')).ok());
    EXPECT_TRUE(lab.harness.op.shown.isEmpty());

    connection.chooseLanPrinter(env("WRT84_LAB_SNMP_ONLY").section(QLatin1Char(' '), 0, 0));
    EXPECT_EQ(connection.sendQuery("udw.get_fw_rev;", buffer, 128).error, LinkError::SocketError);
    ASSERT_EQ(lab.harness.op.shown.size(), 1);
    EXPECT_EQ(lab.harness.op.shown[0].text, QStringLiteral("SocketException: Connection refused"));
}

bool unprivilegedPingAllowed() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

TEST(LinkLab, PingOnRawAndOnUnprivilegedSockets) {
    RUN_IN_LAB(QStringLiteral("--printers"), QStringLiteral("1"))
    LabSession lab;
    const QString printer = env("WRT84_LAB_PRINTER1");
    EXPECT_FALSE(unprivilegedPingAllowed()); // a new namespace allows no group: the raw socket
    EXPECT_EQ(lab.pinger.ping(printer, 1000), PingResult::Reply);
    EXPECT_EQ(lab.pinger.ping(env("WRT84_LAB_FREE_ADDR"), 300), PingResult::NoReply);
    EXPECT_EQ(lab.pinger.ping(QStringLiteral("10.84.0.999"), 300), PingResult::CannotSend);
    EXPECT_TRUE(lab.session.lan.Socket_PingDeviceIP(printer, 1000));
    lab.session.connection.chooseLanPrinter(env("WRT84_LAB_FREE_ADDR"));
    EXPECT_FALSE(lab.session.lan.Socket_PingPrinter());

    ASSERT_TRUE(run(QStringLiteral("sysctl"),
                    {QStringLiteral("-w"), QStringLiteral("net.ipv4.ping_group_range=0 2147483647")}));
    ASSERT_TRUE(unprivilegedPingAllowed());
    EXPECT_EQ(lab.pinger.ping(printer, 1000), PingResult::Reply);
    EXPECT_EQ(lab.pinger.ping(env("WRT84_LAB_FREE_ADDR"), 300), PingResult::NoReply);
    EXPECT_TRUE(lab.harness.op.shown.isEmpty());
}

TEST(LinkLab, APrinterTwentyMillisecondsAwayPassesThePresenceTest) {
    // Each direction of the printer's link delayed by 20 ms: a printer on Wi-Fi or behind a VPN.
    RUN_IN_LAB(QStringLiteral("--printers"), QStringLiteral("1"), QStringLiteral("--delay"),
               QStringLiteral("20"))
    LabSession lab;
    const QString printer = env("WRT84_LAB_PRINTER1");
    ASSERT_EQ(lab.pinger.ping(printer, 3000), PingResult::Reply) << "the delayed link does not carry";
    // A bound of a few milliseconds reports such a printer absent although it answers.
    EXPECT_EQ(lab.pinger.ping(printer, 2), PingResult::NoReply) << "the link is not delayed";
    lab.session.connection.chooseLanPrinter(printer);
    for (int poll = 0; poll < 5; ++poll)
        EXPECT_TRUE(lab.session.lan.Socket_PingPrinter()) << "presence test " << poll;
    QString deviceId;
    EXPECT_EQ(lab.session.lan.SNMP_GetDeviceID(deviceId, printer), 1);
    EXPECT_TRUE(deviceId.startsWith(u"MFG:"));
    EXPECT_TRUE(lab.harness.op.shown.isEmpty());
}

} // namespace
