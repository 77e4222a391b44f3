/*
 * Checks the command text that starts a flow on the printer: four pushes in the order selector, a,
 * b, c, then the flow and a pop. One table of cases drives a single parameterised test, which
 * compares the bytes exactly, so a change of spacing, order or number format shows up. The last
 * test fixes the length of the longest request.
 */
#include "functions/FlowRequest.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct RequestCase {
    const char* name;
    qint32 selector, a, b, c;
    const char* text;
};

class FlowRequestText : public testing::TestWithParam<RequestCase> {};

TEST_P(FlowRequestText, IsThePushSequenceThenTheFlow) {
    const RequestCase& t = GetParam();
    EXPECT_EQ(flow::flowRequest(t.selector, t.a, t.b, t.c), QByteArray(t.text));
}

constexpr qint32 Min = std::numeric_limits<qint32>::min();
constexpr qint32 Max = std::numeric_limits<qint32>::max();

// With selector 1 a c of 0, 4 or -1 goes out as 3, while 1 and 3 stay as they are. The names
// become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowRequestText,
    testing::Values(
        RequestCase{"MarginRead", 2, 0, 0, 0,
                    "fm.push_value 2;fm.push_value 0;fm.push_value 0;fm.push_value 0;fm.flow 451;fm.pop;"},
        RequestCase{"NegativeMarginsKeepTheirSign", 1, -25, -3, 3,
                    "fm.push_value 1;fm.push_value -25;fm.push_value -3;fm.push_value 3;fm.flow 451;fm.pop;"},
        RequestCase{"FixedServiceMargins", 1, 50, 50, 3,
                    "fm.push_value 1;fm.push_value 50;fm.push_value 50;fm.push_value 3;fm.flow 451;fm.pop;"},
        RequestCase{"MarginTypeZeroSentAsBoth", 1, 35, -12, 0,
                    "fm.push_value 1;fm.push_value 35;fm.push_value -12;fm.push_value 3;fm.flow 451;fm.pop;"},
        RequestCase{"MarginTypeFourSentAsBoth", 1, 35, -12, 4,
                    "fm.push_value 1;fm.push_value 35;fm.push_value -12;fm.push_value 3;fm.flow 451;fm.pop;"},
        RequestCase{"MarginTypeNegativeSentAsBoth", 1, 0, 0, -1,
                    "fm.push_value 1;fm.push_value 0;fm.push_value 0;fm.push_value 3;fm.flow 451;fm.pop;"},
        RequestCase{"LeftOnlyKept", 1, 7, 0, 1,
                    "fm.push_value 1;fm.push_value 7;fm.push_value 0;fm.push_value 1;fm.flow 451;fm.pop;"},
        // C of other operations is passed through untouched.
        RequestCase{"OtherSelectorKeepsC", 3, 1, 2, 7,
                    "fm.push_value 3;fm.push_value 1;fm.push_value 2;fm.push_value 7;fm.flow 451;fm.pop;"},
        RequestCase{"SourceRevision", 255, 0, 0, 0,
                    "fm.push_value 255;fm.push_value 0;fm.push_value 0;fm.push_value 0;fm.flow 451;fm.pop;"},
        RequestCase{"ExtremesWithoutPlusOrLeadingZeros", 9, Min, Max, Min,
                    "fm.push_value 9;fm.push_value -2147483648;fm.push_value 2147483647;"
                    "fm.push_value -2147483648;fm.flow 451;fm.pop;"}),
    [](const testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST(FlowRequestText, LongestRequestFitsTheFirmwareBuffer) {
    // The minimum is the longest value in text, 11 characters with its sign. Each push is then 14
    // + 11 + 1 = 26 characters, four of them 104, and "fm.flow 451;" with 12 and "fm.pop;" with 7
    // make 123.
    const QByteArray longest = flow::flowRequest(Min, Min, Min, Min);
    EXPECT_EQ(longest.size(), 123);
}

} // namespace
