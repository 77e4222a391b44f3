// The window's responsiveness while the printer takes its time: the longest gap between two
// turns of the window's event loop (a zero-interval timer notes each turn) during a LAN poll of a
// printer whose SNMP agent is silent, a start-up with a saved LAN printer that is off, a
// nozzle-pattern wait and a LAN scan; and the start-up to the window's first paint against a
// plain Qt Widgets window, side by side. `--inline` runs the session on the window's thread, as
// before it had its own, for the comparison. bench/window-bench.sh runs it on the namespace LAN.

#include "app/WindowApp.h"
#include "functions/ServiceRules.h"
#include "link/PortSettings.h"
#include "link/UsbPrinterList.h"
#include "platform/fakes/FakeDesktop.h"
#include "platform/linux/NetInterfacesLinux.h"
#include "platform/linux/PingLinux.h"
#include "platform/linux/QtClock.h"
#include "sim/SystemClock.h"
#include "sim/VirtualUsbBus.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

QElapsedTimer sinceStart; // from the first line of main

// The longest gap between two turns of the event loop of the thread it lives on.
class StallMonitor {
public:
    StallMonitor() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
    }
    void start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        longestAt_ = 0;
        turns_ = 0;
        timer_.start();
    }
    double longestMs() const { return longest_ / 1e6; }
    // When the longest gap began, from start().
    double longestAtMs() const { return longestAt_ / 1e6; }
    qint64 turns() const { return turns_; }

private:
    void turn() {
        const qint64 now = clock_.nsecsElapsed();
        if (now - last_ > longest_) {
            longest_ = now - last_;
            longestAt_ = last_;
        }
        last_ = now;
        ++turns_;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 longestAt_ = 0;
    qint64 turns_ = 0;
};

// Runs the window's loop until `done` holds or `limitMs` passed; the time it ran.
double runUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if ((done && done()) || timer.elapsed() >= limitMs)
            loop.quit();
    });
    check.start(5);
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

bool writePortSetting(const QString& settingsPath, const PortSetting& setting) {
    QDir().mkpath(settingsPath);
    QSaveFile file(settingsPath + QStringLiteral("PortSetting.txt"));
    return file.open(QIODevice::WriteOnly) && file.write(portSettingFileBytes(setting)) >= 0 && file.commit();
}

// The window on the machine's clock, pinger and adapters; answers every message with OK. The
// USB bus is virtual: empty, or with one family printer for the nozzle pattern.
struct Bench {
    explicit Bench(bool withUsbPrinter) {
        if (withUsbPrinter) {
            printer = &usb.plug(QStringLiteral("/dev/usb/lp0"));
            printer->model().loadPaper(5);
        }
    }
    Platform platform() {
        return Platform{clock, events, dialogs, sounds, cursor, browser, usb, pinger, net};
    }

    QTemporaryDir folder;
    QString settingsPath = folder.path() + QStringLiteral("/wRT84Ref/");
    QtClock clock;
    QtEventPump events;
    ScriptedDialogs dialogs;
    FakeSounds sounds;
    FakeCursor cursor;
    FakeBrowser browser;
    sim::SystemClock printerClock;
    sim::VirtualUsbBus usb{printerClock};
    PingLinux pinger;
    NetInterfacesLinux net;
    sim::VirtualPrinter* printer = nullptr;
};

std::unique_ptr<WindowApp> openWindow(Bench& bench, bool threaded) {
    auto app = std::make_unique<WindowApp>(bench.platform(), bench.settingsPath);
    if (threaded)
        app->runSessionOnOwnThread();
    return app;
}

bool idle(WindowApp& app) {
    return !app.sessionThread.busy();
}

const char* modeName(bool threaded) {
    return threaded ? "own thread" : "inline (before)";
}

int pollBench(const QString& address, bool threaded) {
    Bench bench(false);
    writePortSetting(bench.settingsPath, {PortSetting::Port::Eth, address});
    auto app = openWindow(bench, threaded);
    StallMonitor monitor;
    app->window.show();
    runUntil([&] { return idle(*app); }, 30000);
    // The status page reads the printer's identity twice per poll.
    app->window.MainTabControl->setCurrentWidget(app->window.StatusTabPage);
    runUntil([&] { return idle(*app); }, 30000);
    monitor.start();
    const int seconds = qEnvironmentVariableIntValue("WINDOW_BENCH_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("WINDOW_BENCH_SECONDS")
                            : 10;
    runUntil({}, seconds * 1000);
    std::printf("LAN poll, status page shown, SNMP agent silent at %s, %s: longest stall %.1f ms over %d s "
                "(%lld turns)\n",
                qPrintable(address), modeName(threaded), monitor.longestMs(), seconds,
                static_cast<long long>(monitor.turns()));
    std::fflush(stdout);
    _exit(0); // the session may still be inside a poll: its end is not measured
}

int startupStallBench(const QString& address, bool threaded) {
    Bench bench(false);
    writePortSetting(bench.settingsPath, {PortSetting::Port::Eth, address});
    auto app = openWindow(bench, threaded);
    // From the show: the load step with its first contact follows it.
    StallMonitor monitor;
    monitor.start();
    app->window.show();
    runUntil({}, 5000);
    std::printf("start-up with the saved LAN printer %s off, %s: longest stall %.1f ms in the first 5 s "
                "(from %.1f ms after the show)\n",
                qPrintable(address), modeName(threaded), monitor.longestMs(), monitor.longestAtMs());
    std::fflush(stdout);
    _exit(0);
}

// One start in this process: the time from main to the window's first paint, printed alone.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            std::printf("%.3f\n", sinceStart.nsecsElapsed() / 1e6);
            std::fflush(stdout);
            _exit(0);
        }
        return false;
    }
    bool seen = false;
};

int startupChild(const QString& kind, const QString& address, bool threaded) {
    FirstPaint paint;
    if (kind == QLatin1String("plain")) {
        QWidget window;
        window.setFixedSize(819, 603);
        auto* label = new QLabel(QStringLiteral("Tarvelin wRT84 Servokit"), &window);
        label->move(20, 20);
        window.installEventFilter(&paint);
        window.show();
        return QApplication::exec();
    }
    Bench bench(false);
    writePortSetting(bench.settingsPath, {PortSetting::Port::Eth, address});
    const double beforeWindow = sinceStart.nsecsElapsed() / 1e6;
    auto app = openWindow(bench, threaded);
    std::fprintf(stderr, "window built in %.1f ms\n", sinceStart.nsecsElapsed() / 1e6 - beforeWindow);
    app->window.installEventFilter(&paint);
    app->window.show();
    return QApplication::exec();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int startupBench(const QString& address, bool threaded) {
    const int runs = qEnvironmentVariableIntValue("WINDOW_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("WINDOW_BENCH_RUNS")
                         : 11;
    // Two figures a start: from main to the first paint (in the child), and from the spawn of the
    // process to the paint reported (in this one), which adds the loading both share.
    struct Start {
        double inChild = -1;
        double fromSpawn = -1;
    };
    std::vector<double> plainInChild, plainFromSpawn, programInChild, programFromSpawn;
    auto once = [&](const QStringList& arguments) {
        QProcess child;
        QElapsedTimer spawn;
        spawn.start();
        child.start(QCoreApplication::applicationFilePath(), arguments);
        Start start;
        if (child.waitForReadyRead(60000))
            start.fromSpawn = spawn.nsecsElapsed() / 1e6;
        child.waitForFinished(60000);
        bool ok = false;
        const double ms = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
        start.inChild = ok ? ms : -1.0;
        return start;
    };
    QStringList app{QStringLiteral("startup-child"), QStringLiteral("app"), address};
    if (!threaded)
        app << QStringLiteral("--inline");
    const QStringList bare{QStringLiteral("startup-child"), QStringLiteral("plain"), address};
    for (int run = 0; run < runs; ++run) {
        // Side by side, the first of each pair alternating.
        const bool plainFirst = run % 2 == 0;
        const Start first = once(plainFirst ? bare : app);
        const Start second = once(plainFirst ? app : bare);
        const Start& plain = plainFirst ? first : second;
        const Start& program = plainFirst ? second : first;
        plainInChild.push_back(plain.inChild);
        plainFromSpawn.push_back(plain.fromSpawn);
        programInChild.push_back(program.inChild);
        programFromSpawn.push_back(program.fromSpawn);
    }
    const double p = median(plainInChild), w = median(programInChild);
    const double ps = median(plainFromSpawn), ws = median(programFromSpawn);
    std::printf(
        "start-up, saved LAN printer %s off, %s, medians of %d side by side:\n"
        "  main to first paint:    plain Qt window %.1f ms, the program's window %.1f ms, ratio %.2f\n"
        "  spawn to first paint:   plain Qt window %.1f ms, the program's window %.1f ms, ratio %.2f\n",
        qPrintable(address), modeName(threaded), runs, p, w, p > 0 ? w / p : 0.0, ps, ws,
        ps > 0 ? ws / ps : 0.0);
    return 0;
}

int nozzleBench(bool threaded) {
    Bench bench(true);
    writePortSetting(bench.settingsPath,
                     {PortSetting::Port::Usb, UsbPrinterList::entryText(QString::fromLatin1(
                                                  bench.printer->model().deviceIdString()))});
    auto app = openWindow(bench, threaded);
    bool ran = false;
    bool ended = false;
    QObject::connect(&app->session.service, &ServiceRoutines::runningChanged, &app->window,
                     [&](bool running) {
                         ran = ran || running;
                         ended = ran && !running;
                     });
    app->window.show();
    runUntil([&] { return idle(*app); }, 30000);
    app->window.DevIDPollTimer->stop();
    StallMonitor monitor;
    monitor.start();
    QElapsedTimer took;
    took.start();
    app->window.servicePage()->NozzlePatternButton_Click();
    runUntil([&] { return ended && idle(*app); }, 300000);
    std::printf("nozzle pattern on the in-process USB printer, %s: %s after %.1f s, longest stall %.1f ms, "
                "%lld messages answered\n",
                modeName(threaded), ended ? "ended" : "NOT ended", took.elapsed() / 1000.0,
                monitor.longestMs(), static_cast<long long>(bench.dialogs.shown.size()));
    std::fflush(stdout);
    _exit(ended ? 0 : 1);
}

int scanBench(const QStringList& printers, bool threaded) {
    Bench bench(false);
    writePortSetting(bench.settingsPath, {PortSetting::Port::Eth, printers.value(0)});
    auto app = openWindow(bench, threaded);
    bool started = false;
    bool ended = false;
    QObject::connect(&app->session.discovery, &Discovery::scanRunningChanged, &app->window,
                     [&](bool running) {
                         started = started || running;
                         ended = started && !running;
                     });
    app->window.show();
    runUntil([&] { return idle(*app); }, 30000);
    app->window.DevIDPollTimer->stop();
    app->window.printerSelectionPage()->BroadcastRadioButton->setChecked(true);
    StallMonitor monitor;
    monitor.start();
    QElapsedTimer took;
    took.start();
    app->window.printerSelectionPage()->EthScanButton_Click();
    runUntil([&] { return ended && idle(*app); }, 300000);
    const int listed = app->window.printerSelectionPage()->EthSelectComboBox->count();
    std::printf("LAN scan of %lld virtual printers, %s: %d listed after %.1f s, longest stall %.1f ms\n",
                static_cast<long long>(printers.size()), modeName(threaded), listed, took.elapsed() / 1000.0,
                monitor.longestMs());
    std::fflush(stdout);
    _exit(listed == printers.size() ? 0 : 1);
}

} // namespace

int main(int argc, char** argv) {
    sinceStart.start();
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool threaded = !arguments.removeAll(QStringLiteral("--inline")) &&
                          qEnvironmentVariableIntValue("WINDOW_BENCH_INLINE") == 0;
    const QString mode = arguments.value(0);
    if (mode == QLatin1String("poll") && arguments.size() == 2)
        return pollBench(arguments[1], threaded);
    if (mode == QLatin1String("startup-stall") && arguments.size() == 2)
        return startupStallBench(arguments[1], threaded);
    if (mode == QLatin1String("startup") && arguments.size() == 2)
        return startupBench(arguments[1], threaded);
    if (mode == QLatin1String("startup-child") && arguments.size() == 3)
        return startupChild(arguments[1], arguments[2], threaded);
    if (mode == QLatin1String("nozzle"))
        return nozzleBench(threaded);
    // Without arguments inside bench/scan-bench.sh's LAN, which names the printers.
    if (mode == QLatin1String("scan") || (mode.isEmpty() && qEnvironmentVariableIsSet("SCAN_BENCH_PRINTERS")))
        return scanBench(
            qEnvironmentVariable("SCAN_BENCH_PRINTERS").split(QLatin1Char(' '), Qt::SkipEmptyParts),
            threaded);
    std::fprintf(stderr,
                 "usage: window_bench poll ADDRESS | startup-stall ADDRESS | startup ADDRESS | nozzle | scan "
                 "[--inline]\n(see bench/window-bench.sh)\n");
    return 2;
}
