// The network front end on loopback: a framed query to the TCP port, an SNMP datagram to the
// agent, the printer's reply faults as a client meets them.

#include "sim/LanServer.h"
#include "sim/Ber.h"
#include "sim/SnmpAgent.h"
#include "sim/SystemClock.h"
#include "tests/support/SimTestSupport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace sim;

namespace {

// The server binds this address and the client helpers connect to it, so both sides must use the
// same constant.
constexpr char Loopback[] = "127.0.0.84";

sockaddr_in endpoint(quint16 port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, Loopback, &a.sin_addr);
    return a;
}

// What the client got back. closedByPrinter stays false when the read ended by silence, which lets
// a test tell a held-open connection from a closed one.
struct Query {
    QByteArray reply;
    bool closedByPrinter = false;
};

// A 256-byte block as the program sends it; reads until the printer closes or falls silent.
// The first bytes may take up to `firstMs`; after them `silenceMs` without bytes ends the read.
Query tcpQuery(quint16 port, const QByteArray& commands, int firstMs = 2000, int silenceMs = 2000) {
    Query q;
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to = endpoint(port);
    // A failed connect gives an empty reply with closedByPrinter false, so a test that expects the
    // printer to close also proves the connection was accepted.
    if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(s);
        return q;
    }
    QByteArray block = simtest::framed(commands);
    // The frame adds 23 bytes around the commands, so they may take at most 233; beyond that the
    // padding size would go negative. "udw.get_fw_rev;" has 15 bytes, which makes a 38-byte frame
    // and 218 zeros.
    block += QByteArray(256 - block.size(), '\0');
    ::send(s, block.constData(), block.size(), 0);
    while (true) {
        pollfd p{s, POLLIN, 0};
        // The longer patience applies only until the first byte is in. A timeout or a poll error
        // leaves the loop with closedByPrinter still false.
        if (::poll(&p, 1, q.reply.isEmpty() ? firstMs : silenceMs) <= 0)
            break;
        char buffer[512];
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) {
            // A reset counts as a close too: TCP may send one instead of an orderly end when the
            // closing side still has unread input.
            q.closedByPrinter = n == 0 || errno == ECONNRESET;
            break;
        }
        q.reply.append(buffer, n);
    }
    ::close(s);
    return q;
}

// Sends one datagram and waits for one answer. No value means silence for the whole wait, which is
// how the tests see that the agent ignored a request.
std::optional<QByteArray> snmpExchange(quint16 port, const QByteArray& datagram, int waitMs = 2000) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = endpoint(port);
    ::sendto(s, datagram.constData(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    pollfd p{s, POLLIN, 0};
    std::optional<QByteArray> reply;
    if (::poll(&p, 1, waitMs) > 0) {
        char buffer[8192];
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n >= 0)
            reply = QByteArray(buffer, n);
    }
    ::close(s);
    return reply;
}

// Each test gets its own printer behind a running server. Once started, the server works on its
// own thread, so the tests reach the printer through withPrinter.
class LanServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        LanOptions options;
        options.address = QString::fromLatin1(Loopback);
        // Port 0 lets the system pick a free port, so tests must ask the server for the real
        // number after open().
        options.tcpPort = 0;
        options.snmpPort = 0;
        options.hearBroadcast = false;
        server = std::make_unique<LanServer>(printer, options);
        // Set before start(), so the server thread never runs while the callback is being
        // assigned.
        server->log = [this](const QString& line) { logged << line; };
        QString error;
        ASSERT_TRUE(server->open(&error)) << error.toStdString();
        server->start();
    }
    // Stopping here comes before the members are destroyed. logged is declared last and so goes
    // first, and a thread still running could write to it through the callback.
    void TearDown() override { server->stop(); }

    SystemClock clock;
    VirtualPrinter printer{clock};
    std::unique_ptr<LanServer> server;
    QStringList logged; // written on the server thread; read only after stop()
};

} // namespace

TEST_F(LanServerTest, FramedQueryIsAnsweredAndTheConnectionClosed) {
    const Query q = tcpQuery(server->tcpPort(), "udw.get_fw_rev;");
    EXPECT_EQ(q.reply, QByteArray("WR84.2611.B3;"));
    EXPECT_TRUE(q.closedByPrinter);
    const QStringList received = server->withPrinter([](VirtualPrinter& p) { return p.commandsReceived(); });
    EXPECT_EQ(received, QStringList{QStringLiteral("udw.get_fw_rev;")});
}

TEST_F(LanServerTest, ReplyFaultsReachTheClient) {
    server->withPrinter([](VirtualPrinter& p) { p.model().replyFaults.keepConnectionOpen = true; });
    // The reply arrives at once, but the end of the connection does not, so the read ends by 300
    // ms of silence instead of the default 2000.
    Query q = tcpQuery(server->tcpPort(), "ds2.get 70197;", 2000, 300);
    EXPECT_EQ(q.reply, QByteArray("1;"));
    EXPECT_FALSE(q.closedByPrinter);

    server->withPrinter([](VirtualPrinter& p) {
        // Clearing the whole set first keeps the fault of the step before from mixing into this
        // one.
        p.model().replyFaults = {};
        p.model().replyFaults.oversize = true;
    });
    q = tcpQuery(server->tcpPort(), "ds2.get 70197;");
    EXPECT_GT(q.reply.size(), 256);

    server->withPrinter([](VirtualPrinter& p) {
        p.model().replyFaults = {};
        p.model().replyFaults.missing = true;
    });
    q = tcpQuery(server->tcpPort(), "ds2.get 70197;", 300, 300);
    EXPECT_TRUE(q.reply.isEmpty());

    server->withPrinter([](VirtualPrinter& p) {
        p.model().replyFaults = {};
        p.model().powerOff();
    });
    q = tcpQuery(server->tcpPort(), "ds2.get 70197;");
    EXPECT_TRUE(q.reply.isEmpty());
    // The switched-off printer still accepts the connection and then closes it without a byte; a
    // refused connect would leave this false.
    EXPECT_TRUE(q.closedByPrinter);
}

TEST_F(LanServerTest, CommandBlockWithoutReplyChangesThePrinter) {
    // No reply is expected, so the result is dropped and short waits keep the test quick.
    tcpQuery(server->tcpPort(), simtest::flow(1, 42, -7, 3), 300, 300);
    std::pair<int, int> margins;
    // The pair starts as zeros, so the printer is asked at least once. At most 100 rounds of 20 ms
    // give the server about two seconds before the checks below fail.
    for (int i = 0; i < 100 && margins.first != 42; ++i) { // the server thread may still be at it
        margins = server->withPrinter(
            [](VirtualPrinter& p) { return std::make_pair(p.model().leftMargin, p.model().topMargin); });
        ::usleep(20000);
    }
    EXPECT_EQ(margins.first, 42);
    EXPECT_EQ(margins.second, -7);
}

TEST_F(LanServerTest, SnmpAgentAnswersFromItsAddressAndLogsEachDatagram) {
    const QByteArray request = QByteArray::fromHex(
        "302b02010004067075626c6963a01e02010102010002010030133011060d2b060104010b02030901010700 0500");
    const auto reply = snmpExchange(server->snmpPort(), request);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->contains("MFG:Tarvelin;MDL:wRT84;"));
    QByteArray wrong = request;
    wrong.replace("public", "pUblic");
    EXPECT_FALSE(snmpExchange(server->snmpPort(), wrong, 300));
    // The log is written under the server's lock: wait there until the second datagram is in.
    for (int i = 0; i < 100; ++i) {
        if (server->withPrinter(
                [this](VirtualPrinter&) { return logged.filter(QStringLiteral("snmp ")).size(); }) == 2)
            break;
        ::usleep(20000);
    }
    server->stop();
    ASSERT_EQ(logged.filter(QStringLiteral("snmp ")).size(), 2);
    EXPECT_TRUE(logged.filter(QStringLiteral("snmp "))[1].contains(QStringLiteral("wrong community")));
}

TEST_F(LanServerTest, SecondPrinterOnTheSameAddressAndPortIsRefused) {
    VirtualPrinter twin(clock);
    LanOptions options;
    options.address = QString::fromLatin1(Loopback);
    options.tcpPort = 0;
    // Only the UDP port is taken over from the running server. The TCP port is again left to the
    // system, so the refusal must come from UDP.
    options.snmpPort = server->snmpPort();
    options.hearBroadcast = false;
    LanServer second(twin, options);
    QString error;
    EXPECT_FALSE(second.open(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("UDP port"))) << error.toStdString();
    // With the port clash out of the way, the address is the only cause left: 300 is more than one
    // part of an IPv4 address can hold.
    options.snmpPort = 0;
    options.address = QStringLiteral("127.0.0.300");
    LanServer third(twin, options);
    EXPECT_FALSE(third.open(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("not an IPv4 address")));
}
