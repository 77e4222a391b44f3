/*
 * Checks the two ways of steering a simulated printer by text: profile text, which is applied to a
 * model line by line, and control commands, which act on a whole printer and answer with a line of
 * text. The tests feed in text and then read the model's fields or the start of the answer. Error
 * messages are compared only by their beginning, so their later wording can change freely.
 */
#include "sim/Profile.h"
#include "platform/fakes/FakeClock.h"

#include <gtest/gtest.h>

using namespace sim;

TEST(Profile, SettingsApplyAndBadLinesAreNamed) {
    FakeClock clock;
    PrinterModel model(clock);
    QString error;
    // The text also covers a comment line, a line ending in CR LF and keys with dots for one ink
    // or printhead.
    ASSERT_TRUE(loadProfileText(model,
                                QStringLiteral("# a printer of the lab\r\n"
                                               "serial = X1\n"
                                               "flow-revision = MR1.0\n"
                                               "left-margin = -25\n"
                                               "ink.Y = 0\n"
                                               "ink.K.wrong-ink = on\n"
                                               "printhead.MC.health = 2\n"
                                               "cleaning = 1,2,3,4\n"
                                               "fault.delay = 700\n"
                                               "sheets = 3\n"),
                                &error))
        << error.toStdString();
    EXPECT_EQ(model.serialNumber, QStringLiteral("X1"));
    // Follows from revision MR1.0 in the text; the margin of -25 lies within what that older
    // packing can hold.
    EXPECT_TRUE(model.usesOlderMarginPacking());
    EXPECT_EQ(model.leftMargin, -25);
    EXPECT_EQ(model.cartridge(Ink::Y).level, 0);
    EXPECT_TRUE(model.cartridge(Ink::K).wrongInk);
    EXPECT_EQ(model.printhead(Printhead::MC).health, 2);
    // The list fills the four intensities in order, so the last index shows that none was dropped.
    EXPECT_EQ(model.cleaningIntensities[3], 4);
    EXPECT_EQ(model.replyFaults.delayMs, 700);
    EXPECT_EQ(model.sheetsInTray(), 3);

    const struct {
        const char* text;
        const char* expected;
    } bad[] = {
        {"serial = X2\nnonsense = 1\n", "line 2: unknown setting"},
        {"pps = 7", "line 1: \"7\" is no value for pps"},
        {"serial X", "line 1: expected"},
        {"serial = A;B", "line 1:"}, // a ";" would break the device-ID string
        {"flow-revision = 1.1", "line 1:"},
    };
    // All rows run on the same model, so what one row applies is still there for the next.
    for (const auto& c : bad) {
        EXPECT_FALSE(loadProfileText(model, QString::fromLatin1(c.text), &error)) << c.text;
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.expected))) << error.toStdString();
    }
    // The first row set X2 before its second line failed, and nothing is rolled back. The later
    // refused serial "A;B" did not replace it.
    EXPECT_EQ(model.serialNumber, QStringLiteral("X2")); // lines before the bad one are applied
}

TEST(ControlCommands, FrontPanelActionsAndErrors) {
    FakeClock clock;
    VirtualPrinter printer(clock);
    EXPECT_TRUE(runControlCommand(printer, QStringLiteral("load-paper 2"))
                    .startsWith(QStringLiteral("state 0, sheets 2")));
    EXPECT_TRUE(
        runControlCommand(printer, QStringLiteral("open-cover")).startsWith(QStringLiteral("state 8")));
    EXPECT_TRUE(
        runControlCommand(printer, QStringLiteral("close-cover")).startsWith(QStringLiteral("state 0")));
    // The set command takes a key and a value without the equals sign of a profile line, and
    // answers "ok" instead of a state line.
    EXPECT_EQ(runControlCommand(printer, QStringLiteral("set fault.missing on")), QStringLiteral("ok"));
    EXPECT_TRUE(printer.model().replyFaults.missing);
    EXPECT_TRUE(runControlCommand(printer, QStringLiteral("remove-cartridge Q"))
                    .startsWith(QStringLiteral("error:")));
    EXPECT_TRUE(runControlCommand(printer, QStringLiteral("fly"))
                    .startsWith(QStringLiteral("error: unknown command")));
    EXPECT_TRUE(
        runControlCommand(printer, QStringLiteral("set nothing 1")).startsWith(QStringLiteral("error:")));
    EXPECT_TRUE(runControlCommand(printer, QStringLiteral("show")).contains(QStringLiteral("MFG:Tarvelin;")));
    // Switched off last, so the answers before it come from a running printer.
    EXPECT_TRUE(
        runControlCommand(printer, QStringLiteral("power-off")).startsWith(QStringLiteral("state 3")));
}
