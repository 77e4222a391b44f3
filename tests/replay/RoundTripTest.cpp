// Record a session against the model, replay the recording with a printer unlike the recorded
// one, and compare: the same traffic and the same operator messages mean that everything the
// program saw came from the recording.

#include "functions/ServiceRules.h"
#include "sim/LanServer.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/ReplayHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

struct RoutineCase {
    const char* name;
    PrinterSetUp recordedPrinter;
    SessionAct act;
};

SessionAct routine(int type) {
    return [type](SessionHarness& h) { h.session().service.App_ExecuteServiceCommands(type); };
}

void withPaper(sim::PrinterModel& m) {
    m.loadPaper(5);
    m.nextAlignment1Result = 1;
    m.nextAlignment2Result = 3;
}

class RoundTrip : public testing::TestWithParam<RoutineCase> {};

TEST_P(RoundTrip, TheReplayGivesTheRecordedTrafficAndMessages) {
    const RoutineCase& c = GetParam();
    const SessionRun recorded = runSession(c.recordedPrinter, c.act);
    ASSERT_FALSE(recorded.events.isEmpty());
    ASSERT_EQ(traffic::parse(recorded.recording).error, QString());

    const SessionRun replayed = runSession(unlikeTheDefault, c.act, replayOf(recorded));
    EXPECT_EQ(replayed.traffic(), recorded.traffic());
    EXPECT_EQ(replayed.shown, recorded.shown);
    EXPECT_EQ(replayed.unexpected, 0) << replayed.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(replayed.differingJobs, 0);
    EXPECT_TRUE(replayed.finished);

    // The other printer on its own answers differently: the comparison above has teeth.
    const SessionRun unlike = runSession(unlikeTheDefault, c.act);
    EXPECT_NE(unlike.traffic(), recorded.traffic());
}

INSTANTIATE_TEST_SUITE_P(
    Routines, RoundTrip,
    testing::Values(RoutineCase{"PageCount", nullptr, routine(service::PageCount)},
                    RoutineCase{"AutoCleaning", nullptr, routine(service::AutoCleaning)},
                    RoutineCase{"StrongCleaning", nullptr, routine(service::StrongCleaning)},
                    RoutineCase{"NozzlePattern", withPaper, routine(service::NozzlePattern)},
                    RoutineCase{"NetworkPage", withPaper, routine(service::NetworkConfig)},
                    RoutineCase{"SpitOnPaper", withPaper, routine(service::SpitOnPaper)},
                    RoutineCase{"SkewMotor", nullptr,
                                [](SessionHarness& h) { h.session().service.App_SkewPinchMove(4); }},
                    RoutineCase{"Alignment1", withPaper, routine(service::Alignment1)},
                    RoutineCase{"Alignment2WithoutPaper",
                                [](sim::PrinterModel& m) { m.nextAlignment2Result = 3; },
                                [](SessionHarness& h) {
                                    // Paper comes at the second prompt, as an operator would load it.
                                    int prompts = 0;
                                    const auto told = h.op.onMessage;
                                    h.op.onMessage = [&h, told, prompts](const MessageRequest& m) mutable {
                                        told(m);
                                        if (++prompts == 2)
                                            h.printer->model().loadPaper(2);
                                    };
                                    h.session().service.App_ExecuteServiceCommands(service::Alignment2);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// ------------------------------------------------------------------------ a discovery on the LAN

namespace {

// The printer found at an address typed by hand, chosen, polled and asked for its page count,
// with its agent and port 9100 on a loopback address. The family check of the manual connection
// is an snmp-id line, the poll's readings id lines; the replay answers both in their order.
SessionRun lanSession(const PrinterSetUp& setUp, std::unique_ptr<sim::Replay> replay, bool* served,
                      const QString& address) {
    SessionRun run;
    FakeClock printerClock;
    sim::VirtualPrinter printer{printerClock};
    if (setUp)
        setUp(printer.model());
    sim::Replay* playing = replay.get();
    if (replay)
        printer.play(std::move(replay));
    printer.log = [&run](const QString& line) { run.log << line; };
    sim::LanOptions options;
    options.address = address;
    options.hearBroadcast = false;
    options.multicastGroup.clear();
    sim::LanServer server{printer, options};
    QString error;
    *served = server.open(&error);
    if (!*served)
        return run;
    server.start();

    SessionHarness harness{false};
    harness.net.list = {NetAdapter{QStringLiteral("test0"), true, false, false, {{0x7F000001, 0xFF000000}}}};
    harness.pinger.results.insert(options.address, PingResult::Reply);
    harness.op.onMessage = [&run](const MessageRequest& m) { run.shown << m.text; };
    TrafficRecorder recorder(harness.clock, [&run](const QByteArray& line) {
        run.recording += line;
        return true;
    });
    PrinterSession& session = harness.session();
    session.connection.setRecorder(&recorder);
    session.connection.setPort(PortKind::Lan);
    session.manual.App_ManualPrinterIPConnect(options.address);
    run.shown << session.discovery.EthEntries.join(QLatin1Char('|'));
    harness.poll(2);
    session.service.App_ExecuteServiceCommands(service::PageCount);
    session.connection.setRecorder(nullptr);
    if (playing) {
        // The last command's bytes may still be on their way to the server's thread.
        for (int i = 0;
             i < 500 && !server.withPrinter([](sim::VirtualPrinter& p) { return p.replay()->finished(); });
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    server.stop();
    run.events = traffic::parse(run.recording).events;
    if (playing) {
        run.unexpected = playing->unexpectedCommands();
        run.finished = playing->finished();
    }
    return run;
}

TEST(RoundTripLan, ADiscoveredPrinterReplaysWithItsSerialReadingsAndCount) {
    bool served = false;
    // The replay serves where the printer was: the family check names its address.
    const QString address = loopback::uniqueAddress();
    const SessionRun recorded = lanSession(nullptr, nullptr, &served, address);
    if (!served)
        GTEST_SKIP() << "no agent on port 161 of a loopback address here (needs root)";
    ASSERT_FALSE(recorded.events.isEmpty());
    EXPECT_EQ(recorded.events.first().port, traffic::Port::Lan);
    EXPECT_TRUE(recorded.shown.contains(QStringLiteral("Total printed pages:  1234")))
        << recorded.shown.join('\n').toStdString();
    EXPECT_TRUE(recorded.shown.first().startsWith(QStringLiteral("TV84A0012345 > ")));

    const SessionRun replayed = lanSession(unlikeTheDefault, replayOf(recorded), &served, address);
    EXPECT_EQ(replayed.traffic(), recorded.traffic());
    EXPECT_EQ(replayed.shown.mid(1), recorded.shown.mid(1));
    EXPECT_TRUE(replayed.shown.first().startsWith(QStringLiteral("TV84A0012345 > ")))
        << "the discovery read the recorded serial";
    EXPECT_EQ(replayed.unexpected, 0) << replayed.log.join('\n').toStdString();
    EXPECT_TRUE(replayed.finished);
}

} // namespace
