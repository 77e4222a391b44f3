// The command channel over the in-process virtual printer: the checks before a command, the
// reply and the result, and the wait for a state change, on both ports.

#include "sim/LanServer.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/SessionHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The session started with the family printer chosen on USB.
class Channel : public ::testing::Test {
protected:
    // The port setting is saved before the start, because the start is what selects the USB
    // printer from it. Commands and messages recorded during the start are then cleared, so a test
    // that expects an exact list or an empty one sees nothing but its own traffic.
    Channel() {
        harness.saveUsbPortSetting();
        harness.start();
        printer().clearCommandsReceived();
        harness.op.shown.clear();
    }
    sim::VirtualPrinter& printer() { return *harness.printer; }
    // An empty optional takes the forced state away again, and the model reports its own.
    void forceState(std::optional<int> state) { printer().model().forcedState = state; }

    SessionHarness harness;
    PrinterSession& session = harness.session();
    CommandChannel& channel = session.channel;
    PrinterState& state = session.status.state;
};

// The name is asserted first because the channel also refuses on the name: with a wrong one the
// send would fail for a reason this test is not about.
TEST_F(Channel, IdlePrinterTakesTheCommand) {
    ASSERT_EQ(state.PrinterName, QStringLiteral("TarvelinwRT84"));
    EXPECT_TRUE(channel.Printer_SendCommand("uifp.multi_button_push 18;"));
    EXPECT_EQ(printer().commandsReceived(), QStringList{QStringLiteral("uifp.multi_button_push 18;")});
}

TEST_F(Channel, PrinterThatIsNotIdleOrNotThereGetsNothing) {
    forceState(2);
    const Outcome busy = channel.Printer_SendCommand("uifp.multi_button_push 18;");
    EXPECT_EQ(busy.refusal, Refusal::NotIdle);
    EXPECT_EQ(busy.state, 2);
    EXPECT_EQ(busy.stateText, QStringLiteral("PRINTING JOB"));
    QString reply = QStringLiteral("stale");
    EXPECT_EQ(channel.Printer_GetResponse(reply, 128, "udw.get_fw_rev;").refusal, Refusal::NotIdle);
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_TRUE(printer().commandsReceived().isEmpty());

    forceState(std::nullopt);
    harness.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(channel.Printer_SendCommand("uifp.multi_button_push 18;").refusal, Refusal::PortAbsent);
    qint32 result = 77;
    EXPECT_EQ(channel.Printer_GetCmdResult(result).refusal, Refusal::PortAbsent);
    EXPECT_EQ(result, 77);
}

TEST_F(Channel, ANodeRefusedIsRefusedWithItsReason) {
    const struct {
        UsbOpenError open;
        Refusal refusal;
    } cases[] = {{UsbOpenError::PermissionDenied, Refusal::NoAccess},
                 {UsbOpenError::Busy, Refusal::DeviceBusy}};
    for (const auto& c : cases) {
        harness.usb.faults(QStringLiteral("/dev/usb/lp0")).openError = c.open;
        const Outcome refused = channel.Printer_SendCommand("uifp.multi_button_push 18;");
        EXPECT_EQ(refused.kind, OutcomeKind::Refused);
        EXPECT_EQ(refused.refusal, c.refusal);
    }
    EXPECT_TRUE(printer().commandsReceived().isEmpty());
}

TEST_F(Channel, PrinterOfAnotherFamilyGetsNothing) {
    state.PrinterName = QStringLiteral("TarvelinwRT84 Pro");
    EXPECT_EQ(channel.Printer_SendCommand("uifp.multi_button_push 18;").refusal, Refusal::NotOfFamily);
    EXPECT_TRUE(printer().commandsReceived().isEmpty());
}

TEST_F(Channel, NoPortChosenSendsNothing) {
    session.connection.setPort(PortKind::None);
    EXPECT_FALSE(channel.Printer_SendCommand("uifp.multi_button_push 18;"));
    QString reply = QStringLiteral("stale");
    channel.Printer_GetResponse(reply, 128, "udw.get_fw_rev;");
    EXPECT_TRUE(reply.isEmpty());
    qint32 result = 77;
    EXPECT_FALSE(channel.Printer_GetCmdResult(result));
    EXPECT_EQ(result, 77);
    EXPECT_TRUE(printer().commandsReceived().isEmpty());
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

// The reply keeps its closing semicolon; cutting it off is left to the caller. The result is
// fetched by a query of its own, so reading it puts a further command on the wire. The odd start
// value -99 shows that the number was really written.
TEST_F(Channel, ReplyAndResultOverUsb) {
    QString reply;
    channel.Printer_GetResponse(reply, 128, "udw.get_fw_rev;");
    EXPECT_EQ(reply, printer().model().firmwareRevision + QLatin1Char(';'));

    channel.Printer_SendCommand(
        "fm.push_value 5;fm.push_value 0;fm.push_value 0;fm.push_value 0;fm.flow 451;fm.pop;");
    qint32 result = -99;
    EXPECT_TRUE(channel.Printer_GetCmdResult(result));
    EXPECT_NE(result, -99);
    EXPECT_TRUE(printer().commandsReceived().contains(QStringLiteral("fm.get_variable 343;")));
}

TEST_F(Channel, QueryAndResultCheckThePortOnce) {
    const QString lp0 = QStringLiteral("/dev/usb/lp0");
    // Opens are counted as a difference around the call, so those made by the start or by an
    // earlier call do not matter. A second presence test or state reading inside one query would
    // raise the figure above 4.
    auto opensOf = [&](const std::function<void()>& call) {
        const int before = harness.usb.opens(lp0);
        call();
        return harness.usb.opens(lp0) - before;
    };
    QString reply;
    qint32 result = 0;
    // Presence test, device-ID reading for the machine state, command write, reply read.
    EXPECT_EQ(opensOf([&] { channel.Printer_GetResponse(reply, 128, "udw.get_fw_rev;"); }), 4);
    EXPECT_EQ(opensOf([&] { EXPECT_TRUE(channel.Printer_GetCmdResult(result)); }), 4);
}

TEST_F(Channel, ResultReplyWithoutANumberIsNoResult) {
    qint32 result = 77;
    printer().model().replyFaults.noTerminator = true;
    const Outcome noNumber = channel.Printer_GetCmdResult(result);
    EXPECT_EQ(noNumber.kind, OutcomeKind::Failed);
    EXPECT_EQ(noNumber.step, FailedStep::Reply);
    printer().model().replyFaults = {};
    printer().model().replyFaults.missing = true;
    const Outcome silent = channel.Printer_GetCmdResult(result);
    EXPECT_EQ(silent.step, FailedStep::Query);
    EXPECT_EQ(silent.linkError, LinkError::TimeOut);
    EXPECT_EQ(result, 77);
}

// A requested size of 128 yields up to 131 characters, three more than the argument. Code that
// sizes a buffer from the argument alone must allow for them. The start of the reply is what
// survives the cut.
TEST_F(Channel, OversizedReplyIsCutAtTheBuffer) {
    printer().model().replyFaults.oversize = true;
    QString reply;
    channel.Printer_GetResponse(reply, 128, "udw.get_fw_rev;");
    EXPECT_EQ(reply.size(), 131);
    EXPECT_TRUE(reply.startsWith(printer().model().firmwareRevision));
}

// The arguments are the state to wait out, the state expected and the limit in milliseconds. With
// 0 and 2, a first reading of 2 is the expected one. With 4 and 0, a first reading of 5 is
// neither, and is returned just as promptly.
TEST_F(Channel, WaitReturnsAtOnceForTheExpectedOrAnotherState) {
    forceState(2);
    const quint32 start = harness.clock.tickCount();
    EXPECT_EQ(channel.Printer_WaitForStateChange(0, 2, 500), 2);
    forceState(5);
    EXPECT_EQ(channel.Printer_WaitForStateChange(4, 0, 1000), 5);
    EXPECT_EQ(harness.clock.tickCount() - start, 0u); // one reading each, no pause
}

// The idle printer stays at 0, so the limit alone ends the wait. It is tested between pauses,
// hence an end after 500 ms but no later than 700 ms.
TEST_F(Channel, WaitForAStateThatNeverComesEndsPastTheLimitWithTheLastState) {
    const quint32 start = harness.clock.tickCount();
    EXPECT_EQ(channel.Printer_WaitForStateChange(0, 2, 500), 0);
    const quint32 waited = harness.clock.tickCount() - start;
    EXPECT_GT(waited, 500u);
    EXPECT_LE(waited, 700u);
}

// This is the opposite of the first reading, where a third state or a failure ends the wait at
// once. After a first reading of 4, the later 5 and the failed device ID are passed over until 0
// arrives.
TEST_F(Channel, ThirdStateOrAFailedReadingInsideTheWaitDoesNotEndIt) {
    forceState(4);
    int readings = 0;
    // The hook runs whenever the wait lets events through, so the printer changes in the middle of
    // it: state 5 from the second run, no device ID from the fourth, the ID back at the fifth and
    // state 0 at the sixth.
    harness.events.hook = [&] {
        ++readings;
        if (readings == 2)
            forceState(5);
        if (readings == 4)
            harness.usb.faults(QStringLiteral("/dev/usb/lp0")).deviceIdFails = true;
        if (readings == 5)
            harness.usb.faults(QStringLiteral("/dev/usb/lp0")).deviceIdFails = false;
        if (readings == 6)
            forceState(0);
    };
    EXPECT_EQ(channel.Printer_WaitForStateChange(4, 0, 5000), 0);
    EXPECT_GE(readings, 6);

    // Past the limit the last reading is returned, whatever it is.
    harness.events.hook = [&] { forceState(5); };
    // The first reading must still be 4, or the wait would end before it began. The hook then
    // turns the state to 5, which does not end the wait but is the last reading when the 1000 ms
    // are over.
    forceState(4);
    EXPECT_EQ(channel.Printer_WaitForStateChange(4, 0, 1000), 5);
}

// A reading that fails is returned as 239, so callers must expect this value beside the printer's
// own states.
TEST_F(Channel, FailedFirstReadingEndsTheWaitAtOnce) {
    harness.usb.faults(QStringLiteral("/dev/usb/lp0")).deviceIdFails = true;
    EXPECT_EQ(channel.Printer_WaitForStateChange(0, 2, 500), 239);
}

TEST_F(Channel, OverTheLanAQueryIsSentWhateverTheState) {
    const QString address = loopback::uniqueAddress();
    sim::VirtualPrinter lanPrinter(harness.clock);
    sim::LanOptions options;
    options.address = address;
    options.hearBroadcast = false;
    options.snmpPort = 0;
    sim::LanServer server(lanPrinter, options);
    QString error;
    if (!server.open(&error))
        GTEST_SKIP() << error.toStdString();
    server.start();
    harness.pinger.results[address] = PingResult::Reply;
    session.connection.chooseLanPrinter(address);
    session.connection.choosePort(PortKind::Lan);
    state.PrinterName = QStringLiteral("TarvelinwRT84");
    state.Printer_MachineState = 2;
    QString reply;
    channel.Printer_GetResponse(reply, 128, "udw.get_fw_rev;");
    EXPECT_EQ(reply, lanPrinter.model().firmwareRevision + QLatin1Char(';'));

    // A result query pings the printer once, as a plain query does.
    harness.pinger.pinged.clear();
    qint32 result = 0;
    EXPECT_TRUE(channel.Printer_GetCmdResult(result));
    EXPECT_EQ(harness.pinger.pinged, QStringList{address});
}

TEST_F(Channel, OverTheLanASilentAgentLetsEventsAndCancelThroughWithinATenthOfASecond) {
    // The printer reads as printing, then is switched off while its address still answers ping:
    // every reading then waits for an agent that never answers.
    const QString address = loopback::uniqueAddress();
    sim::VirtualPrinter lanPrinter(harness.clock);
    lanPrinter.model().forcedState = 4;
    sim::LanOptions options;
    options.address = address;
    options.hearBroadcast = false;
    options.tcpPort = 0;
    sim::LanServer server(lanPrinter, options);
    QString error;
    if (!server.open(&error))
        GTEST_SKIP() << error.toStdString();
    server.start();
    harness.net.list = {NetAdapter{QStringLiteral("test0"), true, false, false, {{0x7F000001, 0xFF000000}}}};
    harness.pinger.results[address] = PingResult::Reply;
    session.connection.chooseLanPrinter(address);
    session.connection.choosePort(PortKind::Lan);

    QList<quint32> pumps;
    harness.events.hook = [&] {
        if (pumps.isEmpty())
            server.withPrinter([](sim::VirtualPrinter& p) { p.model().powerOff(); });
        pumps << harness.clock.tickCount();
        if (pumps.size() == 25)
            harness.op.cancel = true;
    };
    const quint32 start = harness.clock.tickCount();
    EXPECT_EQ(channel.Printer_WaitForStateChange(4, 0, 30000), 239);
    ASSERT_EQ(pumps.size(), 25) << "the wait went on after the Cancel";
    quint32 longestGap = pumps.first() - start;
    for (qsizetype i = 1; i < pumps.size(); ++i)
        longestGap = qMax(longestGap, pumps[i] - pumps[i - 1]);
    EXPECT_LE(longestGap, 100u) << "events and Cancel were held up";
    EXPECT_EQ(harness.clock.tickCount(), pumps.last()) << "the wait did not end at the Cancel";
    server.stop();
}

} // namespace
