// The printer side of a USB printer gadget: reads what the host sends on the gadget's device
// (/dev/g_printer0), feeds the virtual printer and writes its replies back. Used inside the USB
// lab's virtual machine, where the kernel's printer driver talks to this program through a real
// USB stack.

#include "platform/ProgramOptions.h"
#include "platform/linux/QtClock.h"
#include "sim/VirtualPrinter.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// This one table drives both parseCommandLine and the help text, so a new option is added here and
// then read by its name in main.
const QList<ProgramOption> options = {
    {QStringLiteral("--device"), QStringLiteral("PATH"),
     QStringLiteral("the gadget's device node (/dev/g_printer0)")},
    {QStringLiteral("--serial"), QStringLiteral("SN"), QStringLiteral("the printer's serial number")},
    {QStringLiteral("--record"), QStringLiteral("FILE"),
     QStringLiteral("append every byte received to FILE")},
    {QStringLiteral("--drain"), QString(),
     QStringLiteral("take the bytes and drop them, playing no printer (benchmarks)")},
    {QStringLiteral("--control"), QStringLiteral("FIFO"),
     QStringLiteral("make FIFO and take lines there: \"stop-after N\" reads N more bytes, then stops reading "
                    "(a printer that no longer takes data); \"read\" reads again")},
    {QStringLiteral("--print-device-id"), QString(), QStringLiteral("print the device-ID string and exit")},
};

void usage(FILE* stream) {
    printText(stream,
              programHelpText(
                  QStringLiteral("wrt84-gadget-printer --device PATH [--serial SN] [--record FILE] "
                                 "[--control FIFO] [--drain]\n"
                                 "       wrt84-gadget-printer --print-device-id [--serial SN]"),
                  QStringLiteral("Plays a wRT84 printer on a USB printer gadget's device node; logs each\n"
                                 "command to standard error."),
                  options));
}

// One write may take only part of the buffer, so the rest is offered again from `done` until
// nothing is left. A signal (EINTR) only repeats the attempt; any other error, or a write that
// takes nothing, returns false with an unknown share already sent. Empty input succeeds without a
// write.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Applies the control lines complete so far: the count of bytes after which reading stops.
void takeControl(int fd, QByteArray& pending, qint64 received, qint64& readLimit) {
    char chunk[256];
    ssize_t n;
    // Ends when the FIFO is empty, because the descriptor is non-blocking and read then returns
    // -1. With a blocking descriptor the whole printer loop would hang here.
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        pending.append(chunk, int(n));
    // Only text up to a newline is acted on. A half-written line stays in `pending`, which the
    // caller keeps between calls, until its end arrives.
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end).trimmed();
        pending.remove(0, end + 1);
        bool ok = line == "read";
        if (ok) {
            readLimit = std::numeric_limits<qint64>::max();
        } else if (line.startsWith("stop-after ")) {
            // The 11 skipped characters are "stop-after " with its blank. The count starts at the
            // bytes taken so far: with 5000 received, "stop-after 100" sets the limit to 5100. A
            // negative or unreadable number leaves the limit as it was, and the line is logged as
            // not understood.
            const qint64 more = line.mid(11).toLongLong(&ok);
            ok = ok && more >= 0;
            if (ok)
                readLimit = received + more;
        }
        std::fprintf(stderr, "control: %s%s\n", line.constData(), ok ? "" : " (not understood)");
    }
}

} // namespace

int main(int argc, char** argv) {
    // Needed for arguments() only; the event loop is never started, since the poll loop below does
    // all the waiting. The exit status is 2 for a bad command line and 1 when the device, a file
    // or the loop fails.
    QCoreApplication application(argc, argv);
    const ParsedCommandLine command = parseCommandLine(application.arguments().mid(1), options);
    switch (command.action) {
    case ParsedCommandLine::Action::Help:
        usage(stdout);
        return 0;
    case ParsedCommandLine::Action::Version:
        printText(stdout, programVersionText(QStringLiteral("wrt84-gadget-printer")));
        return 0;
    case ParsedCommandLine::Action::Error:
        printText(stderr, QStringLiteral("wrt84-gadget-printer: %1 (see --help)\n").arg(command.error));
        return 2;
    case ParsedCommandLine::Action::Run:
        break;
    }
    const QString device = command.value(QStringLiteral("--device"));
    const QString serial = command.value(QStringLiteral("--serial"));
    const QString record = command.value(QStringLiteral("--record"));
    const QString control = command.value(QStringLiteral("--control"));
    const bool drain = command.has(QStringLiteral("--drain"));
    const bool printDeviceId = command.has(QStringLiteral("--print-device-id"));

    QtClock clock;
    sim::VirtualPrinter printer(clock);
    // Set ahead of the --print-device-id branch, because the usage offers the two options
    // together.
    if (!serial.isEmpty())
        printer.model().serialNumber = serial;
    if (printDeviceId) {
        std::fputs(printer.model().deviceIdString().constData(), stdout);
        return 0;
    }
    // Checked only now, since printing the device ID needs no device node.
    if (device.isEmpty()) {
        usage(stderr);
        return 2;
    }
    printer.log = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };

    // One descriptor serves both directions: print data is read from it and replies are written to
    // it.
    int fd = ::open(device.toLocal8Bit().constData(), O_RDWR);
    if (fd < 0) {
        std::fprintf(stderr, "wrt84-gadget-printer: cannot open %s: %s\n", qPrintable(device),
                     std::strerror(errno));
        return 1;
    }
    QFile recordFile(record);
    // Appending keeps the bytes of earlier runs. Unbuffered writing matters because the loop has
    // no regular end: the process is normally killed, and bytes held in a buffer would be lost.
    if (!record.isEmpty() &&
        !recordFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "wrt84-gadget-printer: cannot write %s\n", qPrintable(record));
        return 1;
    }
    // Held open for reading and writing, so that the FIFO never reports an end when a writer goes.
    int controlFd = -1;
    if (!control.isEmpty()) {
        // Whatever stands at this path is removed first, because mkfifo fails when the name
        // exists.
        const QByteArray path = control.toLocal8Bit();
        ::unlink(path.constData());
        // The FIFO is opened only if it could be made. O_NONBLOCK is what lets takeControl read
        // until empty and return.
        if (::mkfifo(path.constData(), 0600) != 0 ||
            (controlFd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) < 0) {
            std::fprintf(stderr, "wrt84-gadget-printer: cannot make %s: %s\n", path.constData(),
                         std::strerror(errno));
            return 1;
        }
    }
    QByteArray controlPending;
    qint64 received = 0;
    // The largest value means no limit; the control line "read" restores it.
    qint64 readLimit = std::numeric_limits<qint64>::max();
    char buffer[4096];
    for (;;) {
        qint64 due = printer.replyDueIn();
        // poll skips entries with a negative descriptor, so -1 serves both for a device that is
        // not being read and for a control FIFO that was not asked for.
        const bool reading = received < readLimit;
        // Not polling the device leaves the host's transfers unanswered, as a stalled printer does.
        pollfd requests[2] = {{reading ? fd : -1, POLLIN, 0}, {controlFd, POLLIN, 0}};
        // Sleeps until the next reply byte is due, but at most 200 ms: due 35 waits 35, due 0 does
        // not wait, and due 1000 or -1 waits 200.
        int waitMs = due < 0 ? 200 : int(qMin<qint64>(due, 200));
        int ready = ::poll(requests, 2, waitMs);
        // An interrupted poll goes on to the reply step below; the `ready > 0` tests keep its
        // unset revents from being used.
        if (ready < 0 && errno != EINTR)
            break;
        // Handled before the device, so that a new limit already bounds the read of this pass.
        if (ready > 0 && (requests[1].revents & POLLIN))
            takeControl(controlFd, controlPending, received, readLimit);
        if (ready > 0 && reading && (requests[0].revents & POLLIN)) {
            // Never asks for more than the limit leaves, so the stop falls on the exact byte: with
            // 5000 received and a limit of 5100, 100 bytes are requested instead of 4096.
            ssize_t n = ::read(fd, buffer, size_t(qMin<qint64>(qint64(sizeof buffer), readLimit - received)));
            if (n > 0) {
                // Counting and recording happen in drain mode too; only the virtual printer is
                // left out. The count must cover every byte, since the stop limit is measured
                // against it.
                received += n;
                if (recordFile.isOpen())
                    recordFile.write(buffer, n);
                if (!drain)
                    printer.receive(QByteArray(buffer, int(n)));
            } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
                // Unbound gadget: wait until the host side is back.
                ::usleep(100 * 1000);
            }
        }
        // Runs on every pass, even while reading is stopped, so replies already pending still go
        // out. What exceeds 4096 bytes is due at once and follows on the next pass. A failed write
        // is logged and does not end the loop.
        QByteArray replyBytes = printer.takeReply(4096);
        if (!replyBytes.isEmpty() && !writeAll(fd, replyBytes))
            std::fprintf(stderr, "wrt84-gadget-printer: write failed: %s\n", std::strerror(errno));
    }
    ::close(fd);
    // Reached only when poll itself fails, hence the failure status.
    return 1;
}
