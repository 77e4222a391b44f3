// The command-line tool against the in-process virtual printer on the virtual USB bus: each
// command's main path and the ways it ends otherwise (absent, not of the family, busy, no access,
// Ctrl+C, wrong password), checked by exit status, output and what the printer received.

#include "cli/CliRunner.h"
#include "functions/FlowRequest.h"
#include "tests/cli/ScriptTerminal.h"
#include "tests/support/SessionHarness.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stand in the namespace of
// QString and not in the anonymous one below. With it a failed comparison shows the text itself;
// without it the string would be printed as a container of characters.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using cli::Exit;

// GoogleTest builds a new fixture for each TEST_F, so printer, terminal and cancel time start
// afresh there. Within one test, successive calls of run() share them: what one command did to the
// printer is what the next one finds.
class CliRunnerTest : public testing::Test {
protected:
    // One run of the tool with `line` as its arguments.
    int run(const QString& line) {
        // Output is cleared before each run, so a check made afterwards sees that run's text
        // alone. The terminal's askable, answers and errTty are not reset here and stay as the
        // test set them.
        terminal.out.clear();
        terminal.err.clear();
        // The cancel check stands in for Ctrl+C. It compares the harness clock with cancelAt and,
        // as long as cancelAt is empty, stays false without reading it.
        cli::CliRunner runner(harness().platform(), terminal,
                              [this] { return cancelAt && harness().clock.tickCount() >= *cancelAt; });
        // The line is cut at spaces and empty pieces are dropped. There is no quoting, so an
        // argument containing a space cannot be given this way.
        return runner.run(cli::parseArguments(line.split(QLatin1Char(' '), Qt::SkipEmptyParts), 0));
    }
    // Parses the whole of standard output, so stray text before or after the document is a parse
    // error. The check is an EXPECT: on an error the caller goes on with an empty object, and its
    // own checks then fail as well.
    QJsonObject json() {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(terminal.out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << terminal.out.toStdString();
        return document.object();
    }
    // Goes through the harness on each call and so stays right after fresh(). A reference kept
    // from before fresh() would point into the destroyed harness.
    sim::PrinterModel& model() { return harness().printer->model(); }
    // The flow requests the printer received, as "flow S A B C" (reads of margins, flow set and
    // results left out).
    QStringList flows() {
        // Pushed values gather in `values` until "fm.flow 451" closes the request, and other
        // commands are passed over. For example "fm.push_value 1;", then 50, 50 and 3, followed by
        // the flow command, gives "flow 1 50 50 3".
        QStringList out, values;
        for (QString command : harness().printer->commandsReceived()) {
            // Drops the closing semicolon, so the comparisons below can be made against the bare
            // command.
            command.chop(1);
            if (command.startsWith(QLatin1String("fm.push_value "))) {
                // 14 is the length of "fm.push_value " with its space; what remains is the value.
                values << command.mid(14);
            } else if (command == QLatin1String("fm.flow 451")) {
                // A request is told by its first value: those beginning with 2 or 6 are the ones
                // left out. value(0) gives an empty string when nothing was pushed, where indexing
                // the empty list would be out of range.
                if (values.value(0) != QLatin1String("2") && values.value(0) != QLatin1String("6"))
                    out << QStringLiteral("flow ") + values.join(QLatin1Char(' '));
                // Cleared for the requests left out too, or their values would run into the next
                // one.
                values.clear();
            }
        }
        return out;
    }
    // The name is relative to the current folder, as are the file names on the command lines. The
    // file is closed when the function returns, so its bytes are on disk before the tool reads it.
    // The ASSERT leaves this helper only; the test itself goes on.
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    SessionHarness& harness() { return *harness_; }
    // A new printer and working folder, for the next case of a table.
    void fresh() {
        // The old harness is destroyed before the new one is built. The assignment alone would
        // build the new one first and tear the old one down after it, with both alive for a time.
        harness_.reset();
        harness_ = std::make_unique<SessionHarness>();
    }

    std::unique_ptr<SessionHarness> harness_ = std::make_unique<SessionHarness>();
    ScriptTerminal terminal;
    // An absolute tick of the harness clock, not a duration. It holds for all later runs of the
    // test, and fresh() resets neither this nor the terminal.
    std::optional<quint32> cancelAt;
};

// ----------------------------------------------------------------------- choosing the printer

TEST_F(CliRunnerTest, ThePrinterIsChosenByOptionOrSavedPortAndEveryMissReportsWhy) {
    // Each row starts from a new harness with the family printer at /dev/usb/lp0; setup then
    // changes the bus, the faults or the saved setting before the line is run.
    struct Case {
        const char* name;
        std::function<void(SessionHarness&)> setup;
        const char* line;
        Exit exit;
        const char* stderrMentions;
    } cases[] = {
        {"the one family printer", [](SessionHarness&) {}, "--usb status", Exit::Ok, ""},
        {"its path", [](SessionHarness&) {}, "--usb /dev/usb/lp0 status", Exit::Ok, ""},
        {"a path with nothing there", [](SessionHarness&) {}, "--usb /dev/usb/lp4 status", Exit::NotFound,
         "Printer Not Found: /dev/usb/lp4"},
        {"another make",
         [](SessionHarness& h) {
             // The family printer stays plugged in at lp0, so this row also shows that a path
             // given outright is not exchanged for another printer that would have fitted.
             h.usb.plugForeign(QStringLiteral("/dev/usb/lp1"), "MFG:Other;MDL:Box;SN:1;");
         },
         "--usb /dev/usb/lp1 status", Exit::NotFound, "is not of the family"},
        {"no family printer", [](SessionHarness& h) { h.usb.unplug(QStringLiteral("/dev/usb/lp0")); },
         "--usb status", Exit::NotFound, "no printer of the family"},
        {"two to choose from", [](SessionHarness& h) { h.usb.plug(QStringLiteral("/dev/usb/lp3")); },
         "--usb status", Exit::Usage, "/dev/usb/lp3"},
        {"no permission",
         [](SessionHarness& h) {
             // The device is there but cannot be opened, which must end as NoAccess and not as
             // NotFound; the message names the group whose rights are needed.
             h.usb.faults(QStringLiteral("/dev/usb/lp0")).openError = UsbOpenError::PermissionDenied;
         },
         "--usb /dev/usb/lp0 status", Exit::NoAccess, "group \"lp\""},
        {"no permission, found by enumeration",
         [](SessionHarness& h) {
             // The same fault without a path: enumeration must still report the printer as closed
             // to the user, not as absent.
             h.usb.faults(QStringLiteral("/dev/usb/lp0")).openError = UsbOpenError::PermissionDenied;
         },
         "--usb status", Exit::NoAccess, "group \"lp\""},
        {"held by another program",
         [](SessionHarness& h) {
             h.usb.faults(QStringLiteral("/dev/usb/lp0")).openError = UsbOpenError::Busy;
         },
         "--usb /dev/usb/lp0 status", Exit::Busy, "in use by another program"},
        {"the saved port", [](SessionHarness& h) { ASSERT_TRUE(h.saveUsbPortSetting()); }, "status", Exit::Ok,
         ""},
        {"no saved port", [](SessionHarness&) {}, "status", Exit::Usage, "--usb [PATH] or --lan ADDRESS"},
        {"a malformed address", [](SessionHarness&) {}, "--lan 10.0.0 status", Exit::Usage,
         "not an IPv4 address"},
    };
    for (const Case& c : cases) {
        // Unplugged devices and injected faults would otherwise carry over into the next row.
        fresh();
        // An ASSERT inside a setup function returns from that function only; the run below still
        // takes place, and the row is then judged on an unprepared printer.
        c.setup(harness());
        EXPECT_EQ(run(QLatin1String(c.line)), int(c.exit)) << c.name << "\n" << terminal.err.toStdString();
        EXPECT_TRUE(terminal.err.contains(QLatin1String(c.stderrMentions))) << c.name << "\n"
                                                                            << terminal.err.toStdString();
    }
}

TEST_F(CliRunnerTest, AnErrorIsAJsonDocumentTooAndStandardErrorTellsItInTheChosenLanguage) {
    EXPECT_EQ(run(QStringLiteral("--usb /dev/usb/lp4 status --json --lang de")), int(Exit::NotFound));
    const QJsonObject error = json().value(QStringLiteral("error")).toObject();
    // The number is written out instead of being taken from Exit, which pins the value that
    // scripts reading the document depend on.
    EXPECT_EQ(error.value(QStringLiteral("exit_code")).toInt(), 3);
    EXPECT_EQ(error.value(QStringLiteral("kind")).toString(), QStringLiteral("not_found"));
    // The window's own text, in German.
    EXPECT_EQ(error.value(QStringLiteral("message")).toString(),
              harness().texts.langRes[1].GetString(QStringLiteral("PrinterNotFoundText")) +
                  QStringLiteral(": /dev/usb/lp4"));
    // Both outputs must carry the same sentence, so the text is taken from the document and looked
    // for in standard error.
    EXPECT_TRUE(terminal.err.contains(error.value(QStringLiteral("message")).toString()));
}

// ----------------------------------------------------------------------------- reading

TEST_F(CliRunnerTest, StatusTellsIdentityStateSuppliesAndMediaAlsoWhileThePrinterIsBusy) {
    // Cyan and yellow are changed because they are checked below at index 1 and index 3, which
    // fixes the order of the cartridges in the document too.
    model().cartridge(sim::Ink::C).level = 15;
    model().cartridge(sim::Ink::Y).present = false;
    model().openCover();
    model().loadPaper();
    ASSERT_EQ(run(QStringLiteral("--usb status --json")), int(Exit::Ok)) << terminal.err.toStdString();
    const QJsonObject status = json();
    const QJsonObject printer = status.value(QStringLiteral("printer")).toObject();
    EXPECT_EQ(printer.value(QStringLiteral("serial")).toString(), QStringLiteral("TV84A0012345"));
    EXPECT_EQ(printer.value(QStringLiteral("manufacturer")).toString(), QStringLiteral("Tarvelin"));
    const QJsonObject state = status.value(QStringLiteral("state")).toObject();
    // The open cover puts the printer in state 8, which is not idle. Status still ends with Ok
    // here, while the commands of the state gate test end with Busy in the same state.
    EXPECT_EQ(state.value(QStringLiteral("code")).toInt(), 8);
    EXPECT_FALSE(state.value(QStringLiteral("idle")).toBool());
    EXPECT_EQ(state.value(QStringLiteral("explanation")).toArray().first().toString(),
              harness().texts.Text("CoverOpenText"));
    const QJsonArray inks = status.value(QStringLiteral("cartridges")).toArray();
    // ASSERT, because the lines below index into the array and need its four entries.
    ASSERT_EQ(inks.size(), 4);
    EXPECT_EQ(inks[1].toObject().value(QStringLiteral("level_percent")).toInt(), 15);
    EXPECT_FALSE(inks[3].toObject().value(QStringLiteral("present")).toBool());
    // An absent cartridge has a null level, not 0, so a reader cannot take it for an empty one.
    EXPECT_TRUE(inks[3].toObject().value(QStringLiteral("level_percent")).isNull());
    EXPECT_EQ(status.value(QStringLiteral("printheads")).toArray().size(), 2);
    EXPECT_TRUE(status.value(QStringLiteral("media"))
                    .toArray()
                    .contains(harness().texts.Text("String_FrontTrayMediaDetected")));
    // Reading the status sends the printer nothing.
    EXPECT_TRUE(harness().printer->commandsReceived().isEmpty());

    EXPECT_EQ(run(QStringLiteral("--usb status")), int(Exit::Ok));
    EXPECT_TRUE(terminal.out.contains(QStringLiteral("TV84A0012345")));
    EXPECT_TRUE(terminal.out.contains(harness().texts.Text("CoverOpenText")));
}

TEST_F(CliRunnerTest, IdReadsTheIdentificationPage) {
    ASSERT_EQ(run(QStringLiteral("--usb id --json")), int(Exit::Ok)) << terminal.err.toStdString();
    const QJsonObject id = json();
    EXPECT_EQ(id.value(QStringLiteral("firmware")).toString(), QStringLiteral("WR84.2611.B3"));
    EXPECT_EQ(id.value(QStringLiteral("flow")).toString(), QStringLiteral("MR1.2"));
    EXPECT_EQ(id.value(QStringLiteral("source_revision")).toInt(), 4711);
    EXPECT_EQ(id.value(QStringLiteral("sku")).toString(), QStringLiteral("L-SKU"));
    EXPECT_EQ(id.value(QStringLiteral("mac")).toString(), QStringLiteral("02:54:56:38:34:01"));
    // Just the beginning is compared: the line has to start with the firmware version, and what
    // follows it is left open.
    EXPECT_TRUE(
        id.value(QStringLiteral("firmware_line")).toString().startsWith(QStringLiteral("WR84.2611.B3")));
}

TEST_F(CliRunnerTest, ListNamesTheFamilyPrintersOnly) {
    // The foreign device sits between the two family printers, so a list that let it in would have
    // three entries and the wrong one at index 1.
    harness().usb.plugForeign(QStringLiteral("/dev/usb/lp1"), "MFG:Other;MDL:Box;SN:1;");
    // The second printer gets a serial number of its own, so that finding it in the list proves it
    // was read from that device.
    harness().usb.plug(QStringLiteral("/dev/usb/lp2")).model().serialNumber = QStringLiteral("TV84B0000002");
    ASSERT_EQ(run(QStringLiteral("list --json")), int(Exit::Ok));
    const QJsonArray printers = json().value(QStringLiteral("printers")).toArray();
    ASSERT_EQ(printers.size(), 2);
    EXPECT_EQ(printers[0].toObject().value(QStringLiteral("path")).toString(),
              QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(printers[1].toObject().value(QStringLiteral("serial")).toString(),
              QStringLiteral("TV84B0000002"));

    // The foreign device stays on the bus, so the list must come out empty although something is
    // plugged in.
    harness().usb.unplug(QStringLiteral("/dev/usb/lp0"));
    harness().usb.unplug(QStringLiteral("/dev/usb/lp2"));
    ASSERT_EQ(run(QStringLiteral("list --json")), int(Exit::Ok)); // an empty list is an answer
    EXPECT_TRUE(json().value(QStringLiteral("printers")).toArray().isEmpty());
}

// ----------------------------------------------------------------------- the state gate

TEST_F(CliRunnerTest, APrinterThatIsNotIdleIsSentNothing) {
    // Commands that need an idle printer, reading and writing ones alike.
    const char* commands[] = {"margins get",
                              "margins set 1.0 1.0",
                              "page-count",
                              "clean auto",
                              "print nozzle --yes",
                              "recover-skew",
                              "align 1 --yes",
                              "id",
                              "settings get",
                              "send-job job.prn",
                              "set-address 10.9.9.9 255.255.255.0"};
    // The file has to exist: send-job with an absent file ends with Failed, and the row would then
    // say nothing about the state.
    writeFile(QStringLiteral("job.prn"), "job");
    model().openCover();
    for (const char* command : commands) {
        // Cleared before each command, so that anything received is charged to the command under
        // test.
        harness().printer->clearCommandsReceived();
        EXPECT_EQ(run(QStringLiteral("--usb ") + QLatin1String(command)), int(Exit::Busy)) << command;
        EXPECT_TRUE(terminal.err.contains(QStringLiteral("state 8")))
            << command << terminal.err.toStdString();
        EXPECT_TRUE(harness().printer->commandsReceived().isEmpty()) << command;
        // Job data is counted apart from the commands, so the check above would not notice a job
        // that slipped through.
        EXPECT_EQ(harness().printer->jobBytesReceived(), 0) << command;
    }
}

// ------------------------------------------------------------------------------ margins

TEST_F(CliRunnerTest, MarginsSetThenGetIsARoundTripWithinTheFlowSetsReach) {
    ASSERT_EQ(run(QStringLiteral("--usb margins set 4.2 -1.5 --json")), int(Exit::Ok))
        << terminal.err.toStdString();
    // The printer holds margins in tenths of a millimetre: 4.2 mm becomes 42 and -1.5 mm becomes
    // -15.
    EXPECT_EQ(model().leftMargin, 42);
    EXPECT_EQ(model().topMargin, -15);
    ASSERT_EQ(run(QStringLiteral("--usb margins get --json")), int(Exit::Ok));
    // The comparison is exact, so the conversion back from 42 must give the same double as the
    // literal 4.2, with no rounding remainder in the document.
    EXPECT_EQ(json().value(QStringLiteral("left_mm")).toDouble(), 4.2);
    EXPECT_EQ(json().value(QStringLiteral("top_mm")).toDouble(), -1.5);
    EXPECT_EQ(run(QStringLiteral("--usb margins get")), int(Exit::Ok));
    EXPECT_EQ(terminal.out, QStringLiteral("left 4.2 mm, top -1.5 mm\n"));

    // The rows stand on both sides of each flow set's limit. MR1.2 takes 204.7 mm (2047 tenths)
    // and refuses 204.8; MR1.0 takes 25.0 mm in either direction and refuses 25.1.
    struct Case {
        const char* flowSet;
        const char* line;
        Exit exit;
    } cases[] = {
        {"MR1.2", "--usb margins set 204.7 0", Exit::Ok},
        {"MR1.2", "--usb margins set 204.8 0", Exit::Usage},
        {"MR1.0", "--usb margins set 25.0 -25.0", Exit::Ok},
        {"MR1.0", "--usb margins set 0 25.1", Exit::Usage},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(model().setFlowRevision(QLatin1String(c.flowSet)));
        // 7 occurs in none of the command lines, so a refused command that wrote even one of the
        // two margins would be noticed. The printer is shared by the rows, hence the reset in
        // each.
        model().leftMargin = 7;
        model().topMargin = 7;
        EXPECT_EQ(run(QLatin1String(c.line)), int(c.exit))
            << c.flowSet << " " << c.line << terminal.err.toStdString();
        if (c.exit != Exit::Ok) {
            EXPECT_EQ(model().leftMargin, 7) << c.line; // nothing was written
            EXPECT_EQ(model().topMargin, 7) << c.line;
        }
    }
}

// -------------------------------------------------------------------------- routines

TEST_F(CliRunnerTest, PageCountRunsInsideTheMarginSwitchOfTheWindow) {
    model().pageCount = 98765;
    ASSERT_EQ(run(QStringLiteral("--usb page-count --json")), int(Exit::Ok)) << terminal.err.toStdString();
    EXPECT_EQ(json().value(QStringLiteral("page_count")).toInteger(), 98765);
    // In tenths of a millimetre: the margins go to 5.0 and 5.0, the routine runs as flow 10, and
    // the margins return to 3.0 and 2.0, where they stood. This is checked before the second run,
    // whose requests would be added to the list.
    EXPECT_EQ(flows(), (QStringList{"flow 1 50 50 3", "flow 10 0 0 0", "flow 1 30 20 3"}));
    EXPECT_EQ(run(QStringLiteral("--usb page-count")), int(Exit::Ok));
    EXPECT_EQ(terminal.out, QStringLiteral("98765\n"));
}

TEST_F(CliRunnerTest, CleaningRunsToItsEndAndCtrlCEndsItAsTheWindowsCancelDoes) {
    terminal.errTty = true; // the progress line is drawn on a terminal only
    ASSERT_EQ(run(QStringLiteral("--usb clean auto")), int(Exit::Ok)) << terminal.err.toStdString();
    EXPECT_EQ(model().lastCleaningIntensities, (std::array<int, 4>{5, 6, 7, 8}));
    EXPECT_EQ(model().activity(), sim::Activity::None);
    // The window's notice, once, then the progress line.
    const QString notice = harness().texts.Text("string_ServiceWait").split(QStringLiteral("\r\n")).first();
    EXPECT_EQ(terminal.err.count(notice), 1) << terminal.err.toStdString();
    EXPECT_TRUE(terminal.err.contains(QStringLiteral("\rPRINTHEAD AUTO CLEANING | Printer state: ")));
    // The elapsed time has passed one minute, so the line was drawn again while the cleaning ran
    // and not just at its start.
    EXPECT_TRUE(terminal.err.contains(QStringLiteral(" | Elapsed time: 1:")));

    harness().printer->clearCommandsReceived();
    // 20 seconds of the harness clock from now, well after the strong cleaning has begun.
    cancelAt = harness().clock.tickCount() + 20000;
    EXPECT_EQ(run(QStringLiteral("--usb clean strong")), int(Exit::Cancelled));
    EXPECT_EQ(model().lastCleaningIntensities, (std::array<int, 4>{101, 101, 101, 101}));
    // Cancelled long before the cleaning's four minutes. The printer is still cleaning, so the
    // margins cannot go back yet; the operator is told which to set again, as in the window.
    EXPECT_LT(harness().clock.tickCount() - *cancelAt, 5000u);
    EXPECT_TRUE(terminal.err.contains(QStringLiteral("was cancelled"))) << terminal.err.toStdString();
    EXPECT_TRUE(terminal.err.contains(QStringLiteral("could not be set back"))) << terminal.err.toStdString();
    // 3.0 mm and 2.0 mm are the margins from before the routine, 30 and 20 in the printer's
    // tenths.
    EXPECT_TRUE(terminal.err.contains(QStringLiteral("Please set 3.0 mm (left) and 2.0 mm (top) again")));
}

TEST_F(CliRunnerTest, ARoutineThePrinterNeverStartsIsAFailure) {
    // The printer stays idle whatever it is asked: neither the cleaning nor the report began.
    for (const char* line : {"--usb clean auto", "--usb print nozzle --yes"}) {
        fresh();
        // Without paper the report would also end with Failed, but for another reason. With paper
        // loaded, the message checked below must come from the routine that never started.
        model().loadPaper();
        model().forcedState = sim::StateCode::Idle;
        EXPECT_EQ(run(QLatin1String(line)), int(Exit::Failed)) << line << terminal.err.toStdString();
        EXPECT_TRUE(terminal.err.contains(QStringLiteral("did not complete"))) << line;
    }
}

TEST_F(CliRunnerTest, APrinterThatFallsSilentDuringARoutineEndsItAsFailed) {
    // Makes the hook act once and shows afterwards that it acted at all; without that check, a run
    // failing before the cleaning could pass for the case meant here. The hook refers to this
    // local, so it may be called only while the test body runs.
    bool unplugged = false;
    harness().events.hook = [&] {
        // The flag is tested first, so the model is not asked again once the printer is off the
        // bus.
        if (!unplugged && model().activity() == sim::Activity::Cleaning) {
            unplugged = true;
            harness().usb.unplug(QStringLiteral("/dev/usb/lp0"));
        }
    };
    EXPECT_EQ(run(QStringLiteral("--usb clean auto")), int(Exit::Failed));
    EXPECT_TRUE(unplugged);
    EXPECT_TRUE(terminal.err.contains(QStringLiteral("has not answered for 30 seconds")))
        << terminal.err.toStdString();
}

TEST_F(CliRunnerTest, PaperPromptsAreAnsweredByYesOnlyWithPaperAndOtherwiseEndTheRoutine) {
    // `paper` loads the tray, `askable` says whether somebody sits at the terminal, and `answer`
    // is the reply, null for none. A prompt can thus end in four ways: Ok, Failed when --yes meets
    // an empty tray, Usage with nobody to ask, and Cancelled on "n".
    struct Case {
        const char* name;
        const char* line;
        bool paper;
        bool askable;
        const char* answer;
        Exit exit;
        bool printed;
    } cases[] = {
        {"report, --yes, paper", "--usb print nozzle --yes", true, false, nullptr, Exit::Ok, true},
        {"report, --yes, no paper", "--usb print network --yes", false, false, nullptr, Exit::Failed, false},
        {"report, nobody to ask", "--usb print nozzle", false, false, nullptr, Exit::Usage, false},
        {"report, answered no", "--usb print spit", false, true, "n", Exit::Cancelled, false},
        {"alignment, --yes, paper", "--usb align 1 --yes", true, false, nullptr, Exit::Ok, true},
        {"alignment, --yes, no paper", "--usb align 2 --yes", false, false, nullptr, Exit::Failed, false},
        {"alignment, answered yes", "--usb align 1", true, true, "y", Exit::Ok, true},
    };
    for (const Case& c : cases) {
        fresh();
        if (c.paper)
            model().loadPaper(3);
        // fresh() does not touch the terminal, so both the flag and any unused answer of the
        // previous row have to be replaced here.
        terminal.askable = c.askable;
        terminal.answers.clear();
        if (c.answer)
            terminal.answers.push_back(QLatin1String(c.answer));
        // Pages are compared with the count before the run, so the test does not depend on how
        // many sheets a routine prints.
        const int pagesBefore = model().pageCount;
        EXPECT_EQ(run(QLatin1String(c.line)), int(c.exit)) << c.name << "\n" << terminal.err.toStdString();
        EXPECT_EQ(model().pageCount > pagesBefore, c.printed) << c.name;
        EXPECT_EQ(model().leftMargin, 30) << c.name; // restored after the routine, however it ended
        EXPECT_EQ(model().topMargin, 20) << c.name;
    }
}

TEST_F(CliRunnerTest, AFailedAlignmentIsAFailure) {
    // Paper is loaded so that the failure can only come from the alignment result set on the next
    // line.
    model().loadPaper(3);
    model().nextAlignment1Result = 0;
    EXPECT_EQ(run(QStringLiteral("--usb align 1 --yes")), int(Exit::Failed));
    EXPECT_TRUE(terminal.err.contains(harness().texts.Text("String_PHcalibFail")));
}

TEST_F(CliRunnerTest, RecoverSkewMovesTheMotor) {
    // The motor starts out stalled, so the run has something to recover from; the count below
    // shows that exactly one recovery took place.
    model().skewMotorStalled = true;
    ASSERT_EQ(run(QStringLiteral("--usb recover-skew")), int(Exit::Ok)) << terminal.err.toStdString();
    EXPECT_EQ(model().skewRecoveries, 1);
}

// --------------------------------------------------------------------- settings, address, job

TEST_F(CliRunnerTest, SettingsNeedTheAdministratorPasswordFromAFileOrTheTerminal) {
    // The file ends in a line feed that is not part of the password. The second file differs in
    // its last letter alone, so it must be refused on content, not length.
    writeFile(QStringLiteral("good.pw"), "wrt84admin\n");
    writeFile(QStringLiteral("bad.pw"), "wrt84admim\n");
    ASSERT_EQ(run(QStringLiteral("--usb settings set --pps high --preload on --password-file good.pw")),
              int(Exit::Ok))
        << terminal.err.toStdString();
    EXPECT_EQ(model().pps, 2);
    EXPECT_TRUE(model().autoPreload);
    EXPECT_FALSE(model().skewCheck); // not named: kept

    harness().printer->clearCommandsReceived();
    EXPECT_EQ(run(QStringLiteral("--usb settings set --pps low --password-file bad.pw")),
              int(Exit::WrongPassword));
    EXPECT_EQ(model().pps, 2);
    EXPECT_TRUE(harness().printer->commandsReceived().isEmpty()); // refused before any traffic

    // Neither a password file nor a terminal that can be asked: this is a usage error, distinct
    // from a wrong password.
    EXPECT_EQ(run(QStringLiteral("--usb settings set --pps low")), int(Exit::Usage)); // nobody to ask
    terminal.askable = true;
    terminal.answers = {QStringLiteral("wrt84admin")};
    ASSERT_EQ(run(QStringLiteral("--usb settings set --pps low --json")), int(Exit::Ok))
        << terminal.err.toStdString();
    // One secret for the whole test: the runs with a password file, and the one with nobody to
    // ask, did not prompt.
    EXPECT_EQ(terminal.secretsAsked, 1);
    EXPECT_EQ(model().pps, 0);
    EXPECT_EQ(json().value(QStringLiteral("pps")).toString(), QStringLiteral("low"));

    // A stored password replaces the default.
    QDir().mkpath(QStringLiteral("RZN4000Ref"));
    // Once this file exists, the password accepted at the start of the test is refused. The stored
    // line ends in CR LF while new.pw has no line end, and the two must still match.
    writeFile(QStringLiteral("RZN4000Ref/pw.txt"), "older-clear-line\r\n");
    EXPECT_EQ(run(QStringLiteral("--usb settings set --pps low --password-file good.pw")),
              int(Exit::WrongPassword));
    writeFile(QStringLiteral("new.pw"), "older-clear-line");
    EXPECT_EQ(run(QStringLiteral("--usb settings set --pps medium --password-file new.pw")), int(Exit::Ok));
    QFile stored(QStringLiteral("RZN4000Ref/pw.txt"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains("older-clear-line")); // a known clear line is hashed
}

TEST_F(CliRunnerTest, SettingsGetReadsTheMediaSettings) {
    model().skewCheck = true;
    // Tenths of a millimetre again: 12 is reported as 1.2 mm.
    model().skewTolerance = 12;
    model().slowEdgeDetection = true;
    ASSERT_EQ(run(QStringLiteral("--usb settings get --json")), int(Exit::Ok)) << terminal.err.toStdString();
    const QJsonObject settings = json();
    EXPECT_EQ(settings.value(QStringLiteral("pps")).toString(), QStringLiteral("auto"));
    EXPECT_TRUE(settings.value(QStringLiteral("skew_check")).toBool());
    EXPECT_EQ(settings.value(QStringLiteral("skew_tolerance_mm")).toDouble(), 1.2);
    EXPECT_TRUE(settings.value(QStringLiteral("slow_edge_detection")).toBool());
    EXPECT_FALSE(settings.value(QStringLiteral("preload")).toBool());
}

TEST_F(CliRunnerTest, SetAddressSendsAValidAddressOnlyAndSendJobSendsTheFileWhole) {
    // 300 does not fit in an octet, so the line is refused as a usage error and no address is left
    // pending in the printer.
    EXPECT_EQ(run(QStringLiteral("--usb set-address 10.1.300.4 255.255.255.0")), int(Exit::Usage));
    EXPECT_FALSE(model().pendingAddress);
    ASSERT_EQ(run(QStringLiteral("--usb set-address 10.1.2.4 255.255.255.0")), int(Exit::Ok))
        << terminal.err.toStdString();
    EXPECT_EQ(model().ipAddress, QStringLiteral("10.1.2.4"));

    // The hex escape ends at the percent sign, which is not a hex digit. The filler makes the job
    // long enough for a shortened transfer to show.
    const QByteArray job =
        QByteArray("\x1b%-12345X@PJL ENTER LANGUAGE=PCL\r\n") + QByteArray(5000, 'x') + "\x1b%-12345X";
    writeFile(QStringLiteral("job.prn"), job);
    // Drops what set-address wrote, so the joined writes below are those of send-job alone.
    harness().usb.clearWrites(QStringLiteral("/dev/usb/lp0"));
    ASSERT_EQ(run(QStringLiteral("--usb send-job job.prn --json")), int(Exit::Ok))
        << terminal.err.toStdString();
    EXPECT_EQ(json().value(QStringLiteral("bytes")).toInt(), job.size());
    // The pieces are joined, so the job may be split in any way, but no byte may be lost, changed
    // or added, and no command may be mixed in.
    EXPECT_EQ(harness().usb.writes(QStringLiteral("/dev/usb/lp0")).join(), job);
    EXPECT_EQ(run(QStringLiteral("--usb send-job missing.prn")), int(Exit::Failed));
}

// ------------------------------------------------------------------------------ --trace

TEST_F(CliRunnerTest, TraceLogsEveryFrameAndReplyWithItsTime) {
    ASSERT_EQ(run(QStringLiteral("--usb margins get --trace --json")), int(Exit::Ok));
    // A reference, not a copy: the last run of this test replaces the text behind it.
    const QString& err = terminal.err;
    EXPECT_TRUE(err.contains(QStringLiteral(" ms] usb < id MFG:Tarvelin;"))) << err.toStdString();
    // The margins read as the frames that went out, then the reply to the query.
    const qsizetype flow = err.indexOf(QStringLiteral(" ms] usb > cmd \\x1B%Pfm.push_value 2;"));
    ASSERT_GE(flow, 0) << err.toStdString();
    const qsizetype query =
        err.indexOf(QStringLiteral(" ms] usb > query \\x1B%Pfm.get_variable 343;udw.quit;\\x1BE\\x1B%-12345X\n"), flow);
    // The search starts at the first frame, so a query logged before it would not count. The
    // escape character appears in the trace as the visible text \x1B.
    ASSERT_GT(query, flow) << err.toStdString();
    // indexOf gives -1 when there is no reply, and -1 fails this check as well.
    EXPECT_GT(err.indexOf(QStringLiteral(" ms] usb < reply "), query), query);
    // Standard output stays one JSON document.
    EXPECT_EQ(json().value(QStringLiteral("left_mm")).toDouble(), 3.0);
    EXPECT_EQ(run(QStringLiteral("--usb margins get")), int(Exit::Ok));
    EXPECT_FALSE(terminal.err.contains(QStringLiteral(" ms] ")));
}

TEST_F(CliRunnerTest, TraceBesideARecordingShowsTheWriteAndNeverThePassword) {
    writeFile(QStringLiteral("good.pw"), "wrt84admin\n");
    // The same write is traced with and without a recording, since the two options have to work
    // together. Only the second line creates both.rec, which is read after the loop.
    for (const char* line : {"--usb --trace settings set --pps high --password-file good.pw",
                             "--usb --trace --record both.rec settings set --pps high --password-file good.pw"}) {
        ASSERT_EQ(run(QString::fromLatin1(line)), int(Exit::Ok)) << line << terminal.err.toStdString();
        // The settings write must be seen in the trace; otherwise the absence of the password
        // below could simply mean that nothing was logged.
        EXPECT_TRUE(terminal.err.contains(QStringLiteral(" ms] usb > cmd \\x1B%Pfm.push_value 3;"))) << line;
        EXPECT_FALSE(terminal.err.contains(QStringLiteral("wrt84admin"))) << line;
        EXPECT_FALSE(terminal.out.contains(QStringLiteral("wrt84admin"))) << line;
    }
    QFile file(QStringLiteral("both.rec"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(" usb cmd fm.push_value 3;")) << "the recording is kept beside the trace";
}

// ------------------------------------------------------------------------------ --record

TEST_F(CliRunnerTest, RecordWritesTheSessionsTrafficWithoutThePassword) {
    writeFile(QStringLiteral("good.pw"), "wrt84admin\n");
    ASSERT_EQ(run(QStringLiteral("--usb --record site.rec settings set --pps high --password-file good.pw")),
              int(Exit::Ok))
        << terminal.err.toStdString();
    QFile file(QStringLiteral("site.rec"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray recording = file.readAll();
    // The text is matched up to the space after the tool's name; whatever follows it on that line
    // is left open.
    EXPECT_TRUE(recording.contains("# recorded by wrt84-servokit-cli ")) << recording.toStdString();
    EXPECT_TRUE(recording.contains(" usb cmd fm.push_value 3;")) << "the settings write is in it";
    EXPECT_TRUE(recording.contains(" usb id MFG:Tarvelin;"));
    EXPECT_FALSE(recording.contains("wrt84admin"));

    // A file that cannot be written: said, and nothing goes to the printer.
    harness().printer->clearCommandsReceived();
    // The folder does not exist, so the file cannot be created. Commands were cleared just before,
    // so the emptiness checked at the end belongs to this run.
    EXPECT_EQ(run(QStringLiteral("--usb --record no/such/folder/site.rec page-count")), int(Exit::Failed));
    // The match stops after the last colon: the reason that follows comes from the system and may
    // differ in wording.
    EXPECT_TRUE(
        terminal.err.contains(QStringLiteral("the recording cannot be written: no/such/folder/site.rec: ")))
        << terminal.err.toStdString();
    EXPECT_TRUE(harness().printer->commandsReceived().isEmpty());
}

} // namespace
