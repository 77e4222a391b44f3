/*
 * Checks how a pair of margins in tenths is packed into a 32-bit word and back, and how tenths are
 * shown and read as decimals. Both packings store a magnitude and a separate sign bit for left and
 * top, not two's complement, and differ in width. Decoding is tested against fixed words, encoding
 * mainly through round trips.
 */
#include "functions/MarginWord.h"

#include <gtest/gtest.h>

namespace {

using margins::MarginPair;
using margins::WordLayout;

struct WordCase {
    const char* name;
    quint32 word;
    WordLayout layout;
    MarginPair expected;
};

class MarginWordDecoding : public testing::TestWithParam<WordCase> {};

TEST_P(MarginWordDecoding, GivesSignedTenths) {
    const WordCase& t = GetParam();
    EXPECT_EQ(margins::decodeMarginWord(t.word, t.layout), t.expected);
}

// Left 50 with its sign bit, top 193: 50 | 0x800 | 193 << 12.
constexpr quint32 ExampleWord = 0xC1832;

// Current: left in bits 0 to 10 with its sign in bit 11, top in bits 12 to 22 with its sign in bit
// 23, so up to 2047. Older: left in bits 0 to 7 with its sign in bit 8, top in bits 9 to 16 with
// its sign in bit 17, so up to 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarginWordDecoding,
    testing::Values(
        WordCase{"CurrentExample", ExampleWord, WordLayout::Current, {-50, 193}},
        // The same bits mean something else in the older packing: left 0x32, top bits 9..16.
        WordCase{"SameBitsOlderLayout", ExampleWord, WordLayout::Older, {50, 12}},
        WordCase{"OlderBothNegative", 25 | 0x100 | (12u << 9) | 0x20000, WordLayout::Older, {-25, -12}},
        WordCase{"OlderFullReach", 0xFF | (0xFFu << 9), WordLayout::Older, {255, 255}},
        WordCase{"CurrentFullReach",
                 0x7FF | 0x800 | (0x7FFu << 12) | 0x800000,
                 WordLayout::Current,
                 {-2047, -2047}},
        WordCase{"CurrentIgnoresTopByte",
                 0xFF000000u | 35 | (12u << 12) | 0x800000,
                 WordLayout::Current,
                 {35, -12}},
        WordCase{"OlderIgnoresBitsAbove17", 0xFFFC0000u | 7 | (9u << 9), WordLayout::Older, {7, 9}},
        // A sign bit on a zero magnitude is still zero.
        WordCase{"NegativeZero", 0x800 | 0x800000, WordLayout::Current, {0, 0}}),
    [](const testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

TEST(MarginWordEncoding, RoundTripsWithinEachReach) {
    for (MarginPair m : {MarginPair{-255, 255}, MarginPair{0, -1}, MarginPair{42, -49}}) {
        EXPECT_EQ(
            margins::decodeMarginWord(margins::encodeMarginWord(m, WordLayout::Older), WordLayout::Older), m);
    }
    for (MarginPair m : {MarginPair{-2047, 2047}, MarginPair{-50, 193}, MarginPair{1, 0}}) {
        EXPECT_EQ(
            margins::decodeMarginWord(margins::encodeMarginWord(m, WordLayout::Current), WordLayout::Current),
            m);
    }
    // A round trip would also pass if both directions shared the same mistake, so one encoded word
    // is compared with the known value.
    EXPECT_EQ(margins::encodeMarginWord({-50, 193}, WordLayout::Current), ExampleWord);
}

TEST(MarginText, OneDecimalWithTheLocalesMark) {
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(margins::formatTenths(-50, c), QStringLiteral("-5.0"));
    EXPECT_EQ(margins::formatTenths(193, c), QStringLiteral("19.3"));
    // Dividing -5 by 10 as integers gives 0 and loses the sign; this case shows that the sign is
    // kept.
    EXPECT_EQ(margins::formatTenths(-5, c), QStringLiteral("-0.5"));
    EXPECT_EQ(margins::formatTenths(0, c), QStringLiteral("0.0"));
    EXPECT_EQ(margins::formatTenths(2047, german), QStringLiteral("204,7"));
    EXPECT_EQ(margins::formatTenths(-12, german), QStringLiteral("-1,2"));
}

TEST(MarginText, FieldValuesRoundToWholeTenths) {
    EXPECT_EQ(margins::toTenths(3.5), 35);
    EXPECT_EQ(margins::toTenths(0.1 + 0.2), 3);  // 0.30000000000000004
    EXPECT_EQ(margins::toTenths(4.9999999), 50); // not cut to 49
    EXPECT_EQ(margins::toTenths(-1.2), -12);
    EXPECT_EQ(margins::toTenths(-204.7), -2047);
}

} // namespace
