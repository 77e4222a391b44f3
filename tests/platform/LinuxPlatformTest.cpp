// The Linux implementations of the link's seams, as far as this machine has them: the device-ID
// reply of the USB printer driver, opening paths, the adapter list and ICMP echo on loopback.

#include "platform/linux/NetInterfacesLinux.h"
#include "platform/linux/PingLinux.h"
#include "platform/linux/UsbLinuxLp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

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

// The printer driver's write waits as long as the printer takes nothing; a FIFO that nobody
// reads plays that printer here. Each write ends at the bound with the count the node took.
TEST(UsbLinuxLpWrite, AWriteNobodyTakesEndsAtTheBoundWithTheCountTaken) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lp0"));
    ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    UsbLinuxLp bus;
    bus.writeLimitMs = 200;
    const QByteArray job(1024 * 1024, 'j');
    for (int device = 0; device < 2; ++device) { // a second device is watched as well
        std::unique_ptr<UsbDevice> lp = bus.open(path);
        ASSERT_TRUE(lp);
        qsizetype written = -1;
        EXPECT_FALSE(lp->write(job, &written));
        EXPECT_GT(written, 0); // what the FIFO had room for
        EXPECT_LT(written, job.size());
        EXPECT_FALSE(lp->write(QByteArrayView(job).first(10), &written)); // no room left at all
        EXPECT_EQ(written, 0);
    }
}

// The signal mask of this process's thread named `name`, from /proc; nullopt when there is none.
std::optional<quint64> blockedSignalsOfThread(const QByteArray& name) {
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.open(QIODevice::ReadOnly))
            return std::nullopt;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("SigBlk:"))
                return line.mid(7).trimmed().toULongLong(nullptr, 16);
        }
    }
    return std::nullopt;
}

// Ctrl+C and SIGTERM go to a thread that does not block them: never to the watchdog, whose
// wait would swallow them while the routine goes on.
TEST(UsbLinuxLpWrite, TheWatchdogThreadBlocksTheTerminalsSignals) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lp0"));
    ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    UsbLinuxLp bus;
    std::unique_ptr<UsbDevice> lp = bus.open(path);
    ASSERT_TRUE(lp);
    qsizetype written = -1;
    EXPECT_TRUE(lp->write(QByteArrayLiteral("job"), &written)); // the FIFO has room: the watchdog starts
    std::optional<quint64> blocked;
    for (int look = 0; look < 1000 && !blocked; ++look) { // it names itself as it starts
        blocked = blockedSignalsOfThread(UsbLinuxLp::WatchdogThreadName);
        if (!blocked)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(blocked) << "no thread named " << UsbLinuxLp::WatchdogThreadName;
    for (int signal : {SIGINT, SIGTERM})
        EXPECT_TRUE(*blocked & (quint64(1) << (signal - 1))) << "signal " << signal;
    // The thread that wrote keeps its mask.
    sigset_t own;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, nullptr, &own), 0);
    EXPECT_FALSE(sigismember(&own, SIGINT));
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

TEST(PingLinux, AReplyAlreadyThereWhenTheBoundEndsCounts) {
    // With a bound of 0 the bound has ended before the socket is looked at. Loopback's reply is
    // usually queued before the request's send returns; it must count then, not be dropped for
    // the bound. One of several tries is enough, so a deferred reply cannot fail the test.
    PingLinux pinger;
    if (pinger.ping(QStringLiteral("127.0.0.1"), 1000) == PingResult::NotPermitted)
        GTEST_SKIP() << "neither ICMP socket may be opened here";
    int replies = 0;
    for (int attempt = 0; attempt < 20; ++attempt)
        replies += pinger.ping(QStringLiteral("127.0.0.1"), 0) == PingResult::Reply ? 1 : 0;
    EXPECT_GT(replies, 0) << "a reply that had arrived was dropped";
}

// An ICMP message: type, code, checksum, identifier, sequence, payload; behind an IP header of
// `headerWords` 32-bit words on a raw socket.
QByteArray icmpMessage(int type, quint16 identifier, quint16 sequence, int headerWords = 0) {
    QByteArray message(headerWords * 4, '\0');
    if (headerWords)
        message[0] = char(0x40 | headerWords);
    const char icmp[] = {char(type),    0, 0, 0, char(identifier >> 8), char(identifier), char(sequence >> 8),
                         char(sequence)};
    message.append(icmp, sizeof icmp);
    return message + QByteArray(16, 'p');
}

struct EchoCase {
    const char* name;
    QByteArray datagram;
    bool raw;
    bool isReply; // to identifier 0x1234, sequence 7
};

class PingEchoReply : public ::testing::TestWithParam<EchoCase> {};

TEST_P(PingEchoReply, OnlyTheReplyToOurRequestCounts) {
    EXPECT_EQ(PingLinux::isEchoReplyTo(GetParam().datagram, GetParam().raw, 0x1234, 7), GetParam().isReply);
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, PingEchoReply,
    ::testing::Values(EchoCase{"Reply", icmpMessage(0, 0x1234, 7), false, true},
                      // The unprivileged socket's kernel sets the identifier of its own.
                      EchoCase{"ReplyWithTheKernelsIdentifier", icmpMessage(0, 0x9999, 7), false, true},
                      EchoCase{"ReplyToAnEarlierRequest", icmpMessage(0, 0x1234, 6), false, false},
                      EchoCase{"OurOwnRequestOnLoopback", icmpMessage(8, 0x1234, 7), false, false},
                      EchoCase{"Unreachable", icmpMessage(3, 0x1234, 7), false, false},
                      EchoCase{"ShorterThanAnIcmpHeader", icmpMessage(0, 0x1234, 7).left(7), false, false},
                      EchoCase{"RawReply", icmpMessage(0, 0x1234, 7, 5), true, true},
                      EchoCase{"RawReplyBehindHeaderOptions", icmpMessage(0, 0x1234, 7, 6), true, true},
                      EchoCase{"RawReplyToAnotherProgram", icmpMessage(0, 0x4321, 7, 5), true, false},
                      EchoCase{"RawHeaderLongerThanTheDatagram", icmpMessage(0, 0x1234, 7, 5).left(27), true,
                               false},
                      // A header length below 5 words would read the IP header as the ICMP message.
                      EchoCase{"RawHeaderLengthBelowItsMinimum",
                               [] {
                                   QByteArray datagram = icmpMessage(0, 0x1234, 7, 5);
                                   datagram[0] = 0;
                                   datagram[4] = 0x12;
                                   datagram[5] = 0x34;
                                   datagram[6] = 0;
                                   datagram[7] = 7;
                                   return datagram;
                               }(),
                               true, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
