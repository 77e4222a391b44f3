/*
 * Checks the value and text rules behind the service routines on plain inputs, with no printer,
 * clock or window. The rules mirror the course of a routine: a reply becomes a number, intensities
 * are masked and packed into two words, two alignment results become a verdict with its detail,
 * and prompts and run times become text. The tests share no state, so their order does not matter.
 */
#include "functions/ServiceRules.h"

#include <gtest/gtest.h>

namespace {

// Blanks around the number and a leading sign are accepted; other characters beside the digits
// void the whole reply instead of leaving its leading digits.
TEST(ServiceReplyNumber, ReadsTheTextBeforeTheFirstSemicolon) {
    struct Case {
        const char* reply;
        std::optional<qint32> number;
    } cases[] = {
        {"1;", 1},
        {" 42 ;", 42},
        {"-3;", -3},
        {"+7;", 7},
        {"12", 12}, // no ";" at all: the whole text
        {"5;6;", 5},
        {"", std::nullopt}, // nothing came
        {";", std::nullopt},
        {"ERROR;", std::nullopt}, // a reply that holds no number counts as none
        {"12abc;", std::nullopt},
        {"1 2;", std::nullopt},
        {"0x10;", std::nullopt},
        {"99999999999;", std::nullopt}, // beyond 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(service::replyNumber(QString::fromLatin1(c.reply)), c.number) << c.reply;
}

TEST(ServiceIntensity, OnlyTheLowTwelveBitsOfAReplyCount) {
    EXPECT_EQ(service::intensityFromReply(QStringLiteral("5;")), 5);
    // 4097 is 4096 + 1, so keeping twelve bits leaves 1; 4095 is the largest value that passes
    // unchanged.
    EXPECT_EQ(service::intensityFromReply(QStringLiteral("4097;")), 1);
    EXPECT_EQ(service::intensityFromReply(QStringLiteral("4095;")), 4095);
    EXPECT_EQ(service::intensityFromReply(QStringLiteral("")), 0);
    EXPECT_EQ(service::intensityFromReply(QStringLiteral("ERROR;")), 0);
}

TEST(ServiceIntensity, WordsPackI3AboveI0AndI1AboveI2) {
    // 8 * 4096 + 5 = 32773 and 6 * 4096 + 7 = 24583.
    EXPECT_EQ(service::intensityWords({5, 6, 7, 8}), (service::IntensityWords{32773, 24583}));
    const qint32 strong = 101 * 4096 + 101;
    EXPECT_EQ(service::intensityWords({101, 101, 101, 101}), (service::IntensityWords{strong, strong}));
    EXPECT_EQ(service::intensityWords({0, 0, 0, 0}), (service::IntensityWords{0, 0}));
    EXPECT_EQ(service::intensityWords({0xFFF, 0, 0, 0xFFF}), (service::IntensityWords{0xFFFFFF, 0}));
}

TEST(AlignmentVerdict, DetailNamesEachFailedResultWithItsValue) {
    struct Case {
        qint32 r1, r2;
        bool success;
        const char* detail;
    } cases[] = {
        {1, 3, true, ""},
        {1, 0, true, ""},
        {1, -5, true, ""},
        {1, 4, false, ":Vizizu (Fail) = 4"},
        {0, 0, false, "APA (Fail) = 0"},
        {2, 9, false, "APA (Fail) = 2:Vizizu (Fail) = 9"},
        {-1, 3, false, "APA (Fail) = -1"},
    };
    for (const auto& c : cases) {
        // The first result passes at 1, the second at 3 and below in these cases, so 0/0 fails
        // through the first alone.
        EXPECT_EQ(service::alignmentSucceeded(c.r1, c.r2), c.success) << c.r1 << "," << c.r2;
        EXPECT_EQ(service::alignmentFailureDetail(c.r1, c.r2), QString::fromLatin1(c.detail))
            << c.r1 << "," << c.r2;
    }
}

TEST(AlignmentStartPrompt, AddsMarginsNoticeAndPaperStepsOnlyWithoutPaper) {
    const QString calib = QStringLiteral("C"), margins = QStringLiteral("M"), media = QStringLiteral("P");
    EXPECT_EQ(service::alignmentStartPrompt(calib, margins, media, true), QStringLiteral("C"));
    EXPECT_EQ(service::alignmentStartPrompt(calib, margins, media, false),
              QStringLiteral("C\r\n\r\nM\r\n\r\nP"));
}

TEST(ServiceElapsed, MinutesAndTwoDigitSeconds) {
    EXPECT_EQ(service::elapsedText(0), QStringLiteral("0:00"));
    EXPECT_EQ(service::elapsedText(59999), QStringLiteral("0:59"));
    EXPECT_EQ(service::elapsedText(600000), QStringLiteral("10:00"));
}

} // namespace
