// The TCP transport against scripted peers and the virtual printer, on loopback addresses.

#include "link/CommandFrame.h"
#include "sim/LanServer.h"
#include "tests/link/LoopbackPeers.h"
#include "tests/support/FormHarness.h"

#include <gtest/gtest.h>

namespace {

using loopback::TcpPeer;

class TcpTransport : public ::testing::Test {
protected:
    TcpTransport() { form.SNMPAgentIPAddressStr = address; }
    int query(QByteArray& buffer, const QByteArray& command = "udw.get_fw_rev;") {
        return form.Socket_TCPGetPrinterResponse(buffer, 128, command);
    }

    QString address = loopback::uniqueAddress();
    FormHarness harness{false};
    Form1& form = harness.form();
};

TEST_F(TcpTransport, CommandArrivesAsOneZeroPadded256ByteBlock) {
    TcpPeer peer(address, {});
    ASSERT_TRUE(peer.listening());
    ASSERT_TRUE(form.Socket_TCPSendData("ds2.get 7;"));
    const QByteArray received = peer.received();
    ASSERT_EQ(received.size(), 256);
    EXPECT_EQ(received.left(33), *CommandFrame::frame("ds2.get 7;"));
    EXPECT_EQ(received.mid(33), QByteArray(223, '\0'));
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
}

TEST_F(TcpTransport, ReplyThenCloseAndReplyThenKeepOpenBothGiveTheReply) {
    for (const bool close : {true, false}) {
        TcpPeer peer(address, {QByteArray("WR84.2611.B3;abcdefg"), 256, close});
        ASSERT_TRUE(peer.listening());
        QByteArray buffer(132, 'x');
        EXPECT_EQ(query(buffer), 20) << "close " << close;
        EXPECT_EQ(buffer.left(21), QByteArray("WR84.2611.B3;abcdefg\0", 21));
        EXPECT_EQ(buffer.size(), 132);
        EXPECT_TRUE(harness.dialogs.shown.isEmpty());
        EXPECT_EQ(peer.received().size(), 256);
    }
}

TEST_F(TcpTransport, AtMost256ReplyBytesAreCollectedAndTheCallersRoomIsKept) {
    const QByteArray reply = QByteArray(400, 'r');
    {
        TcpPeer peer(address, {reply, 256, false});
        QByteArray roomy(600, 'x');
        EXPECT_EQ(query(roomy), 256);
        EXPECT_EQ(roomy.left(256), reply.left(256));
        EXPECT_EQ(roomy[256], '\0');
    }
    {
        TcpPeer peer(address, {reply, 256, true});
        QByteArray small(132, 'x');
        EXPECT_EQ(query(small), 131);
        EXPECT_EQ(small.size(), 132);
        EXPECT_EQ(small[131], '\0');
    }
}

TEST_F(TcpTransport, RefusedConnectionShowsTheSystemsText) {
    // Nothing listens on this address's port 9100.
    QByteArray buffer(132, '\0');
    EXPECT_EQ(query(buffer), -1);
    EXPECT_FALSE(form.Socket_TCPSendData("udw.get_fw_rev;"));
    ASSERT_EQ(harness.dialogs.shown.size(), 2);
    EXPECT_EQ(harness.dialogs.shown[0].text, QStringLiteral("SocketException: Connection refused"));
    EXPECT_EQ(harness.dialogs.shown[1].text, QStringLiteral("Connection refused"));
    for (const MessageRequest& shown : harness.dialogs.shown) {
        EXPECT_EQ(shown.caption, QStringLiteral("Error"));
        EXPECT_EQ(shown.icon, MessageIcon::Error);
    }
}

TEST_F(TcpTransport, PrinterThatNeverTakesTheConnectionEndsAsATimeOut) {
    // A listener that never accepts, with its queue already full: further connection requests get
    // no answer at all, as from a printer whose port is filtered.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in bound = loopback::socketAddress(address, 9100);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&bound), sizeof bound), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    const int queued = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(queued, reinterpret_cast<const sockaddr*>(&bound), sizeof bound), 0);
    QByteArray buffer(132, '\0');
    EXPECT_EQ(query(buffer), -1);
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
    ::close(queued);
    ::close(listener);
}

TEST_F(TcpTransport, EmptyAddressIsToldForCommandsAndSkippedForPrintJobs) {
    form.SNMPAgentIPAddressStr.clear();
    QByteArray buffer(132, '\0');
    EXPECT_EQ(query(buffer), -1);
    EXPECT_FALSE(form.Socket_TCPSendData("udw.get_fw_rev;"));
    ASSERT_EQ(harness.dialogs.shown.size(), 2);
    EXPECT_EQ(harness.dialogs.shown[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(harness.dialogs.shown[0].text, form.Text("EmptyIPText"));
    EXPECT_TRUE(form.Socket_SendPCLFile(QByteArray(100, 'j'), 100));
    EXPECT_EQ(harness.dialogs.shown.size(), 2);
}

TEST_F(TcpTransport, CommandTooLongOrAddressThatIsNoAddressIsRefusedWithAMessage) {
    TcpPeer peer(address, {});
    EXPECT_FALSE(form.Socket_TCPSendData(QByteArray(234, 'x')));
    form.SNMPAgentIPAddressStr = QStringLiteral("printer.example");
    EXPECT_FALSE(form.Socket_TCPSendData("udw.get_fw_rev;"));
    ASSERT_EQ(harness.dialogs.shown.size(), 2);
    EXPECT_TRUE(harness.dialogs.shown[0].text.contains(QStringLiteral("233")));
    EXPECT_TRUE(harness.dialogs.shown[1].text.contains(QStringLiteral("printer.example")));
}

TEST_F(TcpTransport, PrintJobOfFourMegabytesArrivesWhole) {
    TcpPeer peer(address, {});
    QByteArray job(4 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < job.size(); ++i)
        job[i] = char(i * 31 + (i >> 12));
    ASSERT_TRUE(form.Socket_SendPCLFile(job, job.size()));
    EXPECT_EQ(peer.received(), job);
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
}

TEST_F(TcpTransport, PrintJobToAPrinterThatStopsTakingBytesFails) {
    TcpPeer peer(address, {QByteArray(), 0, true, true});
    const QByteArray job(64 * 1024 * 1024, 'j');
    EXPECT_FALSE(form.Socket_SendPCLFile(job, job.size()));
    ASSERT_EQ(harness.dialogs.shown.size(), 1);
    EXPECT_EQ(harness.dialogs.shown[0].caption, QStringLiteral("Exception"));
    EXPECT_TRUE(harness.dialogs.shown[0].text.contains(QStringLiteral("stopped")));
}

TEST_F(TcpTransport, VirtualPrinterAnswersAQuery) {
    sim::VirtualPrinter printer(harness.clock);
    sim::LanOptions options;
    options.address = address;
    options.hearBroadcast = false;
    options.snmpPort = 0;
    sim::LanServer server(printer, options);
    QString error;
    if (!server.open(&error))
        GTEST_SKIP() << "virtual printer cannot serve here: " << error.toStdString();
    server.start();
    QByteArray buffer(132, '\0');
    const int count = query(buffer);
    EXPECT_EQ(CommandFrame::replyText(buffer, count), printer.model().firmwareRevision + QLatin1Char(';'));
}

} // namespace
