// The TCP transport against scripted peers and the virtual printer, on loopback addresses: its
// results, and what the connection tells of them.

#include "link/CommandFrame.h"
#include "sim/LanServer.h"
#include "sim/Profile.h"
#include "sim/SystemClock.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/SessionHarness.h"

#include <QElapsedTimer>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

using loopback::TcpPeer;

// Sets up a session on the LAN port, aimed at a loopback address of the test's own, so peers of
// different tests do not meet on port 9100. Queries and commands go through Connection, which
// shows messages to the operator; tcp is the transport below it, used directly for its bounds and
// bare results.
class TcpLink : public ::testing::Test {
protected:
    TcpLink() {
        connection.setPort(PortKind::Lan);
        connection.chooseLanPrinter(address);
    }
    // The count stored, or -1 when the query got no reply.
    int query(QByteArray& buffer, const QByteArray& command = "udw.get_fw_rev;") {
        // The whole result stays in last, so a test can look up the error, system error or
        // fragment behind a -1.
        last = connection.sendQuery(command, buffer, 128);
        return last.ok() ? int(last.count) : -1;
    }
    LinkError send(const QByteArray& command) { return connection.sendCommand(command).error; }
    LinkResult printJob(const QByteArray& job) { return connection.sendPrintJob(job); }

    QString address = loopback::uniqueAddress();
    // Must stand before tcp and connection, which are references into this harness's session.
    SessionHarness harness{false};
    TcpTransport& tcp = harness.session().tcp;
    Connection& connection = harness.session().connection;
    LinkResult last;
};

TEST_F(TcpLink, CommandArrivesAsOneZeroPadded256ByteBlock) {
    TcpPeer peer(address, {});
    ASSERT_TRUE(peer.listening());
    ASSERT_EQ(send("ds2.get 7;"), LinkError::None);
    const QByteArray received = peer.received();
    ASSERT_EQ(received.size(), 256);
    // The 10-byte command makes a frame of 33 bytes, 23 more than its text, and zeros fill the
    // other 223. With the same 23 a text of 233 bytes fills the block exactly.
    EXPECT_EQ(received.left(33), *CommandFrame::frame("ds2.get 7;"));
    EXPECT_EQ(received.mid(33), QByteArray(223, '\0'));
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

TEST_F(TcpLink, ReplyThenCloseAndReplyThenKeepOpenBothGiveTheReply) {
    // With false the peer leaves the connection open, so the query has to find the end of the
    // reply without a close.
    for (const bool close : {true, false}) {
        TcpPeer peer(address, {QByteArray("WR84.2611.B3;abcdefg"), 256, close});
        ASSERT_TRUE(peer.listening());
        QByteArray buffer(132, 'x');
        EXPECT_EQ(query(buffer), 20) << "close " << close;
        // 13 bytes up to the semicolon and 7 after it make 20. The zero behind them is not
        // counted, and the buffer keeps its size of 132.
        EXPECT_EQ(buffer.left(21), QByteArray("WR84.2611.B3;abcdefg\0", 21));
        EXPECT_EQ(buffer.size(), 132);
        EXPECT_TRUE(harness.op.shown.isEmpty());
        EXPECT_EQ(peer.received().size(), 256);
    }
}

TEST_F(TcpLink, AtMost256ReplyBytesAreCollectedAndTheCallersRoomIsKept) {
    const QByteArray reply = QByteArray(400, 'r');
    {
        TcpPeer peer(address, {reply, 256, false});
        QByteArray roomy(600, 'x');
        // The peer sends 400 bytes and the buffer could take them all, yet collecting stops at
        // 256.
        EXPECT_EQ(query(roomy), 256);
        EXPECT_EQ(roomy.left(256), reply.left(256));
        EXPECT_EQ(roomy[256], '\0');
    }
    {
        TcpPeer peer(address, {reply, 256, true});
        QByteArray small(132, 'x');
        // Here the buffer is the tighter bound: one of its 132 bytes is kept for the closing zero.
        EXPECT_EQ(query(small), 131);
        EXPECT_EQ(small.size(), 132);
        EXPECT_EQ(small[131], '\0');
    }
}

TEST_F(TcpLink, RefusedConnectionShowsTheSystemsText) {
    // Nothing listens on this address's port 9100.
    QByteArray buffer(132, '\0');
    EXPECT_EQ(query(buffer), -1);
    EXPECT_EQ(last.error, LinkError::SocketError);
    EXPECT_EQ(last.systemError, ECONNREFUSED);
    EXPECT_EQ(send("udw.get_fw_rev;"), LinkError::SocketError);
    ASSERT_EQ(harness.op.shown.size(), 2);
    // The query's message puts "SocketException: " before the system's text; the command's shows
    // the text alone.
    EXPECT_EQ(harness.op.shown[0].text, QStringLiteral("SocketException: Connection refused"));
    EXPECT_EQ(harness.op.shown[1].text, QStringLiteral("Connection refused"));
    for (const MessageRequest& shown : harness.op.shown) {
        EXPECT_EQ(shown.caption, QStringLiteral("Error"));
        EXPECT_EQ(shown.icon, MessageIcon::Error);
    }
}

TEST_F(TcpLink, TheTransportAloneTellsNothingOnlyItsReason) {
    // Nothing listens on this address's port 9100.
    QByteArray buffer(132, '\0');
    // Goes past Connection, which is what shows messages; the caller gets the reason and nothing
    // appears on screen.
    const LinkResult refused = tcp.exchange("udw.get_fw_rev;", buffer, 128);
    EXPECT_EQ(refused.error, LinkError::SocketError);
    EXPECT_EQ(refused.systemError, ECONNREFUSED);
    // The connection never came about, so no byte of the command left. A caller can tell this from
    // a failure after sending.
    EXPECT_FALSE(refused.written);
    // TooLong and not SocketError, though nobody listens: the length is checked before any
    // connect.
    EXPECT_EQ(tcp.write(QByteArray(234, 'x')).error, LinkError::TooLong);
    connection.chooseLanPrinter(QString());
    EXPECT_EQ(tcp.printJob("job").error, LinkError::NoAddress);
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

TEST_F(TcpLink, PrinterThatNeverTakesTheConnectionEndsAsATimeOut) {
    // A listener that never accepts, with its queue already full: further connection requests get
    // no answer at all, as from a printer whose port is filtered.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in bound = loopback::socketAddress(address, 9100);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&bound), sizeof bound), 0);
    // Linux still queues one finished connection at a backlog of 0. The socket queued takes that
    // place and must stay open until the last attempt is over.
    ASSERT_EQ(::listen(listener, 0), 0);
    const int queued = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(queued, reinterpret_cast<const sockaddr*>(&bound), sizeof bound), 0);
    // Either bound ends the wait, whatever its length: the connect's own, or the whole exchange's.
    const struct {
        int connectMs;
        int exchangeTotalMs;
    } bounds[] = {{50, 3000}, {600000, 50}};
    for (const auto& b : bounds) {
        tcp.bounds.connectMs = b.connectMs;
        tcp.bounds.exchangeTotalMs = b.exchangeTotalMs;
        QByteArray buffer(132, '\0');
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(query(buffer), -1);
        EXPECT_EQ(last.error, LinkError::TimeOut);
        EXPECT_EQ(send("udw.get_fw_rev;"), LinkError::TimeOut);
        // The query and the command each wait about 50 ms. A connect bound of 600000 applied alone
        // would hold them for ten minutes each.
        EXPECT_LT(timer.elapsed(), 5000) << "no bound was applied, connect bound " << b.connectMs;
    }
    // A time-out of a query or command is silent, unlike a refused connection, which shows one
    // message per call.
    EXPECT_TRUE(harness.op.shown.isEmpty());
    ::close(queued);
    ::close(listener);
}

TEST_F(TcpLink, EmptyAddressIsToldForCommandsQueriesAndPrintJobs) {
    connection.chooseLanPrinter(QString());
    QByteArray buffer(132, '\0');
    EXPECT_EQ(query(buffer), -1);
    EXPECT_EQ(last.error, LinkError::NoAddress);
    EXPECT_EQ(send("udw.get_fw_rev;"), LinkError::NoAddress);
    EXPECT_EQ(printJob(QByteArray(100, 'j')).error, LinkError::NoAddress)
        << "a job that went nowhere succeeded";
    EXPECT_EQ(tcp.present(), LinkError::NoAddress);
    // One each for the query, the command and the job; present() asks the transport directly and
    // adds none.
    ASSERT_EQ(harness.op.shown.size(), 3);
    for (const MessageRequest& shown : harness.op.shown) {
        EXPECT_EQ(shown.caption, QStringLiteral("Error"));
        EXPECT_EQ(shown.text, harness.texts.Text("EmptyIPText"));
    }
}

TEST_F(TcpLink, CommandTooLongOrAddressThatIsNoAddressIsRefusedWithAMessage) {
    // This peer would take a connection, so TooLong comes from the length and not from an absent
    // printer.
    TcpPeer peer(address, {});
    EXPECT_EQ(send(QByteArray(234, 'x')), LinkError::TooLong);
    connection.chooseLanPrinter(QStringLiteral("printer.example"));
    // The same error as for an empty address, but this message quotes the text that was entered.
    EXPECT_EQ(send("udw.get_fw_rev;"), LinkError::NoAddress);
    ASSERT_EQ(harness.op.shown.size(), 2);
    EXPECT_TRUE(harness.op.shown[0].text.contains(QStringLiteral("233")));
    EXPECT_TRUE(harness.op.shown[1].text.contains(QStringLiteral("printer.example")));
}

TEST_F(TcpLink, PrintJobOfFourMegabytesArrivesWhole) {
    TcpPeer peer(address, {});
    // The extra 17 bytes leave a last piece that fills no round block size, so a lost tail shows.
    QByteArray job(4 * 1024 * 1024 + 17, '\0');
    // i * 31 alone repeats every 256 bytes. Adding i >> 12 shifts the pattern by one from each
    // 4096-byte block to the next, so neighbouring blocks that are swapped or doubled do not
    // compare equal.
    for (qsizetype i = 0; i < job.size(); ++i)
        job[i] = char(i * 31 + (i >> 12));
    const LinkResult sent = printJob(job);
    ASSERT_TRUE(sent.ok());
    EXPECT_EQ(sent.count, job.size());
    EXPECT_EQ(peer.received(), job);
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

TEST_F(TcpLink, PrintJobToAPrinterThatStopsTakingBytesFails) {
    TcpPeer peer(address, {QByteArray(), 0, true, true});
    tcp.bounds.printJobStallMs = 400; // two send steps without a byte taken
    // Far more than the socket buffers of both ends hold, so sending must come to a halt partway.
    const QByteArray job(64 * 1024 * 1024, 'j');
    QElapsedTimer timer;
    timer.start();
    const LinkResult sent = printJob(job);
    EXPECT_EQ(sent.error, LinkError::TimeOut);
    // The count is what the sockets took before the stall, not what the printer read.
    EXPECT_GT(sent.count, 0);
    EXPECT_LT(sent.count, job.size());
    EXPECT_LT(timer.elapsed(), 5000) << "the stall bound was not applied";
    // A job that stalls is told to the operator, where a query that times out is not.
    ASSERT_EQ(harness.op.shown.size(), 1);
    EXPECT_EQ(harness.op.shown[0].caption, QStringLiteral("Exception"));
    EXPECT_TRUE(harness.op.shown[0].text.contains(QStringLiteral("stopped")));
}

TEST_F(TcpLink, VirtualPrinterAnswersAQuery) {
    sim::VirtualPrinter printer(harness.clock);
    sim::LanOptions options;
    options.address = address;
    options.hearBroadcast = false;
    options.snmpPort = 0;
    sim::LanServer server(printer, options);
    QString error;
    // Failing to open the server is a matter of the machine, not of the transport, so the test is
    // skipped.
    if (!server.open(&error))
        GTEST_SKIP() << "virtual printer cannot serve here: " << error.toStdString();
    server.start();
    QByteArray buffer(132, '\0');
    const int count = query(buffer);
    EXPECT_EQ(CommandFrame::replyText(buffer, count), printer.model().firmwareRevision + QLatin1Char(';'));
}

// A virtual printer on real time with reply faults, as a hostile peer on the LAN.
class FaultyPrinter {
public:
    // Each fault is a setting's name and its value with one space between; both parts must be
    // there, as parts[1] is read unchecked. The faults are set before the server opens, so the
    // first connection already meets them. A rejected setting is recorded as a failure, and
    // construction goes on.
    FaultyPrinter(const QString& address, const QStringList& faults) {
        for (const QString& fault : faults) {
            const QStringList parts = fault.split(QLatin1Char(' '));
            QString error;
            EXPECT_TRUE(sim::applySetting(printer.model(), parts[0], parts[1], &error))
                << error.toStdString();
        }
        sim::LanOptions options;
        options.address = address;
        options.hearBroadcast = false;
        options.snmpPort = 0;
        server = std::make_unique<sim::LanServer>(printer, options);
        // When opening fails the object still exists but serves nothing; error says why, and the
        // test must look at serving first.
        serving = server->open(&error);
        if (serving)
            server->start();
    }

    // The order matters: the printer uses the clock and the server the printer, and members are
    // destroyed in reverse, so the server goes first.
    sim::SystemClock clock;
    sim::VirtualPrinter printer{clock};
    std::unique_ptr<sim::LanServer> server;
    bool serving = false;
    QString error;
};

TEST_F(TcpLink, AResetAfterTheValuesTerminatorKeepsTheReplyAResetBeforeItDropsIt) {
    // The semicolon decides. "WR84.2611.B3;" is whole at 13 bytes, and "abc" after it makes 16;
    // "WR84.26" has none, so its 7 bytes are no reply.
    const struct {
        const char* reply;
        int count; // -1: no reply
    } cases[] = {
        {"WR84.2611.B3;", 13}, {"WR84.2611.B3;abc", 16}, {"WR84.26", -1}, // cut inside the value
    };
    for (const auto& c : cases) {
        harness.op.shown.clear();
        // A fresh address per case keeps a socket left from the case before away from this peer.
        const QString peerAddress = loopback::uniqueAddress();
        connection.chooseLanPrinter(peerAddress);
        TcpPeer::Script script;
        script.reply = c.reply;
        script.resetAfterReply = true;
        TcpPeer peer(peerAddress, script);
        ASSERT_TRUE(peer.listening());
        QByteArray buffer(132, 'x');
        EXPECT_EQ(query(buffer), c.count) << c.reply;
        if (c.count > 0)
            EXPECT_TRUE(harness.op.shown.isEmpty()) << c.reply;
    }
}

TEST_F(TcpLink, OnlyAReplyThatEndedIsAReply) {
    struct Case {
        const char* name;
        QStringList faults;
        int exchangeTotalMs;
        bool replied;
        LinkError error;
        QString message; // shown to the operator; empty: nothing
    };
    // In the trickle case bytes keep arriving, so silence cannot end the exchange; only the bound
    // of 300 ms does.
    const QList<Case> cases = {
        {"reply in two halves within the silence rule", {"fault.split 50"}, 3000, true, LinkError::None, {}},
        {"trickled reply cut by the whole-exchange bound",
         {"fault.trickle 50"},
         300,
         false,
         LinkError::TimeOut,
         {}},
        {"reset after half the reply",
         {"fault.reset-mid-reply on"},
         3000,
         false,
         LinkError::Reset,
         QStringLiteral("SocketException: Connection reset by peer")},
    };
    for (const Case& c : cases) {
        harness.op.shown.clear();
        const QString peerAddress = loopback::uniqueAddress();
        connection.chooseLanPrinter(peerAddress);
        FaultyPrinter printer(peerAddress, c.faults);
        if (!printer.serving)
            GTEST_SKIP() << "virtual printer cannot serve here: " << printer.error.toStdString();
        tcp.bounds.exchangeTotalMs = c.exchangeTotalMs;
        QByteArray buffer(132, 'x');
        const int count = query(buffer);
        EXPECT_EQ(last.error, c.error) << c.name;
        // The value as the printer sends it, semicolon included. The reset case expects its first
        // half, rounded down: 6 bytes of a value of 13. The time-out keeps no fragment.
        const QString firmware = printer.printer.model().firmwareRevision + QLatin1Char(';');
        // The bytes before a reset are kept beside the reason, for the recording and the log only.
        EXPECT_EQ(last.fragment,
                  c.error == LinkError::Reset ? firmware.toLatin1().left(firmware.size() / 2) : QByteArray())
            << c.name;
        if (c.replied) {
            EXPECT_EQ(CommandFrame::replyText(buffer, count), firmware) << c.name;
        } else {
            EXPECT_EQ(count, -1) << c.name;
            EXPECT_EQ(buffer, QByteArray(132, 'x')) << c.name << ": a fragment reached the caller";
        }
        QStringList shown;
        for (const MessageRequest& message : harness.op.shown)
            shown << message.text;
        // Compares the whole list, so a message too many fails as well as a missing one.
        EXPECT_EQ(shown, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.name;
    }
}

} // namespace
