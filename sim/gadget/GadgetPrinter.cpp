// The printer side of a USB printer gadget: reads what the host sends on the gadget's device
// (/dev/g_printer0), feeds the virtual printer and writes its replies back. Used inside the USB
// lab's virtual machine, where the kernel's printer driver talks to this program through a real
// USB stack.

#include "platform/linux/QtClock.h"
#include "sim/VirtualPrinter.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

void usage() {
    std::fputs("usage: wrt84-gadget-printer --device PATH [--serial SN] [--record FILE]\n"
               "       wrt84-gadget-printer --print-device-id [--serial SN]\n"
               "Plays a wRT84 printer on a USB printer gadget's device node; logs each command to\n"
               "standard error. --record appends every byte received to FILE. --print-device-id\n"
               "prints the device-ID string and exits.\n",
               stderr);
}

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QString device;
    QString serial;
    QString record;
    bool printDeviceId = false;
    const QStringList args = application.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--device") && i + 1 < args.size())
            device = args[++i];
        else if (args[i] == QLatin1String("--serial") && i + 1 < args.size())
            serial = args[++i];
        else if (args[i] == QLatin1String("--record") && i + 1 < args.size())
            record = args[++i];
        else if (args[i] == QLatin1String("--print-device-id"))
            printDeviceId = true;
        else {
            usage();
            return 2;
        }
    }

    QtClock clock;
    sim::VirtualPrinter printer(clock);
    if (!serial.isEmpty())
        printer.model().serialNumber = serial;
    if (printDeviceId) {
        std::fputs(printer.model().deviceIdString().constData(), stdout);
        return 0;
    }
    if (device.isEmpty()) {
        usage();
        return 2;
    }
    printer.log = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };

    int fd = ::open(device.toLocal8Bit().constData(), O_RDWR);
    if (fd < 0) {
        std::fprintf(stderr, "wrt84-gadget-printer: cannot open %s: %s\n", qPrintable(device), std::strerror(errno));
        return 1;
    }
    QFile recordFile(record);
    if (!record.isEmpty() && !recordFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "wrt84-gadget-printer: cannot write %s\n", qPrintable(record));
        return 1;
    }
    char buffer[4096];
    for (;;) {
        qint64 due = printer.replyDueIn();
        pollfd request{fd, POLLIN, 0};
        int waitMs = due < 0 ? 200 : int(qMin<qint64>(due, 200));
        int ready = ::poll(&request, 1, waitMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && (request.revents & POLLIN)) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                if (recordFile.isOpen())
                    recordFile.write(buffer, n);
                printer.receive(QByteArray(buffer, int(n)));
            }
            else if (n < 0 && errno != EINTR && errno != EAGAIN) {
                // Unbound gadget: wait until the host side is back.
                ::usleep(100 * 1000);
            }
        }
        QByteArray replyBytes = printer.takeReply(4096);
        if (!replyBytes.isEmpty() && !writeAll(fd, replyBytes))
            std::fprintf(stderr, "wrt84-gadget-printer: write failed: %s\n", std::strerror(errno));
    }
    ::close(fd);
    return 1;
}
