/*
 * Checks how a printer's device ID string is taken apart and how the state code found in it
 * becomes display text. Fields are looked up by key, the status field supplies a two-digit
 * hexadecimal code, and the state table maps that code to a text and, for error states, to the key
 * of an explanation. In the lookups a missing value is kept apart from an empty one.
 */
#include "state/DeviceId.h"
#include "state/MachineStateTable.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

// A status value whose positions 16 and 17 hold `code`, with the six records after it.
QString withStatus(const QString& code, const QString& prefix = QStringLiteral("MFG:Tarvelin;MDL:wRT84;")) {
    // Sixteen filler digits put the code at positions 16 and 17, counted from 0. With a
    // two-character code the value is 16 + 2 + 1 + 48 = 67 characters long. The prefix must end in
    // a semicolon, since the status field is only recognised as ";S:".
    return prefix + QStringLiteral("S:") + QStringLiteral("0000000000000000") + code + QStringLiteral("0") +
           QString(48, u'0') + QStringLiteral(";");
}

// A key that is absent gives nullopt, while a key with nothing behind it gives an empty string.
// QString() stands for the latter, as Qt treats null and empty strings as equal in comparisons.
TEST(DeviceIdValue, FirstOccurrenceAnywhereUpToSemicolonOrEnd) {
    struct Case {
        const char* deviceId;
        const char* key;
        std::optional<QString> expected;
    } cases[] = {
        {"MFG:Tarvelin;MDL:wRT84;", "MDL:", QStringLiteral("wRT84")},
        {"MFG:Tarvelin;MDL:wRT84;", "SN:", std::nullopt},
        {"MFG:Tarvelin;MDL:;", "MDL:", QString()},
        // "SN:" inside the description is its first occurrence and supplies the serial.
        {"MFG:T;DES:XSN:42;SN:7;", "SN:", QStringLiteral("42")},
        // A cut-off string: the value runs to the end.
        {"MFG:Tarvelin;SN:AB12", "SN:", QStringLiteral("AB12")},
        {"MFG:Tarvelin;SN:", "SN:", QString()},
        // Keys are case-sensitive.
        {"MFG:Tarvelin;mdl:wRT84;", "MDL:", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(devid::findValue(QString::fromLatin1(c.deviceId), QString::fromLatin1(c.key)), c.expected)
            << c.deviceId << " " << c.key;
    }
}

// name() joins the two parts without a space, and the main form compares against exactly this
// spelling.
TEST(DeviceIdIdentity, NameJoinsManufacturerAndModel) {
    const auto identity = devid::readIdentity(u"MFG:Tarvelin;MDL:wRT84;DES:Wide format;SN:TV123;S:00;");
    EXPECT_EQ(identity.manufacturer, u"Tarvelin");
    EXPECT_EQ(identity.model, u"wRT84");
    EXPECT_EQ(identity.description, u"Wide format");
    EXPECT_EQ(identity.serialNumber, u"TV123");
    EXPECT_EQ(identity.name(), u"TarvelinwRT84");
}

// The result has three outcomes: nullopt for a printer outside the family, an empty string for a
// family member that reports no serial number, and otherwise the serial. Callers must not treat
// the empty string as a refusal.
TEST(DeviceIdFamilySerial, LanCheckNeedsManufacturerAndModel) {
    struct Case {
        const char* deviceId;
        std::optional<QString> serial;
    } cases[] = {
        {"MFG:Tarvelin;MDL:wRT84;SN:TV9;", QStringLiteral("TV9")},
        {"MFG:Tarvelin;MDL:wRT84;", QString()},           // no serial: accepted, empty
        {"MFG:Tarvelin;SN:TV9;", std::nullopt},           // model missing
        {"MDL:wRT84;SN:TV9;", std::nullopt},              // manufacturer missing
        {"MFG:TARVELIN;MDL:wRT84;SN:TV9;", std::nullopt}, // letter case counts
        {"MFG:Corvane;MDL:HLV500;SN:1;", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(devid::familySerialNumber(QString::fromLatin1(c.deviceId)), c.serial) << c.deviceId;
    }
}

// The whole text must consist of hex digits. Blanks, signs and the 0x prefix are refused although
// strtoul would take them, and an empty text is no number rather than 0.
TEST(DeviceIdHexNumber, DigitsOfEitherCaseOnly) {
    EXPECT_EQ(devid::hexNumber(u"0e"), 14u);
    EXPECT_EQ(devid::hexNumber(u"0E"), 14u);
    EXPECT_EQ(devid::hexNumber(u"20"), 32u);
    EXPECT_EQ(devid::hexNumber(u"FFFF"), 65535u);
    EXPECT_EQ(devid::hexNumber(u""), std::nullopt);
    EXPECT_EQ(devid::hexNumber(u"1g"), std::nullopt);
    EXPECT_EQ(devid::hexNumber(u" 1"), std::nullopt);
    EXPECT_EQ(devid::hexNumber(u"+1"), std::nullopt);
    EXPECT_EQ(devid::hexNumber(u"-1"), std::nullopt);
    EXPECT_EQ(devid::hexNumber(u"0x1"), std::nullopt);
}

// The two characters are read as base 16, so "20" is 2 * 16 + 0 = 32. Blanks are tolerated here,
// although hexNumber() refuses them, but two blanks leave no code. In the case with a misleading
// description, a plain search for "S:" would find 09 and return 9 instead of 14.
TEST(DeviceIdMachineStateCode, ReadFromStatusPositionsSixteenAndSeventeen) {
    struct Case {
        QString deviceId;
        std::optional<int> code;
    } cases[] = {
        {withStatus(QStringLiteral("00")), 0},
        {withStatus(QStringLiteral("09")), 9},
        {withStatus(QStringLiteral("20")), 32}, // hexadecimal, not 20
        {withStatus(QStringLiteral("0e")), 14},
        {withStatus(QStringLiteral("FF")), 255},
        {withStatus(QStringLiteral(" 9")), 9}, // blanks around the digits are allowed
        {withStatus(QStringLiteral("9 ")), 9},
        {withStatus(QStringLiteral("  ")), std::nullopt},
        {withStatus(QStringLiteral("0G")), std::nullopt},
        {withStatus(QStringLiteral("-1")), std::nullopt},
        // The "S:" inside "DES:" is not the status field; only ";S:" counts.
        {withStatus(QStringLiteral("0E"), QStringLiteral("MFG:T;DES:"
                                                         "0000000000000000"
                                                         "09;MDL:x;")),
         14},
        // No ";S:" at all, although "DES:" holds "S:" and enough digits.
        {QStringLiteral("MFG:T;DES:"
                        "0000000000000000"
                        "090;"),
         std::nullopt},
        // A status value of 17 characters is one short.
        {QStringLiteral("MFG:T;S:"
                        "0000000000000000"
                        "0"),
         std::nullopt},
        {QStringLiteral("MFG:T;S:"
                        "0000000000000000"
                        "09"),
         9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(devid::machineStateCode(c.deviceId), c.code) << c.deviceId.toStdString();
}

// Codes without an entry, including -1 and 255, give null for both text and key, so a caller has
// to check before using them. Several codes may share a text, as 21 and 30 do, and a text without
// a key is a state that needs no explanation.
TEST(MachineStateTable, TextsAndExplanations) {
    struct Case {
        int code;
        const char* text;
        const char* key;
    } cases[] = {
        {0, "IDLE", nullptr},
        {1, "INITIALIZING", nullptr},
        {9, "OUT OF MEDIA (check status)", "OutOfMediaText"},
        {14, "MEDIA JAM", "MediaJamText"},
        {21, "DUPLEX MISSING", nullptr},
        {23, nullptr, nullptr},
        {30, "DUPLEX MISSING", nullptr},
        {32, "PEN NOT LATCHED", "NotLatchedText"},
        {49, "SUPPLY FAILURE", "SupplyFailureText"},
        {54, "AIO LANGUAGE MENU", nullptr},
        {55, nullptr, nullptr},
        {239, nullptr, nullptr},
        {255, nullptr, nullptr},
        {-1, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // EXPECT_STREQ accepts null pointers and treats two nulls as equal, so the empty entries
        // need no separate check.
        const auto entry = machinestate::entry(c.code);
        EXPECT_STREQ(entry.displayText, c.text) << c.code;
        EXPECT_STREQ(entry.explanationKey, c.key) << c.code;
    }
}

// A state counts as an error exactly when it has an explanation key. The loop covers each value
// that two hex digits can express, so a key added to or lost from any other code changes the list.
TEST(MachineStateTable, FourteenErrorStates) {
    QList<int> errorCodes;
    for (int code = 0; code < 256; ++code) {
        if (machinestate::entry(code).explanationKey)
            errorCodes.append(code);
    }
    EXPECT_EQ(errorCodes, (QList<int>{6, 8, 9, 14, 15, 16, 17, 18, 25, 26, 28, 32, 40, 49}));
}

} // namespace
