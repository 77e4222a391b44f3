// The LAN scan against many virtual printers: every printer listed, and the time of the scan
// beyond its fixed 5-second probe, per printer. Started by bench/scan-bench.sh inside the
// program's namespace of a LAN it builds; the printers' addresses come in SCAN_BENCH_PRINTERS.
// With SCAN_BENCH_SILENT=N the LAN also has N hosts that answer the probe but never the family
// check, and the scan is to end within 3 s of its probe.
//
// `scan_bench --answer-probes` is such a crowd: it answers every probe from each address of its
// namespace, and nothing else, until it is stopped.

#include "net/IpTextRules.h"
#include "net/SnmpMessage.h"
#include "net/SnmpSocket.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/SessionHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The namespace's count of UDP datagrams dropped for a full receive queue (RcvbufErrors).
long long receiveQueueDrops() {
    QFile file(QStringLiteral("/proc/net/snmp"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QList<QByteArray> names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("Udp: "))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (names.isEmpty()) {
            names = fields;
            continue;
        }
        const qsizetype at = names.indexOf("RcvbufErrors");
        return at > 0 && at < fields.size() ? fields[at].toLongLong() : -1;
    }
    return -1;
}

// Answers each probe from every IPv4 address of its namespace but the loopback's; never anything
// else.
int answerProbes() {
    std::vector<in_addr> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* a = list; a; a = a->ifa_next) {
            if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET && !(a->ifa_flags & IFF_LOOPBACK))
                addresses.push_back(reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr);
        }
        ::freeifaddrs(list);
    }
    const int count = int(addresses.size());
    const int listen = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(SnmpMessage::AgentPort);
    if (::bind(listen, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        std::perror("scan_bench: bind");
        return 1;
    }
    const QByteArray probe = SnmpMessage::discoveryRequest("public");
    std::printf("answering probes from %d addresses\n", count);
    std::fflush(stdout);
    for (;;) {
        char buffer[2048];
        sockaddr_in prober{};
        socklen_t size = sizeof prober;
        const ssize_t n =
            ::recvfrom(listen, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&prober), &size);
        if (n != probe.size() || QByteArray(buffer, int(n)) != probe)
            continue; // a family check: silence
        QByteArray answer = probe;
        answer[13] = char(0xA2); // the probe as a GetResponse with its request id
        int answered = 0;
        for (int i = 0; i < count; ++i) {
            // A burst may fill the queue toward the scanner for a moment: such an answer goes again.
            bool sent = false;
            for (int attempt = 0; attempt < 100 && !sent; ++attempt) {
                sent = ownnet::sendFrom(listen, addresses[size_t(i)], prober, answer);
                if (!sent && errno != ENOBUFS && errno != EAGAIN)
                    break;
                if (!sent)
                    ::usleep(200);
            }
            answered += sent ? 1 : 0;
        }
        std::printf("silent hosts: a probe answered from %d of %d addresses\n", answered, count);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--answer-probes") == 0)
        return answerProbes();
    QCoreApplication application(argc, argv);
    const int silent = qEnvironmentVariableIntValue("SCAN_BENCH_SILENT");
    const QStringList printers =
        qEnvironmentVariable("SCAN_BENCH_PRINTERS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int runs = qEnvironmentVariableIntValue("SCAN_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("SCAN_BENCH_RUNS")
                         : 3;
    if (printers.isEmpty()) {
        std::fprintf(stderr, "scan_bench: run it through bench/scan-bench.sh\n");
        return 2;
    }
    // SCAN_BENCH_QUEUE=N: the sockets ask for a receive queue of N bytes (212992: a desktop's
    // maximum) instead of the program's own request.
    if (qEnvironmentVariableIntValue("SCAN_BENCH_QUEUE") > 0)
        SnmpSocket::requestedReceiveQueueBytes = qEnvironmentVariableIntValue("SCAN_BENCH_QUEUE");
    // The session on the machine's own LAN and clock, in a scratch working folder.
    SessionHarness harness(false, LanSide::Real, TimeSide::Real);
    PrinterSession& session = harness.session();
    session.connection.choosePort(PortKind::Lan);

    std::vector<double> beyond;
    bool allListed = true;
    for (int run = 0; run < runs; ++run) {
        harness.op.shown.clear();
        const long long dropsBefore = receiveQueueDrops();
        QElapsedTimer timer;
        timer.start();
        session.discovery.Eth_ScanPrinters(lan::AddressTypeBroadcast);
        const double totalMs = timer.nsecsElapsed() / 1e6;
        QSet<QString> listed;
        for (const QString& entry : session.discovery.EthEntries)
            listed.insert(lan::entryAddress(entry));
        const long long drops = receiveQueueDrops() - dropsBefore;
        int missing = 0;
        for (const QString& address : printers)
            missing += listed.contains(address) ? 0 : 1;
        allListed = allListed && missing == 0 && listed.size() == printers.size();
        beyond.push_back(totalMs - 5000.0);
        std::printf(
            "run %d: %lld printers among %d silent hosts, %lld listed, %d missing, %lld datagrams dropped "
            "for a full queue, scan %.0f ms, beyond the probe %.0f ms, %.2f ms per printer\n",
            run + 1, static_cast<long long>(printers.size()), silent, static_cast<long long>(listed.size()),
            missing, drops, totalMs, totalMs - 5000.0, (totalMs - 5000.0) / printers.size());
    }
    std::sort(beyond.begin(), beyond.end());
    const double median = beyond[beyond.size() / 2];
    // Among silent hosts the goal is the probe and 3 s; without them the time per printer tells.
    const bool inTime = silent == 0 || beyond.back() <= 3000.0;
    std::printf(
        "%lld printers among %d silent hosts: median beyond the 5000 ms probe %.0f ms (slowest %.0f ms), "
        "%.2f ms per printer; %s%s\n",
        static_cast<long long>(printers.size()), silent, median, beyond.back(), median / printers.size(),
        allListed ? "every printer listed once" : "NOT every printer listed",
        silent == 0 ? ""
        : inTime    ? ", within the probe and 3 s"
                    : ", NOT within the probe and 3 s");
    return allListed && inTime ? 0 : 1;
}
