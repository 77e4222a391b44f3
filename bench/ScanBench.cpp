// The LAN scan against many virtual printers: every printer listed, and the time of the scan
// beyond its fixed 5-second probe, per printer. Started by bench/scan-bench.sh inside the
// program's namespace of a LAN it builds; the printers' addresses come in SCAN_BENCH_PRINTERS.

#include "app/Form1.h"
#include "platform/fakes/FakeDesktop.h"
#include "platform/linux/NetInterfacesLinux.h"
#include "platform/linux/PingLinux.h"
#include "platform/linux/QtDesktop.h"
#include "sim/VirtualUsbBus.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList printers =
        qEnvironmentVariable("SCAN_BENCH_PRINTERS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int runs = qEnvironmentVariableIntValue("SCAN_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("SCAN_BENCH_RUNS")
                         : 3;
    if (printers.isEmpty()) {
        std::fprintf(stderr, "scan_bench: run it through bench/scan-bench.sh\n");
        return 2;
    }
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());

    QtClock clock;
    FakeEventPump events;
    ScriptedDialogs dialogs;
    FakeSounds sounds;
    FakeCursor cursor;
    FakeBrowser browser;
    sim::VirtualUsbBus usb{clock};
    PingLinux pinger;
    NetInterfacesLinux net;
    Form1 form(Platform{clock, events, dialogs, sounds, cursor, browser, usb, pinger, net});
    form.EthRadioButton->setChecked(true);
    form.App_ShowPortConnectionLogo(false);
    form.BroadcastRadioButton->setChecked(true);

    std::vector<double> beyond;
    bool allListed = true;
    for (int run = 0; run < runs; ++run) {
        dialogs.shown.clear();
        QElapsedTimer timer;
        timer.start();
        form.Eth_ScanPrinters();
        const double totalMs = timer.nsecsElapsed() / 1e6;
        QSet<QString> listed;
        for (int i = 0; i < form.EthSelectComboBox->count(); ++i)
            listed.insert(form.EthSelectComboBox->itemText(i).section(QLatin1Char('>'), 1).trimmed());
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
