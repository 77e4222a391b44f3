#include "link/PortSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(PortSettingLine, KeyAndValueTrimmedKeyCaseSensitive) {
    using Port = PortSetting::Port;
    struct Case {
        const char* line;
        std::optional<Port> port;
        const char* value;
    } cases[] = {
        {"USB:TarvelinwRT84_TV0001", Port::Usb, "TarvelinwRT84_TV0001"},
        {"USB : TarvelinwRT84_TV0001 ", Port::Usb, "TarvelinwRT84_TV0001"},
        {"\tETH:\t192.168.1.20  ", Port::Eth, "192.168.1.20"},
        {"ETH:", Port::Eth, ""},
        {"USB:a:b", Port::Usb, "a:b"},  // split at the first colon only
        {"usb:TarvelinwRT84_TV0001", std::nullopt, ""},
        {"Eth:10.0.0.1", std::nullopt, ""},
        {"LPT:1", std::nullopt, ""},
        {"USB TarvelinwRT84", std::nullopt, ""},
        {"", std::nullopt, ""},
        {":", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto setting = parsePortSettingLine(QString::fromUtf8(c.line));
        ASSERT_EQ(setting.has_value(), c.port.has_value()) << c.line;
        if (setting) {
            EXPECT_EQ(setting->port, *c.port) << c.line;
            EXPECT_EQ(setting->value, QString::fromUtf8(c.value)) << c.line;
        }
    }
}

TEST(PortSettingFile, OnlyTheFirstLineOfAnyLineEndCounts) {
    struct Case {
        QByteArray bytes;
        const char* firstLine;
    } cases[] = {
        {"USB:x\r\nETH:1.2.3.4\r\n", "USB:x"},
        {"USB:x\nETH:1.2.3.4", "USB:x"},
        {"USB:x\rETH:1.2.3.4", "USB:x"},
        {"\xEF\xBB\xBFUSB:x\r\n", "USB:x"},  // byte-order mark
        {"USB:Dr\xC3\xBC" "cker\r\n", "USB:Dr\xC3\xBC" "cker"},
        {"\r\nUSB:x\r\n", ""},  // an empty first line: nothing is restored
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portSettingFirstLine(c.bytes), QString::fromUtf8(c.firstLine)) << c.bytes.toStdString();
}

TEST(PortSettingFile, WrittenAsOneLineWithCrLfAndReadBack) {
    const PortSetting usb{PortSetting::Port::Usb, QStringLiteral("TarvelinwRT84_Sér1")};
    const QByteArray bytes = portSettingFileBytes(usb);
    EXPECT_EQ(bytes, QByteArray("USB:TarvelinwRT84_S\xC3\xA9r1\r\n"));
    const auto back = parsePortSettingLine(portSettingFirstLine(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->port, PortSetting::Port::Usb);
    EXPECT_EQ(back->value, usb.value);
    EXPECT_EQ(portSettingFileBytes({PortSetting::Port::Eth, QStringLiteral("10.1.2.3")}),
              QByteArray("ETH:10.1.2.3\r\n"));
}

} // namespace
