// The LAN scan against many virtual printers: every printer listed, and the time of the scan
// beyond its fixed 5-second probe, per printer. Started by bench/scan-bench.sh inside the
// program's namespace of a LAN it builds; the printers' addresses come in SCAN_BENCH_PRINTERS.

#include "tests/support/SessionHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <vector>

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
    // The session on the machine's own LAN and clock, in a scratch working folder.
    SessionHarness harness(false, LanSide::Real, TimeSide::Real);
    PrinterSession& session = harness.session();
    session.connection.choosePort(PortKind::Lan);

    std::vector<double> beyond;
    bool allListed = true;
    for (int run = 0; run < runs; ++run) {
        harness.op.shown.clear();
        QElapsedTimer timer;
        timer.start();
        session.discovery.Eth_ScanPrinters(lan::AddressTypeBroadcast);
        const double totalMs = timer.nsecsElapsed() / 1e6;
        QSet<QString> listed;
        for (const QString& entry : session.discovery.EthEntries)
            listed.insert(entry.section(QLatin1Char('>'), 1).trimmed());
        int missing = 0;
        for (const QString& address : printers)
            missing += listed.contains(address) ? 0 : 1;
        allListed = allListed && missing == 0 && listed.size() == printers.size();
        beyond.push_back(totalMs - 5000.0);
        std::printf("run %d: %lld printers, %lld listed, %d missing, scan %.0f ms, beyond the probe %.0f ms, "
                    "%.2f ms per printer\n",
                    run + 1, static_cast<long long>(printers.size()), static_cast<long long>(listed.size()),
                    missing, totalMs, totalMs - 5000.0, (totalMs - 5000.0) / printers.size());
    }
    std::sort(beyond.begin(), beyond.end());
    const double median = beyond[beyond.size() / 2];
    std::printf("%lld printers: median beyond the 5000 ms probe %.0f ms, %.2f ms per printer; %s\n",
                static_cast<long long>(printers.size()), median, median / printers.size(),
                allListed ? "every printer listed once" : "NOT every printer listed");
    return allListed ? 0 : 1;
}
