#include "link/CommandFrame.h"
#include "link/UsbPrinterList.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

using namespace CommandFrame;

namespace {

const QByteArray head("\x1b%P", 3);
// The literal is split before the E because E is a hex digit and would be read as part of the
// escape. The length is 9 + 1 + 1 + 1 + 8 = 20 bytes, so with the head a frame adds 23 bytes to
// its command.
const QByteArray tail("udw.quit;\x1b"
                      "E\x1b%-12345X",
                      20);

TEST(CommandFrame, WrapsTheTextInTheFixedSequences) {
    const QByteArray command("udw.get_fw_rev;");
    EXPECT_EQ(frame(command), head + command + tail);
}

TEST(CommandFrame, TenByteCommandIs33BytesOverUsbAndAZeroPadded256ByteBlockOverTcp) {
    const QByteArray command("ds2.get 7;");
    ASSERT_EQ(command.size(), 10);
    ASSERT_EQ(frame(command)->size(), 33);
    const QByteArray block = *tcpBlock(command);
    ASSERT_EQ(block.size(), 256);
    EXPECT_EQ(block.left(33), *frame(command));
    EXPECT_EQ(block.mid(33), QByteArray(223, '\0'));
}

TEST(CommandFrame, EmptyCommandStillGivesTheWholeFrame) {
    EXPECT_EQ(frame(QByteArray()), head + tail);
    EXPECT_EQ(frame(QByteArray())->size(), 23);
}

// The explicit length of 9 keeps the zero byte and the text behind it in the array; without it the
// array would end at the zero and the test would show nothing.
TEST(CommandFrame, TextEndsAtItsFirstZeroByte) {
    EXPECT_EQ(frame(QByteArray("abc;\0junk", 9)), head + "abc;" + tail);
}

// With 23 bytes of framing, 256 - 23 = 233 bytes are left for the text. At 234 both functions
// return an empty optional.
TEST(CommandFrame, LongestTextFillsTheBlockAndOneByteMoreIsRefused) {
    const QByteArray longest(MaxCommandLength, 'x');
    ASSERT_TRUE(tcpBlock(longest));
    EXPECT_EQ(tcpBlock(longest)->size(), 256);
    EXPECT_EQ(tcpBlock(longest)->right(20), tail);
    EXPECT_FALSE(frame(longest + 'x'));
    EXPECT_FALSE(tcpBlock(longest + 'x'));
}

// A count of zero or below gives empty text. The byte E4 becomes one character, so replies are
// read as Latin-1 and not as UTF-8.
TEST(ReplyText, StopsAtTheFirstZeroOrTheCount) {
    EXPECT_EQ(replyText(QByteArray("12;\0xx", 6), 6), QStringLiteral("12;"));
    EXPECT_EQ(replyText(QByteArray("12345"), 3), QStringLiteral("123"));
    EXPECT_EQ(replyText(QByteArray("12345"), 0), QString());
    EXPECT_EQ(replyText(QByteArray("12345"), -1), QString());
    EXPECT_EQ(replyText(QByteArray("\xe4;"), 2), QString::fromUtf16(u"\u00e4;"));
}

TEST(ReplyValue, TextBeforeTheFirstSemicolonTrimmed) {
    struct Case {
        const char* reply;
        const char* value;
    };
    const Case cases[] = {
        {"RZ4_02.10  ;", "RZ4_02.10"},
        {" A;B;", "A"},
        {" 10.0.0.7 \r\n", "10.0.0.7"}, // no ";": taken whole
        {" RZ4 ", "RZ4"},               // a firmware reply without ";"
        {";", ""},
        {"  ;", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replyValue(QString::fromLatin1(c.reply)), QString::fromLatin1(c.value)) << c.reply;
}

struct ResultCase {
    const char* reply;
    std::optional<qint32> value;
};

class ResultParse : public ::testing::TestWithParam<ResultCase> {};

// Unlike replyValue, a text without a semicolon is refused here.
TEST_P(ResultParse, ReadsTheIntegerBeforeTheFirstSemicolon) {
    EXPECT_EQ(parseResult(QByteArray(GetParam().reply)), GetParam().value) << GetParam().reply;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ResultParse,
    ::testing::Values(ResultCase{"42;", 42}, ResultCase{"  42 \t;", 42}, ResultCase{"-7;", -7},
                      ResultCase{"+7;", 7}, ResultCase{"7-;", -7}, ResultCase{"0;1;", 0},
                      ResultCase{"2147483647;", 2147483647}, ResultCase{"-2147483648;", -2147483647 - 1},
                      ResultCase{"2147483648;", std::nullopt},
                      ResultCase{"99999999999999999999;", std::nullopt},
                      ResultCase{"42", std::nullopt}, // cut short: the number may be incomplete
                      ResultCase{";", std::nullopt}, ResultCase{"-;", std::nullopt},
                      ResultCase{"-4-;", std::nullopt}, ResultCase{"4 2;", std::nullopt},
                      ResultCase{"0x10;", std::nullopt}, ResultCase{"ERROR;", std::nullopt},
                      ResultCase{"", std::nullopt}),
    casenames::byField<&ResultCase::reply>);

// Maker and model are joined without a blank, and the underscore stays even when there is no
// serial number. The last field may lack its semicolon. The list also takes the Pro model, and its
// check is case-sensitive.
TEST(UsbPrinterListEntry, JoinsMakerModelAndSerialNumber) {
    using namespace UsbPrinterList;
    EXPECT_EQ(entryText(QStringLiteral("MFG:Tarvelin;MDL:wRT84;SN:X1;")), QStringLiteral("TarvelinwRT84_X1"));
    EXPECT_EQ(entryText(QStringLiteral("MFG:Tarvelin;MDL:wRT84;")), QStringLiteral("TarvelinwRT84_"));
    EXPECT_EQ(entryText(QStringLiteral("MFG:Tarvelin;MDL:wRT84 Pro;SN:7")),
              QStringLiteral("TarvelinwRT84 Pro_7"));
    EXPECT_TRUE(isListed(entryText(QStringLiteral("MFG:Tarvelin;MDL:wRT84 Pro;SN:7"))));
    EXPECT_FALSE(isListed(entryText(QStringLiteral("MFG:Other;MDL:wRT84;SN:7;"))));
    EXPECT_FALSE(isListed(QStringLiteral("tarvelinwrt84_1")));
}

} // namespace
