/*
 * Drives the service routines of a printer session against a simulated printer on virtual time and
 * checks the commands it received, the messages shown, the outcome and the margins left behind.
 * The fixture starts from margins of 30 and 20 with the logs emptied, and a test then shapes the
 * printer model or queues operator answers before it calls run(). Because run() returns after the
 * routine has ended, anything that must happen midway is hung on the event pump, the message
 * callback or the printer's log beforehand. Afterwards done() condenses the raw command log into a
 * short list to compare. Tests that run several cases clear that log between them, since it keeps
 * growing until cleared.
 */
#include "functions/ServiceRules.h"
#include "sim/LanServer.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/SessionHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// Both overloads stand outside the unnamed namespace because googletest finds PrintTo through the
// namespace of the argument's type, which for these Qt types is the global one.
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace {

using sim::StateCode::Idle;

// What the printer was asked to do, in order: each flow request as "flow S A B C", other commands
// as sent. Reads that every routine makes on its way (the margin word, the flow-set revision and
// the result variable) are left out so that the lists show the routine itself.
QStringList actions(const QStringList& commands) {
    QStringList out;
    // Operands pushed since the last flow request. Pushes of 1, 50, 50 and 3 followed by fm.flow
    // 451 come out as the one entry "flow 1 50 50 3".
    QStringList values;
    for (QString command : commands) {
        // The closing semicolon goes first, so that the exact comparisons below and the expected
        // lists can do without it.
        if (command.endsWith(QLatin1Char(';')))
            command.chop(1);
        // The prefix with its trailing space is 14 characters long, so mid(14) leaves just the
        // pushed value.
        if (command.startsWith(QLatin1String("fm.push_value "))) {
            values.append(command.mid(14));
        } else if (command == QLatin1String("fm.flow 451")) {
            // The first operand selects the request. Those starting with 2 or 6 are the reads to
            // be left out, and a flow with no operands adds nothing.
            if (!values.isEmpty() && values.first() != QLatin1String("2") &&
                values.first() != QLatin1String("6"))
                out.append(QStringLiteral("flow ") + values.join(QLatin1Char(' ')));
            // Emptied for skipped requests too, otherwise their operands would be put in front of
            // those of the next request.
            values.clear();
        } else if (command != QLatin1String("fm.pop") && command != QLatin1String("fm.get_variable 343")) {
            // Whatever is not part of the flow protocol, such as button pushes and ds2 reads, is
            // kept word for word.
            out.append(command);
        }
    }
    return out;
}

// Googletest builds a fresh fixture for every test, so margins, hooks and logs do not carry over
// between tests. Within one test they do, which is why the loops over cases reset what they
// compare.
class ServiceTest : public testing::Test {
protected:
    void SetUp() override {
        // If the port setting cannot be saved, this fatal check ends SetUp and googletest skips
        // the test body.
        ASSERT_TRUE(harness.saveUsbPortSetting());
        harness.start();
        // Keeps the order of the running signals: a routine that was let in leaves true then
        // false, and an unknown type leaves the list empty.
        QObject::connect(&service(), &ServiceRoutines::runningChanged,
                         [this](bool running) { runningChanges.append(running); });
        // Margins are in tenths of a millimetre, so 30 and 20 show up as 3.0 and 2.0 in messages.
        // They differ from the 50/50 the routines work with, which makes both the switch and the
        // restore visible.
        model().leftMargin = 30;
        model().topMargin = 20;
        // Drops what the start of the session left behind, so that a test sees just its own
        // messages and commands.
        harness.op.shown.clear();
        printer().clearCommandsReceived();
        // The hook looks onPump up at every pump, so a test can set, replace or clear it while a
        // routine is running.
        harness.events.hook = [this] {
            if (onPump)
                onPump();
        };
    }

    ServiceRoutines& service() { return harness.session().service; }
    // Returns after the whole routine has ended. The outcome is stored as well as returned, so
    // checks further down can use it without a local.
    Outcome run(int type) { return outcome = service().App_ExecuteServiceCommands(type); }
    sim::VirtualPrinter& printer() { return *harness.printer; }
    sim::PrinterModel& model() { return harness.printer->model(); }
    // Worked out anew from the complete log at every call, so it can also be asked in the middle
    // of a run.
    QStringList done() { return actions(printer().commandsReceived()); }
    QString text(const char* key) { return harness.session().context.Text(key); }
    QStringList messageTexts() {
        QStringList texts;
        for (const MessageRequest& message : harness.op.shown)
            texts.append(message.text);
        return texts;
    }
    // Run `action` at the first pump at which `when` holds, once.
    void atPump(std::function<bool()> when, std::function<void()> action) {
        // There is one slot: a later atPump replaces an earlier one that has not fired. Both
        // functions are copied, but what they capture by reference must outlive the run.
        onPump = [this, when, action] {
            if (when()) {
                const std::function<void()> act = action; // clearing onPump destroys this lambda
                // Cleared before the action runs, so that the action can install a follow-up with
                // atPump, and so that pumps inside the action do not start it a second time.
                onPump = nullptr;
                act();
            }
        };
    }
    quint32 now() { return harness.clock.tickCount(); }
    QString marginLabels() {
        const Margins& margins = harness.session().margins;
        return margins.leftLabel + QLatin1Char('/') + margins.topLabel;
    }

    SessionHarness harness;
    std::function<void()> onPump;
    QList<bool> runningChanges;
    Outcome outcome; // of the last run
};

// ------------------------------------------------------------------------------- the frame

TEST_F(ServiceTest, PageCountShowsTheNumberAndTheMarginsAreSwitchedAndRestored) {
    model().pageCount = 12345;
    run(service::PageCount);

    // The frame around a routine: flow 1 sets left and top to 50, flow 10 is the count itself, and
    // a second flow 1 puts the saved 30 and 20 back.
    EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "flow 10 0 0 0", "flow 1 30 20 3"}));
    ASSERT_EQ(harness.op.shown.size(), 1);
    const MessageRequest& message = harness.op.shown.first();
    EXPECT_EQ(message.text, text("String_PageCount") + QStringLiteral(" 12345"));
    EXPECT_TRUE(message.text.startsWith(QStringLiteral("Total printed pages: ")));
    EXPECT_EQ(message.icon, MessageIcon::Information);
    EXPECT_EQ(message.caption, harness.session().context.MessageBoxCaption);
    EXPECT_EQ(model().leftMargin, 30);
    EXPECT_EQ(model().topMargin, 20);
    EXPECT_EQ(harness.op.waitDepth, 0);
    // Exactly one change each way, so the window's controls are locked once and released once.
    EXPECT_EQ(runningChanges, (QList<bool>{true, false}));
    // The count takes seconds: its progress is shown meanwhile and gone before the number.
    ASSERT_FALSE(harness.op.progress.isEmpty());
    EXPECT_TRUE(harness.op.progress.first().text.startsWith(text("String_PageCountCaption")));
    // Progress requests stay recorded after the window has gone, so its disappearance has to be
    // checked through this flag.
    EXPECT_FALSE(harness.op.progressShown);

    EXPECT_EQ(outcome.kind, OutcomeKind::Done);
    EXPECT_EQ(outcome.pageCount, 12345);
    EXPECT_EQ(outcome.marginsRestored, true);
    // One record: the margins read inside the routine is part of it.
    const QList<OutcomeRecord> records = harness.session().outcomes.records();
    // The earlier session start and the margin reads must not add records of their own.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].operation, Operation::PageCount);
    EXPECT_EQ(records[0].outcome.pageCount, 12345);
    // The duration comes from waiting on the virtual clock, so zero would mean that the routine
    // had not waited at all.
    EXPECT_GT(records[0].durationMs, 0u);
}

TEST_F(ServiceTest, SavedMarginsComeBackAsTheyWere) {
    struct Case {
        int left, top;
        QStringList expected;
    } cases[] = {
        {50, 50, {"flow 10 0 0 0"}}, // already there: no margin request before or after
        {50, 30, {"flow 1 50 50 3", "flow 10 0 0 0", "flow 1 50 30 3"}},
        {-25, -10, {"flow 1 50 50 3", "flow 10 0 0 0", "flow 1 -25 -10 3"}},
    };
    // The margins are put straight into the model, so no command for them reaches the log. With
    // 50/30 one side already fits, yet both values are sent before and after; negative margins
    // must survive the round trip too.
    for (const Case& c : cases) {
        model().leftMargin = c.left;
        model().topMargin = c.top;
        printer().clearCommandsReceived();
        run(service::PageCount);
        EXPECT_EQ(done(), c.expected) << c.left << "/" << c.top;
        EXPECT_EQ(model().leftMargin, c.left);
        EXPECT_EQ(model().topMargin, c.top);
    }
}

TEST_F(ServiceTest, MarginsThatCouldNotBeSetBackAfterARoutineAreToldAndNoSuccess) {
    // The page count is read; then the printer takes no more writes, so the restore fails.
    model().pageCount = 7;
    // Variable 343 is also read while the margins are fetched. Requiring flow 10 in the log
    // singles out the read that belongs to the count, so the writes start to fail after the count
    // was requested and before the restore.
    harness.printer->log = [&](const QString& line) {
        if (line.contains(QStringLiteral("fm.get_variable 343;")) &&
            done().contains(QStringLiteral("flow 10 0 0 0")))
            harness.usb.faults(QStringLiteral("/dev/usb/lp0")).writeFails = true;
    };
    run(service::PageCount);
    // The count itself succeeded, yet the outcome is a failure, because the printer is left with
    // other margins than it had.
    EXPECT_EQ(outcome.kind, OutcomeKind::Failed);
    EXPECT_EQ(outcome.step, FailedStep::MarginsRestore);
    EXPECT_EQ(outcome.pageCount, 7) << "what was read stays with the outcome";
    EXPECT_EQ(outcome.marginsRestored, false);
    ASSERT_FALSE(harness.op.shown.isEmpty());
    // The message carries the saved margins, 30 and 20 tenths as 3.0 and 2.0, so that the operator
    // can set them by hand.
    EXPECT_EQ(harness.op.shown.last().text,
              text("String_ServiceMarginsNotRestored").arg(QStringLiteral("3.0"), QStringLiteral("2.0")));
    EXPECT_EQ(harness.op.shown.last().icon, MessageIcon::Warning);
    // The printer still holds the service margin, which proves that the restore did not get
    // through.
    EXPECT_EQ(model().leftMargin, 50);
}

TEST_F(ServiceTest, AMarginBeyondTheFieldsRangeIsRestoredAsThePrinterHeldIt) {
    ASSERT_TRUE(model().setFlowRevision(QStringLiteral("MR1.0"))); // fields narrowed to 25.0 mm
    // 25.3 mm, just above the 25.0 mm the narrowed field can hold, so the printer's value and the
    // field's value differ.
    model().leftMargin = 253;
    Margins& margins = harness.session().margins;
    qint32 fieldLeft = 0;
    // Keeps the last left value sent to the field, to compare it with what goes back to the
    // printer.
    QObject::connect(&margins, &Margins::marginFieldsChanged, [&](qint32 left, qint32) { fieldLeft = left; });
    ASSERT_TRUE(margins.App_MarginRead(false, QString())); // a read from an older printer narrows the fields
    printer().clearCommandsReceived();
    run(service::PageCount);
    // The restore sends 253 and not the field's 250. Restoring from the field would move the
    // margin by 0.3 mm with every routine.
    EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "flow 10 0 0 0", "flow 1 253 20 3"}));
    EXPECT_EQ(model().leftMargin, 253);
    EXPECT_EQ(fieldLeft, 250) << "the field could not hold it";
}

TEST_F(ServiceTest, ARoutineAskedForWhileThePrinterIsBusySendsNothingAndSaysNothing) {
    model().loadPaper(1);
    // The printer is already printing a report when the routine is asked for, so the refusal comes
    // from its state and not from a missing port.
    ASSERT_TRUE(model().startReport());
    run(service::PageCount);
    // done() leaves out the reads, so this rules out a margin switch or a count request, while a
    // look at the printer's state would not show here.
    EXPECT_TRUE(done().isEmpty());
    EXPECT_TRUE(harness.op.shown.isEmpty());
    EXPECT_EQ(harness.op.waitDepth, 0);
    EXPECT_EQ(outcome.kind, OutcomeKind::Refused);
    EXPECT_EQ(outcome.refusal, Refusal::NotIdle);
    EXPECT_EQ(outcome.state, sim::StateCode::PrintingReports);
    EXPECT_EQ(outcome.stateText, QStringLiteral("PRINTING REPORTS"));
    EXPECT_EQ(runningChanges, (QList<bool>{true, false})) << "the window's controls come back";
}

TEST_F(ServiceTest, AnUnknownRoutineDoesNothing) {
    for (int type : {0, 9, -1}) {
        EXPECT_EQ(run(type).refusal, Refusal::Unsupported) << type;
        // Compares the raw log and not done(), so even a read that done() hides would fail the
        // test.
        EXPECT_TRUE(printer().commandsReceived().isEmpty()) << type;
    }
    // An unknown type is turned away before the running signal and the wait cursor, unlike a busy
    // printer, where the signal goes on and off.
    EXPECT_TRUE(runningChanges.isEmpty());
    EXPECT_EQ(harness.op.waitsBegun, 0);
}

// ------------------------------------------------------------------------- report prints

TEST_F(ServiceTest, ReportPagesPrintWithTheirButtonAndTheMarginsReturnAfterwards) {
    struct Case {
        int type;
        const char* command;
    } cases[] = {
        {service::NozzlePattern, "uifp.multi_button_push 18"},
        {service::NetworkConfig, "uifp.multi_button_push 240"},
    };
    for (const Case& c : cases) {
        // Every case prints one page, so one sheet per round is enough and the tray does not run
        // empty.
        model().loadPaper(1);
        printer().clearCommandsReceived();
        harness.op.shown.clear();
        const qint32 pages = model().pageCount;
        run(c.type);
        // The button push must lie between the two margin requests, so that the page is printed
        // with the service margins.
        EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", c.command, "flow 1 30 20 3"}));
        EXPECT_TRUE(harness.op.shown.isEmpty()) << "paper was in the tray";
        EXPECT_EQ(model().pageCount, pages + 1);
        EXPECT_EQ(model().machineState(), Idle);
        EXPECT_EQ(model().leftMargin, 30);
        EXPECT_EQ(outcome.kind, OutcomeKind::Done) << c.command;
    }
}

TEST_F(ServiceTest, AReportThePrinterNeverBeginsIsNoSuccess) {
    // The button press is taken, but the printer never shows that it prints.
    model().loadPaper(1);
    // The model reports idle whatever it is doing, so the change to printing that the routine
    // waits for is never seen.
    model().forcedState = Idle;
    run(service::NozzlePattern);
    EXPECT_EQ(outcome.kind, OutcomeKind::Failed);
    EXPECT_EQ(outcome.step, FailedStep::StateChange);
    EXPECT_EQ(done().last(), QStringLiteral("flow 1 30 20 3")) << "the margins come back all the same";
}

TEST_F(ServiceTest, FailedReadingsWhileTheReportPrintsDoNotEndTheRoutine) {
    // For six seconds of a twenty-second page every device-ID reading fails (longer than one
    // wait, shorter than the lost-printer bound): the routine must stay until the printer is
    // idle again, so that the buttons stay locked while the report prints. The margins are the
    // service margins already, so no restoring wait follows the report.
    model().leftMargin = 50;
    model().topMargin = 50;
    model().timings.reportPage = 20000;
    model().loadPaper(1);
    // Zero stands for not yet printing; the first pump that sees the report stores the time from
    // which the failing window is counted.
    quint32 printingSince = 0;
    bool failed = false;
    bool endedWhilePrinting = false;
    // The printer's state is looked at inside the signal, at the very moment the routine lets go.
    // After run() returns it would be too late to tell whether the page was still printing then.
    QObject::connect(&service(), &ServiceRoutines::runningChanged, [&](bool running) {
        if (!running && model().machineState() == sim::StateCode::PrintingReports)
            endedWhilePrinting = true;
    });
    // Assigned directly and not through atPump, because the fault has to be switched on and off
    // again over many pumps.
    onPump = [&] {
        if (printingSince == 0 && model().machineState() == sim::StateCode::PrintingReports)
            printingSince = now();
        // Readings fail from 3 s up to 9 s after printing began, and work again for the rest of
        // the 20 s page.
        const bool failing =
            printingSince != 0 && now() - printingSince >= 3000 && now() - printingSince < 9000;
        harness.usb.faults(QStringLiteral("/dev/usb/lp0")).deviceIdFails = failing;
        failed = failed || failing;
    };
    run(service::NozzlePattern);
    // Guards the test itself: without this, a window that never opened would let the other checks
    // pass for nothing.
    EXPECT_TRUE(failed);
    EXPECT_FALSE(endedWhilePrinting) << "the routine ended while the report still printed";
    EXPECT_EQ(model().machineState(), Idle);
    EXPECT_EQ(done(), (QStringList{"uifp.multi_button_push 18"}));
}

TEST_F(ServiceTest, SpitInkOnPaperSendsTheEmbeddedJobAndThePrinterCountsItsPage) {
    model().loadPaper(1);
    const qint32 pages = model().pageCount;
    run(service::SpitOnPaper);
    EXPECT_EQ(printer().jobsPrinted(), 1);
    // The two middle entries come out of the job's own data: its opening and closing sequences
    // carry these commands, so seeing both shows that it arrived from end to end.
    EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "fm.multiple_logical_pages_on",
                                   "fm.multiple_logical_pages_off", "flow 1 30 20 3"}));
    EXPECT_EQ(model().pageCount, pages + 1);
    EXPECT_EQ(model().machineState(), Idle) << "the restore waited for the page";
    EXPECT_EQ(outcome.kind, OutcomeKind::Done);
}

TEST_F(ServiceTest, CancelAtTheMediaPromptSendsNothingButStillRestores) {
    // No paper was loaded, so the routine has to ask, and this answer is taken by that first
    // prompt.
    harness.op.answers = {MessageAnswer::Cancel};
    run(service::NozzlePattern);
    ASSERT_EQ(harness.op.shown.size(), 1);
    EXPECT_EQ(harness.op.shown[0].text, text("String_InsertMedia"));
    EXPECT_EQ(harness.op.shown[0].buttons, MessageButtons::OkCancel);
    // The margins were already switched when the prompt came up, so even a cancelled routine owes
    // the restore.
    EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "flow 1 30 20 3"}));
    EXPECT_EQ(outcome.kind, OutcomeKind::Cancelled);
    EXPECT_EQ(outcome.marginsRestored, true);
}

TEST(ServiceOverLan, TheEmbeddedJobGoesToPort9100AndIsPrinted) {
    // Uses its own harness instead of the fixture, whose SetUp would save a USB port setting.
    SessionHarness harness{false};
    PrinterSession& session = harness.session();
    sim::VirtualPrinter printer(harness.clock);
    sim::LanOptions options;
    options.address = loopback::uniqueAddress();
    options.hearBroadcast = false;
    options.snmpPort = 0;
    sim::LanServer server(printer, options);
    QString error;
    // Whether the address and ports can be opened depends on the machine, so a failure here skips
    // the test instead of failing it.
    if (!server.open(&error))
        GTEST_SKIP() << "virtual printer cannot serve here: " << error.toStdString();
    server.start();
    // The address is chosen before the port is switched to LAN, so the job already has its target
    // when it is sent.
    session.connection.chooseLanPrinter(options.address);
    session.connection.setPort(PortKind::Lan);
    ASSERT_TRUE(session.service.App_WritePCLFromResource(105));
    // The server thread may still be reading what the socket holds: wait for it, with a bound
    // far beyond any machine's need.
    for (int i = 0;
         i < 1000 && server.withPrinter([](sim::VirtualPrinter& p) { return p.jobsPrinted(); }) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // While the server thread runs, the printer is reached through withPrinter. Once it has been
    // stopped, the checks below may read the printer directly.
    server.stop();
    EXPECT_EQ(printer.jobsPrinted(), 1);
    EXPECT_GT(printer.jobBytesReceived(), 3'500'000);
}

TEST_F(ServiceTest, OnlyEmbeddedJob105IsSentAndOnlyOverAChosenPort) {
    EXPECT_EQ(service().App_WritePCLFromResource(104).refusal, Refusal::Unsupported);
    EXPECT_EQ(printer().jobBytesReceived(), 0);
    // Without a chosen port the same job that is accepted below is refused, and the byte count
    // shows that nothing was sent.
    harness.session().connection.setPort(PortKind::None);
    EXPECT_EQ(service().App_WritePCLFromResource(105).refusal, Refusal::PortAbsent);
    EXPECT_EQ(printer().jobBytesReceived(), 0);
    harness.session().connection.setPort(PortKind::Usb);
    EXPECT_TRUE(service().App_WritePCLFromResource(105));
    EXPECT_GT(printer().jobBytesReceived(), 3'500'000);
}

TEST_F(ServiceTest, APrintJobIsRefusedWhenNothingWentOutAndFailedWhenPartDidNot) {
    const QString lp0 = QStringLiteral("/dev/usb/lp0");
    const QByteArray job(200000, 'j');
    // The undisturbed run comes first and is the first of the three records counted at the end.
    EXPECT_TRUE(service().sendPrintJob(job));
    // The device cannot be opened, so not a single byte leaves and the result is a refusal that
    // names the reason.
    harness.usb.faults(lp0).openError = UsbOpenError::Busy;
    EXPECT_EQ(service().sendPrintJob(job).refusal, Refusal::DeviceBusy);
    harness.usb.faults(lp0).openError = UsbOpenError::None;
    // The link stalls after 70000 of 200000 bytes. Part of the job is then with the printer, so
    // this counts as a failure and not as a refusal.
    harness.usb.faults(lp0).bytesUntilStall = 70000;
    const Outcome cut = service().sendPrintJob(job);
    EXPECT_EQ(cut.kind, OutcomeKind::Failed);
    EXPECT_EQ(cut.step, FailedStep::PrintJob);
    EXPECT_EQ(cut.linkError, LinkError::WriteFailed);
    const QList<OutcomeRecord> records = harness.session().outcomes.records();
    // A refused job is recorded as well: one success, one refusal and one failure make three.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.last().operation, Operation::PrintJob);
    EXPECT_EQ(records.last().outcome.step, FailedStep::PrintJob);
}

// ------------------------------------------------------------------------------- cleaning

TEST_F(ServiceTest, AutoCleaningUsesThePrintersOwnIntensities) {
    struct Case {
        std::array<int, 4> own;
        const char* flow;
    } cases[] = {
        {{5, 6, 7, 8}, "flow 9 32773 24583 0"},
        {{4097, 6, 7, 8}, "flow 9 32769 24583 0"}, // only the low 12 bits count
    };
    // Two intensities are packed into each number, the upper one times 4096. For 5, 6, 7, 8 the
    // fourth and first give 8 * 4096 + 5 = 32773, the second and third 6 * 4096 + 7 = 24583. In
    // the second case 4097 is cut to 1, which gives 32769.
    for (const Case& c : cases) {
        model().cleaningIntensities = c.own;
        printer().clearCommandsReceived();
        harness.op.shown.clear();
        run(service::AutoCleaning);
        // The four intensities are read one by one after the margin switch, and the cleaning
        // request follows them because it is built from their values.
        EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "ds2.get_sim_array 71578,0",
                                       "ds2.get_sim_array 71578,1", "ds2.get_sim_array 71578,2",
                                       "ds2.get_sim_array 71578,3", c.flow, "flow 1 30 20 3"}));
        // The notice travels with the waits: no box to answer while the printer cleans.
        EXPECT_TRUE(messageTexts().isEmpty());
        ASSERT_FALSE(harness.op.progress.isEmpty());
        EXPECT_EQ(harness.op.progress.last().notice, text("string_ServiceWait"));
        EXPECT_EQ(model().machineState(), Idle);
        EXPECT_EQ(outcome.kind, OutcomeKind::Done);
    }
}

// A cover opened or a jam while the printer cleans or prints pauses it: the routine waits
// through it, the progress telling the state, and ends as interrupted with that state.
TEST_F(ServiceTest, ACoverOpenedOrAJamDuringTheWaitIsToldAndEndsTheRoutineAsInterrupted) {
    struct Case {
        const char* name;
        int type;
        // How the printer is stopped and how it is set going again; the rest of the test is the
        // same for both cases.
        std::function<void(sim::PrinterModel&)> stop, go;
        int state;
        Interruption interruption;
        const char* stateText;
    };
    const Case cases[] = {
        {"cover during a cleaning", service::StrongCleaning, [](sim::PrinterModel& m) { m.openCover(); },
         [](sim::PrinterModel& m) { m.closeCover(); }, sim::StateCode::CoverOpen, Interruption::CoverOpen,
         "COVER/DOOR OPEN [PEN CHANGE]"},
        {"jam during a report", service::NozzlePattern, [](sim::PrinterModel& m) { m.jam(); },
         [](sim::PrinterModel& m) { m.clearJam(); }, sim::StateCode::MediaJam, Interruption::Jammed,
         "MEDIA JAM"},
    };
    for (const Case& c : cases) {
        model().loadPaper(1);
        harness.op.progress.clear();
        quint32 stoppedAt = 0;
        // Two steps in a chain: the first hook stops the printer once it is at work, and its
        // action installs the second, which lets it continue after more than 60 s. This relies on
        // atPump clearing its slot before it runs the action.
        atPump(
            [&] {
                return model().machineState() == sim::StateCode::PrintingJob ||
                       model().machineState() == sim::StateCode::PrintingReports;
            },
            [&] {
                stoppedAt = now();
                c.stop(model());
                // Closed again after a minute: the printer goes on and the routine waits for it.
                atPump([&] { return now() - stoppedAt > 60000; }, [&] { c.go(model()); });
            });
        run(c.type);
        ASSERT_NE(stoppedAt, 0u) << c.name;
        // The routine must outlast the stop. Returning as soon as the cover opens would unlock the
        // window while the printer still has work to finish.
        EXPECT_GT(now() - stoppedAt, 60000u) << c.name << ": the wait ended at the interruption";
        // The printer did finish in the end, but the result is still reported as interrupted,
        // since the cleaning or page may have suffered.
        EXPECT_EQ(outcome.kind, OutcomeKind::Interrupted) << c.name;
        EXPECT_EQ(outcome.interruption, c.interruption) << c.name;
        EXPECT_EQ(outcome.state, c.state) << c.name;
        EXPECT_EQ(outcome.stateText, QLatin1String(c.stateText)) << c.name;
        const QString stateLine = text("String_ServiceProgressState") + QLatin1String(c.stateText);
        // The state appears in some of the progress texts, not in all of them, so one match is
        // enough.
        EXPECT_TRUE(std::any_of(harness.op.progress.begin(), harness.op.progress.end(),
                                [&](const ProgressRequest& p) { return p.text.contains(stateLine); }))
            << c.name << ": the progress never told the state";
        EXPECT_EQ(model().machineState(), Idle) << c.name;
        EXPECT_EQ(done().last(), QStringLiteral("flow 1 30 20 3")) << c.name;
        printer().clearCommandsReceived();
    }
}

TEST_F(ServiceTest, StrongCleaningWaitsForThePrinterUpToTenMinutesOfVirtualTime) {
    model().leftMargin = 50;
    model().topMargin = 50; // no restore, so the routine ends with its own wait
    // The same packing as for the automatic cleaning, with 101 in both halves: 101 * 4096 + 101 =
    // 413797, sent for both numbers.
    const qint32 strong = 101 * 4096 + 101;

    model().timings.strongCleaning = 240000;
    quint32 start = now();
    run(service::StrongCleaning);
    EXPECT_EQ(done(), QStringList{QStringLiteral("flow 9 %1 %1 0").arg(strong)});
    // The lower bound shows that the routine stayed for the full four minutes of cleaning, the
    // upper one that it noticed the end within ten seconds.
    EXPECT_GE(now() - start, 240000u);
    EXPECT_LT(now() - start, 250000u) << "the wait ends as soon as the printer is idle";

    // A printer that services longer than ten minutes is left to finish on its own.
    model().timings.strongCleaning = 20 * 60000;
    // The cleaning now takes 1200000 ms against a limit of 600000 ms, so the routine has to give
    // up halfway through.
    start = now();
    run(service::StrongCleaning);
    EXPECT_GE(now() - start, 600000u);
    EXPECT_LT(now() - start, 615000u);
    // The printer is still at work after the routine has returned, so the limit ended the wait and
    // not the cleaning.
    EXPECT_EQ(model().machineState(), sim::StateCode::PrintingJob);
}

// What the progress window used to show in its labels now travels in the progress text.
TEST_F(ServiceTest, TheProgressNamesTheRoutineThePrintersStateAndTheTimeItRan) {
    model().leftMargin = 50;
    model().topMargin = 50;
    const quint32 start = now();
    // Cuts the printer off in mid-cleaning, so that one run shows both a known state and the
    // missing answer.
    atPump([&] { return now() - start > 200000; }, [&] { model().powerOff(); });
    run(service::StrongCleaning);
    ASSERT_FALSE(harness.op.progress.isEmpty());
    QList<QStringList> shown;
    for (const ProgressRequest& progress : harness.op.progress) {
        EXPECT_EQ(progress.caption, harness.session().context.MessageBoxCaption);
        EXPECT_EQ(progress.maximum, 0) << "no bar";
        EXPECT_EQ(progress.cancelText, text("String_CancelButton"));
        shown.append(progress.text.split(QStringLiteral("\r\n")));
        // Stops the test if the text does not have four lines; the indexes used here and below
        // depend on it.
        ASSERT_EQ(shown.last().size(), 4) << progress.text.toStdString();
        EXPECT_EQ(shown.last()[0], text("String_StrongCleanCaption"));
        EXPECT_EQ(shown.last()[1], text("String_ServiceProgressWait"));
    }
    const QString statePrefix = text("String_ServiceProgressState");
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QStringList& lines) {
        return lines[2] == statePrefix + QStringLiteral("PRINTING JOB");
    }));
    EXPECT_EQ(shown.last()[2], statePrefix + text("String_ServiceNoAnswer"))
        << "a silent printer is told as such, not by its last state";

    // The routine ended 30 s after the printer went silent at 200 s.
    const QString elapsedPrefix = text("String_ServiceProgressElapsed");
    ASSERT_TRUE(shown.last()[3].startsWith(elapsedPrefix));
    // The last line ends in minutes and seconds around a colon; 3:50, for example, becomes 3 * 60
    // + 50 = 230.
    const QStringList minutesSeconds = shown.last()[3].mid(elapsedPrefix.size()).split(QLatin1Char(':'));
    ASSERT_EQ(minutesSeconds.size(), 2);
    const int seconds = minutesSeconds[0].toInt() * 60 + minutesSeconds[1].toInt();
    // 200 s of cleaning plus 30 s of silence make 230 s. The bounds leave a second below for
    // rounding and five above for the spacing of the waits.
    EXPECT_GE(seconds, 229);
    EXPECT_LE(seconds, 235);
    EXPECT_FALSE(harness.op.progressShown) << "gone with the routine";
}

// ------------------------------------------------------------------------------- alignment

TEST_F(ServiceTest, AlignmentWithPaperSucceedsAndMarksTheMarginLabels) {
    model().loadPaper(5);
    model().nextAlignment1Result = 1;
    model().nextAlignment2Result = 3;
    QStringList labelsShown;
    // Collects what the signal announces, as changed labels would not reach the window if the
    // signal were missing.
    QObject::connect(&harness.session().margins, &Margins::marginLabelsChanged,
                     [&](const QString& left, const QString& top) { labelsShown.append(left + "/" + top); });
    run(service::Alignment1);

    // The two ds2 reads fetch the results of the alignment. They come before the restore, and the
    // message box relies on both.
    EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "uifp.multi_button_push 3", "ds2.get 70197",
                                   "ds2.get 71462", "flow 1 30 20 3"}));
    EXPECT_EQ(messageTexts(), (QStringList{text("String_CalibMsg"), text("String_PHcalibOk")}));
    EXPECT_EQ(harness.op.shown[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(harness.op.shown[1].icon, MessageIcon::Information);
    EXPECT_EQ(outcome.kind, OutcomeKind::Done);
    // The second value is taken from the model, because alignment 1 does not change it; the 3 set
    // above is not expected here.
    EXPECT_EQ(outcome.alignment, (AlignmentResults{1, model().alignment2Result, true}));
    EXPECT_EQ(marginLabels(), QStringLiteral("x.x*/y.y*"));
    ASSERT_FALSE(labelsShown.isEmpty());
    EXPECT_EQ(labelsShown.last(), QStringLiteral("x.x*/y.y*")) << "the window is told";
    EXPECT_EQ(model().leftMargin, 30) << "the alignment's factory margins were replaced by the saved ones";
    EXPECT_EQ(model().topMargin, 20);
}

TEST_F(ServiceTest, AlignmentTwoStartsWithItsOwnButton) {
    model().loadPaper(5);
    run(service::Alignment2);
    // Button 146 instead of the 3 of alignment 1 is what tells the two routines apart.
    EXPECT_TRUE(done().contains(QStringLiteral("uifp.multi_button_push 146")));
    EXPECT_EQ(messageTexts().last(), text("String_PHcalibOk"));
}

TEST_F(ServiceTest, AFailedAlignmentNamesEachFailedResult) {
    struct Case {
        qint32 r1, r2;
        const char* detail;
    } cases[] = {
        {1, 4, ":Vizizu (Fail) = 4"},
        {0, 0, "APA (Fail) = 0"},
        {2, 9, "APA (Fail) = 2:Vizizu (Fail) = 9"},
    };
    // A first result of 1 passes, while 0 and 2 fail. The second result fails with 4 and 9, but a
    // 0 there is not named. The colon belongs to the second part, so it stays in front even when
    // the first part is absent.
    for (const Case& c : cases) {
        model().loadPaper(5);
        model().nextAlignment1Result = c.r1;
        // Set directly and not as a next result, which alignment 1 would not take over.
        model().alignment2Result = c.r2; // alignment 1 leaves the second result as it was
        harness.op.shown.clear();
        run(service::Alignment1);
        ASSERT_FALSE(harness.op.shown.isEmpty());
        EXPECT_EQ(harness.op.shown.last().text,
                  text("String_PHcalibFail") + QStringLiteral("\r\n") + QString::fromLatin1(c.detail));
        EXPECT_EQ(harness.op.shown.last().icon, MessageIcon::Error);
        EXPECT_EQ(outcome.kind, OutcomeKind::Failed) << c.detail;
        EXPECT_EQ(outcome.step, FailedStep::AlignmentVerdict) << c.detail;
        EXPECT_EQ(outcome.alignment, (AlignmentResults{c.r1, c.r2, false})) << c.detail;
    }
}

TEST_F(ServiceTest, AlignmentResultsThatCannotBeReadShowNothing) {
    model().loadPaper(5);
    const qint32 pages = model().pageCount;
    // The alignment prints two pages. Once both are counted, replies stop coming, so the printing
    // succeeds and just the reading of the results fails.
    atPump([&] { return model().pageCount == pages + 2; }, [&] { model().replyFaults.missing = true; });
    run(service::Alignment1);
    EXPECT_EQ(messageTexts(), QStringList{text("String_CalibMsg")});
    EXPECT_TRUE(done().contains(QStringLiteral("ds2.get 70197")));
    EXPECT_EQ(done().last(), QStringLiteral("flow 1 30 20 3"));
    EXPECT_EQ(marginLabels(), QStringLiteral("x.x*/y.y*")) << "a marked exit all the same";
    EXPECT_EQ(outcome.step, FailedStep::AlignmentResults);
    // With no results read the field stays empty, so zeros cannot be mistaken for measured values.
    EXPECT_FALSE(outcome.alignment);
}

TEST_F(ServiceTest, CancelAtTheStartPromptSendsNoAlignmentCommand) {
    model().loadPaper(5);
    harness.op.answers = {MessageAnswer::Cancel};
    run(service::Alignment1);
    EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "flow 1 30 20 3"}));
    EXPECT_EQ(messageTexts().size(), 1);
    EXPECT_NE(marginLabels(), QStringLiteral("x.x*/y.y*")) << "a plain exit marks nothing";
    EXPECT_EQ(outcome.kind, OutcomeKind::Cancelled);
}

TEST_F(ServiceTest, WithoutPaperThePromptComesBackUntilPaperIsInTheTray) {
    int paperPrompts = 0;
    harness.op.onMessage = [&](const MessageRequest& message) {
        EXPECT_FALSE(harness.op.progressShown) << "the progress steps aside for a prompt";
        // The counter goes up when the text is the paper prompt alone. The opening message merely
        // contains that text and is not counted, so paper arrives at the third separate prompt.
        if (message.text == text("String_InsertMedia") && ++paperPrompts == 3)
            model().loadPaper(5);
    };
    run(service::Alignment1);

    const QStringList texts = messageTexts();
    // The opening message, three paper prompts and the success message make at least five.
    ASSERT_GE(texts.size(), 5);
    EXPECT_GE(harness.op.progress.size(), 3) << "and comes back for the waits between them";
    // With an empty tray the start prompt carries the margin and paper hints as well; with paper
    // loaded it is the first part alone.
    EXPECT_EQ(texts[0], text("String_CalibMsg") + "\r\n\r\n" + text("String_CheckMargins") + "\r\n\r\n" +
                            text("String_InsertMedia"));
    EXPECT_EQ(paperPrompts, 3);
    // Before the start the prompt offers OK alone, whereas the one in the middle of a run also
    // offers Cancel.
    EXPECT_EQ(harness.op.shown[1].buttons, MessageButtons::Ok);
    EXPECT_EQ(texts.last(), text("String_PHcalibOk"));
}

TEST_F(ServiceTest, OutOfMediaDuringTheRunContinuesOnceTheOperatorLoadsPaper) {
    model().loadPaper(1); // the second alignment page finds the tray empty
    int paperPrompts = 0;
    harness.op.onMessage = [&](const MessageRequest& message) {
        if (message.text == text("String_InsertMedia")) {
            ++paperPrompts;
            EXPECT_EQ(message.icon, MessageIcon::Error);
            EXPECT_EQ(message.buttons, MessageButtons::OkCancel);
            // One more sheet is enough, since the first of the two pages is already printed.
            model().loadPaper(1);
        }
    };
    run(service::Alignment1);
    EXPECT_EQ(paperPrompts, 1);
    EXPECT_EQ(messageTexts().last(), text("String_PHcalibOk"));
    EXPECT_EQ(done().last(), QStringLiteral("flow 1 30 20 3"));
}

TEST_F(ServiceTest, CancelingOnThePrinterWhileItWaitsForPaperFailsTheAlignment) {
    model().loadPaper(1);
    harness.op.onMessage = [&](const MessageRequest& message) {
        if (message.text == text("String_InsertMedia"))
            model().pressCancel(); // OK, but the operator cancels on the printer instead of loading
    };
    run(service::Alignment1);
    // The failure text comes without any result details, because none were read.
    EXPECT_EQ(messageTexts().last(), text("String_PHcalibFail"));
    EXPECT_FALSE(done().contains(QStringLiteral("ds2.get 70197"))) << "no results read after an abort";
    EXPECT_EQ(done().last(), QStringLiteral("flow 1 30 20 3"));
    EXPECT_EQ(marginLabels(), QStringLiteral("x.x*/y.y*"));
    // Stopping at the printer counts as an interruption; the next test shows that choosing Cancel
    // in the prompt counts as cancelled.
    EXPECT_EQ(outcome.kind, OutcomeKind::Interrupted);
    EXPECT_EQ(outcome.interruption, Interruption::CancelledOnPrinter);
    EXPECT_EQ(outcome.state, sim::StateCode::Canceling);
}

TEST_F(ServiceTest, CancelAtThePaperPromptAsksForThePrintersCancelButtonThenFails) {
    model().loadPaper(1);
    harness.op.onMessage = [&](const MessageRequest& message) {
        // Queued when the paper prompt appears. Set before the run, it would be used up by the
        // start prompt and no page would be printed.
        if (message.text == text("String_InsertMedia"))
            harness.op.answers = {MessageAnswer::Cancel};
        // The routine asks for the printer's own cancel button, so the test presses it while that
        // message is up.
        if (message.text == text("String_CalibAbortMsg"))
            model().pressCancel();
    };
    run(service::Alignment1);
    EXPECT_EQ(messageTexts(), (QStringList{text("String_CalibMsg"), text("String_InsertMedia"),
                                           text("String_CalibAbortMsg"), text("String_PHcalibFail")}));
    EXPECT_EQ(done().last(), QStringLiteral("flow 1 30 20 3"));
    EXPECT_EQ(outcome.kind, OutcomeKind::Cancelled);
}

// --------------------------------------------------------------- no wait without a way out

TEST_F(ServiceTest, CancelInTheProgressEndsTheRoutineAtOnce) {
    // Far longer than the test needs, so the cleaning cannot end by itself before the cancel.
    model().timings.strongCleaning = 20 * 60000;
    quint32 cancelledAt = 0;
    int commandsAtCancel = 0;
    atPump([&] { return harness.op.progressShown && now() > 60000; },
           [&] {
               EXPECT_TRUE(service().serviceRoutineRunning());
               EXPECT_EQ(runningChanges, QList<bool>{true}) << "the window keeps its controls locked";
               cancelledAt = now();
               // The size of the raw log at the moment of cancelling; any command sent afterwards,
               // even a read, would change it.
               commandsAtCancel = printer().commandsReceived().size();
               harness.op.cancel = true;
           });
    run(service::StrongCleaning);

    ASSERT_NE(cancelledAt, 0u);
    // Cancel has to take effect within two virtual seconds and must not wait for the cleaning to
    // finish.
    EXPECT_LT(now() - cancelledAt, 2000u);
    EXPECT_EQ(printer().commandsReceived().size(), commandsAtCancel) << "the printer is cleaning: no restore";
    ASSERT_FALSE(harness.op.shown.isEmpty());
    const MessageRequest& told = harness.op.shown.last();
    EXPECT_TRUE(told.text.contains(QStringLiteral("was cancelled"))) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(text("String_StrongCleanCaption"))) << "names the routine";
    EXPECT_TRUE(told.text.contains(QStringLiteral("could not be set back"))) << told.text.toStdString();
    // Since nothing was restored, the message has to give the saved values, 30 and 20 tenths of a
    // millimetre.
    EXPECT_TRUE(told.text.contains(QStringLiteral("3.0 mm (left) and 2.0 mm (top)")))
        << told.text.toStdString();
    EXPECT_EQ(told.icon, MessageIcon::Information);
    EXPECT_EQ(outcome.kind, OutcomeKind::Cancelled);
    EXPECT_EQ(outcome.marginsRestored, false);

    // Usable again: controls back, no progress, the next routine runs.
    EXPECT_FALSE(service().serviceRoutineRunning());
    EXPECT_EQ(runningChanges, (QList<bool>{true, false}));
    EXPECT_FALSE(harness.op.progressShown);
    EXPECT_EQ(harness.op.waitDepth, 0);
    // Lets the abandoned cleaning run out, because a routine asked for while the printer is busy
    // would be refused.
    harness.clock.advance(20 * 60000);
    printer().clearCommandsReceived();
    run(service::PageCount);
    EXPECT_TRUE(done().contains(QStringLiteral("flow 10 0 0 0")));
}

TEST_F(ServiceTest, CancelWhileWaitingForPaperRestoresTheMargins) {
    // With no paper loaded the routine waits before any page has started. The printer is not at
    // work then, so the restore can go out, unlike in the cancelled cleaning above.
    atPump([&] { return harness.op.progressShown; }, [&] { harness.op.cancel = true; });
    run(service::Alignment1);
    EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "flow 1 30 20 3"}));
    const QString message = harness.op.shown.last().text;
    // Accepts the wording for one margin as well as for several.
    EXPECT_TRUE(message.contains(QStringLiteral("was set back")) ||
                message.contains(QStringLiteral("were set back")))
        << message.toStdString();
    EXPECT_EQ(model().leftMargin, 30);
}

TEST_F(ServiceTest, CancelMessageTellsTheMarginsInTheChosenLanguage) {
    // The language is switched before the run, so that the message is put together with German
    // text and number format.
    harness.texts.setLanguage(Language::German);
    atPump([&] { return harness.op.progressShown; }, [&] { harness.op.cancel = true; });
    run(service::Alignment1);
    const QString message = harness.op.shown.last().text;
    EXPECT_TRUE(message.contains(QStringLiteral("3,0"))) << "German decimal comma: " << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("2,0"))) << message.toStdString();
}

TEST_F(ServiceTest, APrinterSwitchedOffMidRoutineEndsItAfterThirtySeconds) {
    model().loadPaper(5);
    quint32 offAt = 0;
    atPump([&] { return model().machineState() == sim::StateCode::PrintingReports; },
           [&] {
               offAt = now();
               model().powerOff();
           });
    run(service::Alignment1);

    ASSERT_NE(offAt, 0u);
    // The silence must last the full 30 seconds before the printer is given up, with up to five
    // more for the waits to notice.
    EXPECT_GE(now() - offAt, 30000u);
    EXPECT_LT(now() - offAt, 35000u);
    const QString message = harness.op.shown.last().text;
    EXPECT_TRUE(message.contains(QStringLiteral("has not answered for 30 seconds"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("could not be set back"))) << message.toStdString();
    EXPECT_EQ(harness.op.shown.last().icon, MessageIcon::Error);
    EXPECT_FALSE(service().serviceRoutineRunning());
    EXPECT_EQ(runningChanges, (QList<bool>{true, false}));
    EXPECT_EQ(outcome.kind, OutcomeKind::Interrupted);
    EXPECT_EQ(outcome.interruption, Interruption::PrinterLost);
    // A silent printer has no current state, so the outcome keeps the one read before the power
    // went.
    EXPECT_EQ(outcome.state, sim::StateCode::PrintingReports) << "the last state seen";

    // Brings the printer back and gives it ten virtual seconds, to show that a lost printer does
    // not leave the session unusable.
    model().powerOn();
    harness.clock.advance(10000);
    printer().clearCommandsReceived();
    run(service::PageCount);
    EXPECT_TRUE(done().contains(QStringLiteral("flow 10 0 0 0")))
        << "the session works with the printer back";
}

TEST_F(ServiceTest, NoSecondRoutineStartsInsideARunningOne) {
    model().loadPaper(5);
    Outcome inner;
    // Calls the service from inside the pump of the running alignment, as a click in a live window
    // would. The result goes into its own variable, apart from the outcome of the outer run.
    atPump([&] { return model().machineState() == sim::StateCode::PrintingReports; },
           [&] { inner = service().App_ExecuteServiceCommands(service::PageCount); });
    run(service::Alignment1);
    EXPECT_EQ(inner.refusal, Refusal::AlreadyRunning);
    EXPECT_EQ(outcome.kind, OutcomeKind::Done);
    // The refused count left no request in the printer's log, and the alignment around it finished
    // as usual.
    EXPECT_FALSE(done().contains(QStringLiteral("flow 10 0 0 0")));
    EXPECT_EQ(messageTexts().last(), text("String_PHcalibOk"));

    // Also a second request while the first is still reading the margins.
    printer().clearCommandsReceived();
    harness.op.shown.clear();
    // Fires at the very first pump of the next run. The slot is cleared before the inner call, so
    // that call cannot set itself off again.
    atPump([] { return true; }, [&] { run(service::PageCount); });
    run(service::PageCount);
    // One count request and one message for two calls show that the inner one was turned away even
    // this early.
    EXPECT_EQ(done().count(QStringLiteral("flow 10 0 0 0")), 1);
    EXPECT_EQ(harness.op.shown.size(), 1);
}

TEST_F(ServiceTest, TheSkewMotorRecoveryIsOneFlowWithoutTheFrame) {
    // The argument becomes the second number of flow 7. No margins are switched and no running
    // signal is sent, so the single request is all the printer gets to do.
    EXPECT_TRUE(service().App_SkewPinchMove(4));
    EXPECT_EQ(done(), QStringList{"flow 7 4 0 0"});
    EXPECT_TRUE(harness.op.shown.isEmpty());
    EXPECT_TRUE(runningChanges.isEmpty());
}

} // namespace
