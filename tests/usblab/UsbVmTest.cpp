// Runs inside the USB lab's virtual machine (usb-lab.sh), against the kernel's real printer
// driver and a printer gadget played by wrt84-gadget-printer: the program's Linux USB code, not
// the virtual bus. Outside the VM (no USBLAB_GADGET) every test skips.

#include "platform/linux/QtClock.h"
#include "platform/linux/UsbLinuxLp.h"
#include "tests/support/SessionHarness.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const char familyEntry[] = "TarvelinwRT84_TV84A0012345";
const char lpPath[] = "/dev/usb/lp0";

QString labDir() {
    return qEnvironmentVariable("USBLAB_DIR");
}

bool runGadget(const char* action) {
    const QByteArray command = "sh " + labDir().toLocal8Bit() + "/gadget.sh " + action;
    return std::system(command.constData()) == 0;
}

// A line to the printer side's control FIFO (wrt84-gadget-printer --control).
bool tellPrinter(const QByteArray& line) {
    const int fd = ::open(USBLAB_PRINTER_CONTROL, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const QByteArray text = line + '\n';
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

// The bytes the printer recorded from `offset` on (it appends all it receives to one file).
QByteArray recordedSince(qint64 offset) {
    QFile received(labDir() + QStringLiteral("/printer-received"));
    if (!received.open(QIODevice::ReadOnly) || !received.seek(offset))
        return {};
    return received.readAll();
}

// Waits on the real clock, letting Qt deliver events (the udev monitor), until `done` holds.
template <typename Condition> bool waitFor(Condition done, int limitMs = 5000) {
    QtClock clock;
    const quint32 start = clock.tickCount();
    while (!done()) {
        if (clock.tickCount() - start > quint32(limitMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        clock.sleep(10);
    }
    return true;
}

class UsbVm : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("USBLAB_GADGET"))
            GTEST_SKIP() << "runs only inside the USB lab's virtual machine (tests/usblab/usb-lab.sh)";
        ASSERT_TRUE(waitFor([] { return QFile::exists(QString::fromLatin1(lpPath)); }));
        session = &harness.session();
    }

    // Lists the printers and chooses the family printer, as the operator does.
    void choosePrinter() {
        transport().EnumerateMultiUSBPorts(true);
        ASSERT_EQ(transport().USBPrinterList.size(), 1);
        transport().USB_PrinterSelectionChanged(0, transport().USBPrinterList[0]);
        ASSERT_EQ(session->connection.chosen().usbPath, QString::fromLatin1(lpPath));
    }
    UsbTransport& transport() { return session->usb; }

    SessionHarness harness = SessionHarness::onMachineUsb();
    UsbLinuxLp& usb = harness.machineUsb();
    ScriptedOperator& op = harness.op;
    PrinterSession* session = nullptr;
    QtClock clock; // times the waits, as the session's own clock does
};

TEST_F(UsbVm, EnumerationFindsThePrinterAndListsItsEntry) {
    const std::optional<QStringList> paths = usb.presentPrinterPaths();
    ASSERT_TRUE(paths.has_value());
    EXPECT_EQ(*paths, QStringList{QString::fromLatin1(lpPath)});

    transport().EnumerateMultiUSBPorts(true);
    EXPECT_EQ(transport().USBPrinterList, QStringList{QString::fromLatin1(familyEntry)});
}

TEST_F(UsbVm, DeviceIdComesThroughTheDriversRequest) {
    std::unique_ptr<UsbDevice> device = usb.open(QString::fromLatin1(lpPath));
    ASSERT_TRUE(device);
    const std::optional<QByteArray> id = device->deviceId();
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(id->startsWith("MFG:Tarvelin;MDL:wRT84;")) << id->constData();
    EXPECT_TRUE(id->contains(";SN:TV84A0012345;")) << id->constData();
    EXPECT_TRUE(id->contains(";S:")) << id->constData();
}

TEST_F(UsbVm, FramedQueryIsAnsweredWithinTheReadRules) {
    choosePrinter();
    QByteArray reply(132, '\0');
    const LinkResult read = transport().exchange("udw.get_fw_rev;", reply, 128);
    ASSERT_TRUE(read.ok());
    const int count = int(read.count);
    ASSERT_GT(count, 0);
    EXPECT_EQ(reply.left(count), QByteArray("WR84.2611.B3;"));
    EXPECT_TRUE(op.shown.isEmpty());
}

TEST_F(UsbVm, ReadAfterACommandWithoutAReplyEndsAfterTheFirstByteLimit) {
    choosePrinter();
    QByteArray reply(132, '\0');
    const quint32 start = clock.tickCount();
    const LinkResult read = transport().exchange("fm.pop;", reply, 128);
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.count, 0);
    const quint32 elapsed = clock.tickCount() - start;
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LT(elapsed, 10000u); // bounded, with room for a slow emulated machine
}

TEST_F(UsbVm, PrintJobArrivesWhole) {
    choosePrinter();
    // Plain bytes that are no printer language: the printer records them and prints nothing.
    QByteArray job;
    for (int i = 0; i < 100 * 1024 + 77; ++i)
        job.append(char('a' + i % 26));
    // The printer appends everything it receives to this file (it keeps it open: never remove it).
    const QString record = labDir() + QStringLiteral("/printer-received");
    const qint64 before = QFileInfo(record).size();
    ASSERT_TRUE(transport().printJob(job).ok());
    ASSERT_TRUE(waitFor([&] { return QFileInfo(record).size() >= before + job.size(); }));
    QFile received(record);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    ASSERT_TRUE(received.seek(before));
    EXPECT_EQ(received.readAll(), job);
}

TEST_F(UsbVm, UnplugAndPlugAgainWhileChosen) {
    choosePrinter();
    ASSERT_EQ(transport().present(), LinkError::None);
    transport().USBPnPDetected = 0;
    usb.setDeviceChangeHandler([this] { transport().USB_DeviceChangeDetected(); });

    ASSERT_TRUE(runGadget("unplug"));
    EXPECT_TRUE(waitFor([this] { return transport().USBPnPDetected == 1; })) << "no device-change event";
    EXPECT_TRUE(waitFor([] { return !QFile::exists(QString::fromLatin1(lpPath)); }));
    EXPECT_NE(transport().present(), LinkError::None);
    EXPECT_EQ(transport().USBPnPDetected, 0); // the presence test re-read the (empty) list
    EXPECT_TRUE(transport().USBPrinterList.isEmpty());

    ASSERT_TRUE(runGadget("plug"));
    EXPECT_TRUE(waitFor([this] { return transport().USBPnPDetected == 1; })) << "no device-change event";
    ASSERT_TRUE(waitFor([] { return QFile::exists(QString::fromLatin1(lpPath)); }));
    EXPECT_EQ(transport().present(), LinkError::None);
    ASSERT_EQ(transport().USBPrinterList.size(), 1);
    EXPECT_EQ(transport().USBPrinterListEntry(), QString::fromLatin1(familyEntry));
    EXPECT_EQ(session->connection.chosen().usbPath, QString::fromLatin1(lpPath));
}

TEST_F(UsbVm, BusyDeviceIsToldOnce) {
    choosePrinter();
    const int holder = ::open(lpPath, O_RDWR);
    ASSERT_GE(holder, 0);
    UsbOpenError error = UsbOpenError::None;
    EXPECT_EQ(usb.open(QString::fromLatin1(lpPath), &error), nullptr);
    EXPECT_EQ(error, UsbOpenError::Busy);
    EXPECT_EQ(transport().present(), LinkError::Busy);
    EXPECT_EQ(transport().present(), LinkError::Busy);
    ::close(holder);
    ASSERT_EQ(op.shown.size(), 1);
    EXPECT_TRUE(op.shown[0].text.contains(QStringLiteral("another program"))) << qPrintable(op.shown[0].text);
    EXPECT_EQ(transport().present(), LinkError::None);
}

// Root may open any node, so the user without access is played by a child that gives up root.
TEST_F(UsbVm, DeviceNodeWithoutAccessIsToldOnce) {
    choosePrinter();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        UsbOpenError error = UsbOpenError::None;
        if (usb.open(QString::fromLatin1(lpPath), &error) != nullptr ||
            error != UsbOpenError::PermissionDenied)
            _exit(11);
        transport().present();
        transport().present();
        if (op.shown.size() != 1 || !op.shown[0].text.contains(QStringLiteral("\"lp\"")))
            _exit(12);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not drop root, 11: open was not refused for "
                                         "permission, 12: not told exactly once";
}

// Last of the set: once it lets the printer read again, the printer takes the rest of this job's
// bytes that were under way, which a later test would otherwise meet.
TEST_F(UsbVm, PrinterThatStopsReadingEndsTheJobWithTheCountThatWentThrough) {
    choosePrinter();
    usb.writeLimitMs = 2000;
    QByteArray job;
    for (int i = 0; i < 1024 * 1024; ++i)
        job.append(char('A' + i % 23));
    const qint64 before = QFileInfo(labDir() + QStringLiteral("/printer-received")).size();
    const qsizetype readBeforeStop = 300000;
    ASSERT_TRUE(tellPrinter("stop-after " + QByteArray::number(readBeforeStop)));

    // The job runs where the session will, off the window's thread, which meanwhile keeps turning.
    std::atomic<bool> done = false;
    bool result = true;
    const quint32 start = clock.tickCount();
    std::thread writer([&] {
        result = session->connection.sendPrintJob(job).ok();
        done = true;
    });
    bool windowTurnedDuringTheJob = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { windowTurnedDuringTheJob = !done; }, Qt::QueuedConnection);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    writer.join();
    const quint32 elapsed = clock.tickCount() - start;

    EXPECT_FALSE(result);
    EXPECT_TRUE(windowTurnedDuringTheJob);
    EXPECT_GE(elapsed, quint32(usb.writeLimitMs));
    EXPECT_LT(elapsed, quint32(usb.writeLimitMs) + 20000u); // bounded, with room for a slow emulated machine
    ASSERT_EQ(op.shown.size(), 1);
    const QRegularExpressionMatch told =
        QRegularExpression(
            QStringLiteral("^The printer stopped taking the print job after (\\d+) of 1048576 bytes\\.$"))
            .match(op.shown[0].text);
    ASSERT_TRUE(told.hasMatch()) << qPrintable(op.shown[0].text);
    const qsizetype through = told.captured(1).toLongLong();
    EXPECT_GE(through, readBeforeStop);
    EXPECT_LT(through, job.size());
    EXPECT_EQ(recordedSince(before), job.left(readBeforeStop));

    // Every byte counted as through is in the printer, in order.
    ASSERT_TRUE(tellPrinter("read"));
    EXPECT_TRUE(waitFor([&] { return recordedSince(before).size() >= through; }));
    EXPECT_EQ(recordedSince(before).left(through), job.left(through));
}

} // namespace
