// The fleet poll's figures (nothing here is a test). Printers are one wrt84-virtual-printer
// --printers N process on loopback addresses 127.20.x.y (no root needed), asked over one UDP socket.
//
//   fleet_bench round [N]          a fleet round of N (1000) against a plain pipelined loop of
//                                  the same GetRequests (send all, then read all), medians of 5;
//                                  then the round with every tenth printer off
//   fleet_bench scaling N...       round time, CPU time and resident memory of the monitor for each
//                                  count (rounds with the database written, medians of 3)
//   fleet_bench year [N]           a simulated year of history for N (1000) printers: database
//                                  size, time to write it, resident memory with the snapshot and
//                                  one printer's year loaded
//
// The virtual printer's executable: $WRT84_VIRTUAL_PRINTER or the build's.

#include "BuildSettings.h"
#include "fleet/FleetMonitor.h"
#include "net/SnmpMessage.h"
#include "sim/SystemClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace fleet;

namespace {

constexpr quint16 SnmpPort = 29161;
const QString FirstAddress = QStringLiteral("127.20.0.1");

QString addressOf(int i) {
    return QStringLiteral("127.20.%1.%2").arg((i + 1) / 256).arg((i + 1) % 256);
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The file and its write-ahead log, which holds the latest commits until a checkpoint.
qint64 databaseBytes(const QString& file) {
    return QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

struct Printers {
    QTemporaryDir logDir;
    QProcess process;
    explicit Printers(int count) {
        const QString bin = qEnvironmentVariable("WRT84_VIRTUAL_PRINTER", QStringLiteral(VIRTUAL_PRINTER));
        // Their log, a line per datagram, goes to a file: a pipe nobody reads would stall them.
        process.setStandardErrorFile(logDir.filePath(QStringLiteral("printers.log")));
        process.start(bin, {QStringLiteral("--address"), FirstAddress, QStringLiteral("--printers"),
                            QString::number(count), QStringLiteral("--snmp-port"), QString::number(SnmpPort),
                            QStringLiteral("--tcp-port"), QString::number(SnmpPort),
                            QStringLiteral("--no-broadcast")});
        QFile log(logDir.filePath(QStringLiteral("printers.log")));
        for (int i = 0; i < 400 && !(log.open(QIODevice::ReadOnly) && log.readAll().contains("serving"));
             ++i) {
            log.close();
            process.waitForFinished(50);
        }
        if (process.state() != QProcess::Running) {
            std::fprintf(stderr, "fleet_bench: the virtual printers did not start\n");
            std::exit(2);
        }
    }
    ~Printers() {
        process.terminate();
        process.waitForFinished();
    }
    void control(const QString& line) {
        process.write(line.toLatin1() + '\n');
        while (!process.canReadLine() && process.waitForReadyRead(10000)) {
        }
        process.readLine();
    }
};

QList<PollTarget> targets(int count) {
    QList<PollTarget> list;
    for (int i = 0; i < count; ++i)
        list.append({addressOf(i), QString()});
    return list;
}

// Send all, then read all: the floor that the round is measured against.
double pipelinedMs(Clock& clock, DatagramPort& port, int count) {
    const QByteArray request = SnmpMessage::deviceIdRequest(QByteArray(BuildSettings::snmpCommunity));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        while (port.send(addressOf(i), SnmpPort, request) == SendResult::WouldBlock)
            port.receive(1);
    int received = 0;
    while (received < count && timer.elapsed() < 5000)
        if (port.receive(100))
            ++received;
    (void)clock;
    return double(timer.nsecsElapsed()) / 1e6;
}

int roundBench(int count) {
    Printers printers(count);
    sim::SystemClock clock;
    QString fault;
    auto port = openUdpPort(clock, QStringLiteral("127.0.0.1"), fault);
    if (!port) {
        std::fprintf(stderr, "fleet_bench: %s\n", qPrintable(fault));
        return 2;
    }
    PollSettings settings;
    settings.port = SnmpPort;
    FleetPoll poll(clock, *port, settings);
    const QList<PollTarget> all = targets(count);
    poll.round(all); // warm up: the printers' first answers build their strings
    pipelinedMs(clock, *port, count);
    QList<double> rounds, plain;
    int answered = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const RoundOutcome outcome = poll.round(all);
        rounds << double(timer.nsecsElapsed()) / 1e6;
        answered = outcome.stats.answered;
        plain << pipelinedMs(clock, *port, count);
    }
    std::printf("| %d printers answering | fleet round %.1f ms (answered %d) | pipelined loop %.1f ms | "
                "ratio %.2f |\n",
                count, median(rounds), answered, median(plain), median(rounds) / median(plain));
    for (int i = 0; i < count; i += 10)
        printers.control(QStringLiteral("at %1 power-off").arg(i + 1));
    QList<double> silentRounds;
    int silent = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const RoundOutcome outcome = poll.round(all);
        silentRounds << double(timer.nsecsElapsed()) / 1e6;
        silent = outcome.stats.silent;
    }
    std::printf("| %d printers, %d silent | fleet round %.1f ms | answering round + one deadline %.1f ms |\n",
                count, silent, median(silentRounds), median(rounds) + settings.deadlineMs);
    return 0;
}

int scalingBench(const QList<int>& counts) {
    std::printf("| printers | round (ms) | CPU per round (ms) | CPU at a 60 s interval | resident (MB) | "
                "database (kB) |\n");
    std::printf("|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    for (int count : counts) {
        // Each count in a process of its own, so that its memory is its own.
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("scaling-one"), QString::number(count)});
        child.waitForFinished(-1);
    }
    return 0;
}

int scalingOne(int count) {
    Printers printers(count);
    sim::SystemClock clock;
    SystemCalendar calendar;
    QString fault;
    auto port = openUdpPort(clock, QStringLiteral("127.0.0.1"), fault);
    QTemporaryDir dir;
    FleetDatabase db;
    if (!port || db.open(dir.filePath(QStringLiteral("fleet.db")))) {
        std::fprintf(stderr, "fleet_bench: cannot open the socket or the database\n");
        return 2;
    }
    FleetSettings settings;
    settings.poll.port = SnmpPort;
    FleetRegistry registry(db);
    QList<ImportRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QString(), addressOf(i), {}});
    registry.import(rows, JoinSource::Csv, calendar.nowUtc());
    FleetMonitor monitor(db, clock, calendar, *port, settings);
    monitor.runRound(true); // joins every printer
    QList<double> times, cpu;
    for (int run = 0; run < 3; ++run) {
        const double before = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        monitor.runRound(true);
        times << double(timer.nsecsElapsed()) / 1e6;
        cpu << (cpuSeconds() - before) * 1000;
    }
    const double cpuMs = median(cpu);
    std::printf("| %d | %.1f | %.1f | %.3f %% | %.1f | %lld |\n", count, median(times), cpuMs, cpuMs / 600.0,
                residentMegabytes(), databaseBytes(db.file()) / 1024);
    std::fflush(stdout);
    return 0;
}

// A year of one office's printers: each day a printing episode and back to idle (two episodes),
// supply readings at each round that saw a change (a cartridge one percent lower every other day
// in turn) and the daily reading, a page count a week, an alert and its all-clear a month.
int yearBench(int count) {
    QTemporaryDir dir;
    FleetDatabase db;
    const QString file = dir.filePath(QStringLiteral("fleet.db"));
    if (db.open(file))
        return 2;
    FleetRegistry registry(db);
    FleetHistory history(db);
    const QDateTime start(QDate(2026, 1, 1), QTime(7, 0), Qt::UTC);
    QList<ImportRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("TV84Y%1").arg(i, 7, 10, QLatin1Char('0')), addressOf(i), {}});
    registry.import(rows, JoinSource::Csv, start);
    const Reading base =
        decodeReading(u"MFG:Tarvelin;MDL:wRT84;SN:X;S:"
                      u"03800080000100210001100000012000000310000503200005033000050340000500000;");
    QList<Reading> last(count, base);
    QElapsedTimer timer;
    timer.start();
    for (int day = 0; day < 365; ++day) {
        const QDateTime morning = start.addDays(day);
        db.transaction([&] {
            for (int i = 0; i < count; ++i) {
                const QString serial = rows[i].serial;
                Reading printing = last[i];
                printing.state = 2;
                printing.stateText = QStringLiteral("PRINTING JOB");
                if (day % 2 == 0) {
                    CartridgeReading& c = printing.cartridges[std::size_t((day / 2) % 4)];
                    c.level = qMax(0, *c.level - 1);
                }
                history.noteReading(serial, last[i], printing, morning.addSecs(3600));
                Reading idle = printing;
                idle.state = 0;
                idle.stateText = QStringLiteral("IDLE");
                history.noteReading(serial, printing, idle, morning.addSecs(3660));
                last[i] = idle;
                if (day % 7 == 0)
                    history.notePageCount(serial, 1000 + day * 40, morning.addSecs(4000));
                if (day % 30 == 0) {
                    Alert alert;
                    alert.serial = serial;
                    alert.kind = AlertKind::LowLevel;
                    alert.subject = QStringLiteral("K");
                    alert.detail = QStringLiteral("cartridge K at 9 %");
                    alert.raised = morning.addSecs(3600);
                    if (const auto id = history.raiseAlert(alert))
                        history.clearAlert(*id, morning.addSecs(7200));
                }
            }
            return true;
        });
    }
    const double writeSeconds = double(timer.elapsed()) / 1000;
    db.vacuum();
    const double before = residentMegabytes();
    const QList<FleetPrinter> printers = registry.printers();
    const QList<SupplyReading> year = history.supplies(rows[0].serial);
    const QList<StateEpisode> episodes = history.episodes(rows[0].serial);
    std::printf(
        "| %d printers, a year | database %.1f MB | written in %.0f s | resident %.1f MB (%.1f before "
        "loading %lld printers, %lld readings and %lld episodes of one) |\n",
        count, double(databaseBytes(file)) / 1e6, writeSeconds, residentMegabytes(), before,
        qlonglong(printers.size()), qlonglong(year.size()), qlonglong(episodes.size()));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == QLatin1String("round"))
        return roundBench(args.value(1, QStringLiteral("1000")).toInt());
    if (mode == QLatin1String("scaling")) {
        QList<int> counts;
        for (const QString& n : args.mid(1))
            counts << n.toInt();
        if (counts.isEmpty())
            counts = {10, 100, 1000, 5000};
        return scalingBench(counts);
    }
    if (mode == QLatin1String("scaling-one"))
        return scalingOne(args.value(1).toInt());
    if (mode == QLatin1String("year"))
        return yearBench(args.value(1, QStringLiteral("1000")).toInt());
    std::fprintf(stderr, "usage: fleet_bench round [N] | scaling [N...] | year [N]\n");
    return 2;
}
