/*
 * Drives the simulated printer with raw bytes, as a host would send them, and checks its replies,
 * its model and its command log. Input goes in through receive(), which has to tell framed command
 * text from print-job data, and answers come out through takeReply(). Printing, cancelling,
 * timeouts and delayed replies run on a FakeClock, so a state changes with time only when a test
 * advances the clock. Settings such as faults, paper and the next alignment result are put into
 * model() before the bytes they are meant to affect.
 */
#include "sim/VirtualPrinter.h"
#include "platform/fakes/FakeClock.h"
#include "tests/support/SimTestSupport.h"

#include <gtest/gtest.h>

using namespace sim;
using simtest::flow;
using simtest::framed;

namespace {

// Each test gets a fresh clock and printer, so model changes and logged commands do not carry over
// from one test to the next.
class VirtualPrinterTest : public ::testing::Test {
protected:
    // Sends one framed command text and returns what the printer answered.
    QByteArray ask(const QByteArray& commands) {
        // The clock is not advanced between sending and reading, so a reply that is delayed or
        // suppressed comes back as an empty array.
        printer.receive(framed(commands));
        return printer.takeReply(1024);
    }
    // A flow request followed by the result query, as the host runs it.
    qint32 flowResult(int selector, int a = 0, int b = 0, int c = 0) {
        // The flow request and the query are two separate frames: the flow leaves its number in
        // variable 343, and only the second frame fetches it. The reply must not be empty, because
        // chopped(1) removes the closing semicolon; "4711;" becomes 4711. Text that is no number
        // gives 0.
        printer.receive(framed(flow(selector, a, b, c)));
        return ask("fm.get_variable 343;").chopped(1).toInt();
    }

    // The clock must be declared before the printer, because members are built in declaration
    // order and the printer is constructed from it.
    FakeClock clock;
    VirtualPrinter printer{clock};
};

} // namespace

TEST_F(VirtualPrinterTest, AnswersQueriesWithTextEndedBySemicolon) {
    // Array 71578 answers at indexes 0 and 3, while index 4 gives ERROR, as does an unknown
    // variable. An unknown button number gets no reply at all, not even ERROR.
    struct Case {
        QByteArray command;
        QByteArray reply;
    } cases[] = {
        {"udw.get_fw_rev;", "WR84.2611.B3;"},
        {"nca.get_ip_addr ETH0;", "192.168.1.84;"},
        {"nca.get_mac_addr ETH0;", "02:54:56:38:34:01;"},
        {"ds2.get 70197;", "1;"},
        {"ds2.get 71462;", "2;"},
        {"ds2.get_sim_array 71578,0;", "5;"},
        {"ds2.get_sim_array 71578,3;", "8;"},
        {"ds2.get_sim_array 71578,4;", "ERROR;"},
        {"ds2.get 1;", "ERROR;"},
        {"uifp.multi_button_push 999;", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ask(c.command), c.reply) << c.command.constData();
}

// The margin word holds the size of the left margin in the low bits, a sign bit above it and the
// top margin above that. For -50 and 193 this is 50 + 2048 + 193 * 4096 = 792626. The stack must
// be empty after each flow, or leftovers would shift the values of the next one.
TEST_F(VirtualPrinterTest, FlowsRunOnTheValueStackAndLeaveTheirResultInVariable343) {
    printer.model().leftMargin = -50;
    printer.model().topMargin = 193;
    EXPECT_EQ(flowResult(2), qint32(50 | 0x800 | (193 << 12)));
    EXPECT_TRUE(printer.valueStack().isEmpty());

    // The last value selects which margins are stored: 3 takes both, 2 takes the top margin only,
    // so the 11 sent below for the left margin is ignored and -25 stays.
    printer.receive(framed(flow(1, -25, 49, 3)));
    EXPECT_EQ(printer.model().leftMargin, -25);
    EXPECT_EQ(printer.model().topMargin, 49);
    printer.receive(framed(flow(1, 11, 12, 2)));
    EXPECT_EQ(printer.model().leftMargin, -25);
    EXPECT_EQ(printer.model().topMargin, 12);

    // The revision is packed as two letters and two numbers: 0x4D 0x52 is "MR", followed by 1 and
    // 2.
    EXPECT_EQ(flowResult(6), qint32(0x4D520102));
    // Minor number 0 turns the flow set into MR1.0, which uses the older margin word: the sign
    // sits at 0x100 and the top margin starts at bit 9. With -25 and 12 that gives 25 + 256 + 6144
    // = 6425.
    printer.model().flowMinor = 0;
    EXPECT_EQ(flowResult(2), qint32(25 | 0x100 | (12 << 9)));
    EXPECT_EQ(flowResult(10), 1234);
    EXPECT_EQ(flowResult(255), 4711);

    // Five requests share one frame and must run in order, each taking its own values off the
    // stack. Selector 4 then returns the settings packed in one word, 0x1E03.
    printer.receive(framed(flow(3, 1, 2) + flow(3, 2, 1) + flow(3, 3, 7) + flow(3, 5, 1) + flow(3, 6, 0)));
    EXPECT_EQ(flowResult(4), 0x1C00 | 0x0200 | 0x3);
    EXPECT_TRUE(printer.valueStack().isEmpty());
}

// Four different intensities are used so that a swapped pair would show. A is 8 * 4096 + 5 = 32773
// and B is 6 * 4096 + 7 = 24583; the high part of A is the last intensity, not the second.
TEST_F(VirtualPrinterTest, CleaningFlowUnpacksTheIntensityWords) {
    // A = I3 * 4096 + I0, B = I1 * 4096 + I2
    printer.receive(framed(flow(9, 8 * 4096 + 5, 6 * 4096 + 7)));
    const auto used = printer.model().lastCleaningIntensities;
    EXPECT_EQ(used[0], 5);
    EXPECT_EQ(used[1], 6);
    EXPECT_EQ(used[2], 7);
    EXPECT_EQ(used[3], 8);
    EXPECT_EQ(printer.model().machineState(), StateCode::PrintingJob);
}

// A flow takes a selector and three more values. Here only two values are pushed before the flow
// call, so the margin must stay at 10 and nothing may remain on the stack for a later flow.
TEST_F(VirtualPrinterTest, FlowWithoutItsFourValuesChangesNothing) {
    printer.model().leftMargin = 10;
    EXPECT_EQ(flowResult(2), printer.model().marginWord());
    printer.receive(framed("fm.push_value 1;fm.push_value 99;fm.flow 451;fm.pop;"));
    EXPECT_EQ(printer.model().leftMargin, 10);
    EXPECT_TRUE(printer.valueStack().isEmpty());
}

TEST_F(VirtualPrinterTest, FrameSplitAnywhereAndTcpPaddingAreUnderstood) {
    // Zero bytes fill the block up to 256, and feeding it byte by byte puts a split at each
    // possible place, including inside the escape sequence. The single entry in the log shows that
    // neither the padding nor the end of the frame is taken for a command.
    QByteArray block = framed("udw.get_fw_rev;");
    block.append(QByteArray(256 - block.size(), '\0'));
    for (qsizetype i = 0; i < block.size(); ++i)
        printer.receive(block.mid(i, 1));
    EXPECT_EQ(printer.takeReply(1024), QByteArray("WR84.2611.B3;"));
    EXPECT_EQ(printer.commandsReceived(), QStringList{QStringLiteral("udw.get_fw_rev;")});
}

// Setting an address only stores it as pending; the reset makes it current and calls
// onAddressChanged. The query between the two steps must still give the old address, and the
// callback has to be installed before the reset.
TEST_F(VirtualPrinterTest, AddressTakesEffectOnlyAfterAdapterReset) {
    printer.receive(framed("nca.set_ip_addr ETH0, PROT_IPV4, \"10.1.2.3\", \"255.255.0.0\";"));
    EXPECT_EQ(ask("nca.get_ip_addr ETH0;"), QByteArray("192.168.1.84;"));
    QString changed;
    printer.onAddressChanged = [&](const QString& address, const QString&) { changed = address; };
    printer.receive(framed("nca.reset_adaptors;"));
    EXPECT_EQ(ask("nca.get_ip_addr ETH0;"), QByteArray("10.1.2.3;"));
    EXPECT_EQ(printer.model().subnetMask, QStringLiteral("255.255.0.0"));
    EXPECT_EQ(changed, QStringLiteral("10.1.2.3"));
    // A malformed address is not taken.
    printer.receive(
        framed("nca.set_ip_addr ETH0, PROT_IPV4, \"10.1.2.300\", \"255.0.0.0\";nca.reset_adaptors;"));
    EXPECT_EQ(printer.model().ipAddress, QStringLiteral("10.1.2.3"));
}

// The report must finish before the alignment button is pushed, hence the clock step in between.
// The alignment result is set beforehand and is read back through variable 70197 once both
// alignment pages have passed.
TEST_F(VirtualPrinterTest, ButtonsStartAlignmentsAndReports) {
    printer.model().loadPaper(5);
    printer.receive(framed("uifp.multi_button_push 18;"));
    EXPECT_EQ(printer.model().activity(), Activity::Report);
    EXPECT_EQ(printer.model().machineState(), StateCode::PrintingReports);
    clock.advance(printer.model().timings.reportPage);
    printer.model().nextAlignment1Result = 0;
    printer.receive(framed("uifp.multi_button_push 3;"));
    EXPECT_EQ(printer.model().activity(), Activity::Alignment1);
    clock.advance(2 * printer.model().timings.alignmentPage);
    EXPECT_EQ(printer.model().machineState(), StateCode::Idle);
    EXPECT_EQ(ask("ds2.get 70197;"), QByteArray("0;"));
}

TEST_F(VirtualPrinterTest, EmbeddedJobIsRecognisedPrintedAndCounted) {
    // The job is built as a host sends it: a command frame, the language switch, a reset, raster
    // rows, a closing frame and the final exit sequence. "\x1B" and "E" are separate literals
    // because E is a hex digit and would otherwise become part of the escape.
    QByteArray job = QByteArray("\x1B%P") + "fm.multiple_logical_pages_on;udw.quit;" + "\x1B%-12345X" +
                     "@PJL ENTER LANGUAGE=PCL3GUI\r\n" +
                     "\x1B"
                     "E" +
                     "\x1B*r1A";
    // Raster rows whose data holds bytes that look like escapes and frame text.
    const QByteArray row = QByteArray("\x1B%P;udw.quit;\x1B%-12345X\x0C", 23);
    // Each row announces its length, as in "b23W", and the parser must skip exactly that many
    // bytes. If it looked inside, the form feed in the row would count as a page and the frame
    // text would run as commands.
    for (int i = 0; i < 50; ++i)
        job += "\x1B*b" + QByteArray::number(row.size()) + "W" + row;
    job += QByteArray("\x1B*rC\x0C") + "\x1B%P" + "fm.multiple_logical_pages_off;udw.quit;" +
           "\x1B"
           "E" +
           "\x1B%-12345X";
    // The page count is noted first because the model need not start at zero. The job is then cut
    // into 256-byte pieces, which fall in the middle of rows.
    const qint32 pages = printer.model().pageCount;
    printer.model().loadPaper();
    for (qsizetype i = 0; i < job.size(); i += 256)
        printer.receive(job.mid(i, 256));
    // The job counts as soon as its end has been received, while the printer stays in the printing
    // state until jobPage has passed.
    EXPECT_EQ(printer.jobsPrinted(), 1);
    EXPECT_EQ(printer.model().machineState(), StateCode::PrintingJob);
    clock.advance(printer.model().timings.jobPage);
    EXPECT_EQ(printer.model().machineState(), StateCode::Idle);
    EXPECT_EQ(printer.model().pageCount, pages + 1);
    EXPECT_EQ(printer.commandsReceived(), (QStringList{QStringLiteral("fm.multiple_logical_pages_on;"),
                                                       QStringLiteral("fm.multiple_logical_pages_off;")}));
    // After the job the printer takes commands as before.
    EXPECT_EQ(ask("udw.get_fw_rev;"), QByteArray("WR84.2611.B3;"));
}

// The reference points into the model, so assigning {} clears the previous fault before the next
// one is set. A split reply gives "1" at once and ";" 100 ms later. replyDueIn() is the remaining
// wait, 700 here, and -1 when no reply is due.
TEST_F(VirtualPrinterTest, ReplyFaults) {
    ReplyFaults& faults = printer.model().replyFaults;
    faults.delayMs = 700;
    printer.receive(framed("udw.get_fw_rev;"));
    EXPECT_EQ(printer.replyDueIn(), 700);
    EXPECT_TRUE(printer.takeReply(1024).isEmpty());
    clock.advance(700);
    EXPECT_EQ(printer.takeReply(1024), QByteArray("WR84.2611.B3;"));

    faults = {};
    faults.splitMs = 100;
    printer.receive(framed("ds2.get 70197;"));
    EXPECT_EQ(printer.takeReply(1024), QByteArray("1"));
    clock.advance(100);
    EXPECT_EQ(printer.takeReply(1024), QByteArray(";"));

    faults = {};
    faults.noTerminator = true;
    EXPECT_EQ(ask("ds2.get 70197;"), QByteArray("1"));
    faults = {};
    faults.oversize = true;
    const QByteArray longReply = ask("ds2.get 70197;");
    EXPECT_GT(longReply.size(), 256);
    EXPECT_TRUE(longReply.startsWith("1;"));
    faults = {};
    faults.missing = true;
    EXPECT_TRUE(ask("ds2.get 70197;").isEmpty());
    EXPECT_EQ(printer.replyDueIn(), -1);
}

TEST_F(VirtualPrinterTest, PoweredOffPrinterTakesNothing) {
    printer.model().powerOff();
    EXPECT_TRUE(ask("udw.get_fw_rev;").isEmpty());
    EXPECT_TRUE(printer.commandsReceived().isEmpty());
}

// Three kinds of rubbish come first: bytes outside a frame, a command of 5000 characters and a
// frame without an end. The last one must be dropped when a new frame starts, or its text would
// run into the next command and spoil the answer.
TEST_F(VirtualPrinterTest, GarbageAndOverlongCommandsDoNotDisturbTheNextFrame) {
    printer.receive(QByteArray(5000, 'x'));
    printer.receive(QByteArray("\x1B%P") + QByteArray(5000, 'a') + ";");
    printer.receive("\x1B%Pudw.get_fw_rev"); // cut short by the next frame
    EXPECT_EQ(ask("ds2.get 71462;"), QByteArray("2;"));
}

TEST_F(VirtualPrinterTest, JobWhoseDataStopsIsPrintedAfterTheTimeoutAndTheNextFrameIsUnderstood) {
    printer.model().loadPaper();
    // The row announces four bytes but only two arrive, so the printer is left waiting inside
    // raster data. The timeout has to end that wait as well, or the next frame would be swallowed
    // as row data.
    printer.receive("\x1B%-12345X@PJL ENTER LANGUAGE=PCL3GUI\n\x1B*r1A\x1B*b4WAB");
    clock.advance(printer.model().timings.jobDataTimeout - 1);
    EXPECT_EQ(printer.model().machineState(), StateCode::PrintingJob);
    printer.receive("CD"); // data still coming keeps the job open
    clock.advance(printer.model().timings.jobDataTimeout + printer.model().timings.jobPage);
    EXPECT_EQ(printer.model().machineState(), StateCode::Idle);
    EXPECT_EQ(ask("udw.get_fw_rev;"), QByteArray("WR84.2611.B3;"));
}

// Three jobs run on one printer: one cancelled halfway, one that stalls and one that is complete.
// The tail of the cancelled job arrives after the cancel and must neither print nor start
// anything. The final count of 1 leaves out the first two jobs.
TEST_F(VirtualPrinterTest, AfterACancelledOrStalledJobTheNextJobPrints) {
    const QByteArray start = QByteArray("\x1B%Pfm.multiple_logical_pages_on;udw.quit;\x1B%-12345X") +
                             "@PJL ENTER LANGUAGE=PCL3GUI\n\x1B*r1A\x1B*b4WABCD";
    const QByteArray end = "\x1B*rC\x0C\x1B%Pfm.multiple_logical_pages_off;udw.quit;\x1B"
                           "E\x1B%-12345X";
    printer.model().loadPaper(5);
    printer.receive(start);
    printer.model().pressCancel();
    printer.receive(end); // the rest of the cancelled job
    clock.advance(printer.model().timings.canceling);
    EXPECT_EQ(printer.model().machineState(), StateCode::Idle);
    EXPECT_EQ(printer.jobsPrinted(), 0);

    printer.receive(start); // a job whose end never comes
    clock.advance(printer.model().timings.jobDataTimeout + printer.model().timings.jobPage);
    EXPECT_EQ(printer.model().machineState(), StateCode::Idle);

    printer.receive(start + end);
    EXPECT_EQ(printer.model().machineState(), StateCode::PrintingJob);
    EXPECT_EQ(printer.jobsPrinted(), 1);
}
