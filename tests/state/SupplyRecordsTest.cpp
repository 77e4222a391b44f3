#include "state/SupplyRecords.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using supplies::decodeInkRecord;
using supplies::decodePrintheadRecord;

// A device-ID string whose status value carries the six given records (KY, MC, K, C, M, Y).
QString withRecords(const QStringList& records, const QString& tail = QStringLiteral(";")) {
    // Nineteen zeros precede the first record, 16 and then 3, and the six records of eight digits
    // follow without separators. The decoder finds them by position, so a change in this filler
    // would shift every record. The tail is a parameter so that a test can end the string inside
    // the last record.
    return QStringLiteral("MFG:Tarvelin;MDL:wRT84;DES:x;S:") + QString(16, u'0') + QStringLiteral("000") +
           records.join(QString()) + tail;
}

TEST(PrintheadRecord, TypeAndHealthBits) {
    struct Case {
        const char* record;
        int type;
        int health;
        bool present;
    } cases[] = {
        {"01000000", 1, 0, true},
        {"0100C000", 1, 3, true}, // digit C: bits 3 and 2 set
        {"01004000", 1, 1, true},
        {"01003000", 1, 0, true}, // bits 1 and 0 are not health
        {"01008000", 1, 2, true},
        {"8000C000", 128, 3, false}, // type 128: no printhead whatever the health says
        {"00000000", 0, 0, false},
        {"ffxx4xxx", 255, 1, true}, // digits 2, 3, 5 to 7 are not read
    };
    for (const auto& c : cases) {
        const auto record = decodePrintheadRecord(QString::fromLatin1(c.record));
        ASSERT_TRUE(record) << c.record;
        EXPECT_EQ(record->penType, c.type) << c.record;
        EXPECT_EQ(record->penHealth, c.health) << c.record;
        EXPECT_EQ(record->present(), c.present) << c.record;
    }
    EXPECT_FALSE(decodePrintheadRecord(u"0G004000"));
    EXPECT_FALSE(decodePrintheadRecord(u"0100 000"));
    EXPECT_FALSE(decodePrintheadRecord(u"0100400"));
}

TEST(InkRecord, FieldsOfTheEightDigits) {
    struct Case {
        const char* record;
        int type, trigger, health, oem, level;
        bool present;
    } cases[] = {
        {"01000039", 1, 0, 0, 0, 57, true},  {"01000064", 1, 0, 0, 0, 100, true},
        {"010000FF", 1, 0, 0, 0, 255, true}, // no limit at 100
        {"010F0000", 1, 7, 0, 0, 0, true},   // trigger: bits 2 to 0
        {"0108C000", 1, 0, 3, 0, 0, true},   {"01004000", 1, 0, 1, 0, 0, true},
        {"01000600", 1, 0, 0, 3, 0, true},                                          // OEM field: bits 2 and 1
        {"01000100", 1, 0, 0, 0, 0, true},   {"40004064", 64, 0, 1, 0, 100, false}, // type 64: no cartridge
        {"41000000", 65, 0, 0, 0, 0, true},  {"01x00000", 1, 0, 0, 0, 0, true},     // digit 2 is not read
    };
    for (const auto& c : cases) {
        const auto record = decodeInkRecord(QString::fromLatin1(c.record));
        ASSERT_TRUE(record) << c.record;
        EXPECT_EQ(record->inkType, c.type) << c.record;
        EXPECT_EQ(record->inkLevelTrig, c.trigger) << c.record;
        EXPECT_EQ(record->inkHealth, c.health) << c.record;
        EXPECT_EQ(record->inkOEMField, c.oem) << c.record;
        EXPECT_EQ(record->inkLevel, c.level) << c.record;
        EXPECT_EQ(record->present(), c.present) << c.record;
    }
    for (const char* bad : {"0100003", "0100003G", "0100 039", "010000-1"})
        EXPECT_FALSE(decodeInkRecord(QString::fromLatin1(bad))) << bad;
}

TEST(SupplyStatus, SixRecordsInStatusFieldOrder) {
    const auto status = supplies::readSupplyStatus(
        withRecords({"01004000", "80008000", "01000010", "02000020", "03000030", "40000040"}));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->ky.penHealth, 1);
    EXPECT_FALSE(status->mc.present());
    EXPECT_EQ(status->k.inkLevel, 16);
    EXPECT_EQ(status->c.inkType, 2);
    EXPECT_EQ(status->m.inkType, 3);
    EXPECT_FALSE(status->y.present());
}

TEST(SupplyStatus, AnyBadOrShortRecordGivesNothing) {
    const QStringList good{"01000000", "01000000", "01000010", "01000020", "01000030", "01000040"};
    // The unchanged list must decode first, so that the failures below come from the one thing
    // each of them alters.
    EXPECT_TRUE(supplies::readSupplyStatus(withRecords(good)));
    QStringList lastBad = good;
    // Only the last digit of the last record is wrong, yet the five good records are not returned
    // either: the result is all six or nothing.
    lastBad[5] = QStringLiteral("0100004Z");
    EXPECT_FALSE(supplies::readSupplyStatus(withRecords(lastBad)));
    // One digit short, even with more of the string after the semicolon.
    QString shortValue = withRecords(good, QString());
    // With an empty tail the string ends in the Y record, so this removes that record's last digit
    // and leaves seven.
    shortValue.chop(1);
    EXPECT_FALSE(supplies::readSupplyStatus(shortValue));
    // Without a status value, and with an empty string, the result is empty too.
    EXPECT_FALSE(supplies::readSupplyStatus(u"MFG:Tarvelin;MDL:wRT84;"));
    EXPECT_FALSE(supplies::readSupplyStatus(u""));
}

TEST(OemDeviceStatus, FlagsOfTheItemAfterComma17) {
    struct Case {
        const char* zField;
        int removal, rearSku, frontTray, waitInsert, noGrip, preloaded, noMedia, skew, errorCode;
    } cases[] = {
        {";Z:0102,1700000000;", 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {";Z:0102,1700200000;", 0, 1, 0, 0, 0, 0, 0, 0, 0}, // rear sheet feeder only
        {";Z:0102,1700300000;", 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {";Z:0102,17000F0000;", 0, 0, 1, 1, 1, 1, 0, 0, 0},
        {";Z:0102,1700000001;", 0, 0, 0, 0, 0, 0, 1, 0, 1},
        {";Z:0102,1700000003;", 0, 0, 0, 0, 0, 0, 1, 1, 3},
        {";Z:0102,170000f9c0;", 0, 0, 0, 0, 0, 0, 0, 0, 0xf9c0},
        // The first ",17" wins, and it need not be in the Z field itself.
        {";Z:0102,1700000001,1700000002;", 0, 0, 0, 0, 0, 0, 1, 0, 1},
        {";Z:0102;Q:x,1700000002;", 0, 0, 0, 0, 0, 0, 0, 1, 2},
        // Digits 0 and 1 are not read.
        {";Z:0102,17zz000001;", 0, 0, 0, 0, 0, 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        const auto status = supplies::readOemDeviceStatus(QStringLiteral("MFG:Tarvelin;MDL:wRT84;") +
                                                          QString::fromLatin1(c.zField));
        ASSERT_TRUE(status) << c.zField;
        EXPECT_EQ(status->WaitingForMediaRemoval, c.removal) << c.zField;
        EXPECT_EQ(status->RearSheetFeederSKU, c.rearSku) << c.zField;
        EXPECT_EQ(status->MediaInFrontTray, c.frontTray) << c.zField;
        EXPECT_EQ(status->WaitingForMediaInsert, c.waitInsert) << c.zField;
        EXPECT_EQ(status->NoGripOnMedia, c.noGrip) << c.zField;
        EXPECT_EQ(status->MediaPreLoaded, c.preloaded) << c.zField;
        EXPECT_EQ(status->ErrorNoMedia, c.noMedia) << c.zField;
        EXPECT_EQ(status->ErrorSkewTolerance, c.skew) << c.zField;
        EXPECT_EQ(status->ErrorCodeVal, c.errorCode) << c.zField;
    }
}

TEST(OemDeviceStatus, InkFlagGroups) {
    const auto status = supplies::readOemDeviceStatus(u"MFG:T;MDL:x;Z:0,17000012 90;");
    EXPECT_FALSE(status); // blank inside the item
    const auto flags = supplies::readOemDeviceStatus(u"MFG:T;MDL:x;Z:0,1700001290;");
    ASSERT_TRUE(flags);
    EXPECT_EQ(flags->refilledInk.K, 1);
    EXPECT_FALSE(flags->refilledInk.C || flags->refilledInk.M || flags->refilledInk.Y);
    EXPECT_EQ(flags->expiredInk.C, 1);
    EXPECT_FALSE(flags->expiredInk.K || flags->expiredInk.M || flags->expiredInk.Y);
    EXPECT_EQ(flags->wrongInkCode.K, 1);
    EXPECT_EQ(flags->wrongInkCode.Y, 1);
    EXPECT_FALSE(flags->wrongInkCode.C || flags->wrongInkCode.M);
}

TEST(OemDeviceStatus, MissingOrBadItemGivesNothing) {
    for (const char* deviceId : {
             "MFG:T;MDL:x;",                   // no Z field
             "MFG:T;MDL:x;Z:1700000001;",      // item 17 first in the field: not found
             "MFG:T;MDL:x;Z:0102,1700001;",    // a short item: its ";" is read as a digit
             "MFG:T;MDL:x;Z:0102,1700000",     // string ends inside the item
             "MFG:T;MDL:x;Z:0102,1700G00001;", // not hexadecimal
             "MFG:T;,1700000001;Z:0102;",      // ",17" only before the Z field
         }) {
        EXPECT_FALSE(supplies::readOemDeviceStatus(QString::fromLatin1(deviceId))) << deviceId;
    }
}

TEST(PartNumbers, RowByExactPrinterName) {
    const auto family = supplies::partNumbers(QStringLiteral("TarvelinwRT84"));
    EXPECT_EQ(family.ky, u"TV-WRT84-KY");
    EXPECT_EQ(family.mc, u"TV-WRT84-MC");
    EXPECT_EQ(family.k, u"TV-WRT84-PB");
    EXPECT_EQ(family.y, u"TV-WRT84-DY");
    EXPECT_EQ(family.m, u"TV-WRT84-DM");
    EXPECT_EQ(family.c, u"TV-WRT84-DC");

    // Another printer name selects its own row, with a different numbering scheme.
    const auto hlv510 = supplies::partNumbers(QStringLiteral("CORVANEHLV510"));
    EXPECT_EQ(hlv510.k, u"HC-500BK");
    EXPECT_EQ(hlv510.y, u"HC-510Y");
    EXPECT_EQ(hlv510.m, u"HC-510M");
    EXPECT_EQ(hlv510.c, u"HC-510C");

    EXPECT_EQ(supplies::partNumbers(QStringLiteral("VELDMARKRZN4004")).k, u"V-VM-RZN4000-GPB");
    // The name must match exactly: a different case, a trailing blank, an empty name and an
    // unknown one each give "?" for all six parts.
    for (const char* name : {"tarvelinwRT84", "TarvelinwRT84 ", "", "unknown"}) {
        const auto other = supplies::partNumbers(QString::fromLatin1(name));
        for (const QString& number : {other.ky, other.mc, other.k, other.y, other.m, other.c})
            EXPECT_EQ(number, u"?") << name;
    }
}

} // namespace
