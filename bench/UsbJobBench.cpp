// The 4 MB embedded print job over USB, inside the USB lab's virtual machine (tests/usblab): the
// program's writer (the USB transport's print job through the kernel's printer driver) against a plain
// loop of 64 KiB writes to the same /dev/usb/lp0, alternating, medians and their ratio. Run by
// `ctest -L usbbench` or bench/usb-job-bench.sh; outside the VM it exits 77.

#include "resources/printjob/EmbeddedPrintJob.h"
#include "tests/support/SessionHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

const char lpPath[] = "/dev/usb/lp0";

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What anyone would write first: open, 64 KiB at a time, close.
bool plainLoop(const QByteArray& job) {
    const int fd = ::open(lpPath, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const qsizetype piece = 64 * 1024;
    qsizetype sent = 0;
    while (sent < job.size()) {
        const ssize_t n = ::write(fd, job.constData() + sent, size_t(qMin(piece, job.size() - sent)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += n;
    }
    ::close(fd);
    return sent == job.size();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("USBLAB_GADGET")) {
        std::fprintf(stderr,
                     "usb_job_bench: runs inside the USB lab's virtual machine (bench/usb-job-bench.sh)\n");
        return 77;
    }
    const int runs = qMax(5, qEnvironmentVariableIntValue("USB_JOB_BENCH_RUNS"));
    const QByteArray job = printjob::embeddedJob(printjob::ColourBarsResourceId);

    SessionHarness harness = SessionHarness::onMachineUsb();
    PrinterSession& session = harness.session();
    const ScriptedOperator& op = harness.op;
    UsbTransport& transport = session.usb;
    transport.EnumerateMultiUSBPorts(true);
    if (transport.USBPrinterList.size() != 1) {
        std::fprintf(stderr, "usb_job_bench: the lab's printer is not listed\n");
        return 1;
    }
    transport.USB_PrinterSelectionChanged(0, transport.USBPrinterList[0]);

    auto programJob = [&] {
        if (session.connection.sendPrintJob(job).ok())
            return true;
        std::fprintf(stderr, "usb_job_bench: the program's job failed: %s\n",
                     op.shown.isEmpty() ? "(no message)" : qPrintable(op.shown.last().text));
        return false;
    };
    auto plainJob = [&] {
        if (plainLoop(job))
            return true;
        std::fprintf(stderr, "usb_job_bench: the plain loop failed\n");
        return false;
    };
    // One round of each unmeasured: the job's pages come in from the shared file system once.
    if (!programJob() || !plainJob())
        return 1;

    std::vector<double> program;
    std::vector<double> plain;
    std::printf("%d bytes, %d runs of each, alternating (the first of a pair swaps each run)\n\n"
                "| run | program ms | plain loop ms |\n|---|---|---|\n",
                int(job.size()), runs);
    auto timed = [](auto&& action, std::vector<double>& into) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = action();
        into.push_back(timer.nsecsElapsed() / 1e6);
        return ok;
    };
    for (int i = 0; i < runs; ++i) {
        const bool ok = i % 2 == 0 ? timed(programJob, program) && timed(plainJob, plain)
                                   : timed(plainJob, plain) && timed(programJob, program);
        if (!ok)
            return 1;
        std::printf("| %d | %.1f | %.1f |\n", i + 1, program.back(), plain.back());
        std::fflush(stdout);
    }
    // The ratio within each pair as well: the two runs of a pair meet the same load on the host.
    std::vector<double> pairRatios;
    for (int i = 0; i < runs; ++i)
        pairRatios.push_back(program[i] / plain[i]);
    const double mb = job.size() / 1e6;
    std::printf("\n| | program | plain loop | ratio |\n|---|---|---|---|\n"
                "| median ms | %.1f | %.1f | %.3f |\n| MB/s | %.2f | %.2f | |\n"
                "| median of the pairs' ratios | | | %.3f |\n",
                median(program), median(plain), median(program) / median(plain), mb / (median(program) / 1e3),
                mb / (median(plain) / 1e3), median(pairRatios));
    return 0;
}
