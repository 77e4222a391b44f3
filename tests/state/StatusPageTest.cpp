// The status page's texts from a printer state built by hand: words, levels, the order of the
// error and media lines, and which parts a state without readings leaves out.

#include "state/StatusPage.h"

#include <gtest/gtest.h>

namespace {

// Baseline for the tests below: both printheads and all four cartridges are fitted, report health
// 0 and hold 80 % ink, and both readings count as taken. A test changes just the fields it is
// about, so a differing text can be traced to that change.
PrinterState familyState() {
    PrinterState state;
    state.PrinterName = QStringLiteral("TarvelinwRT84");
    state.suppliesRead = true;
    state.oemRead = true;
    // The printhead records take type, then health. Type 1 with health 0 is a fitted printhead
    // that reads "OK".
    state.supplies.ky = {1, 0};
    state.supplies.mc = {1, 0};
    // The loop goes over pointers so that the assignment fills the records inside state and not
    // copies of them. An ink record begins with its type and ends with its level.
    for (supplies::InkRecord* ink :
         {&state.supplies.k, &state.supplies.c, &state.supplies.m, &state.supplies.y})
        *ink = {1, 0, 0, 0, 80};
    return state;
}

TEST(StatusPageTexts, PartsWithoutAReadingAreLeftOut) {
    const Texts texts;
    PrinterState state = familyState();
    // Only the two read flags change. The records stay filled, so an absent part is due to its
    // flag and not to empty data.
    state.suppliesRead = false;
    state.oemRead = false;
    const StatusPageTexts page = statusPageTexts(state, texts);
    EXPECT_EQ(page.partNumbers.k, u"TV-WRT84-PB") << "part numbers come from the name alone";
    EXPECT_FALSE(page.supplies);
    EXPECT_FALSE(page.messages);
}

TEST(StatusPageTexts, HealthWordsPerValueAndKind) {
    const Texts texts;
    struct Case {
        int health;
        const char* printhead;
        const char* ink; // a cartridge's 1 is "do not use", where a printhead's is "fair"
    } cases[] = {
        {0, "OK", "OK"},
        {1, "FAIR", "DO NOT USE"},
        {2, "INCORRECT", "INCORRECT"},
        {3, "BAD", "FAILED"},
    };
    for (const Case& c : cases) {
        PrinterState state = familyState();
        // The KY printhead and the Y cartridge get the same number, so one pass checks both
        // columns of words. The MC printhead keeps health 0 and must stay "OK".
        state.supplies.ky.penHealth = c.health;
        state.supplies.y.inkHealth = c.health;
        const StatusPageTexts page = statusPageTexts(state, texts);
        // The supplies part is optional, so the test stops here when it is absent; the lines below
        // dereference it.
        ASSERT_TRUE(page.supplies);
        EXPECT_EQ(page.supplies->kyHealth, QString::fromLatin1(c.printhead)) << c.health;
        EXPECT_EQ(page.supplies->yHealth, QString::fromLatin1(c.ink)) << c.health;
        EXPECT_EQ(page.supplies->mcHealth, u"OK") << "each record has its own word";
    }
}

TEST(StatusPageTexts, MissingPartsAndLevels) {
    const Texts texts;
    PrinterState state = familyState();
    state.supplies.ky = {0, 2}; // type 0: none, whatever the health
    state.supplies.mc = {128, 1};
    // Type 64 means no cartridge. Health 3 and level 55 are filled in to show that the type wins:
    // without that rule the texts would be "FAILED" and " 55%".
    state.supplies.c = {64, 0, 3, 0, 55};
    // Zero is a real reading of a fitted cartridge and gives " 0%"; "xx" is kept for a missing
    // one.
    state.supplies.k.inkLevel = 0;
    state.supplies.m.inkLevel = 255;
    const StatusPageTexts page = statusPageTexts(state, texts);
    ASSERT_TRUE(page.supplies);
    EXPECT_EQ(page.supplies->kyHealth, u"MISSING");
    EXPECT_EQ(page.supplies->mcHealth, u"MISSING");
    EXPECT_EQ(page.supplies->cHealth, u"MISSING");
    EXPECT_EQ(page.supplies->cLevel, u"xx");
    EXPECT_EQ(page.supplies->kLevel, u" 0%");
    EXPECT_EQ(page.supplies->mLevel, u" 255%") << "not limited to 100";
    EXPECT_EQ(page.supplies->yLevel, u" 80%");
}

TEST(StatusPageTexts, ErrorLinesOnlyWithAnErrorCodeAndInTheirOrder) {
    const Texts texts;
    PrinterState state = familyState();
    supplies::OemDeviceStatus& oem = state.oem;
    oem.ErrorNoMedia = 1;
    oem.ErrorSkewTolerance = 1;
    // The flags stand in the order K, C, M, Y, so {0, 1, 0, 1} marks C and Y and yields the suffix
    // " C Y".
    oem.wrongInkCode = {0, 1, 0, 1};
    oem.expiredInk = {1, 0, 0, 0};
    oem.refilledInk = {1, 1, 1, 1};
    EXPECT_TRUE(statusPageTexts(state, texts).messages->errors.isEmpty()) << "error code 0 hides the flags";

    // A nonzero code lets the lines through. The number itself does not appear in them.
    oem.ErrorCodeVal = 0x1234;
    const QString expected = texts.Text("String_NoMedia") + "\n" + texts.Text("String_SkewError") + "\n" +
                             texts.Text("NonApprovInkText") + " C Y\n" + texts.Text("ExpiredInkErrorText") +
                             " K\n" + texts.Text("RefilledInkText") + " K C M Y\n";
    // The whole string is compared, so the order of the lines, the blank before each colour letter
    // and the line feed after the last line all count.
    EXPECT_EQ(statusPageTexts(state, texts).messages->errors, expected);
}

TEST(StatusPageTexts, MediaLinesInTheirOrderWithoutAnErrorCode) {
    const Texts texts;
    PrinterState state = familyState();
    // The error code is left alone here: media lines appear without one, unlike the error lines,
    // which stay empty.
    supplies::OemDeviceStatus& oem = state.oem;
    oem.MediaInFrontTray = 1;
    oem.WaitingForMediaInsert = 1;
    oem.NoGripOnMedia = 1;
    oem.MediaPreLoaded = 1;
    oem.WaitingForMediaRemoval = 1;
    const StatusPageTexts page = statusPageTexts(state, texts);
    ASSERT_TRUE(page.messages);
    EXPECT_EQ(page.messages->media, QStringLiteral("Media detected in front tray\nWaiting for media\n"
                                                   "No grip on media.Remove media and insert again\n"
                                                   "Media is loaded\nWaiting for paper removal\n"));
    EXPECT_FALSE(page.messages->media.contains(u'\r')) << "lines break at LF alone";
    EXPECT_TRUE(page.messages->errors.isEmpty());
}

TEST(StatusPageTexts, GermanWords) {
    Texts texts;
    texts.setLanguage(Language::German);
    PrinterState state = familyState();
    state.supplies.c = {64, 0, 0, 0, 0};
    const StatusPageTexts page = statusPageTexts(state, texts);
    ASSERT_TRUE(page.supplies);
    EXPECT_EQ(page.supplies->cHealth, u"FEHLT");
}

TEST(StatusPageTexts, TheStatesExplanationLeadsTheErrorLines) {
    const Texts texts;
    PrinterState state = familyState();
    // The explanation arrives with CR LF at its end but comes out with LF alone, and the flag's
    // line follows directly without a blank line between them.
    state.PrinterMSErrorStr = texts.Text("MediaJamText") + "\r\n";
    state.oem.ErrorCodeVal = 1;
    state.oem.ErrorNoMedia = 1;
    EXPECT_EQ(statusPageTexts(state, texts).messages->errors,
              texts.Text("MediaJamText") + "\n" + texts.Text("String_NoMedia") + "\n");
}

// The tile of a cartridge the error lines name shows the error's word, where it said "OK"; the
// flags count only with an error code, as the lines do.
TEST(StatusPageTexts, CartridgeWordsFollowTheErrorFlags) {
    const Texts texts;
    struct Case {
        const char* name;
        // A pointer to member lets each row pick which group of ink flags to set, so one loop
        // covers all three groups.
        supplies::InkFlags supplies::OemDeviceStatus::*flags;
        int health;
        int errorCode;
        const char* word;
    } const cases[] = {
        {"wrong ink", &supplies::OemDeviceStatus::wrongInkCode, 0, 1, "INCORRECT"},
        {"expired", &supplies::OemDeviceStatus::expiredInk, 0, 1, "EXPIRED"},
        {"refilled", &supplies::OemDeviceStatus::refilledInk, 0, 1, "REFILLED"},
        {"no error code", &supplies::OemDeviceStatus::expiredInk, 0, 0, "OK"},
        {"worse reading kept", &supplies::OemDeviceStatus::expiredInk, 3, 1, "FAILED"},
    };
    for (const Case& c : cases) {
        PrinterState state = familyState();
        state.oem.ErrorCodeVal = c.errorCode;
        (state.oem.*c.flags).M = 1;
        // Health decides whether the flag's word is shown. An expired cartridge with health 0
        // turns from "OK" to "EXPIRED", while one with health 3 keeps "FAILED".
        state.supplies.m.inkHealth = c.health;
        const StatusPageTexts page = statusPageTexts(state, texts);
        ASSERT_TRUE(page.supplies);
        EXPECT_EQ(page.supplies->mHealth, QString::fromLatin1(c.word)) << c.name;
        EXPECT_EQ(page.supplies->kHealth, u"OK") << c.name << ": only the flagged cartridge";
    }
}

} // namespace
