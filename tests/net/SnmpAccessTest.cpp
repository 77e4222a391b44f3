// The local adapter lookup, the SNMP device-ID query and ping, on fakes and on loopback agents.

#include "BuildSettings.h"
#include "net/SnmpMessage.h"
#include "sim/LanServer.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/SessionHarness.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using loopback::UdpAgent;

// Runs the session's LanAccess against a scripted list of adapters, and checks the texts, counts,
// signals and message boxes that come back. The adapter lookup and the ping tests work on the
// harness's fakes alone, while the SnmpDeviceId tests send real UDP datagrams between loopback
// addresses. There the agent has to listen on the target address before the query starts, because
// the query waits for its answer within the call. The adapter list is set before the call as well,
// since a query without a usable adapter ends before it sends.
NetAdapter adapter(const char* name, bool up, bool loopback, bool tunnel, QList<Ipv4AddressAndMask> ipv4) {
    return NetAdapter{QString::fromLatin1(name), up, loopback, tunnel, ipv4};
}
// Packs four octets with the first one on top, so ip(192, 168, 1, 20) is 0xC0A80114. Each octet is
// widened to quint32 before its shift, because 192 << 24 does not fit in a signed int.
constexpr quint32 ip(int a, int b, int c, int d) {
    return quint32(a) << 24 | quint32(b) << 16 | quint32(c) << 8 | quint32(d);
}

// `name` becomes the suffix of the test's name, so it must be unique and hold letters, digits or
// underscores only. `expected` is "address>mask", or empty when no adapter qualifies.
struct AdapterCase {
    const char* name;
    QList<NetAdapter> adapters;
    const char* expected;
};

class LocalAdapter : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(LocalAdapter, FirstUpIpv4AdapterThatIsNoLoopbackOrTunnel) {
    SessionHarness harness(false);
    harness.net.list = GetParam().adapters;
    // Starts out filled, so that the cases expecting "" prove that the lookup clears the text and
    // does not merely leave it alone.
    QString text = QStringLiteral("stale");
    harness.session().lan.Eth_GetLocalIPAddressAndSubnetMask(text);
    EXPECT_EQ(text, QString::fromLatin1(GetParam().expected));
}

const Ipv4AddressAndMask lan{ip(192, 168, 1, 20), ip(255, 255, 255, 0)};
const Ipv4AddressAndMask second{ip(10, 0, 0, 5), ip(255, 0, 0, 0)};

// In OnlyLoopbackTunnelAndDown each adapter fails exactly one condition, so dropping any one of
// the three checks would let an address through. FirstAddressOfTheAdapter puts `second` before
// `lan`, which shows that the order of the list decides.
INSTANTIATE_TEST_SUITE_P(
    Adapters, LocalAdapter,
    ::testing::Values(
        AdapterCase{"None", {}, ""},
        AdapterCase{"Plain", {adapter("eth0", true, false, false, {lan})}, "192.168.1.20>255.255.255.0"},
        AdapterCase{"FirstAddressOfTheAdapter",
                    {adapter("eth0", true, false, false, {second, lan})},
                    "10.0.0.5>255.0.0.0"},
        AdapterCase{"OnlyLoopbackTunnelAndDown",
                    {adapter("lo", true, true, false, {{ip(127, 0, 0, 1), ip(255, 0, 0, 0)}}),
                     adapter("tun0", true, false, true, {second}),
                     adapter("eth0", false, false, false, {lan})},
                    ""},
        AdapterCase{"Ipv6OnlyIsPassedOver",
                    {adapter("eth0", true, false, false, {}), adapter("eth1", true, false, false, {lan})},
                    "192.168.1.20>255.255.255.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The session with one adapter on the loopback network, so that the query reaches agents on
// loopback addresses.
class SnmpDeviceId : public ::testing::Test {
protected:
    SnmpDeviceId() {
        harness.net.list = {adapter("test0", true, false, false, {{ip(127, 0, 0, 1), ip(255, 0, 0, 0)}})};
        // Connected before any query runs, so the list holds each text the signal carried and a
        // repeated announcement would show as a second entry.
        QObject::connect(&lan, &LanAccess::systemIpTextChanged,
                         [this](const QString& text) { systemIpTexts << text; });
    }
    // Gives 1 once a reply has been accepted, even one without a string, and 0 otherwise. The
    // tests therefore check `id` separately from the result.
    int query(QString& id, const QString& target) { return lan.SNMP_GetDeviceID(id, target); }

    // Builds the answer from the inside out, since each enclosing length counts the bytes within
    // it. Every length is a single byte, which BER allows up to 127. The outermost is the largest:
    // with an octet string of n bytes it is 43 + n, so the text may have at most 84 bytes.
    // "MFG:Tarvelin;" has 13, which gives 56. The default request id 1 is the one the query
    // accepts.
    static QByteArray reply(const QByteArray& value, char errorStatus = 0, char requestId = 1) {
        const QByteArray binding = QByteArray::fromHex("060D2B060104010B02030901010700") + value;
        // The list around the binding is 2 bytes longer than the binding itself, for the binding's
        // own tag and length.
        QByteArray pdu = QByteArray::fromHex("0201") + QByteArray(1, requestId) +
                         QByteArray::fromHex("0201") + QByteArray(1, errorStatus) +
                         QByteArray::fromHex("020100") + QByteArray(1, 0x30) + char(binding.size() + 2) +
                         char(0x30) + char(binding.size()) + binding;
        const QByteArray body = QByteArray::fromHex("02010004067075626C6963A2") + char(pdu.size()) + pdu;
        return QByteArray(1, 0x30) + char(body.size()) + body;
    }
    static QByteArray octets(const QByteArray& text) {
        return QByteArray(1, 0x04) + char(text.size()) + text;
    }

    // Serves both as the agent's listening address and as the query's target; the two have to
    // agree for a reply to count as the addressed printer's.
    QString address = loopback::uniqueAddress();
    SessionHarness harness{false};
    // Bound to the harness's session, so it must stay declared after `harness`. Within the fixture
    // it hides the address constant `lan` above.
    LanAccess& lan = harness.session().lan;
    QStringList systemIpTexts; // what the window's "System IP" label was given
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: in a
// helper it would leave only the helper, and the test would go on.
#define REQUIRE_AGENT(agent)                                                                                 \
    if (!(agent).listening())                                                                                \
    GTEST_SKIP() << "cannot listen on UDP port 161 here (needs root or a low unprivileged port)"

TEST_F(SnmpDeviceId, SendsTheTabledRequestAndTakesTheAddressedPrintersReply) {
    const QByteArray id("MFG:Tarvelin;MDL:wRT84;SN:L1;");
    UdpAgent agent(address, {{QString(), reply(octets(id))}});
    REQUIRE_AGENT(agent);
    QString text;
    EXPECT_EQ(query(text, address), 1);
    EXPECT_EQ(text, QString::fromLatin1(id));
    ASSERT_EQ(agent.requests().size(), 1);
    EXPECT_EQ(agent.requests()[0], SnmpMessage::deviceIdRequest("public"));
    // The label's text is the lookup's "address>mask" behind a prefix, here from the fixture's
    // single adapter. The next check shows that it was announced exactly once.
    EXPECT_EQ(lan.SystemIPText, QStringLiteral("System IP: 127.0.0.1>255.0.0.0"));
    EXPECT_EQ(systemIpTexts, QStringList({lan.SystemIPText}));
}

TEST_F(SnmpDeviceId, ReplyFromAThirdHostIsIgnored) {
    const QString third = loopback::uniqueAddress();
    // The third host's reply comes first, so a query that took whatever arrived first would return
    // the wrong text. The result stays 1: the ignored reply is not counted.
    UdpAgent agent(address,
                   {{third, reply(octets("MFG:Intruder;"))}, {QString(), reply(octets("MFG:Tarvelin;"))}});
    REQUIRE_AGENT(agent);
    QString text;
    EXPECT_EQ(query(text, address), 1);
    EXPECT_EQ(text, QStringLiteral("MFG:Tarvelin;"));
}

// Each fake is wrong in one point only: the first has the right id but port 9161, the second the
// right port but id 7. Neither check can stand in for the other.
TEST_F(SnmpDeviceId, OnlyTheAgentsPortWithTheRequestsIdAnswers) {
    // Both fakes come before the real reply: the first one taken would be shown.
    UdpAgent agent(address, {{QString(), reply(octets("MFG:Tarvelin;SN:FAKEPORT;")), 9161},
                             {QString(), reply(octets("MFG:Tarvelin;SN:FAKEID;"), 0, 7)},
                             {QString(), reply(octets("MFG:Tarvelin;SN:REAL;"))}});
    REQUIRE_AGENT(agent);
    QString text;
    EXPECT_EQ(query(text, address), 1);
    EXPECT_EQ(text, QStringLiteral("MFG:Tarvelin;SN:REAL;"));
}

TEST_F(SnmpDeviceId, OnlyAThirdHostOrNobodyAnsweringGivesNothingAfterTheDeadline) {
    // Checked before the test shortens it, since this is the only place where the default is
    // pinned down.
    EXPECT_EQ(lan.deviceIdDeadlineMs, 2000u) << "the bound a printer's agent is given";
    // The poll's pauses also take real time: a short bound keeps the test quick.
    const quint32 bound = 400;
    lan.deviceIdDeadlineMs = bound;
    UdpAgent agent(address, {{loopback::uniqueAddress(), reply(octets("MFG:Intruder;"))}});
    REQUIRE_AGENT(agent);
    QString text = QStringLiteral("stale");
    const quint32 start = harness.clock.tickCount();
    EXPECT_EQ(query(text, address), 0);
    EXPECT_TRUE(text.isEmpty());
    const quint32 waited = harness.clock.tickCount() - start;
    // The wait may overrun the bound by the pause that crosses it. With pauses of 200 ms, a bound
    // of 400 would end at 600, inside the permitted range of 401 to 800.
    EXPECT_GT(waited, bound);
    EXPECT_LE(waited, bound + 400);
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

TEST_F(SnmpDeviceId, ErrorReplyWithNullValueCountsButGivesNoString) {
    // Error status 2 with a null value is still an answer from the right agent, so the query
    // reports 1 while the text stays empty.
    UdpAgent agent(address, {{QString(), reply(QByteArray::fromHex("0500"), 2)}});
    REQUIRE_AGENT(agent);
    QString text;
    EXPECT_EQ(query(text, address), 1);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

TEST_F(SnmpDeviceId, EmptyDatagramEndsTheWait) {
    UdpAgent agent(address, {{QString(), QByteArray()}});
    REQUIRE_AGENT(agent);
    QString text;
    const quint32 start = harness.clock.tickCount();
    EXPECT_EQ(query(text, address), 0);
    // The deadline keeps its default of 2000 ms here, so staying under 1000 shows that the
    // datagram ended the wait and not the deadline.
    EXPECT_LT(harness.clock.tickCount() - start, 1000u);
}

TEST_F(SnmpDeviceId, WithoutAnAdapterNothingIsSent) {
    // Undoes the constructor's adapter. The outcome does not depend on the agent being able to
    // listen, so this test does without REQUIRE_AGENT.
    harness.net.list.clear();
    UdpAgent agent(address, {{QString(), reply(octets("MFG:Tarvelin;"))}});
    QString text = QStringLiteral("stale");
    EXPECT_EQ(query(text, address), 0);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(lan.SystemIPText, QStringLiteral("System IP: No active IPv4 adapter detected"));
    EXPECT_EQ(systemIpTexts, QStringList({lan.SystemIPText}));
    EXPECT_TRUE(agent.requests().isEmpty());
}

TEST_F(SnmpDeviceId, TargetThatIsNoAddressIsToldAndGivesNothing) {
    QString text;
    // A host name is not looked up: it counts as no address, and the operator gets one error box.
    EXPECT_EQ(query(text, QStringLiteral("printer.example")), 0);
    EXPECT_TRUE(text.isEmpty());
    ASSERT_EQ(harness.op.shown.size(), 1);
    EXPECT_EQ(harness.op.shown[0].caption, harness.session().context.MessageBoxCaption);
    EXPECT_EQ(harness.op.shown[0].icon, MessageIcon::Error);
}

TEST_F(SnmpDeviceId, VirtualPrintersAgentAnswersWithItsDeviceId) {
    sim::VirtualPrinter printer(harness.clock);
    sim::LanOptions options;
    options.address = address;
    options.tcpPort = 0;
    options.hearBroadcast = false;
    options.multicastGroup.clear();
    sim::LanServer server(printer, options);
    QString error;
    if (!server.open(&error))
        GTEST_SKIP() << "virtual printer cannot serve here: " << error.toStdString();
    server.start();
    QString text;
    EXPECT_EQ(query(text, address), 1);
    // The expected text is read from the model that the server answers for, so a change to the
    // model's ID needs no change here.
    EXPECT_EQ(text, QString::fromUtf8(server.withPrinter(
                        [](sim::VirtualPrinter& p) { return p.model().deviceIdString(); })));
}

// ------------------------------------------------------------------- ping

TEST(PingOperation, EmptyAddressIsNoReplyWithoutPinging) {
    SessionHarness harness(false);
    EXPECT_FALSE(harness.session().lan.Socket_PingDeviceIP(QString()));
    // The false result alone would not prove this, because an address without a scripted result
    // gives false too.
    EXPECT_TRUE(harness.pinger.pinged.isEmpty());
}

TEST(PingOperation, OnlyAnEchoReplyCountsAndTheTimeOutIsPassedOn) {
    SessionHarness harness(false);
    LanAccess& lan = harness.session().lan;
    harness.pinger.results[QStringLiteral("10.0.0.7")] = PingResult::Reply;
    harness.pinger.results[QStringLiteral("10.0.0.8")] = PingResult::CannotSend;
    EXPECT_TRUE(lan.Socket_PingDeviceIP(QStringLiteral("10.0.0.7")));
    EXPECT_EQ(harness.pinger.lastTimeout, BuildSettings::presencePingMs) << "the build's presence bound";
    EXPECT_TRUE(lan.Socket_PingDeviceIP(QStringLiteral("10.0.0.7"), 1000));
    EXPECT_EQ(harness.pinger.lastTimeout, 1000);
    EXPECT_FALSE(lan.Socket_PingDeviceIP(QStringLiteral("10.0.0.8")));
    EXPECT_FALSE(lan.Socket_PingDeviceIP(QStringLiteral("10.0.0.9")));
    harness.session().connection.chooseLanPrinter(QStringLiteral("10.0.0.7"));
    // Forgets the earlier pings, so that the list below holds only what Socket_PingPrinter sent.
    harness.pinger.pinged.clear();
    EXPECT_TRUE(lan.Socket_PingPrinter());
    EXPECT_EQ(harness.pinger.pinged, QStringList({"10.0.0.7"})) << "the chosen LAN printer";
    EXPECT_GE(harness.events.pumps, 2);
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

TEST(PingOperation, MissingPermissionIsToldOnce) {
    SessionHarness harness(false);
    LanAccess& lan = harness.session().lan;
    harness.pinger.results[QStringLiteral("10.0.0.7")] = PingResult::NotPermitted;
    EXPECT_FALSE(lan.Socket_PingDeviceIP(QStringLiteral("10.0.0.7")));
    // The second refusal still returns false but adds no further box, so repeated pings do not
    // flood the operator with the same warning.
    EXPECT_FALSE(lan.Socket_PingDeviceIP(QStringLiteral("10.0.0.7")));
    ASSERT_EQ(harness.op.shown.size(), 1);
    // The warning has to name the Linux setting that decides which groups may open unprivileged
    // ICMP sockets.
    EXPECT_TRUE(harness.op.shown[0].text.contains(QStringLiteral("ping_group_range")));
    EXPECT_EQ(harness.op.shown[0].icon, MessageIcon::Warning);
}

} // namespace
