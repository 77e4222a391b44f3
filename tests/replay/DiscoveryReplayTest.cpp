// A scan recorded against virtual printers and played back by the recorded agents alone: the
// same probe answers, family checks, list and operator messages. The printers answer the probe
// on port 161 and the program broadcasts it: the whole test runs in a network namespace of its
// own (root), with only its loopback; elsewhere it is skipped (exit 77).

#include "net/DiscoveryProbe.h"
#include "sim/LanServer.h"
#include "sim/ReplayAgents.h"
#include "tests/support/ReplayHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <thread>

namespace {

struct PrinterAt {
    QString address;
    PrinterSetUp setUp;
};

struct ScanRun : SessionRun {
    QStringList entries;
    bool served = false;
    QString why;
};

// The machine's time, five times as fast: the probe's fixed wait and the time-outs of a silent
// family check pass in a fifth, while every printer here answers over the loopback within
// milliseconds. Nothing is measured: the scan's waits only end sooner.
class QuickClock final : public Clock {
public:
    static constexpr int Speed = 5;
    QuickClock() { started_.start(); }
    quint32 tickCount() override { return quint32(started_.elapsed() * Speed); }
    void sleep(quint32 milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds / Speed));
    }

private:
    QElapsedTimer started_;
};

// The recording's lines without their time: the family checks' waits are the machine's.
QStringList untimed(const QList<traffic::Event>& events) {
    QStringList lines;
    for (traffic::Event e : events) {
        e.ms = 0;
        lines << QString::fromLatin1(traffic::formatEvent(e)).trimmed();
    }
    return lines;
}

// One broadcast scan with the loopback adapter; the LAN side is the printers or the agents.
template <typename Serve> ScanRun scan(Serve&& serve) {
    ScanRun run;
    SessionHarness harness{false};
    harness.net.list = {NetAdapter{QStringLiteral("test0"), true, false, false, {{0x7F000001, 0xFF000000}}}};
    harness.op.onMessage = [&run](const MessageRequest& m) { run.shown << m.caption + " | " + m.text; };
    QuickClock clock;
    TrafficRecorder recorder(clock, [&run](const QByteArray& line) {
        run.recording += line;
        return true;
    });
    DevicePlatform platform = harness.platform();
    PrinterSession session(
        DevicePlatform{clock, platform.events, platform.sounds, platform.usb, platform.pinger, platform.net},
        harness.op, harness.texts);
    session.connection.setRecorder(&recorder);
    session.connection.setPort(PortKind::Lan);
    run.served = serve(run.why, [&] { session.discovery.Eth_ScanPrinters(lan::AddressTypeBroadcast); });
    session.connection.setRecorder(nullptr);
    run.entries = session.discovery.EthEntries;
    run.events = traffic::parse(run.recording).events;
    return run;
}

ScanRun scanPrinters(const QList<PrinterAt>& printers) {
    return scan([&](QString& why, const std::function<void()>& act) {
        std::list<FakeClock> clocks;
        std::list<sim::VirtualPrinter> models;
        std::list<sim::LanServer> servers;
        for (const PrinterAt& p : printers) {
            sim::VirtualPrinter& printer = models.emplace_back(clocks.emplace_back());
            if (p.setUp)
                p.setUp(printer.model());
            sim::LanOptions options;
            options.address = p.address;
            options.multicastGroup.clear();
            sim::LanServer& server = servers.emplace_back(printer, options);
            if (!server.open(&why))
                return false;
            server.start();
        }
        act();
        for (sim::LanServer& server : servers)
            server.stop();
        return true;
    });
}

ScanRun scanReplay(const QList<traffic::Event>& events, QStringList* agentLog, int* unexpected) {
    return scan([&](QString& why, const std::function<void()>& act) {
        sim::ReplayAgents agents(events);
        agents.log = [agentLog](const QString& line) { agentLog->append(line); };
        if (!agents.open(&why))
            return false;
        agents.start();
        act();
        agents.stop();
        *unexpected = agents.unexpected();
        return true;
    });
}

void foreign(sim::PrinterModel& m) {
    m.setForeignIdentity(QStringLiteral("OtherMake"), QStringLiteral("X1"));
}
void secondSerial(sim::PrinterModel& m) {
    m.serialNumber = QStringLiteral("TV84B0000002");
}

struct DiscoveryCase {
    const char* name;
    QList<PrinterAt> printers;
    QStringList entries; // what the recorded scan lists, sorted
};

void PrintTo(const DiscoveryCase& c, std::ostream* out) {
    *out << c.name;
}

class DiscoveryReplay : public testing::TestWithParam<DiscoveryCase> {};

TEST_P(DiscoveryReplay, TheAgentsOfTheRecordingGiveTheSameScan) {
    const DiscoveryCase& c = GetParam();
    const ScanRun recorded = scanPrinters(c.printers);
    ASSERT_TRUE(recorded.served) << recorded.why.toStdString();
    ASSERT_EQ(traffic::parse(recorded.recording).error, QString());
    // The printers answer in the order their threads run; the replay must keep the recorded one.
    QStringList found = recorded.entries;
    found.sort();
    EXPECT_EQ(found, c.entries);
    EXPECT_EQ(recorded.events.isEmpty() ? traffic::Kind::Command : recorded.events.first().kind,
              traffic::Kind::Probe)
        << recorded.recording.toStdString();

    QStringList agentLog;
    int unexpected = -1;
    const ScanRun replayed = scanReplay(recorded.events, &agentLog, &unexpected);
    ASSERT_TRUE(replayed.served) << replayed.why.toStdString();
    EXPECT_EQ(untimed(replayed.events), untimed(recorded.events));
    EXPECT_EQ(replayed.entries, recorded.entries) << "in the recorded order";
    EXPECT_EQ(replayed.shown, recorded.shown);
    EXPECT_EQ(unexpected, 0) << agentLog.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Scans, DiscoveryReplay,
    testing::Values(
        DiscoveryCase{"TwoOfTheFamilyAndAForeignPrinter",
                      {{"127.0.0.2", nullptr}, {"127.0.0.3", foreign}, {"127.0.0.4", secondSerial}},
                      {"TV84A0012345 > 127.0.0.2", "TV84B0000002 > 127.0.0.4"}},
        // Nothing of the family: the "no printers" message must come from the replay too.
        DiscoveryCase{"OnlyAForeignPrinter", {{"127.0.0.5", foreign}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Edited by hand: an agent that went silent at its family check, and the recording's own lines
// for one that is not there at all. The list follows the recording, not a printer.
TEST(DiscoveryReplayEdited, ASilentAgentIsNotListedAndARecordedOneIsWithoutAnyPrinter) {
    const traffic::Parsed parsed =
        traffic::parse("0 lan probe broadcast\n"
                       "0 lan probe-answer 127.0.0.7\n"
                       "0 lan probe-answer 127.0.0.6\n"
                       "5000 lan snmp-no-reply 127.0.0.7\n"
                       "7000 lan snmp-id 127.0.0.6 MFG:Tarvelin;MDL:wRT84;SN:TV84HAND0001;\n");
    ASSERT_EQ(parsed.error, QString());
    QStringList agentLog;
    int unexpected = -1;
    const ScanRun replayed = scanReplay(parsed.events, &agentLog, &unexpected);
    ASSERT_TRUE(replayed.served) << replayed.why.toStdString();
    EXPECT_EQ(replayed.entries, QStringList({"TV84HAND0001 > 127.0.0.6"}));
    EXPECT_EQ(untimed(replayed.events), untimed(parsed.events));
    EXPECT_EQ(unexpected, 0) << agentLog.join('\n').toStdString();
    EXPECT_TRUE(agentLog.contains(QStringLiteral("replay: 127.0.0.7: silent as recorded (line 4)")))
        << agentLog.join('\n').toStdString();
}

} // namespace
