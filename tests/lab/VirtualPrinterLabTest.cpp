// The standalone virtual printer in the namespace lab, checked with clients that are not ours
// where one exists (net-snmp's snmpget) and with a plain socket client for port 9100. Each test
// starts its own lab and runs its body again inside it.

#include "tests/support/LabSupport.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

namespace {

using labtest::env;

sockaddr_in endpoint(const QString& address, quint16 port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address.toLatin1().constData(), &a.sin_addr);
    return a;
}

// The command frame in its 256-byte block, as the program sends it over TCP.
QByteArray framed(const QByteArray& commands) {
    // The literals are split before "E" because a hex escape takes in every hex digit that
    // follows, so "\x1BE" would be read as one character.
    QByteArray block = QByteArray("\x1B%P") + commands +
                       "udw.quit;\x1B"
                       "E\x1B%-12345X";
    // The fixed parts take 23 bytes, which leaves 233 for commands. "udw.get_fw_rev;" has 15
    // bytes, so 218 zero bytes fill its block.
    block += QByteArray(256 - block.size(), '\0');
    return block;
}

// One block, then the reply until the printer closes.
QByteArray tcpQuery(const QString& address, const QByteArray& commands) {
    return labtest::tcpExchange(address, 9100, framed(commands));
}

// Sends the bytes as they are, without framing or reading a reply. A failed connection is not
// reported here; callers see the effect through a later query or the state over SNMP.
void tcpSend(const QString& address, const QByteArray& bytes) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in to = endpoint(address, 9100);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        ::send(s, bytes.constData(), bytes.size(), 0);
    ::shutdown(s, SHUT_RDWR);
    ::close(s);
}

// An exit code of -1 stands for a tool that crashed, which no normal exit gives here.
struct ToolRun {
    int exitCode = -1;
    QString out; // standard output
    QString all; // with standard error
};

// Asks with SNMP version 1, whose error for an unknown object is the noSuchName that a test looks
// for. The output is trimmed so that it can be compared without its line end.
ToolRun snmpget(const QStringList& args) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("SNMP_PERSISTENT_DIR"), env("WRT84_LAB_DIR"));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral("snmpget"),
            QStringList{QStringLiteral("-v1"), QStringLiteral("-m"), QString()} + args);
    p.waitForFinished(20000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, out,
            out + QLatin1Char('\n') + QString::fromLocal8Bit(p.readAllStandardError())};
}

// A line to the printer's control channel and its one-line answer.
QString control(int printer, const QString& line) {
    const QString dir = env("WRT84_LAB_DIR");
    QFile out(QStringLiteral("%1/printer%2.out").arg(dir).arg(printer));
    // The size must be taken before the line is written: answers are appended to the file, and
    // everything past this offset belongs to the new command.
    const qint64 before = out.exists() ? out.size() : 0;
    QFile ctl(QStringLiteral("%1/printer%2.ctl").arg(dir).arg(printer));
    if (!ctl.open(QIODevice::WriteOnly))
        return {};
    ctl.write((line + QLatin1Char('\n')).toLocal8Bit());
    ctl.close();
    // Waits about two seconds at most, 100 turns of 20 ms. The file is closed on each turn so that
    // the next one can open it again.
    for (int i = 0; i < 100; ++i) {
        if (out.size() > before && out.open(QIODevice::ReadOnly)) {
            out.seek(before);
            const QByteArray answer = out.readAll();
            out.close();
            // Without the line end the answer may be only half written, so it is read again from
            // the same offset on the next turn.
            if (answer.endsWith('\n'))
                return QString::fromLocal8Bit(answer).trimmed();
        }
        QThread::msleep(20);
    }
    // An empty answer means that none came in time, or that the control channel could not be
    // opened; the callers' comparisons then fail.
    return {};
}

QString printerLog(int printer) {
    QFile log(QStringLiteral("%1/printer%2.log").arg(env("WRT84_LAB_DIR")).arg(printer));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

// The machine state as the device-ID string over SNMP reports it (digits 16 and 17 of ";S:").
int stateOverSnmp(const QString& address) {
    const ToolRun r =
        snmpget({QStringLiteral("-c"), QStringLiteral("public"), QStringLiteral("-Ovq"), QStringLiteral("-t"),
                 QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("0"), address,
                 QStringLiteral(".1.3.6.1.4.1.11.2.3.9.1.1.7.0")});
    // The offset 19 is the three characters of ";S:" plus sixteen digits. The two digits there are
    // hexadecimal, so "05" gives 5; -1 means that the reply held no such field.
    const qsizetype p = r.out.indexOf(QStringLiteral(";S:"));
    return p < 0 ? -1 : r.out.mid(p + 19, 2).toInt(nullptr, 16);
}

// stateOverSnmp spells out the same OID, so both must change together.
const char DeviceIdOid[] = ".1.3.6.1.4.1.11.2.3.9.1.1.7.0";

} // namespace

TEST(VirtualPrinterLab, SnmpgetReadsTheDeviceIdString) {
    RUN_IN_LAB(QStringLiteral("--printers"), QStringLiteral("1"));
    const QString printer = env("WRT84_LAB_PRINTER1");
    const ToolRun r = snmpget({QStringLiteral("-c"), QStringLiteral("public"), QStringLiteral("-Ovq"),
                               printer, QString::fromLatin1(DeviceIdOid)});
    ASSERT_EQ(r.exitCode, 0) << r.all.toStdString();
    const QString shown = control(1, QStringLiteral("show"));
    // "device ID " is 10 characters long, so the rest of the control channel's answer is the ID
    // itself.
    const QString id = shown.mid(shown.indexOf(QStringLiteral("device ID ")) + 10);
    EXPECT_TRUE(id.startsWith(QStringLiteral("MFG:Tarvelin;MDL:wRT84;"))) << shown.toStdString();
    // snmpget prints a string value in quotes, so the expected text gets them too.
    EXPECT_EQ(r.out.toStdString(), (QLatin1Char('"') + id + QLatin1Char('"')).toStdString());
    EXPECT_TRUE(id.contains(QStringLiteral(";SN:") + env("WRT84_LAB_SERIAL1") + QLatin1Char(';')));

    // An object the printer does not serve must bring an error reply, not silence. The message is
    // looked for in both output streams together.
    const ToolRun other = snmpget(
        {QStringLiteral("-c"), QStringLiteral("public"), printer, QStringLiteral(".1.3.6.1.2.1.1.1.0")});
    EXPECT_TRUE(other.all.contains(QStringLiteral("noSuchName"))) << other.all.toStdString();
    // A wrong community gets no reply at all. One try of one second keeps the wait short, and the
    // log entry below shows that the request did arrive, so the timeout is not a lost packet.
    const ToolRun wrong =
        snmpget({QStringLiteral("-c"), QStringLiteral("secret"), QStringLiteral("-t"), QStringLiteral("1"),
                 QStringLiteral("-r"), QStringLiteral("0"), printer, QString::fromLatin1(DeviceIdOid)});
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_TRUE(wrong.all.contains(QStringLiteral("Timeout"))) << wrong.all.toStdString();
    EXPECT_TRUE(printerLog(1).contains(QStringLiteral("wrong community")));
}

TEST(VirtualPrinterLab, FramedQueriesAndFlowsOverPort9100) {
    RUN_IN_LAB(QStringLiteral("--printers"), QStringLiteral("1"));
    const QString printer = env("WRT84_LAB_PRINTER1");
    const QByteArray revision = tcpQuery(printer, "udw.get_fw_rev;");
    EXPECT_FALSE(revision.isEmpty());
    EXPECT_TRUE(revision.endsWith(';')) << revision.constData();

    // The margin word of left -5.0 mm and top 19.3 mm in the current packing.
    tcpSend(
        printer,
        framed("fm.push_value 1;fm.push_value -50;fm.push_value 193;fm.push_value 3;fm.flow 451;fm.pop;"));
    tcpSend(printer,
            framed("fm.push_value 2;fm.push_value 0;fm.push_value 0;fm.push_value 0;fm.flow 451;fm.pop;"));
    // The left margin is 50 tenths of a millimetre with its sign in bit 11, and the top margin
    // starts at bit 12: 50 + 2048 + 790528 = 792626.
    EXPECT_EQ(tcpQuery(printer, "fm.get_variable 343;"), QByteArray::number(50 | 0x800 | (193 << 12)) + ';');
    // The same margins in the older packing of flow set MR1.0.
    EXPECT_EQ(control(1, QStringLiteral("set flow-revision MR1.0")), QStringLiteral("ok"));
    // Only the call starting with 2 is repeated after the change of packing. The margins are not
    // sent again, so the printer must still hold them from the first call.
    tcpSend(printer,
            framed("fm.push_value 2;fm.push_value 0;fm.push_value 0;fm.push_value 0;fm.flow 451;fm.pop;"));
    // Here the sign sits in bit 8 and the top margin starts at bit 9: 50 + 256 + 98816 = 99122.
    EXPECT_EQ(tcpQuery(printer, "fm.get_variable 343;"), QByteArray::number(50 | 0x100 | (193 << 9)) + ';');

    const QString log = printerLog(1);
    for (const char* command : {"command: udw.get_fw_rev;", "command: fm.push_value -50;",
                                "command: fm.flow 451;", "command: fm.get_variable 343;"})
        EXPECT_TRUE(log.contains(QLatin1String(command))) << command;
}

TEST(VirtualPrinterLab, DiscoveryProbeIsAnsweredOnBroadcastAndMulticastFromEachOwnAddress) {
    RUN_IN_LAB(QStringLiteral("--printers"), QStringLiteral("2"), QStringLiteral("--foreign"),
               QStringLiteral("1"), QStringLiteral("--snmp-only"), QStringLiteral("1"));
    const QByteArray probe = QByteArray::fromHex(
        "302902010004067075626c6963a01c0201010201000201003011300f060b2b060102012b05010101010500");
    // All four devices must answer: two printers, a foreign one and one that speaks SNMP only.
    // Both lists are sorted because replies arrive in no fixed order.
    QStringList expected = (env("WRT84_LAB_PRINTERS") + QLatin1Char(' ') + env("WRT84_LAB_FOREIGN") +
                            QLatin1Char(' ') + env("WRT84_LAB_SNMP_ONLY"))
                               .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    expected.sort();
    for (const char* destination : {"255.255.255.255", "224.0.1.60"}) {
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in local = endpoint(env("WRT84_LAB_HOST_ADDR"), 0);
        ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
        const int on = 1, ttl = 4;
        setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
        const sockaddr_in to = endpoint(QString::fromLatin1(destination), 161);
        ASSERT_EQ(::sendto(s, probe.constData(), probe.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                           sizeof to),
                  probe.size());
        QStringList responders;
        const auto start = std::chrono::steady_clock::now();
        // Listens for the full two seconds even after the expected replies, so that an unexpected
        // responder is noticed too. The 200 ms poll keeps recvfrom from blocking past the end.
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
            pollfd p{s, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0)
                continue;
            char buffer[8192];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            if (::recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size) > 0) {
                char text[INET_ADDRSTRLEN] = {};
                inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
                // A device that answers twice counts once.
                if (!responders.contains(QString::fromLatin1(text)))
                    responders << QString::fromLatin1(text);
                // The reply must leave from the port that was asked, even though the probe went to
                // a group or broadcast address.
                EXPECT_EQ(ntohs(from.sin_port), 161);
            }
        }
        ::close(s);
        responders.sort();
        EXPECT_EQ(responders, expected) << destination;
    }
    EXPECT_TRUE(printerLog(1).contains(QStringLiteral("(broadcast or multicast)")));
}

TEST(VirtualPrinterLab, CancelDuringAPrintGoesThroughCancelingToIdle) {
    RUN_IN_LAB(QStringLiteral("--printers"), QStringLiteral("1"));
    const QString printer = env("WRT84_LAB_PRINTER1");
    // Set before the job starts, because state 5 must still hold when it is asked for over SNMP
    // after the cancel.
    ASSERT_EQ(control(1, QStringLiteral("set time.canceling 1500")), QStringLiteral("ok"));
    ASSERT_TRUE(control(1, QStringLiteral("load-paper 1")).startsWith(QStringLiteral("state 0")));
    EXPECT_EQ(stateOverSnmp(printer), 0);
    // A print job goes out without the 256-byte command block. The 4 in "*b4W" is the number of
    // raster bytes that follow, here "ABCD", and must change with them.
    tcpSend(printer, QByteArray("\x1B%-12345X@PJL ENTER LANGUAGE=PCL3GUI\r\n\x1B"
                                "E\x1B*r1A\x1B*b4WABCD\x1B*rC\x0C"
                                "\x1B"
                                "E\x1B%-12345X"));
    int state = -1;
    // The job is taken up some time after the send returns, so state 2 is polled for; cancelling
    // earlier would not test a running print.
    for (int i = 0; i < 50 && state != 2; ++i) {
        state = stateOverSnmp(printer);
        QThread::msleep(50);
    }
    ASSERT_EQ(state, 2);
    EXPECT_TRUE(control(1, QStringLiteral("cancel")).startsWith(QStringLiteral("state 5")));
    EXPECT_EQ(stateOverSnmp(printer), 5);
    // state still holds 2 from the loop above, so this one runs at least once. Its 60 turns of 100
    // ms leave several seconds for the return to idle.
    for (int i = 0; i < 60 && state != 0; ++i) {
        QThread::msleep(100);
        state = stateOverSnmp(printer);
    }
    EXPECT_EQ(state, 0);
    EXPECT_TRUE(printerLog(1).contains(QStringLiteral("print job started")));
    EXPECT_TRUE(printerLog(1).contains(QStringLiteral("control: cancel")));
}
