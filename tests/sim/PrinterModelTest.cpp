/*
 * Drives the printer model directly, without a server or command frames, and checks what it shows
 * to the outside: the device-ID string, the packed margin, revision and settings words, and the
 * machine state. Tests change supplies, paper or settings, or start work, then move a fake clock
 * forward and read the state again. Many step to one tick before a deadline and then over it, so
 * the exact moment of a change is fixed. The small helpers cut digits out of the device-ID string
 * by position, so a shifted layout shows up as wrong values.
 */
#include "sim/PrinterModel.h"
#include "platform/fakes/FakeClock.h"

#include <gtest/gtest.h>

using namespace sim;

namespace {

// The status value as a reader of the device-ID string finds it: after the first ";S:".
QByteArray statusOf(const QByteArray& id) {
    const qsizetype p = id.indexOf(";S:");
    // The value runs up to the next semicolon; without an S field the result is empty, which the
    // size check in the device-ID test catches.
    return p < 0 ? QByteArray() : id.mid(p + 3, id.indexOf(';', p + 3) - p - 3);
}

// Returns the eight digits behind ",17" in the Z field. Digit positions in the tests count from
// there, and the comma in the pattern is why the item must follow another one.
QByteArray itemOf(const QByteArray& id) {
    const qsizetype z = id.indexOf(";Z:");
    const qsizetype item = id.indexOf(",17", z + 1);
    return item < 0 ? QByteArray() : id.mid(item + 3, 8);
}

// Missing or non-hex text also reads as 0, so a check for 0 means something only once the length
// and the digits are known to be good.
int hexAt(const QByteArray& text, int position, int width) {
    return text.mid(position, width).toInt(nullptr, 16);
}

class PrinterModelTest : public ::testing::Test {
protected:
    // Must stay declared before the model, which is constructed with it.
    FakeClock clock;
    PrinterModel model{clock};
};

} // namespace

TEST_F(PrinterModelTest, DeviceIdCarriesIdentityStatusAndOemItemWhereReadersLook) {
    const QByteArray id = model.deviceIdString();
    EXPECT_TRUE(id.startsWith("MFG:Tarvelin;MDL:wRT84;"));
    EXPECT_TRUE(id.contains(";SN:TV84A0012345;"));
    EXPECT_TRUE(id.contains(";DES:"));
    const QByteArray status = statusOf(id);
    // Four ink records of eight digits start at position 35, so the last one ends at 35 + 32 = 67.
    ASSERT_GE(status.size(), 67);
    for (char c : status)
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << status.constData();
    EXPECT_EQ(hexAt(status, 16, 2), 0);
    // Printheads present with health 0, cartridges present with their levels.
    EXPECT_EQ(hexAt(status, 19, 2), 0x11);
    EXPECT_EQ(hexAt(status, 27, 2), 0x12);
    for (int ink = 0; ink < 4; ++ink) {
        // The records start at 35, 43, 51 and 59. The first two digits tell the kind, where 64
        // stands for a missing cartridge, and the last two give the level in hex.
        const int record = 35 + 8 * ink;
        EXPECT_NE(hexAt(status, record, 2), 64);
        EXPECT_EQ(hexAt(status, record + 6, 2), 80);
    }
    // Item 17 must not stand first in the Z field, or readers would not find it.
    EXPECT_FALSE(id.contains(";Z:17"));
    EXPECT_EQ(itemOf(id), QByteArray("00000000"));
}

TEST_F(PrinterModelTest, SuppliesAndMediaAreEncodedInTheirDigits) {
    model.printhead(Printhead::MC).health = 3;
    model.printhead(Printhead::KY).present = false;
    model.cartridge(Ink::M).present = false;
    model.cartridge(Ink::C).level = 100;
    model.cartridge(Ink::C).health = 1;
    model.cartridge(Ink::K).wrongInk = true;
    model.cartridge(Ink::Y).wrongInk = true;
    model.cartridge(Ink::C).expired = true;
    model.cartridge(Ink::Y).refilled = true;
    model.rearSheetFeeder = true;
    model.loadPaper();
    model.setSkewError(true);
    const QByteArray id = model.deviceIdString();
    const QByteArray status = statusOf(id);
    EXPECT_EQ(hexAt(status, 19, 2), 0);                // KY missing
    // Health sits in the upper two bits of one hex digit, so the digit is shifted right by 2 and
    // masked with 3.
    EXPECT_EQ((hexAt(status, 27 + 4, 1) >> 2) & 3, 3); // MC health
    EXPECT_EQ(hexAt(status, 51, 2), 64);               // M missing
    EXPECT_EQ(hexAt(status, 43 + 6, 2), 100);          // C level
    EXPECT_EQ((hexAt(status, 43 + 4, 1) >> 2) & 3, 1); // C health
    const QByteArray item = itemOf(id);
    EXPECT_EQ(hexAt(item, 2, 1), 2); // rear sheet feeder, nothing waiting for removal
    EXPECT_EQ(hexAt(item, 3, 1), 1); // media in front tray
    EXPECT_EQ(hexAt(item, 4, 1), 8); // refilled Y
    EXPECT_EQ(hexAt(item, 5, 1), 2); // expired C
    // Each ink has its own bit in these digits: K is 1, C is 2 and Y is 8, so K and Y together
    // give 9.
    EXPECT_EQ(hexAt(item, 6, 1), 9); // wrong ink K and Y
    EXPECT_EQ(hexAt(item, 7, 1), 2); // skew error
    // The printhead fault wins over the missing cartridge, which would give SupplyFailure by
    // itself.
    EXPECT_EQ(model.machineState(), StateCode::PenFailure);
}

TEST_F(PrinterModelTest, MarginWordFollowsTheFlowSetRevision) {
    // Each margin is packed as a magnitude with a sign bit above it, not as two's complement. The
    // newer form has 11 bits and a sign for left, then the same for top from bit 12: -50 and 193
    // give 0x832 + 0xC1000 = 0xC1832. The older form, used by MR1.0 and MR0.9 here, has 8 bits and
    // a sign, with top from bit 9: the same margins give 0x132 + 0x18200 = 0x18332.
    struct Case {
        const char* revision;
        int left, top;
        quint32 word;
    } cases[] = {
        {"MR1.1", -50, 193, 50u | 0x800u | (193u << 12)},
        {"MR1.2", 2047, -2047, 0x7FFu | (0x7FFu << 12) | 0x800000u},
        {"MR1.0", -50, 193, 50u | 0x100u | (193u << 9)},
        {"MR0.9", 255, -1, 255u | (1u << 9) | 0x20000u},
        {"BT1.0", -50, 193, 50u | 0x800u | (193u << 12)}, // only MR uses the older packing
    };
    for (const Case& c : cases) {
        // The revision has to be set first, since it decides which margins are accepted.
        ASSERT_TRUE(model.setFlowRevision(QString::fromLatin1(c.revision)));
        ASSERT_TRUE(model.setMargins(c.left, c.top, 3)) << c.revision;
        EXPECT_EQ(static_cast<quint32>(model.marginWord()), c.word) << c.revision;
    }
    // Beyond the older packing's reach nothing is stored.
    ASSERT_TRUE(model.setFlowRevision(QStringLiteral("MR1.0")));
    // 300 does not fit the older form's 8 bits, which end at 255. The -50 checked next is what the
    // last table row stored.
    EXPECT_FALSE(model.setMargins(300, 0, 3));
    EXPECT_EQ(model.leftMargin, -50);
}

TEST_F(PrinterModelTest, FlowRevisionWordAndSettingsWord) {
    ASSERT_TRUE(model.setFlowRevision(QStringLiteral("BT2.5")));
    // One byte each for the two letters, the major and the minor number: "B" is 0x42, "T" is 0x54,
    // then 2 and 5.
    EXPECT_EQ(static_cast<quint32>(model.flowRevisionWord()), 0x42540205u);
    EXPECT_FALSE(model.setFlowRevision(QStringLiteral("M1.0")));
    // 300 is too large for the single byte of the minor number.
    EXPECT_FALSE(model.setFlowRevision(QStringLiteral("MR1.300")));

    ASSERT_TRUE(model.setSetting(2, 1));
    ASSERT_TRUE(model.setSetting(5, 1));
    ASSERT_TRUE(model.setSetting(6, 1));
    ASSERT_TRUE(model.setSetting(1, 0));
    ASSERT_TRUE(model.setSetting(3, 7));
    // Setting 3 starts at bit 10, so 7 gives 0x1C00; the remaining 7 is in the three lowest bits.
    EXPECT_EQ(model.settingsWord(), 0x1C07);
    // 45 is accepted but read back as the largest five-bit value. Plain masking would give 45 & 31
    // = 13 instead.
    ASSERT_TRUE(model.setSetting(3, 45));
    EXPECT_EQ((model.settingsWord() >> 10) & 31, 31); // five bits read back
    EXPECT_FALSE(model.setSetting(4, 1));
    EXPECT_FALSE(model.setSetting(1, 4));
}

TEST_F(PrinterModelTest, ReportPrintsInStateFourThenIdles) {
    model.loadPaper();
    ASSERT_TRUE(model.startReport());
    EXPECT_EQ(model.machineState(), StateCode::PrintingReports);
    EXPECT_FALSE(model.startReport()); // busy
    clock.advance(model.timings.reportPage - 1);
    EXPECT_EQ(model.machineState(), StateCode::PrintingReports);
    // Read one tick before the end, so the check below shows that the page is counted when it
    // finishes, not when it starts.
    const qint32 pages = model.pageCount;
    clock.advance(1);
    EXPECT_EQ(model.machineState(), StateCode::Idle);
    EXPECT_EQ(model.pageCount, pages + 1);
    EXPECT_TRUE(model.waitingForMediaRemoval());
}

TEST_F(PrinterModelTest, CancelDuringAPrintGoesThroughCancelingToIdle) {
    ASSERT_TRUE(model.beginPrintJob());
    EXPECT_EQ(model.machineState(), StateCode::PrintingJob);
    model.pressCancel();
    EXPECT_EQ(model.machineState(), StateCode::Canceling);
    clock.advance(model.timings.canceling);
    EXPECT_EQ(model.machineState(), StateCode::Idle);
    model.pressCancel(); // idle: nothing happens
    EXPECT_EQ(model.machineState(), StateCode::Idle);
}

TEST_F(PrinterModelTest, AlignmentAsksForASecondSheetAndWritesItsResult) {
    // The result is chosen beforehand and appears in alignment2Result once both sheets are done;
    // the result of alignment 1 must stay untouched.
    model.nextAlignment2Result = 7;
    model.loadPaper(1);
    ASSERT_TRUE(model.startAlignment(2));
    clock.advance(model.timings.alignmentPage);
    EXPECT_EQ(model.machineState(), StateCode::OutOfMedia);
    EXPECT_TRUE(model.waitingForMediaInsert());
    clock.advance(60000); // waiting takes no page time
    EXPECT_EQ(model.machineState(), StateCode::OutOfMedia);
    model.loadPaper(1);
    // Loading the sheet resumes the work without another start, and the second page then takes its
    // full time.
    EXPECT_EQ(model.machineState(), StateCode::PrintingReports);
    EXPECT_FALSE(model.waitingForMediaInsert());
    clock.advance(model.timings.alignmentPage);
    EXPECT_EQ(model.machineState(), StateCode::Idle);
    EXPECT_EQ(model.alignment2Result, 7);
    EXPECT_EQ(model.alignment1Result, 1);
}

TEST_F(PrinterModelTest, OpenCoverAndJamPauseWork) {
    model.loadPaper();
    ASSERT_TRUE(model.startReport());
    clock.advance(1000);
    model.openCover();
    EXPECT_EQ(model.machineState(), StateCode::CoverOpen);
    // Time under the open cover does not count. 1000 ticks were printed before it opened, so
    // reportPage - 1000 are still left after closing.
    clock.advance(100000);
    model.closeCover();
    EXPECT_EQ(model.machineState(), StateCode::PrintingReports);
    clock.advance(model.timings.reportPage - 1000);
    EXPECT_EQ(model.machineState(), StateCode::Idle);

    model.jam();
    EXPECT_EQ(model.machineState(), StateCode::MediaJam);
    model.pressCancel();
    EXPECT_EQ(model.machineState(), StateCode::Idle);
}

TEST_F(PrinterModelTest, CleaningTakesMinutesAndRunOnVirtualTime) {
    ASSERT_TRUE(model.startCleaning(101, 101, 101, 101));
    EXPECT_EQ(model.machineState(), StateCode::PrintingJob);
    // Intensity 101 for all four selects the strong cleaning time, and the state is that of a
    // print job while it runs.
    clock.advance(model.timings.strongCleaning - 1);
    EXPECT_EQ(model.machineState(), StateCode::PrintingJob);
    clock.advance(1);
    EXPECT_EQ(model.machineState(), StateCode::Idle);
    EXPECT_EQ(model.lastCleaningIntensities[0], 101);
}

TEST_F(PrinterModelTest, ClockWrapDoesNotDisturbTransitions) {
    // Starts 256 ticks before the 32-bit counter wraps to zero, so the report ends at a smaller
    // clock value than it began. Comparing start and end times directly would go wrong here.
    FakeClock wrapping(0xFFFFFF00u);
    PrinterModel late(wrapping);
    late.loadPaper();
    ASSERT_TRUE(late.startReport());
    wrapping.advance(late.timings.reportPage);
    EXPECT_EQ(late.machineState(), StateCode::Idle);
}

TEST_F(PrinterModelTest, PowerCycleInitializesThenIdles) {
    model.powerOff();
    EXPECT_EQ(model.machineState(), StateCode::Off);
    model.powerOn();
    EXPECT_EQ(model.machineState(), StateCode::Initializing);
    clock.advance(model.timings.initializing);
    EXPECT_EQ(model.machineState(), StateCode::Idle);
}

TEST_F(PrinterModelTest, EmptyOrMissingSuppliesRefuseIdle) {
    model.cartridge(Ink::Y).level = 0;
    EXPECT_EQ(model.machineState(), StateCode::OutOfInk);
    // The level is still 0, so this also shows that a missing cartridge outranks an empty one.
    model.cartridge(Ink::Y).present = false;
    EXPECT_EQ(model.machineState(), StateCode::SupplyFailure);
    // A forced state replaces the one worked out from the supplies and appears as two hex digits
    // in the status.
    model.forcedState = 0x17;
    EXPECT_EQ(hexAt(statusOf(model.deviceIdString()), 16, 2), 0x17);
}

TEST_F(PrinterModelTest, AutomaticPreloadPullsInASheetAfterItsDelay) {
    // Two sheets are needed: one for the report and one to be pulled in after it.
    model.loadPaper(2);
    EXPECT_FALSE(model.mediaPreloaded());
    ASSERT_TRUE(model.setSetting(5, 1)); // switched on with paper already in the tray
    clock.advance(model.timings.preload);
    EXPECT_TRUE(model.mediaPreloaded());
    ASSERT_TRUE(model.startReport());
    EXPECT_FALSE(model.mediaPreloaded()); // the preloaded sheet is printing
    clock.advance(model.timings.preload);
    EXPECT_TRUE(model.mediaPreloaded()); // and the next one follows
    // Removing the paper takes away the preloaded sheet too, not just the tray's contents.
    model.removePaper();
    EXPECT_FALSE(model.mediaPreloaded());
}
