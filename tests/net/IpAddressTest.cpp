#include "net/IpAddress.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

// The value and printed fields are checked for rejected texts too, where they must be 0 and
// 0.0.0.0.
struct AddressCase {
    const char* text;
    bool valid;
    quint32 value;
    const char* printed;
};

class IpAddressParse : public ::testing::TestWithParam<AddressCase> {};

TEST_P(IpAddressParse, ParsesDottedDecimalOnly) {
    const AddressCase& c = GetParam();
    const auto parsed = IPADDR::parse(QString::fromLatin1(c.text));
    ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
    const IPADDR constructed{QString::fromLatin1(c.text)};
    EXPECT_EQ(static_cast<quint32>(constructed.value), c.value);
    EXPECT_EQ(constructed.ToString(), QLatin1String(c.printed));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IpAddressParse,
    ::testing::Values(
        AddressCase{"192.168.1.10", true, 0xC0A8010A, "192.168.1.10"},
        AddressCase{"192.168.001.020", true, 0xC0A80114, "192.168.1.20"},
        AddressCase{"255.255.255.255", true, 0xFFFFFFFF, "255.255.255.255"},
        AddressCase{"0.0.0.0", true, 0, "0.0.0.0"}, AddressCase{"10.0.0.256", false, 0, "0.0.0.0"},
        AddressCase{"10.0.0", false, 0, "0.0.0.0"}, AddressCase{"10.0.0.1.5", false, 0, "0.0.0.0"},
        AddressCase{"10..0.1", false, 0, "0.0.0.0"}, AddressCase{"10.0.0.1.", false, 0, "0.0.0.0"},
        AddressCase{"10.0.0.-1", false, 0, "0.0.0.0"}, AddressCase{"10.0.0.+1", false, 0, "0.0.0.0"},
        AddressCase{"10.0.0. 1", false, 0, "0.0.0.0"}, AddressCase{"10.0.0.0001", false, 0, "0.0.0.0"},
        AddressCase{"1O.0.0.1", false, 0, "0.0.0.0"}, AddressCase{"99999999999.0.0.1", false, 0, "0.0.0.0"},
        AddressCase{"", false, 0, "0.0.0.0"}),
    casenames::byField<&AddressCase::text>);

TEST(IpAddress, DefaultIsTheNullAddress) {
    EXPECT_EQ(IPADDR().ToString(), "0.0.0.0");
}

TEST(IpPrinter, DisplayTextIsAddressTwoBlanksAndLabel) {
    EXPECT_EQ(IpPrinter(QStringLiteral("10.0.0.7"), QStringLiteral("Hall B")).ToString(), "10.0.0.7  Hall B");
}

TEST(IpPrinter, ListLineSplitsAtTheFirstBlank) {
    const auto entry = IpPrinter::fromListLine(QStringLiteral("192.168.001.020 Line 3 printer"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->ipAddr.ToString(), "192.168.1.20");
    EXPECT_EQ(entry->Name, "Line 3 printer");
    // A blank with nothing after it still makes an entry, with an empty name; a line without any
    // blank does not.
    EXPECT_EQ(IpPrinter::fromListLine(QStringLiteral("10.0.0.7 "))->Name, "");
    for (const char* skipped : {"10.0.0.7", " 10.0.0.7 Hall", "", "host.local Hall", "10.0.0.300 Hall"})
        EXPECT_FALSE(IpPrinter::fromListLine(QString::fromLatin1(skipped)).has_value()) << skipped;
}

TEST(IpPrinter, ListFileEncodingsAndLineEnds) {
    static const char16_t text[] = u"10.0.0.1 Süd\r\n10.0.0.2 Nord";
    // The two leading bytes mark little-endian UTF-16, and the array is copied as it lies in
    // memory, so this expects a little-endian host. One char16_t is taken off the size to leave
    // out the terminating zero.
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) +
                             QByteArray(reinterpret_cast<const char*>(text), sizeof(text) - sizeof(char16_t));
    const QList<IpPrinter> fromUtf16 = parsePrinterList(utf16);
    ASSERT_EQ(fromUtf16.size(), 2);
    EXPECT_EQ(fromUtf16[0].Name, QString::fromUtf8("Süd"));
    EXPECT_EQ(fromUtf16[1].ipAddr.ToString(), "10.0.0.2");

    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows, and would swallow the 10. CR, LF and CR LF each end a line here, and the empty
    // line gives no entry.
    const QList<IpPrinter> mixed = parsePrinterList("\xEF\xBB\xBF"
                                                    "10.0.0.1 A\r10.0.0.2 B\n\n10.0.0.3 C\r\n");
    ASSERT_EQ(mixed.size(), 3);
    EXPECT_EQ(mixed[0].Name, "A");
    EXPECT_EQ(mixed[2].Name, "C");
}
