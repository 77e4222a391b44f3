// The command-line tool against the in-process virtual printer on the virtual USB bus: each
// command's main path and the ways it ends otherwise (absent, not of the family, busy, no access,
// Ctrl+C, wrong password), checked by exit status, output and what the printer received.

#include "cli/CliRunner.h"
#include "functions/FlowRequest.h"
#include "tests/support/ScriptTerminal.h"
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

// Has to remain in the global namespace, where GoogleTest looks for it because QString is declared
// there. It makes failed string comparisons readable.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using cli::Exit;

// GoogleTest builds a new fixture for each test, so a test starts with its own virtual printer. A
// table test gets the same effect per row by calling fresh(). That replaces the harness alone: the
// terminal with its answers and flags, and cancelAt, carry over until the test resets them.
class CliRunnerTest : public testing::Test {
public: // the cases of a table set up the printer through the fixture
    // One run of the tool with `line` as its arguments.
    int run(const QString& line, const LangRes& tables = cli::standardTables()) {
        // Only the two outputs are emptied between runs. Queued answers, the input bytes, the
        // terminal flags and the count of secrets asked stay as they were.
        terminal.out.clear();
        terminal.err.clear();
        // Each run gets a new runner, so what one run leaves for the next is in the printer, the
        // files and the terminal. Ctrl+C is played by the callback: it turns true once the harness
        // clock reaches cancelAt and stays true, so a later run with the same cancelAt would start
        // out cancelled.
        cli::CliRunner runner(
            harness().platform(), terminal,
            [this] { return cancelAt && harness().clock.tickCount() >= *cancelAt; },
            QStringLiteral("wRT84Ref/"), tables);
        // Parser and runner get the same string tables. With different ones, a run on reworded
        // texts would still report its usage errors in the standard wording.
        return runner.run(
            cli::parseArguments(line.split(QLatin1Char(' '), Qt::SkipEmptyParts), Language::English, tables));
    }
    // Parses the whole of standard output, so a second document or a stray line of text is
    // reported as an error. On bad JSON the test goes on with an empty object, and the lookups
    // after it then fail as well.
    QJsonObject json() {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(terminal.out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << terminal.out.toStdString();
        return document.object();
    }
    // The reference belongs to the current harness and dangles after fresh(), so call this anew
    // instead of keeping the result.
    sim::PrinterModel& model() { return harness().printer->model(); }
    // The flow requests the printer received, as "flow S A B C" (reads of margins, flow set and
    // results left out).
    QStringList flows() {
        // Rebuilds each flow request from the single commands. Values are pushed one by one and
        // "fm.flow 451" closes the request: pushes of 1, 50, 50 and 3 give "flow 1 50 50 3".
        QStringList out, values;
        for (QString command : harness().printer->commandsReceived()) {
            // Each command arrives with its closing semicolon, which has to go before the
            // comparisons below.
            command.chop(1);
            if (command.startsWith(QLatin1String("fm.push_value "))) {
                // The prefix "fm.push_value " is 14 characters long, so this keeps the number
                // alone.
                values << command.mid(14);
            } else if (command == QLatin1String("fm.flow 451")) {
                // The first value pushed tells the requests apart, and those starting with 2 or 6
                // are left out. value(0) gives an empty string when nothing was pushed, where an
                // index would be out of range.
                if (values.value(0) != QLatin1String("2") && values.value(0) != QLatin1String("6"))
                    out << QStringLiteral("flow ") + values.join(QLatin1Char(' '));
                // Runs for the requests left out as well; otherwise their values would end up at
                // the front of the next one.
                values.clear();
            }
        }
        return out;
    }
    // Names are relative to the working folder, so a file has to be written after fresh(), not
    // before. The ASSERT leaves this helper only: a test whose file could not be opened carries
    // on.
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    SessionHarness& harness() { return *harness_; }
    // A new printer and working folder, for the next case of a table.
    void fresh() {
        // The old harness goes first, so that two never exist together. A plain assignment would
        // build the new one and then destroy the old one, although both deal with the one working
        // folder of the process.
        harness_.reset();
        harness_ = std::make_unique<SessionHarness>();
    }

    std::unique_ptr<SessionHarness> harness_ = std::make_unique<SessionHarness>();
    ScriptTerminal terminal;
    // A reading of the harness clock in milliseconds, not a duration. Without a value the run is
    // never cancelled.
    std::optional<quint32> cancelAt;
};

// ----------------------------------------------------------------------- choosing the printer

TEST_F(CliRunnerTest, ThePrinterIsChosenByOptionOrSavedPortAndEveryMissReportsWhy) {
    // setup changes the new harness before the run. An empty stderrMentions checks nothing, since
    // every string contains the empty one, so the Ok rows rest on the exit status.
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
             // The foreign device joins the family printer, which is still at lp0. Naming lp1 must
             // report the wrong make and not fall back to the printer that would do.
             h.usb.plugForeign(QStringLiteral("/dev/usb/lp1"), "MFG:Other;MDL:Box;SN:1;");
         },
         "--usb /dev/usb/lp1 status", Exit::NotFound, "is not of the family"},
        {"no family printer", [](SessionHarness& h) { h.usb.unplug(QStringLiteral("/dev/usb/lp0")); },
         "--usb status", Exit::NotFound, "no printer of the family"},
        {"two to choose from", [](SessionHarness& h) { h.usb.plug(QStringLiteral("/dev/usb/lp3")); },
         "--usb status", Exit::Usage, "/dev/usb/lp3"},
        {"no permission",
         [](SessionHarness& h) {
             // The device stays plugged in and just refuses to open, so the answer has to be
             // NoAccess and not NotFound.
             h.usb.faults(QStringLiteral("/dev/usb/lp0")).openError = UsbOpenError::PermissionDenied;
         },
         "--usb /dev/usb/lp0 status", Exit::NoAccess, "group \"lp\""},
        {"no permission, found by enumeration",
         [](SessionHarness& h) {
             // No path is given here, so the tool has to come across lp0 by itself. A device that
             // it may not open must not be passed over as if it were absent.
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
        // Rows unplug devices and plant faults, so each needs a harness that the row before has
        // not touched.
        fresh();
        c.setup(harness());
        EXPECT_EQ(run(QLatin1String(c.line)), int(c.exit)) << c.name << "\n" << terminal.err.toStdString();
        EXPECT_TRUE(terminal.err.contains(QLatin1String(c.stderrMentions))) << c.name << "\n"
                                                                            << terminal.err.toStdString();
    }
}

TEST_F(CliRunnerTest, AnErrorIsAJsonDocumentTooAndStandardErrorTellsItInTheChosenLanguage) {
    EXPECT_EQ(run(QStringLiteral("--usb /dev/usb/lp4 status --json --lang de")), int(Exit::NotFound));
    const QJsonObject error = json().value(QStringLiteral("error")).toObject();
    // The document repeats the exit status of the process, so a script that kept only the output
    // can still tell how the run ended.
    EXPECT_EQ(error.value(QStringLiteral("exit_code")).toInt(), 3);
    EXPECT_EQ(error.value(QStringLiteral("kind")).toString(), QStringLiteral("not_found"));
    // The window's own text, in German.
    EXPECT_EQ(error.value(QStringLiteral("message")).toString(),
              harness().texts.langRes[1].GetString(QStringLiteral("PrinterNotFoundText")) +
                  QStringLiteral(": /dev/usb/lp4"));
    // Both streams carry the same message, so the German text is checked once and then looked up
    // on standard error.
    EXPECT_TRUE(terminal.err.contains(error.value(QStringLiteral("message")).toString()));
}

// ----------------------------------------------------------------------------- reading

TEST_F(CliRunnerTest, StatusTellsIdentityStateSuppliesAndMediaAlsoWhileThePrinterIsBusy) {
    // Four things are changed at once, and each shows up in its own part of the document: a low
    // cartridge, a missing one, the open cover and the loaded paper.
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
    // State 8 is the open cover. Status still ends with Ok, because reporting such a state is its
    // job, whereas the other printer commands in the state gate test end with Busy.
    EXPECT_EQ(state.value(QStringLiteral("code")).toInt(), 8);
    EXPECT_FALSE(state.value(QStringLiteral("idle")).toBool());
    EXPECT_EQ(state.value(QStringLiteral("explanation")).toArray().first().toString(),
              harness().texts.Text("CoverOpenText"));
    const QJsonArray inks = status.value(QStringLiteral("cartridges")).toArray();
    ASSERT_EQ(inks.size(), 4);
    // The order of the array is fixed: the ink set to 15 comes second and the one taken out comes
    // fourth.
    EXPECT_EQ(inks[1].toObject().value(QStringLiteral("level_percent")).toInt(), 15);
    EXPECT_FALSE(inks[3].toObject().value(QStringLiteral("present")).toBool());
    // A missing cartridge has a level of null and not 0, so a script does not mistake it for an
    // empty one. isNull() is false for a key that is left out, so the key must be there.
    EXPECT_TRUE(inks[3].toObject().value(QStringLiteral("level_percent")).isNull());
    EXPECT_EQ(status.value(QStringLiteral("printheads")).toArray().size(), 2);
    EXPECT_TRUE(status.value(QStringLiteral("media"))
                    .toArray()
                    .contains(harness().texts.Text("String_FrontTrayMediaDetected")));
    // Reading the status sends the printer nothing.
    EXPECT_TRUE(harness().printer->commandsReceived().isEmpty());

    // The same state again as text for people, which has to name the serial number and the reason
    // too.
    EXPECT_EQ(run(QStringLiteral("--usb status")), int(Exit::Ok));
    EXPECT_TRUE(terminal.out.contains(QStringLiteral("TV84A0012345")));
    EXPECT_TRUE(terminal.out.contains(harness().texts.Text("CoverOpenText")));
}

// Unlike status, id needs an idle printer, because it asks for a page; with the cover open it is
// refused, as the state gate test shows. The new printer of this test is idle.
TEST_F(CliRunnerTest, IdReadsTheIdentificationPage) {
    ASSERT_EQ(run(QStringLiteral("--usb id --json")), int(Exit::Ok)) << terminal.err.toStdString();
    const QJsonObject id = json();
    EXPECT_EQ(id.value(QStringLiteral("firmware")).toString(), QStringLiteral("WR84.2611.B3"));
    EXPECT_EQ(id.value(QStringLiteral("flow")).toString(), QStringLiteral("MR1.2"));
    // toInt() gives 0 for a JSON string, so this also makes sure that the revision is written as a
    // number.
    EXPECT_EQ(id.value(QStringLiteral("source_revision")).toInt(), 4711);
    EXPECT_EQ(id.value(QStringLiteral("sku")).toString(), QStringLiteral("L-SKU"));
    EXPECT_EQ(id.value(QStringLiteral("mac")).toString(), QStringLiteral("02:54:56:38:34:01"));
    EXPECT_TRUE(
        id.value(QStringLiteral("firmware_line")).toString().startsWith(QStringLiteral("WR84.2611.B3")));
}

TEST_F(CliRunnerTest, ListNamesTheFamilyPrintersOnly) {
    harness().usb.plugForeign(QStringLiteral("/dev/usb/lp1"), "MFG:Other;MDL:Box;SN:1;");
    // The second family printer needs a serial number of its own, or the check on the second entry
    // could not tell it from the first.
    harness().usb.plug(QStringLiteral("/dev/usb/lp2")).model().serialNumber = QStringLiteral("TV84B0000002");
    ASSERT_EQ(run(QStringLiteral("list --json")), int(Exit::Ok));
    const QJsonArray printers = json().value(QStringLiteral("printers")).toArray();
    // Three devices are plugged in and two are expected. The size is asserted, since the entries
    // are read by index below.
    ASSERT_EQ(printers.size(), 2);
    EXPECT_EQ(printers[0].toObject().value(QStringLiteral("path")).toString(),
              QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(printers[1].toObject().value(QStringLiteral("serial")).toString(),
              QStringLiteral("TV84B0000002"));

    // The foreign device is still there, so this is a bus with devices but no family printer.
    // "--usb status" ends with NotFound in that case, while list ends with Ok.
    harness().usb.unplug(QStringLiteral("/dev/usb/lp0"));
    harness().usb.unplug(QStringLiteral("/dev/usb/lp2"));
    ASSERT_EQ(run(QStringLiteral("list --json")), int(Exit::Ok)); // an empty list is an answer
    EXPECT_TRUE(json().value(QStringLiteral("printers")).toArray().isEmpty());
}

// ----------------------------------------------------------------------- the state gate

TEST_F(CliRunnerTest, APrinterThatIsNotIdleIsSentNothing) {
    // Readers stand beside writers in this table: even asking for margins or the page count sends
    // commands, so the gate holds for them as well.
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
    // The file has to exist, so that send-job is stopped by the state of the printer and not by a
    // missing file.
    writeFile(QStringLiteral("job.prn"), "job");
    model().openCover();
    for (const char* command : commands) {
        // The printer is shared by all rows, so its record is emptied to judge each command by
        // itself.
        harness().printer->clearCommandsReceived();
        EXPECT_EQ(run(QStringLiteral("--usb ") + QLatin1String(command)), int(Exit::Busy)) << command;
        EXPECT_TRUE(terminal.err.contains(QStringLiteral("state 8")))
            << command << terminal.err.toStdString();
        EXPECT_TRUE(harness().printer->commandsReceived().isEmpty()) << command;
        // Job data is counted apart from commands, so an empty command list alone would not show
        // that send-job held back.
        EXPECT_EQ(harness().printer->jobBytesReceived(), 0) << command;
    }
}

// ------------------------------------------------------------------------------ margins

TEST_F(CliRunnerTest, MarginsSetThenGetIsARoundTripWithinTheFlowSetsReach) {
    ASSERT_EQ(run(QStringLiteral("--usb margins set 4.2 -1.5 --json")), int(Exit::Ok))
        << terminal.err.toStdString();
    // The model holds tenths of a millimetre: 4.2 arrives as 42, and -1.5 as -15.
    EXPECT_EQ(model().leftMargin, 42);
    EXPECT_EQ(model().topMargin, -15);
    ASSERT_EQ(run(QStringLiteral("--usb margins get --json")), int(Exit::Ok));
    // This compares doubles exactly, so the number in the document has to read back as precisely
    // 4.2, with no rounding tail.
    EXPECT_EQ(json().value(QStringLiteral("left_mm")).toDouble(), 4.2);
    EXPECT_EQ(json().value(QStringLiteral("top_mm")).toDouble(), -1.5);
    EXPECT_EQ(run(QStringLiteral("--usb margins get")), int(Exit::Ok));
    // The text is compared whole, with its line end, as scripts may depend on this line too.
    EXPECT_EQ(terminal.out, QStringLiteral("left 4.2 mm, top -1.5 mm\n"));

    // The reach depends on the flow set in the printer: MR1.2 takes 204.7 and refuses 204.8, MR1.0
    // takes 25.0 either way and refuses 25.1. The parser cannot know this, so the refusal comes
    // after the printer has been asked, yet the exit status is still Usage.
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
        // Seven tenths is a value that no row asks for, so finding it afterwards proves that a
        // refused line wrote neither margin.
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
    // The margins go to 50 and 50, the count is made, and then 30 and 20 come back, which are the
    // margins the printer held before. The last request is what would be missing if a routine
    // ended without cleaning up.
    EXPECT_EQ(flows(), (QStringList{"flow 1 50 50 3", "flow 10 0 0 0", "flow 1 30 20 3"}));
    EXPECT_EQ(run(QStringLiteral("--usb page-count")), int(Exit::Ok));
    // The text form is the bare number, so a script can use it without cutting anything off.
    EXPECT_EQ(terminal.out, QStringLiteral("98765\n"));
}

TEST_F(CliRunnerTest, CleaningRunsToItsEndAndCtrlCEndsItAsTheWindowsCancelDoes) {
    terminal.errTty = true; // the progress line is drawn on a terminal only
    ASSERT_EQ(run(QStringLiteral("--usb clean auto")), int(Exit::Ok)) << terminal.err.toStdString();
    EXPECT_EQ(model().lastCleaningIntensities, (std::array<int, 4>{5, 6, 7, 8}));
    // The run may return only after the printer has finished; coming back right after the request
    // would find it still cleaning.
    EXPECT_EQ(model().activity(), sim::Activity::None);
    // The window's notice, once, then the progress line.
    const QString notice = harness().texts.Text("string_ServiceWait").split(QStringLiteral("\r\n")).first();
    EXPECT_EQ(terminal.err.count(notice), 1) << terminal.err.toStdString();
    EXPECT_TRUE(terminal.err.contains(QStringLiteral("\rPRINTHEAD AUTO CLEANING | Printer state: ")));
    // A time of at least one minute shows that the line was redrawn as the cleaning went on and
    // not drawn just once at the start. The clock is that of the harness, so the test does not
    // wait for it.
    EXPECT_TRUE(terminal.err.contains(QStringLiteral(" | Elapsed time: 1:")));

    harness().printer->clearCommandsReceived();
    // Ctrl+C comes 20 seconds into the second run by the harness clock. The first run left the
    // clock where it ended, so the moment is counted from the present reading.
    cancelAt = harness().clock.tickCount() + 20000;
    EXPECT_EQ(run(QStringLiteral("--usb clean strong")), int(Exit::Cancelled));
    // The request did reach the printer before the cancel, so this run was ended in the middle and
    // not before it began.
    EXPECT_EQ(model().lastCleaningIntensities, (std::array<int, 4>{101, 101, 101, 101}));
    // Cancelled long before the cleaning's four minutes. The printer is still cleaning, so the
    // margins cannot go back yet; the operator is told which to set again, as in the window.
    EXPECT_LT(harness().clock.tickCount() - *cancelAt, 5000u);
    EXPECT_TRUE(terminal.err.contains(QStringLiteral("was cancelled"))) << terminal.err.toStdString();
    EXPECT_TRUE(terminal.err.contains(QStringLiteral("could not be set back"))) << terminal.err.toStdString();
    // These are the margins of 30 and 20 tenths that page-count puts back at its end, written in
    // millimetres for the operator.
    EXPECT_TRUE(terminal.err.contains(QStringLiteral("Please set 3.0 mm (left) and 2.0 mm (top) again")));
}

// A printer that stays idle looks just like one that has already finished. The run must have seen
// it leave the idle state before it may report success.
TEST_F(CliRunnerTest, ARoutineThePrinterNeverStartsIsAFailure) {
    // The printer stays idle whatever it is asked: neither the cleaning nor the report began.
    for (const char* line : {"--usb clean auto", "--usb print nozzle --yes"}) {
        fresh();
        // Without paper the report under --yes would end for that reason, and the test would pass
        // without reaching the case it is about.
        model().loadPaper();
        model().forcedState = sim::StateCode::Idle;
        EXPECT_EQ(run(QLatin1String(line)), int(Exit::Failed)) << line << terminal.err.toStdString();
        EXPECT_TRUE(terminal.err.contains(QStringLiteral("did not complete"))) << line;
    }
}

// The device is pulled out after the cleaning has begun. The run then ends as Failed and not as
// NotFound, which is kept for a printer that was missing from the start.
TEST_F(CliRunnerTest, APrinterThatFallsSilentDuringARoutineEndsItAsFailed) {
    bool unplugged = false;
    // The hook is called while the run waits, which lets the test act in the middle of a command.
    // It refers to a local variable, so it must not be called after the test body has ended.
    harness().events.hook = [&] {
        // Waits for the cleaning to be under way, and the flag makes sure that the device is
        // unplugged just once.
        if (!unplugged && model().activity() == sim::Activity::Cleaning) {
            unplugged = true;
            harness().usb.unplug(QStringLiteral("/dev/usb/lp0"));
        }
    };
    EXPECT_EQ(run(QStringLiteral("--usb clean auto")), int(Exit::Failed));
    // Shows that the failure came from the unplugging. Had the hook never acted, the run would
    // have failed for another reason.
    EXPECT_TRUE(unplugged);
    EXPECT_TRUE(terminal.err.contains(QStringLiteral("has not answered for 30 seconds")))
        << terminal.err.toStdString();
}

TEST_F(CliRunnerTest, PaperPromptsAreAnsweredByYesOnlyWithPaperAndOtherwiseEndTheRoutine) {
    // The same Cancel from the operator ends in three ways: --yes without paper is Failed, nobody
    // to ask is Usage, and a typed no is Cancelled. Whether something was printed is checked apart
    // from the exit status.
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
        // The terminal outlives fresh(), so its flag and queue are set again for each row. An
        // answer left over from one row would otherwise be given in the next.
        terminal.askable = c.askable;
        terminal.answers.clear();
        if (c.answer)
            terminal.answers.push_back(QLatin1String(c.answer));
        // The counter is read after the setup and before the run. Comparing the two readings shows
        // whether a page came out, whatever number the model starts with.
        const int pagesBefore = model().pageCount;
        EXPECT_EQ(run(QLatin1String(c.line)), int(c.exit)) << c.name << "\n" << terminal.err.toStdString();
        EXPECT_EQ(model().pageCount > pagesBefore, c.printed) << c.name;
        EXPECT_EQ(model().leftMargin, 30) << c.name; // restored after the routine, however it ended
        EXPECT_EQ(model().topMargin, 20) << c.name;
    }
}

TEST_F(CliRunnerTest, AFailedAlignmentIsAFailure) {
    model().loadPaper(3);
    // Makes the printer report a bad result for an alignment that it does carry out. Paper is
    // loaded, so the verdict is the only thing left that can fail.
    model().nextAlignment1Result = 0;
    EXPECT_EQ(run(QStringLiteral("--usb align 1 --yes")), int(Exit::Failed));
    EXPECT_TRUE(terminal.err.contains(harness().texts.Text("String_PHcalibFail")));
}

// The stall is set first, so the command has something to clear. Exactly one recovery is expected,
// which rules out a run that repeats the request.
TEST_F(CliRunnerTest, RecoverSkewMovesTheMotor) {
    model().skewMotorStalled = true;
    ASSERT_EQ(run(QStringLiteral("--usb recover-skew")), int(Exit::Ok)) << terminal.err.toStdString();
    EXPECT_EQ(model().skewRecoveries, 1);
}

// --------------------------------------------------------------------- settings, address, job

TEST_F(CliRunnerTest, SettingsNeedTheAdministratorPasswordFromAFileOrTheTerminal) {
    // The line end in the file is not part of the password, as the first run below succeeds with
    // it. The second file differs from the first in its last letter only, so a loose comparison
    // would be noticed.
    writeFile(QStringLiteral("good.pw"), "wrt84admin\n");
    writeFile(QStringLiteral("bad.pw"), "wrt84admim\n");
    ASSERT_EQ(run(QStringLiteral("--usb settings set --pps high --preload on --password-file good.pw")),
              int(Exit::Ok))
        << terminal.err.toStdString();
    // The model keeps pps as a number: high is 2 here, and low is 0 further down.
    EXPECT_EQ(model().pps, 2);
    EXPECT_TRUE(model().autoPreload);
    EXPECT_FALSE(model().skewCheck); // not named: kept

    harness().printer->clearCommandsReceived();
    EXPECT_EQ(run(QStringLiteral("--usb settings set --pps low --password-file bad.pw")),
              int(Exit::WrongPassword));
    // The low setting was refused, so the value from the run before is still in place.
    EXPECT_EQ(model().pps, 2);
    EXPECT_TRUE(harness().printer->commandsReceived().isEmpty()); // refused before any traffic

    EXPECT_EQ(run(QStringLiteral("--usb settings set --pps low")), int(Exit::Usage)); // nobody to ask
    terminal.askable = true;
    terminal.answers = {QStringLiteral("wrt84admin")};
    ASSERT_EQ(run(QStringLiteral("--usb settings set --pps low --json")), int(Exit::Ok))
        << terminal.err.toStdString();
    // The terminal counts requests for secrets separately, so this shows that the password was not
    // asked for like an ordinary answer. The count covers the earlier runs as well: with a
    // password file, or with nobody to ask, it did not rise.
    EXPECT_EQ(terminal.secretsAsked, 1);
    EXPECT_EQ(model().pps, 0);
    EXPECT_EQ(json().value(QStringLiteral("pps")).toString(), QStringLiteral("low"));

    // A stored password replaces the default.
    QDir().mkpath(QStringLiteral("RZN4000Ref"));
    // The stored line ends in CR LF while the file used to match it further down has no line end
    // at all, so line ends must not matter on either side.
    writeFile(QStringLiteral("RZN4000Ref/pw.txt"), "older-clear-line\r\n");
    // The password that worked before is now refused: the stored one takes its place and is not
    // accepted in addition to it.
    EXPECT_EQ(run(QStringLiteral("--usb settings set --pps low --password-file good.pw")),
              int(Exit::WrongPassword));
    writeFile(QStringLiteral("new.pw"), "older-clear-line");
    EXPECT_EQ(run(QStringLiteral("--usb settings set --pps medium --password-file new.pw")), int(Exit::Ok));
    QFile stored(QStringLiteral("RZN4000Ref/pw.txt"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The successful run above has rewritten the stored file. Here just the absence of the clear
    // text is checked, not the form that replaced it.
    EXPECT_FALSE(stored.readAll().contains("older-clear-line")); // a known clear line is hashed
}

// The model is changed directly and not through settings set, so a mistake shared by reading and
// writing cannot cancel itself out.
TEST_F(CliRunnerTest, SettingsGetReadsTheMediaSettings) {
    model().skewCheck = true;
    model().skewTolerance = 12;
    model().slowEdgeDetection = true;
    ASSERT_EQ(run(QStringLiteral("--usb settings get --json")), int(Exit::Ok)) << terminal.err.toStdString();
    const QJsonObject settings = json();
    EXPECT_EQ(settings.value(QStringLiteral("pps")).toString(), QStringLiteral("auto"));
    EXPECT_TRUE(settings.value(QStringLiteral("skew_check")).toBool());
    // The tolerance is held in tenths, so 12 in the model is reported as 1.2 mm.
    EXPECT_EQ(settings.value(QStringLiteral("skew_tolerance_mm")).toDouble(), 1.2);
    EXPECT_TRUE(settings.value(QStringLiteral("slow_edge_detection")).toBool());
    EXPECT_FALSE(settings.value(QStringLiteral("preload")).toBool());
}

TEST_F(CliRunnerTest, SetAddressSendsAValidAddressOnlyAndSendJobSendsTheFileWhole) {
    EXPECT_EQ(run(QStringLiteral("--usb set-address 10.1.300.4 255.255.255.0")), int(Exit::Usage));
    // 300 is too large for a part of an IPv4 address, and the parser already refuses such a line.
    // The printer must therefore have no address waiting to be applied.
    EXPECT_FALSE(model().pendingAddress);
    ASSERT_EQ(run(QStringLiteral("--usb set-address 10.1.2.4 255.255.255.0")), int(Exit::Ok))
        << terminal.err.toStdString();
    EXPECT_EQ(model().ipAddress, QStringLiteral("10.1.2.4"));

    // The job opens and closes with the PJL exit sequence, as a real print file does. The 5000
    // bytes between make it long enough to show a transfer that breaks off early.
    const QByteArray job =
        QByteArray("\x1b%-12345X@PJL ENTER LANGUAGE=PCL\r\n") + QByteArray(5000, 'x') + "\x1b%-12345X";
    writeFile(QStringLiteral("job.prn"), job);
    // Forgets the earlier writes, so that what is recorded from here on belongs to the job.
    harness().usb.clearWrites(QStringLiteral("/dev/usb/lp0"));
    ASSERT_EQ(run(QStringLiteral("--usb send-job job.prn --json")), int(Exit::Ok))
        << terminal.err.toStdString();
    EXPECT_EQ(json().value(QStringLiteral("bytes")).toInt(), job.size());
    // The pieces are joined because it does not matter how the job was divided. The equality also
    // rules out extra bytes of the tool's own before, within or after it.
    EXPECT_EQ(harness().usb.writes(QStringLiteral("/dev/usb/lp0")).join(), job);
    EXPECT_EQ(run(QStringLiteral("--usb send-job missing.prn")), int(Exit::Failed));
}

// ------------------------------------------------------------------------------ --trace

TEST_F(CliRunnerTest, TraceLogsEveryFrameAndReplyWithItsTime) {
    ASSERT_EQ(run(QStringLiteral("--usb margins get --trace --json")), int(Exit::Ok));
    const QString& err = terminal.err;
    EXPECT_TRUE(err.contains(QStringLiteral(" ms] usb < id MFG:Tarvelin;"))) << err.toStdString();
    // The margins read as the frames that went out, then the reply to the query.
    const qsizetype flow = err.indexOf(QStringLiteral(" ms] usb > cmd \\x1B%Pfm.push_value 2;"));
    // indexOf() gives -1 when the text is not there, so this has to hold before the position can
    // serve as a starting point.
    ASSERT_GE(flow, 0) << err.toStdString();
    // The search starts at the frame found before, so a match also proves the order: first the
    // request, then the query that fetches its result.
    const qsizetype query = err.indexOf(
        QStringLiteral(" ms] usb > query \\x1B%Pfm.get_variable 343;udw.quit;\\x1BE\\x1B%-12345X\n"), flow);
    ASSERT_GT(query, flow) << err.toStdString();
    // A missing reply gives -1 and fails this check as well, so one comparison covers both
    // presence and order.
    EXPECT_GT(err.indexOf(QStringLiteral(" ms] usb < reply "), query), query);
    // Standard output stays one JSON document.
    EXPECT_EQ(json().value(QStringLiteral("left_mm")).toDouble(), 3.0);
    // The control run: without --trace the time stamps must be gone, which shows that they came
    // from the option.
    EXPECT_EQ(run(QStringLiteral("--usb margins get")), int(Exit::Ok));
    EXPECT_FALSE(terminal.err.contains(QStringLiteral(" ms] ")));
}

TEST_F(CliRunnerTest, TraceBesideARecordingShowsTheWriteAndNeverThePassword) {
    writeFile(QStringLiteral("good.pw"), "wrt84admin\n");
    // The second line records and traces at the same time, so neither listener may push the other
    // aside. Both runs write the same setting, and it is sent again though it no longer changes
    // anything.
    for (const char* line :
         {"--usb --trace settings set --pps high --password-file good.pw",
          "--usb --trace --record both.rec settings set --pps high --password-file good.pw"}) {
        ASSERT_EQ(run(QString::fromLatin1(line)), int(Exit::Ok)) << line << terminal.err.toStdString();
        // Finding the write first gives the next two checks their weight: an empty trace would not
        // contain the password either.
        EXPECT_TRUE(terminal.err.contains(QStringLiteral(" ms] usb > cmd \\x1B%Pfm.push_value 3;"))) << line;
        EXPECT_FALSE(terminal.err.contains(QStringLiteral("wrt84admin"))) << line;
        EXPECT_FALSE(terminal.out.contains(QStringLiteral("wrt84admin"))) << line;
    }
    QFile file(QStringLiteral("both.rec"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(" usb cmd fm.push_value 3;"))
        << "the recording is kept beside the trace";
}

// ------------------------------------------------------------------------------ --record

TEST_F(CliRunnerTest, RecordWritesTheSessionsTrafficWithoutThePassword) {
    writeFile(QStringLiteral("good.pw"), "wrt84admin\n");
    // The password comes from a file and is checked before any traffic, so there is no reason for
    // it to reach the recording. The last check on the contents makes sure of it.
    ASSERT_EQ(run(QStringLiteral("--usb --record site.rec settings set --pps high --password-file good.pw")),
              int(Exit::Ok))
        << terminal.err.toStdString();
    QFile file(QStringLiteral("site.rec"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read once into a variable, because a second readAll() on the same open file would start at
    // the end and return nothing.
    const QByteArray recording = file.readAll();
    EXPECT_TRUE(recording.contains("# recorded by wrt84-servokit-cli ")) << recording.toStdString();
    EXPECT_TRUE(recording.contains(" usb cmd fm.push_value 3;")) << "the settings write is in it";
    EXPECT_TRUE(recording.contains(" usb id MFG:Tarvelin;"));
    EXPECT_FALSE(recording.contains("wrt84admin"));

    // A file that cannot be written: said, and nothing goes to the printer.
    harness().printer->clearCommandsReceived();
    // The folder does not exist, so the file cannot be created. The recording has to be opened
    // before the first command goes out, or page-count would already have changed the margins.
    EXPECT_EQ(run(QStringLiteral("--usb --record no/such/folder/site.rec page-count")), int(Exit::Failed));
    EXPECT_TRUE(
        terminal.err.contains(QStringLiteral("the recording cannot be written: no/such/folder/site.rec: ")))
        << terminal.err.toStdString();
    EXPECT_TRUE(harness().printer->commandsReceived().isEmpty());
}

// ------------------------------------------------------------------ exit codes and JSON errors

TEST_F(CliRunnerTest, EachWayACommandEndsHasItsExitCodeAndKindWithTheValuesItSaw) {
    // The exit status is a plain number here and not a name, so renumbering the Exit values would
    // be noticed. The state is given where the run saw one, and step where the kind is "failed"
    // and the document says which part went wrong.
    struct Case {
        const char* name;
        std::function<void(CliRunnerTest&)> setup;
        const char* line;
        int exit;
        const char* kind;
        std::optional<int> state;   // busy, interrupted
        const char* step = nullptr; // failed
    } cases[] = {
        {"usage", [](CliRunnerTest&) {}, "--usb margins set 1", 2, "usage", std::nullopt},
        {"absent", [](CliRunnerTest&) {}, "--usb /dev/usb/lp4 status", 3, "not_found", std::nullopt},
        {"another make",
         [](CliRunnerTest& t) {
             t.harness().usb.plugForeign(QStringLiteral("/dev/usb/lp1"), "MFG:Other;MDL:Box;SN:1;");
         },
         "--usb /dev/usb/lp1 status", 3, "other_make", std::nullopt},
        {"no adapter", [](CliRunnerTest&) {}, "--lan 10.0.0.5 status", 3, "no_adapter", std::nullopt},
        {"a scan without an adapter", [](CliRunnerTest&) {}, "discover", 3, "no_adapter", std::nullopt},
        {"a scan whose socket cannot be bound",
         [](CliRunnerTest& t) {
             // An adapter of an address this machine does not have: nothing can go out.
             t.harness().net.list = {
                 NetAdapter{QStringLiteral("test0"), true, false, false, {{0xC0000201, 0xFFFFFF00}}}};
         },
         "discover", 1, "failed", std::nullopt, "socket"},
        {"not idle", [](CliRunnerTest& t) { t.model().openCover(); }, "--usb page-count", 4, "busy", 8},
        {"device held",
         [](CliRunnerTest& t) {
             // A device held by another program gives the same kind as a printer that is not idle.
             // The difference is the state: 8 for the open cover, null here, since the printer
             // could not be asked.
             t.harness().usb.faults(QStringLiteral("/dev/usb/lp0")).openError = UsbOpenError::Busy;
         },
         "--usb /dev/usb/lp0 status", 4, "busy", std::nullopt},
        {"no access",
         [](CliRunnerTest& t) {
             t.harness().usb.faults(QStringLiteral("/dev/usb/lp0")).openError =
                 UsbOpenError::PermissionDenied;
         },
         "--usb /dev/usb/lp0 status", 5, "no_access", std::nullopt},
        {"no replies", [](CliRunnerTest& t) { t.model().replyFaults.missing = true; }, "--usb margins get", 1,
         "no_answer", std::nullopt},
        {"Ctrl+C", [](CliRunnerTest& t) { t.cancelAt = t.harness().clock.tickCount() + 20000; },
         "--usb clean strong", 130, "cancelled", std::nullopt},
        {"the bound", [](CliRunnerTest&) {}, "--usb clean strong --timeout 20", 124, "timeout", std::nullopt},
        {"the cover opened during a cleaning, and closed again",
         [](CliRunnerTest& t) {
             // The time of opening sits behind a shared pointer because the hook is a const lambda
             // kept by the harness: it cannot change a plain captured value, and copies of it
             // would not share one.
             t.harness().events.hook = [&t, opened = std::make_shared<std::optional<quint32>>()] {
                 const quint32 now = t.harness().clock.tickCount();
                 // Opens the cover once, as soon as the cleaning runs, and closes it more than 5
                 // seconds later. The printer has then left state 8 again, so the run has to
                 // remember what it saw and report "interrupted" with 8.
                 if (!*opened && t.model().activity() == sim::Activity::Cleaning) {
                     t.model().openCover();
                     *opened = now;
                 } else if (*opened && now - **opened > 5000 && t.model().machineState() == 8) {
                     t.model().closeCover();
                 }
             };
         },
         "--usb clean auto", 1, "interrupted", 8},
        {"a failed alignment",
         [](CliRunnerTest& t) {
             t.model().loadPaper(3);
             t.model().nextAlignment1Result = 0;
         },
         "--usb align 1 --yes", 1, "failed", std::nullopt, "alignment_verdict"},
        {"a routine the printer never starts",
         [](CliRunnerTest& t) { t.model().forcedState = sim::StateCode::Idle; }, "--usb clean auto", 1,
         "failed", std::nullopt, "state_change"},
    };
    for (const Case& c : cases) {
        fresh();
        // fresh() leaves this alone. The time set by the Ctrl+C row would otherwise cancel later
        // rows once their clock had reached it.
        cancelAt.reset();
        c.setup(*this);
        EXPECT_EQ(run(QLatin1String(c.line) + QStringLiteral(" --json")), c.exit)
            << c.name << "\n"
            << terminal.err.toStdString();
        const QJsonObject error = json().value(QStringLiteral("error")).toObject();
        EXPECT_EQ(error.value(QStringLiteral("exit_code")).toInt(), c.exit) << c.name;
        EXPECT_EQ(error.value(QStringLiteral("kind")).toString(), QLatin1String(c.kind)) << c.name;
        // An empty message would slip through the next check, since every text contains the empty
        // string.
        EXPECT_FALSE(error.value(QStringLiteral("message")).toString().isEmpty()) << c.name;
        // Standard error says it too, once.
        EXPECT_TRUE(terminal.err.simplified().contains(
            error.value(QStringLiteral("message")).toString().simplified()))
            << c.name;
        // Rows without a step make no claim about it; the pointer is null for them and must not be
        // turned into a string.
        if (c.step)
            EXPECT_EQ(error.value(QStringLiteral("step")).toString(), QLatin1String(c.step)) << c.name;
        if (QLatin1String(c.kind) == QLatin1String("interrupted"))
            EXPECT_EQ(error.value(QStringLiteral("state")).toInt(), *c.state) << c.name;
        if (QLatin1String(c.kind) == QLatin1String("busy")) {
            // For a device that is held, the key has to be there with the value null. A missing
            // key would give an invalid QVariant, which is not equal to one holding nullptr.
            EXPECT_EQ(error.value(QStringLiteral("state")).toVariant(),
                      c.state ? QVariant(*c.state) : QVariant::fromValue(nullptr))
                << c.name;
            EXPECT_TRUE(error.contains(QStringLiteral("state_text"))) << c.name;
        }
    }
}

TEST_F(CliRunnerTest, WithoutAnAdapterNothingIsSentAndTheToolSaysSo) {
    // Loopback alone is no adapter to a printer.
    harness().net.list = {NetAdapter{QStringLiteral("lo"), true, true, false, {{0x7f000001, 0xff000000}}}};
    // One line addresses a printer and the other two scan for printers, because both ways need an
    // adapter and must stop for the same reason.
    for (const char* line : {"--lan 10.0.0.5 status", "discover", "discover --multicast"}) {
        EXPECT_EQ(run(QLatin1String(line)), int(Exit::NotFound)) << line;
        EXPECT_TRUE(terminal.err.contains(QStringLiteral("No active IPv4 adapter detected")))
            << line << terminal.err.toStdString();
        // Neither of these was found out, as nothing was sent. Either text would lead the operator
        // to look at the printer and not at the network of the computer.
        EXPECT_FALSE(terminal.err.contains(QStringLiteral("No printers detected"))) << line;
        EXPECT_FALSE(terminal.err.contains(QStringLiteral("Printer Not Found"))) << line;
    }
}

// ------------------------------------------------------------------------------ --timeout

TEST_F(CliRunnerTest, TheBoundEndsAnAlignmentThatWaitsForPaperAsCtrlCDoes) {
    // The paper runs out in the middle of the run: the printer waits in state 9 for ever.
    const auto paperRunsOut = [this] {
        // The hook belongs to the harness, so this lambda has to be called after fresh(); a hook
        // set earlier would vanish with the old harness.
        harness().events.hook = [this] {
            // Checking the tray keeps the paper from running out again on each later call.
            if (model().activity() == sim::Activity::Alignment1 && model().sheetsInTray() > 0)
                model().runOutOfMedia();
        };
    };
    struct Case {
        const char* line;
        // The first row gives its bound in seconds, 120 for 120000 ms. The second gives none, and
        // the 15 minutes come from --yes, as the parser tests also expect.
        quint32 boundMs;
    } cases[] = {
        {"--usb align 1 --yes --timeout 120 --json", 120000},
        {"--usb align 1 --yes --json", 15 * 60 * 1000}, // the bound of --yes
    };
    for (const Case& c : cases) {
        fresh();
        model().loadPaper(3);
        paperRunsOut();
        const quint32 start = harness().clock.tickCount();
        EXPECT_EQ(run(QLatin1String(c.line)), int(Exit::TimedOut)) << c.line << terminal.err.toStdString();
        // A difference of two unsigned readings, which comes out right even if the tick counter
        // wraps round in between.
        const quint32 took = harness().clock.tickCount() - start;
        // The run has to use up its whole bound and then stop within a minute. Ending early would
        // mean that something other than the bound had ended it.
        EXPECT_GE(took, c.boundMs) << c.line;
        EXPECT_LT(took, c.boundMs + 60000) << c.line;
        EXPECT_EQ(json().value(QStringLiteral("error")).toObject().value(QStringLiteral("kind")).toString(),
                  QStringLiteral("timeout"));
        // Cancelled the way the window's Cancel does: the operator hears of the margins.
        EXPECT_TRUE(terminal.err.contains(QStringLiteral("was cancelled"))) << terminal.err.toStdString();
    }
}

// ------------------------------------------------------------------- id, job input, quiet, JSON

TEST_F(CliRunnerTest, IdWithoutRepliesGivesNullForEveryValueNotRead) {
    model().replyFaults.missing = true;
    EXPECT_EQ(run(QStringLiteral("--usb id --json")), int(Exit::Failed));
    // The run failed, and still its output is the ordinary document of the command. What could be
    // read is not thrown away because the rest is missing.
    const QJsonObject id = json();
    // isNull() is false for a key that is left out, so each of these has to be written as an
    // explicit null.
    for (const char* key : {"firmware_line", "firmware", "flow", "source_revision", "mac"})
        EXPECT_TRUE(id.value(QLatin1String(key)).isNull()) << key << ": " << terminal.out.toStdString();
    // What the device ID told is there.
    EXPECT_EQ(id.value(QStringLiteral("serial")).toString(), QStringLiteral("TV84A0012345"));
}

TEST_F(CliRunnerTest, SendJobReadsStandardInputForADash) {
    const QByteArray job = "\x1b%-12345X@PJL JOB\r\n" + QByteArray(3000, 'y');
    // The bytes come from the terminal object, which stands for standard input here. No file is
    // created, so a tool that looked for one named "-" would fail.
    terminal.input = job;
    harness().usb.clearWrites(QStringLiteral("/dev/usb/lp0"));
    ASSERT_EQ(run(QStringLiteral("--usb send-job - --json")), int(Exit::Ok)) << terminal.err.toStdString();
    EXPECT_EQ(harness().usb.writes(QStringLiteral("/dev/usb/lp0")).join(), job);
    EXPECT_EQ(json().value(QStringLiteral("bytes")).toInt(), job.size());

    // With an empty input there is no job to send. It ends as Failed and names the source; an Ok
    // with 0 bytes would hide a broken pipe in a script.
    terminal.input = QByteArray();
    EXPECT_EQ(run(QStringLiteral("--usb send-job -")), int(Exit::Failed));
    EXPECT_TRUE(terminal.err.contains(QStringLiteral("standard input"))) << terminal.err.toStdString();
}

TEST_F(CliRunnerTest, QuietLeavesErrorsAloneOnStandardErrorAndCompactIsOneLine) {
    // On a terminal the progress line and the notice would normally appear, so an empty standard
    // error can only be the work of --quiet.
    terminal.errTty = true;
    ASSERT_EQ(run(QStringLiteral("--usb clean auto --quiet")), int(Exit::Ok));
    EXPECT_TRUE(terminal.err.isEmpty()) << terminal.err.toStdString();

    model().openCover();
    EXPECT_EQ(run(QStringLiteral("--usb clean auto -q")), int(Exit::Busy));
    // One line feed means one message: the error is neither repeated nor followed by advice.
    EXPECT_EQ(terminal.err.count(QLatin1Char('\n')), 1) << terminal.err.toStdString();
    EXPECT_TRUE(terminal.err.contains(QStringLiteral("state 8")));

    model().closeCover();
    ASSERT_EQ(run(QStringLiteral("--usb status --compact")), int(Exit::Ok));
    // --compact produces JSON without --json being given. One line feed in total, and that at the
    // very end, means that the document itself has none.
    EXPECT_EQ(terminal.out.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(terminal.out.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(json().value(QStringLiteral("state")).toObject().value(QStringLiteral("code")).toInt(), 0);
}

// ------------------------------------------------------------------------- status --watch

TEST_F(CliRunnerTest, StatusWatchWritesALineForEachChangeUntilCtrlC) {
    const quint32 start = harness().clock.tickCount();
    // The cover opens 3 seconds after the start and closes at 6. The state is checked as well as
    // the time, so each step is taken once although the hook keeps being called.
    harness().events.hook = [this, start] {
        const quint32 at = harness().clock.tickCount() - start;
        if (at >= 3000 && at < 6000 && model().machineState() == 0)
            model().openCover();
        if (at >= 6000 && model().machineState() == 8)
            model().closeCover();
    };
    cancelAt = start + 10000;
    // Ctrl+C is the ordinary way to end a watch, so it gives Ok here, while a cancelled routine
    // gives Cancelled.
    ASSERT_EQ(run(QStringLiteral("--usb status --watch --interval 0.5 --json")), int(Exit::Ok))
        << terminal.err.toStdString();
    // Each reading is one line even without --compact; otherwise splitting at line feeds would
    // tear the documents apart.
    const QStringList documents = terminal.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<int> codes;
    for (const QString& line : documents) {
        const QJsonObject document = QJsonDocument::fromJson(line.toUtf8()).object();
        codes << document.value(QStringLiteral("state")).toObject().value(QStringLiteral("code")).toInt();
        EXPECT_TRUE(document.contains(QStringLiteral("elapsed_ms"))) << line.toStdString();
    }
    // At half a second per reading, 10 seconds allow about 20 readings, yet three documents are
    // expected: idle, cover open, idle again.
    EXPECT_EQ(codes, (QList<int>{0, 8, 0})) << terminal.out.toStdString();

    // As text: one line each, the state and its explanation.
    fresh();
    // In 2.5 seconds the default interval of one second leaves room for more than one reading. The
    // state does not change, so a single line is expected. The cover hook from above went away
    // with the old harness.
    cancelAt = harness().clock.tickCount() + 2500;
    ASSERT_EQ(run(QStringLiteral("--usb status --watch")), int(Exit::Ok));
    EXPECT_EQ(terminal.out.count(QLatin1Char('\n')), 1) << terminal.out.toStdString();
    EXPECT_TRUE(terminal.out.contains(QStringLiteral("IDLE (0)"))) << terminal.out.toStdString();
}

// ------------------------------------------------------------------- texts are not outcomes

// Every text of both tables reworded: what a script reads (exit codes, JSON values and kinds)
// stays the same.
TEST_F(CliRunnerTest, ARewordedStringTableChangesNoExitCodeAndNoJsonValue) {
    // Writes a table out as text, with each entry changed at both ends, and reads it back. A
    // result that was worked out by comparing or parsing a displayed text then comes out
    // differently.
    const auto reworded = [](const StringTable& table) {
        QString file;
        for (const QString& key : table.keys()) {
            QString text = table.GetString(key);
            // The table text holds one entry per line, so a real line break within an entry would
            // cut it in two. It is written as the escape and not as the characters themselves.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n"));
            // A digit at the end: a count read back out of a text would be another number.
            file += key + QStringLiteral("=~ ") + text + QStringLiteral(" ~7\n");
        }
        return StringTable::fromText(file);
    };
    const LangRes other(reworded(cli::standardTables()[Language::English]),
                        reworded(cli::standardTables()[Language::German]));
    // If the rewording had no effect, both passes would run on the same texts, and the comparison
    // below would prove nothing.
    ASSERT_TRUE(other[Language::English]
                    .GetString(QStringLiteral("String_PHcalibOk"))
                    .startsWith(QStringLiteral("~ ")));

    writeFile(QStringLiteral("good.pw"), "wrt84admin\n");
    struct Case {
        const char* line;
        std::function<void(CliRunnerTest&)> setup;
    } cases[] = {
        {"--usb page-count", [](CliRunnerTest& t) { t.model().pageCount = 4321; }},
        {"--usb align 1 --yes", [](CliRunnerTest& t) { t.model().loadPaper(3); }},
        {"--usb align 2 --yes",
         [](CliRunnerTest& t) {
             t.model().loadPaper(3);
             t.model().nextAlignment1Result = 0;
         }},
        {"--usb clean auto", [](CliRunnerTest&) {}},
        {"--usb print nozzle --yes", [](CliRunnerTest& t) { t.model().loadPaper(); }},
        {"--usb print nozzle --yes", [](CliRunnerTest& t) { t.model().forcedState = sim::StateCode::Idle; }},
        {"--usb margins get", [](CliRunnerTest&) {}},
        {"--usb id", [](CliRunnerTest&) {}},
        {"--usb status", [](CliRunnerTest& t) { t.model().openCover(); }},
        {"--usb settings set --pps high --password-file good.pw", [](CliRunnerTest&) {}},
        {"--usb set-address 10.1.2.4 255.255.255.0", [](CliRunnerTest&) {}},
        {"--usb /dev/usb/lp4 status", [](CliRunnerTest&) {}},
        {"--lan 10.0.0.5 status", [](CliRunnerTest&) {}},
        {"--usb clean strong --timeout 20", [](CliRunnerTest&) {}},
    };
    // What a script may rely on: everything but the texts for people.
    const auto values = [](QJsonObject document) {
        // On a successful run there is no error, and this gives an empty object. The value is a
        // copy, so the trimmed object has to be put back below. Both passes then gain the same
        // empty entry, which leaves the comparison as it was.
        QJsonObject error = document.value(QStringLiteral("error")).toObject();
        error.remove(QStringLiteral("message"));
        error.remove(QStringLiteral("state_text"));
        document.insert(QStringLiteral("error"), error);
        // These are removed whole because they contain wording. What they say apart from it is
        // therefore not compared here; the tests of status and id look at it.
        for (const char* people : {"state", "printheads", "cartridges", "errors", "media", "firmware_line"})
            document.remove(QLatin1String(people));
        return document;
    };
    for (const Case& c : cases) {
        int exits[2];
        QJsonObject documents[2];
        for (const int pass : {0, 1}) {
            // Both passes have to start from the same printer, or the margins, counters and clock
            // left by the first could make the second differ. The new folder also needs its
            // password file again.
            fresh();
            writeFile(QStringLiteral("good.pw"), "wrt84admin\n");
            c.setup(*this);
            // Pass 0 uses the standard tables and pass 1 the reworded ones; nothing else differs
            // between them.
            exits[pass] =
                run(QLatin1String(c.line) + QStringLiteral(" --json"), pass ? other : cli::standardTables());
            documents[pass] = values(json());
        }
        EXPECT_EQ(exits[1], exits[0]) << c.line;
        // Compares what is left of both documents as a whole, so a value added to the output later
        // is covered without a change here.
        EXPECT_EQ(documents[1], documents[0]) << c.line << "\n"
                                              << QJsonDocument(documents[0]).toJson().toStdString() << "\n"
                                              << QJsonDocument(documents[1]).toJson().toStdString();
    }
}

} // namespace
