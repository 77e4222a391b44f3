// The Linux implementations of the link's seams, as far as this machine has them: the device-ID
// reply of the USB printer driver, opening paths, the adapter list and ICMP echo on loopback.

#include "platform/linux/NetInterfacesLinux.h"
#include "platform/linux/PingLinux.h"
#include "platform/linux/UsbLinuxLp.h"

#include <gtest/gtest.h>

namespace {

QByteArray withPrefix(int length, const QByteArray& text, int size = 1024) {
    QByteArray reply(size, '\0');
    reply[0] = char(length >> 8);
    reply[1] = char(length & 0xFF);
    reply.replace(2, text.size(), text);
    return reply;
}

struct PrefixCase {
    const char* name;
    QByteArray reply;
    QByteArray text;
};

class DriverDeviceIdReply : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(DriverDeviceIdReply, LengthPrefixIsStripped) {
    EXPECT_EQ(UsbLinuxLp::deviceIdFromReply(GetParam().reply), GetParam().text);
}

const QByteArray id("MFG:Tarvelin;MDL:wRT84;SN:X1;");

INSTANTIATE_TEST_SUITE_P(
    Replies, DriverDeviceIdReply,
    ::testing::Values(PrefixCase{"CountsItself", withPrefix(id.size() + 2, id), id},
                      PrefixCase{"ShorterThanTheText", withPrefix(10, id), id.left(8)},
                      PrefixCase{"LittleEndianByMistake", withPrefix((id.size() + 2) << 8, id), id},
                      PrefixCase{"LargerThanTheReply", withPrefix(0xFFFF, id), id},
                      PrefixCase{"LengthZero", withPrefix(0, id), id},
                      PrefixCase{"FillsTheWholeReply", withPrefix(34, QByteArray(32, 'A'), 34),
                                 QByteArray(32, 'A')},
                      PrefixCase{"TooShortForAPrefix", QByteArray(1, '\x05'), QByteArray()},
                      PrefixCase{"ZeroInsideTheCountedText", withPrefix(12, QByteArray("MFG:X\0junk", 10)),
                                 QByteArray("MFG:X")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UsbLinuxLpOpen, MissingTooLongAndEmptyPathsAreRefusedWithTheirReason) {
    UsbLinuxLp bus;
    UsbOpenError error = UsbOpenError::None;
    EXPECT_EQ(bus.open(QStringLiteral("/dev/usb/lp-none-here"), &error), nullptr);
    EXPECT_EQ(error, UsbOpenError::Absent);
    EXPECT_EQ(bus.open(QStringLiteral("/dev/usb/") + QString(250, QLatin1Char('x')), &error), nullptr);
    EXPECT_EQ(error, UsbOpenError::PathTooLong);
    EXPECT_EQ(bus.open(QString(), &error), nullptr);
    EXPECT_EQ(error, UsbOpenError::Absent);
    // This machine has no USB subsystem: an empty list (or none at all), never a crash.
    const std::optional<QStringList> paths = bus.presentPrinterPaths();
    if (paths)
        for (const QString& path : *paths)
            EXPECT_TRUE(path.startsWith(QStringLiteral("/dev/")));
}

TEST(NetInterfacesLinux, LoopbackIsListedAsSuchWithItsAddress) {
    NetInterfacesLinux net;
    const QList<NetAdapter> adapters = net.adapters();
    const auto lo =
        std::find_if(adapters.begin(), adapters.end(), [](const NetAdapter& a) { return a.name == u"lo"; });
    ASSERT_NE(lo, adapters.end());
    EXPECT_TRUE(lo->loopback);
    EXPECT_FALSE(lo->tunnel);
    ASSERT_FALSE(lo->ipv4.isEmpty());
    EXPECT_EQ(lo->ipv4.front().address, 0x7F000001u);
    EXPECT_EQ(lo->ipv4.front().mask, 0xFF000000u);
}

TEST(PingLinux, LoopbackAnswersAndTextsThatAreNoAddressCannotBeSent) {
    PingLinux pinger;
    EXPECT_EQ(pinger.ping(QStringLiteral("127.0.0.300"), 100), PingResult::CannotSend);
    EXPECT_EQ(pinger.ping(QStringLiteral("printer"), 100), PingResult::CannotSend);
    const PingResult result = pinger.ping(QStringLiteral("127.0.0.1"), 1000);
    if (result == PingResult::NotPermitted)
        GTEST_SKIP() << "neither ICMP socket may be opened here";
    EXPECT_EQ(result, PingResult::Reply);
}

} // namespace
