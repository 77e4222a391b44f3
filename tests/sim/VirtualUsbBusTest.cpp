/*
 * Exercises the simulated USB bus, which puts virtual printers behind device paths. plug() creates
 * a printer at a path, open() gives a handle, write() passes bytes to the printer and read()
 * collects its reply. Bus and printers share one fake clock. Faults can be set at two levels: on
 * the path, where open, read or write fail, and in the printer model, where the transport works
 * but the reply is wrong or absent.
 */
#include "sim/VirtualUsbBus.h"
#include "platform/fakes/FakeClock.h"
#include "tests/support/SimTestSupport.h"

#include <gtest/gtest.h>

using namespace sim;

namespace {

class VirtualUsbBusTest : public ::testing::Test {
protected:
    // The bus is constructed from the clock, so the clock has to be declared first.
    FakeClock clock;
    VirtualUsbBus bus{clock};
};

} // namespace

TEST_F(VirtualUsbBusTest, ReadWithNothingPendingLetsVirtualTimePass) {
    bus.plug();
    auto device = bus.open(QStringLiteral("/dev/usb/lp0"));
    ASSERT_TRUE(device);
    char buffer[1024];
    // An empty read returns 0, not the -1 of a failure, and moves the clock on by 10 ticks.
    // Without that step a host loop that polls until a timeout would never end on a fake clock.
    const quint32 before = clock.tickCount();
    EXPECT_EQ(device->read(buffer, 1024), 0);
    EXPECT_EQ(clock.tickCount() - before, 10u);

    ASSERT_TRUE(device->write(simtest::framed("udw.get_fw_rev;")));
    const int n = device->read(buffer, 1024);
    EXPECT_EQ(QByteArray(buffer, n), QByteArray("WR84.2611.B3;"));
    EXPECT_EQ(bus.writes(QStringLiteral("/dev/usb/lp0")).size(), 1);
}

TEST_F(VirtualUsbBusTest, ReadHonoursItsBound) {
    VirtualPrinter& printer = bus.plug();
    // The oversize fault makes the reply longer than the 16-byte buffer. The read must stop at 16,
    // and the first 13 bytes are still the proper answer.
    printer.model().replyFaults.oversize = true;
    auto device = bus.open(QStringLiteral("/dev/usb/lp0"));
    ASSERT_TRUE(device->write(simtest::framed("udw.get_fw_rev;")));
    char buffer[16];
    EXPECT_EQ(device->read(buffer, 16), 16);
    EXPECT_EQ(QByteArray(buffer, 13), QByteArray("WR84.2611.B3;"));
}

TEST_F(VirtualUsbBusTest, DeviceIdAndEnumeration) {
    bus.plug(QStringLiteral("/dev/usb/lp0"));
    // A foreign printer is listed as well: the bus does not filter by make, so the caller has to
    // check the device ID, which is handed over unchanged.
    bus.plugForeign(QStringLiteral("/dev/usb/lp1"), "MFG:Other;MDL:Laser 9;SN:Q1;");
    EXPECT_EQ(bus.presentPrinterPaths(),
              (QStringList{QStringLiteral("/dev/usb/lp0"), QStringLiteral("/dev/usb/lp1")}));
    EXPECT_TRUE(bus.open(QStringLiteral("/dev/usb/lp0"))->deviceId()->startsWith("MFG:Tarvelin;MDL:wRT84;"));
    EXPECT_EQ(*bus.open(QStringLiteral("/dev/usb/lp1"))->deviceId(),
              QByteArray("MFG:Other;MDL:Laser 9;SN:Q1;"));
    // A failed enumeration gives no list at all, which differs from the empty list returned when
    // nothing is plugged in.
    bus.enumerationFails = true;
    EXPECT_FALSE(bus.presentPrinterPaths());
}

// Unplugging kills handles that are already open: writes fail, reads give -1 and no device ID is
// returned. Replugging brings back the same printer object, so references to it stay valid and its
// model keeps its state. The handler runs once for each change.
TEST_F(VirtualUsbBusTest, UnplugAndReplugRunTheHandlerAndKeepThePrinter) {
    VirtualPrinter& printer = bus.plug();
    int changes = 0;
    bus.setDeviceChangeHandler([&] { ++changes; });
    auto handle = bus.open(QStringLiteral("/dev/usb/lp0"));
    bus.unplug(QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(changes, 1);
    UsbOpenError error = UsbOpenError::None;
    EXPECT_FALSE(bus.open(QStringLiteral("/dev/usb/lp0"), &error));
    EXPECT_EQ(error, UsbOpenError::Absent);
    char buffer[8];
    EXPECT_FALSE(handle->write("x"));
    EXPECT_EQ(handle->read(buffer, 8), -1);
    EXPECT_FALSE(handle->deviceId());
    EXPECT_TRUE(bus.presentPrinterPaths()->isEmpty());
    bus.replug(QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(bus.printer(QStringLiteral("/dev/usb/lp0")), &printer);
    EXPECT_TRUE(bus.open(QStringLiteral("/dev/usb/lp0")));
}

TEST_F(VirtualUsbBusTest, TransportFaults) {
    bus.plug();
    const QString path = QStringLiteral("/dev/usb/lp0");
    bus.faults(path).openError = UsbOpenError::PermissionDenied;
    UsbOpenError error = UsbOpenError::None;
    EXPECT_FALSE(bus.open(path, &error));
    EXPECT_EQ(error, UsbOpenError::PermissionDenied);
    // The open fault must be cleared first, because the next faults can only be seen through a
    // handle that opened.
    bus.faults(path) = {};
    bus.faults(path).writeFails = true;
    bus.faults(path).readFails = true;
    bus.faults(path).deviceIdFails = true;
    auto device = bus.open(path);
    char buffer[8];
    EXPECT_FALSE(device->write("x"));
    EXPECT_EQ(device->read(buffer, 8), -1);
    EXPECT_FALSE(device->deviceId());
}

// Power off is not the same as unplugging: the path still opens and writes are accepted, but there
// is no device ID and a read returns 0 instead of -1.
TEST_F(VirtualUsbBusTest, PoweredOffPrinterStaysPresentButAnswersNothing) {
    bus.plug().model().powerOff();
    auto device = bus.open(QStringLiteral("/dev/usb/lp0"));
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->deviceId());
    ASSERT_TRUE(device->write(simtest::framed("udw.get_fw_rev;")));
    char buffer[64];
    EXPECT_EQ(device->read(buffer, 64), 0);
}
