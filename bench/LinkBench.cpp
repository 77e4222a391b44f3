// Benchmarks of the printer link on the namespace LAN: the whole cost of one LAN command (ping,
// SNMP device ID, TCP connect, send, close) and of one query, medians of many; and a 4 MB print
// job sent by the TCP transport's print job against a plain socket copy of the same bytes to the same sink.
// Run it as root; it starts its own lab (tests/lab/netns-lab.sh) and runs itself inside it.

#include "platform/linux/PingLinux.h"
#include "tests/support/SessionHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

template <typename F> std::vector<double> timeRuns(int runs, F&& action) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        action();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

sockaddr_in endpoint(const QString& address, quint16 port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address.toLatin1().constData(), &a.sin_addr);
    return a;
}

// Takes connections on address:9100 and reads each to its end: the sink of both job senders.
int runSink(const QString& address) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in bound = endpoint(address, 9100);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 ||
        ::listen(listener, 8) != 0)
        return 1;
    std::printf("sink ready\n");
    std::fflush(stdout);
    static char buffer[1 << 16];
    for (;;) {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        while (::recv(connection, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(connection);
    }
}

bool plainCopy(const QString& address, const QByteArray& job) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in peer = endpoint(address, 9100);
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
    for (qsizetype sent = 0; ok && sent < job.size();) {
        const ssize_t n = ::send(fd, job.constData() + sent, size_t(job.size() - sent), MSG_NOSIGNAL);
        ok = n > 0;
        sent += n;
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    return ok;
}

int runInsideLab() {
    // The session on the machine's own LAN and clock, in a scratch working folder.
    SessionHarness harness(false, LanSide::Real, TimeSide::Real);
    PrinterSession& session = harness.session();
    PingLinux pinger;

    const QString printer = env("WRT84_LAB_PRINTER1");
    pinger.ping(printer, 2000); // ARP first
    session.connection.chooseLanPrinter(printer);
    session.connection.choosePort(PortKind::Lan);
    session.status.Printer_GetPrinterName(true); // the family check of every command reads this
    const int runs = qEnvironmentVariableIntValue("LINK_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("LINK_BENCH_RUNS")
                         : 50;

    int refused = 0;
    const std::vector<double> command = timeRuns(runs, [&] {
        if (!session.channel.Printer_SendCommand("fm.pop;"))
            ++refused;
    });
    QString reply;
    int empty = 0;
    const std::vector<double> query = timeRuns(runs, [&] {
        session.channel.Printer_GetResponse(reply, 128, "udw.get_fw_rev;");
        if (reply.isEmpty())
            ++empty;
    });
    std::printf("LAN command (ping, SNMP device ID, TCP connect, send, close): median %.2f ms over %d runs "
                "(%d refused)\n",
                median(command), runs, refused);
    std::printf("LAN query (ping, TCP connect, send, reply, close): median %.2f ms over %d runs (%d empty)\n",
                median(query), runs, empty);

    // The job sink: on a second address of the printer's namespace, so the bytes cross the LAN.
    const QString sinkAddress = QStringLiteral("10.84.0.21");
    QProcess::execute(QStringLiteral("ip"),
                      {QStringLiteral("-n"), env("WRT84_LAB_PRINTER_NETNS1"), QStringLiteral("addr"),
                       QStringLiteral("add"), sinkAddress + QStringLiteral("/24"), QStringLiteral("dev"),
                       QStringLiteral("eth0")});
    QProcess sink;
    sink.start(QStringLiteral("ip"),
               {QStringLiteral("netns"), QStringLiteral("exec"), env("WRT84_LAB_PRINTER_NETNS1"),
                QCoreApplication::applicationFilePath(), QStringLiteral("--sink"), sinkAddress});
    if (!sink.waitForReadyRead(10000)) {
        std::printf("the job sink did not start\n");
        return 1;
    }
    pinger.ping(sinkAddress, 2000);
    QByteArray job(4 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < job.size(); ++i)
        job[i] = char(i * 131 + (i >> 10));
    session.connection.chooseLanPrinter(sinkAddress);
    std::vector<double> program, plain;
    for (int i = 0; i < 20; ++i) {
        plain.push_back(timeRuns(1, [&] { plainCopy(sinkAddress, job); })[0]);
        program.push_back(timeRuns(1, [&] { session.connection.sendPrintJob(job); })[0]);
    }
    sink.kill();
    sink.waitForFinished();
    std::printf("4 MB print job: the program's TCP job median %.2f ms, plain socket copy median %.2f ms, "
                "ratio %.2f\n",
                median(program), median(plain), median(program) / median(plain));
    for (const MessageRequest& box : harness.op.shown)
        std::printf("message shown: %s\n", qPrintable(box.text));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--sink")
        return runSink(QString::fromLatin1(argv[2]));
    if (qEnvironmentVariableIsSet("WRT84_LAB_NETNS"))
        return runInsideLab();
    QProcess lab;
    lab.setProcessChannelMode(QProcess::ForwardedChannels);
    lab.start(QStringLiteral(WRT84_LAB_SCRIPT),
              {QStringLiteral("run"), QStringLiteral("--printer-bin"),
               QStringLiteral(WRT84_VIRTUAL_PRINTER_BIN), QStringLiteral("--printers"), QStringLiteral("1"),
               QStringLiteral("--"), QCoreApplication::applicationFilePath()});
    lab.waitForFinished(-1);
    return lab.exitCode();
}
