// wrt84-virtual-printer as a process on loopback: it serves, logs each command, takes control
// lines, outlives the end of its standard input and ends cleanly on SIGTERM.

#include "tests/support/LabSupport.h"
#include "tests/support/SimTestSupport.h"

#include <QProcess>
#include <QTemporaryFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

constexpr char Address[] = "127.0.0.85";

// Any free port of the address, found by binding port 0 (a race with other tests is harmless:
// the printer then fails to start and the test says so).
quint16 freePort(int type) {
    const int s = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, Address, &a.sin_addr);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(s);
    return ntohs(a.sin_port);
}

QByteArray query(quint16 port, const QByteArray& commands) {
    QByteArray block = simtest::framed(commands);
    block += QByteArray(256 - block.size(), '\0');
    return labtest::tcpExchange(QString::fromLatin1(Address), port, block);
}

bool waitForText(QProcess& process, QByteArray& seen, const QByteArray& text, bool standardError) {
    for (int i = 0; i < 100 && !seen.contains(text); ++i) {
        process.waitForReadyRead(50);
        seen += standardError ? process.readAllStandardError() : process.readAllStandardOutput();
    }
    return seen.contains(text);
}

} // namespace

TEST(StandalonePrinter, ServesLogsTakesControlLinesAndEndsOnSigterm) {
    QTemporaryFile profile;
    ASSERT_TRUE(profile.open());
    profile.write("# test printer\nserial = STANDALONE1\nfirmware = FW-TEST-1\n");
    profile.flush();
    const quint16 tcp = freePort(SOCK_STREAM);
    const quint16 snmp = freePort(SOCK_DGRAM);
    QProcess printer;
    printer.start(labtest::virtualPrinterBin(),
                  {QStringLiteral("--address"), QString::fromLatin1(Address), QStringLiteral("--tcp-port"),
                   QString::number(tcp), QStringLiteral("--snmp-port"), QString::number(snmp),
                   QStringLiteral("--no-broadcast"), QStringLiteral("--profile"), profile.fileName()});
    ASSERT_TRUE(printer.waitForStarted());
    QByteArray log, out;
    ASSERT_TRUE(waitForText(printer, log, "serving TCP port", true)) << log.constData();

    printer.write("show\nload-paper 3\nfly\n");
    printer.closeWriteChannel(); // the end of its input must not end it
    ASSERT_TRUE(waitForText(printer, out, "error: unknown command", false)) << out.constData();
    EXPECT_TRUE(out.contains("SN:STANDALONE1;"));
    EXPECT_TRUE(out.contains("sheets 3"));

    EXPECT_EQ(query(tcp, "udw.get_fw_rev;"), QByteArray("FW-TEST-1;"));
    ASSERT_TRUE(waitForText(printer, log, "command: udw.get_fw_rev;", true)) << log.constData();
    EXPECT_EQ(printer.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(printer.processId()), SIGTERM);
    ASSERT_TRUE(printer.waitForFinished(5000));
    EXPECT_EQ(printer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(printer.exitCode(), 0);
    log += printer.readAllStandardError();
    EXPECT_TRUE(log.contains("control: load-paper 3"));
    EXPECT_TRUE(log.endsWith("stopped\n"));
}

TEST(StandalonePrinter, RefusesBadArgumentsAndProfilesWithAReason) {
    const struct {
        QStringList args;
        const char* reason;
    } cases[] = {
        {{}, "--address IPV4 is required"},
        {{QStringLiteral("--address"), QStringLiteral("127.0.0.85"), QStringLiteral("--tcp-port"),
          QStringLiteral("0x")},
         "--tcp-port needs a port number"},
        {{QStringLiteral("--address"), QStringLiteral("no.such.address")}, "is not an IPv4 address"},
        {{QStringLiteral("--address"), QStringLiteral("127.0.0.85"), QStringLiteral("--profile"),
          QStringLiteral("/nonexistent/profile")},
         "/nonexistent/profile"},
        {{QStringLiteral("--bogus")}, "unknown option \"--bogus\""},
        {{QStringLiteral("--address")}, "--address needs a value"},
    };
    for (const auto& c : cases) {
        QProcess printer;
        printer.start(labtest::virtualPrinterBin(), c.args);
        ASSERT_TRUE(printer.waitForFinished(5000));
        EXPECT_NE(printer.exitCode(), 0);
        EXPECT_TRUE(printer.readAllStandardError().contains(c.reason)) << c.reason;
    }
    QProcess help;
    help.start(labtest::virtualPrinterBin(), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(5000));
    const QByteArray text = help.readAllStandardOutput();
    for (const char* item : {"--address IPV4", "load-paper", "cancel", "fault.keep-open", "flow-revision"})
        EXPECT_TRUE(text.contains(item)) << item;
}
