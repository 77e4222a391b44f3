// The LAN scan against many virtual printers: every printer listed, and the time of the scan
// beyond its fixed 5-second probe, per printer. Started by bench/scan-bench.sh inside the
// program's namespace of a LAN it builds; the printers' addresses come in SCAN_BENCH_PRINTERS.

#include "net/IpTextRules.h"
#include "net/SnmpSocket.h"
#include "tests/support/SessionHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstdio>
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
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
        std::printf("run %d: %lld printers, %lld listed, %d missing, %lld datagrams dropped for a full queue, "
                    "scan %.0f ms, beyond the probe %.0f ms, %.2f ms per printer\n",
                    run + 1, static_cast<long long>(printers.size()), static_cast<long long>(listed.size()),
                    missing, drops, totalMs, totalMs - 5000.0, (totalMs - 5000.0) / printers.size());
    }
    std::sort(beyond.begin(), beyond.end());
    const double median = beyond[beyond.size() / 2];
    std::printf("%lld printers: median beyond the 5000 ms probe %.0f ms, %.2f ms per printer; %s\n",
                static_cast<long long>(printers.size()), median, median / printers.size(),
                allListed ? "every printer listed once" : "NOT every printer listed");
    return allListed ? 0 : 1;
}
