// What a replay of a long recording costs in memory: a recording of about 100 MB (a day's
// watch of a printer: device-ID readings as its state changes, the status queries, routines)
// written to a scratch file, loaded for the virtual printer to play, and the process's peak
// resident memory before and after, per byte of the file. No window, no network.
//
// Usage: replay_memory_bench [MEGABYTES]   (default 100)

#include "platform/TrafficRecord.h"
#include "sim/Replay.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

long peakResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One round of a watched printer: a reading, the queries of the status page, a routine's flow.
QByteArray round(qint64 ms, qint64 n) {
    const QByteArray t = QByteArray::number(ms);
    const QByteArray state = QByteArray::number(n % 97).rightJustified(2, '0');
    return t +
           " usb id MFG:Tarvelin;MDL:wRT84;CMD:PCL3GUI,PJL;CLS:PRINTER;DES:Tarvelin wRT84 service inkjet "
           "printer;SN:TV84A0012345;S:038000800001002100" +
           state +
           "100000012000000310000503200005033000050340000500000;Z:0102,0500000000000000,1700010000,"
           "1800000000;\n" +
           t + " usb query nca.get_ip_addr ETH0;\n" + t + " usb reply 192.168.1.84;\n" + t +
           " usb cmd fm.push_value 2;fm.push_value 0;fm.push_value 0;fm.push_value 0;fm.flow 451;fm.pop;\n" +
           t + " usb query fm.get_variable 343;\n" + t + " usb reply " + QByteArray::number(81950 + n) +
           ";\n" + t + " usb query ds2.get 70197;\n" + t + " usb reply " + QByteArray::number(n % 5) + ";\n";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.rec"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.write(traffic::header());
        qint64 n = 0;
        while (file.size() < megabytes * 1024 * 1024)
            file.write(round(n * 1000, n)), ++n;
    }
    const qint64 bytes = QFile(path).size();
    const long before = peakResidentKiB();
    QString error;
    const std::unique_ptr<sim::Replay> replay = sim::Replay::fromFile(path, false, &error);
    const long after = peakResidentKiB();
    if (!replay) {
        std::fprintf(stderr, "replay_memory_bench: %s\n", qPrintable(error));
        return 1;
    }
    const double perByte = double(after - before) * 1024.0 / double(bytes);
    std::printf(
        "recording %.1f MB: peak resident memory %.1f MB before loading, %.1f MB after: %.0f MB for the "
        "replay, %.2f bytes a byte of the file\n",
        bytes / 1e6, before * 1024 / 1e6, after * 1024 / 1e6, (after - before) * 1024 / 1e6, perByte);
    return 0;
}
