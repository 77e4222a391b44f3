#include "net/IpTextRules.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

// The result is compared as a number, so a rule that returned some other non-zero value for a good
// text would fail.
struct RuleCase {
    const char* text;
    int valid;
};

class AddressTextRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(AddressTextRule, JudgesTheFormOnly) {
    EXPECT_EQ(is_valid_ip(QByteArray(GetParam().text)), GetParam().valid) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, AddressTextRule,
                         ::testing::Values(RuleCase{"192.168.1.10", 1}, RuleCase{"255.255.255.0", 1},
                                           RuleCase{"010.001.001.001", 1}, // leading zeros
                                           RuleCase{"192.168..1.10", 1},   // empty piece dropped
                                           RuleCase{".192.168.1.10.", 1},  // dots at both ends
                                           RuleCase{"0.0.0.0", 1}, RuleCase{"255.255.255.255", 1},
                                           RuleCase{"255.0.255.1", 1}, // not a contiguous mask
                                           RuleCase{"0000000000255.1.1.1", 1},
                                           RuleCase{"192.168.1", 0},     // three pieces
                                           RuleCase{"192.168.1.256", 0}, // above 255
                                           RuleCase{"192.168.1.1.5", 0}, // five pieces
                                           RuleCase{" 192.168.1.10", 0}, // leading blank
                                           RuleCase{"192.168.1.10 ", 0}, RuleCase{"-1.0.0.0", 0}, // a sign
                                           RuleCase{"+1.0.0.0", 0}, RuleCase{"", 0}, RuleCase{"...", 0},
                                           RuleCase{"Connect to LAN", 0}, RuleCase{"1.2.3.0x1", 0},
                                           // would wrap to 1 in 32 bits; must not pass
                                           RuleCase{"4294967297.1.1.1", 0},
                                           RuleCase{"99999999999999999999.1.1.1", 0},
                                           RuleCase{"1000.1.1.1", 0}),
                         casenames::byField<&RuleCase::text>);

TEST(ValidDigit, AcceptsOnlyDigitsAndTheEmptyPiece) {
    EXPECT_EQ(valid_digit(""), 1);
    // The characters are judged here and not the size: ten digits pass, although no address piece
    // could be that large.
    EXPECT_EQ(valid_digit("0123456789"), 1);
    EXPECT_EQ(valid_digit("12a"), 0);
    EXPECT_EQ(valid_digit(" 1"), 0);
    EXPECT_EQ(valid_digit("-1"), 0);
    EXPECT_EQ(valid_digit("\xd9\xa1"), 0); // a digit of another script, as UTF-8
}

struct EntryCase {
    const char* entry;
    const char* address;
};

class EntryAddress : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryAddress, IsTheTrimmedTextAfterTheLastMark) {
    EXPECT_EQ(lan::entryAddress(QString::fromUtf8(GetParam().entry)), QString::fromUtf8(GetParam().address));
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryAddress,
                         ::testing::Values(EntryCase{"SN12345 > 192.168.1.50", "192.168.1.50"},
                                           EntryCase{" > 10.0.0.7", "10.0.0.7"}, // no serial number
                                           EntryCase{"SN1>10.0.0.7\t ", "10.0.0.7"},
                                           // a serial holding ">": the address is the end
                                           EntryCase{"A>B > 10.0.0.7", "10.0.0.7"},
                                           EntryCase{"S > N > 10.0.0.7", "10.0.0.7"},
                                           EntryCase{"A>B>10.0.0.7", "10.0.0.7"}, EntryCase{"SN1 > ", ""},
                                           EntryCase{"SN1 10.0.0.7", ""}, EntryCase{"", ""}),
                         casenames::byField<&EntryCase::entry>);

TEST(DiscoveredEntry, RoundTripsThroughTheAddressExtraction) {
    EXPECT_EQ(lan::discoveredEntry("SN12345", "192.168.1.50"), "SN12345 > 192.168.1.50");
    EXPECT_EQ(lan::discoveredEntry("", "10.0.0.7"), " > 10.0.0.7");
    // Serials that are empty, hold marks or look like the separator must all give the address
    // back, since the entry text is what a later selection is read from.
    for (const char* serial : {"SN12345", "", "SN>1", "SN > 1", ">", " > "})
        EXPECT_EQ(lan::entryAddress(lan::discoveredEntry(serial, "192.168.1.50")), "192.168.1.50") << serial;
}

TEST(AddressValue, IsTheFormTheSystemReadsOrNone) {
    const struct {
        const char* text;
        const char* value; // nullptr: none
    } cases[] = {
        {"192.168.1.10", "192.168.1.10"},
        {"010.001.001.001", "10.1.1.1"},
        {"000.000.000.000", "0.0.0.0"},
        {" 10.0.0.7 ", "10.0.0.7"},
        {"0000000010.1.1.1", "10.1.1.1"},
        {"192.168..1.10", nullptr}, // an empty piece has no value
        {"192.168.1", nullptr},
        {"1.2.3.256", nullptr},
        {"1.2.3.4.5", nullptr},
        {"1.2.3.0x1", nullptr},
        {"1.2.3.\xd9\xa1", nullptr}, // a digit of another script
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> value = lan::addressValue(QString::fromUtf8(c.text));
        // The null case needs its own branch: fromUtf8 of a null pointer is a null string, and an
        // optional holding that is not the same as nullopt.
        if (c.value)
            EXPECT_EQ(value, std::optional<QString>(QString::fromUtf8(c.value))) << c.text;
        else
            EXPECT_EQ(value, std::nullopt) << c.text;
    }
}

TEST(SetIpCommand, CarriesBothTextsAsTypedAndFitsTheBuffer) {
    // The leading zero of 010 stays in the command; the texts are not normalised on the way.
    EXPECT_EQ(lan::setIpCommand("192.168.1.010", "255.255.255.0"),
              QByteArray("nca.set_ip_addr ETH0, PROT_IPV4, \"192.168.1.010\", \"255.255.255.0\";"));

    // The fixed part is 40 bytes; with the zero byte 215 bytes are left for the two texts.
    const QByteArray mask = "255.255.255.0";
    // The mask has 13 characters, so 202 digits fit: 40 + 202 + 13 is 255, and the zero byte makes
    // 256. One digit more must give no command at all, not a shortened one.
    const QByteArray fits(215 - mask.size(), '1');
    const QByteArray tooLong(216 - mask.size(), '1');
    ASSERT_TRUE(lan::setIpCommand(fits, mask).has_value());
    EXPECT_EQ(lan::setIpCommand(fits, mask)->size() + 1, lan::SetIpCommandRoom);
    EXPECT_FALSE(lan::setIpCommand(tooLong, mask).has_value());
    // The same lengths the other way round, to show that both texts count against the one limit.
    EXPECT_FALSE(lan::setIpCommand(mask, tooLong).has_value());
}

TEST(NcaReplyText, IsTheTrimmedTextBeforeTheFirstSemicolon) {
    // Trimming happens after the cut, so the blank before the semicolon goes as well, and whatever
    // follows the first semicolon is dropped.
    EXPECT_EQ(lan::ncaReplyText("192.168.1.10;"), "192.168.1.10");
    EXPECT_EQ(lan::ncaReplyText(" 00:11:22:33:44:55 ;x;"), "00:11:22:33:44:55");
    EXPECT_EQ(lan::ncaReplyText(" 10.0.0.7 \r\n"), "10.0.0.7"); // no ";": taken whole
    EXPECT_EQ(lan::ncaReplyText(";"), "");
    // Shown on a label: controls inside become visible, they never break or reorder it.
    EXPECT_EQ(lan::ncaReplyText(QStringLiteral("02:00\x1b[2J:00;")), QStringLiteral("02:00\u241b[2J:00"));
    // An escape character has a visible symbol of its own, U+241B. The right-to-left override has
    // none and becomes the replacement character, so it can no longer turn round the text after
    // it.
    EXPECT_EQ(lan::ncaReplyText(QStringLiteral("RZ4_0\u202eUKS-L;")), QStringLiteral("RZ4_0\ufffdUKS-L"));
    EXPECT_EQ(lan::ncaReplyText(""), "");
}

} // namespace
