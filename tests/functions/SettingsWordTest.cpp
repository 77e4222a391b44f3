/*
 * Checks how a printer's settings word and the window's choices become setting values and writes.
 * decodeSettingsWord takes a word apart into MediaSettingValues, settingsWrites turns such values
 * into an ordered list of numbered writes, and ppsFromControls picks a PPS value from a manual
 * switch and a list index. The tests call these functions directly and share no state, so their
 * order does not matter.
 */
#include "functions/SettingsWord.h"

#include <gtest/gtest.h>

namespace {

// The name becomes part of the test's name, so gtest needs it unique in the table and made of
// letters, digits and underscores.
struct WordCase {
    const char* name;
    qint32 word;
    MediaSettingValues expected;
};

class SettingsWordDecode : public testing::TestWithParam<WordCase> {};

TEST_P(SettingsWordDecode, FieldsComeFromTheirBits) {
    EXPECT_EQ(decodeSettingsWord(GetParam().word), GetParam().expected);
}

// Bits 0 to 2 hold the skew check, preload and edge detection, bits 8 and 9 the PPS value, bits 10
// to 14 the tolerance. In 0x1C07 the low 7 sets all three flags, PPS is 0 for Low, and 0x1C00 >>
// 10 gives 7.
INSTANTIATE_TEST_SUITE_P(
    Words, SettingsWordDecode,
    testing::Values(
        WordCase{"AllChecksLowTolerance07", 0x1C07, {true, true, true, PpsValue::Low, 7}},
        WordCase{"AutomaticPpsWithSkewCheck", 0x0301, {true, false, false, PpsValue::Automatic, 0}},
        WordCase{"MediumPreloadOnly", 0x0102, {false, true, false, PpsValue::Medium, 0}},
        WordCase{"HighEdgeDetectionOnly", 0x0204, {false, false, true, PpsValue::High, 0}},
        WordCase{"LargestTolerance", 0x7C00, {false, false, false, PpsValue::Low, 31}},
        // Bits 3 to 7 and 15 to 31 carry nothing, also when the word reads as negative.
        WordCase{"UnusedBitsIgnored", qint32(0xFFFF80F8), {false, false, false, PpsValue::Low, 0}},
        WordCase{"EveryBitSet", -1, {true, true, true, PpsValue::Automatic, 31}}),
    [](const testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

TEST(SettingsWrites, ToleranceGoesOutOnlyWithTheCheckOn) {
    // 45 exceeds the 31 that the word's five tolerance bits can hold, yet goes out unchanged.
    // QList compares in order, so the sequence of writes is checked too.
    const MediaSettingValues checkOn{true, true, false, PpsValue::High, 45};
    EXPECT_EQ(settingsWrites(checkOn), (QList<SettingWrite>{{SettingNumber::Pps, 2},
                                                            {SettingNumber::SkewToleranceCheck, 1},
                                                            {SettingNumber::SkewTolerance, 45},
                                                            {SettingNumber::Preload, 1},
                                                            {SettingNumber::SlowEdgeDetection, 0}}));

    const MediaSettingValues checkOff{false, false, true, PpsValue::Automatic, 45};
    EXPECT_EQ(settingsWrites(checkOff), (QList<SettingWrite>{{SettingNumber::Pps, 3},
                                                             {SettingNumber::SkewToleranceCheck, 0},
                                                             {SettingNumber::Preload, 0},
                                                             {SettingNumber::SlowEdgeDetection, 1}}));
}

// The numbering skips 4, so the enum's values cannot be left to plain counting.
TEST(SettingsWrites, SettingNumbersAreThePrintersOwn) {
    EXPECT_EQ(int(SettingNumber::Pps), 1);
    EXPECT_EQ(int(SettingNumber::SkewToleranceCheck), 2);
    EXPECT_EQ(int(SettingNumber::SkewTolerance), 3);
    EXPECT_EQ(int(SettingNumber::Preload), 5);
    EXPECT_EQ(int(SettingNumber::SlowEdgeDetection), 6);
}

TEST(PpsFromControls, ManualEntryOrAutomatic) {
    EXPECT_EQ(ppsFromControls(true, 0), PpsValue::Low);
    EXPECT_EQ(ppsFromControls(true, 1), PpsValue::Medium);
    EXPECT_EQ(ppsFromControls(true, 2), PpsValue::High);
    // Manual PPS without a chosen entry means the same as automatic.
    EXPECT_EQ(ppsFromControls(true, -1), PpsValue::Automatic);
    EXPECT_EQ(ppsFromControls(false, 1), PpsValue::Automatic);
}

} // namespace
