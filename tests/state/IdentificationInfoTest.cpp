/*
 * Checks the two helpers behind the firmware line: one splits the packed flow revision into text
 * and a margin-layout flag, the other joins firmware, flow revision, source revision and SKU into
 * one line.
 */
#include "state/IdentificationInfo.h"

#include <gtest/gtest.h>

namespace {

using identification::firmwareLine;
using identification::splitFlowRevision;

// The high two bytes are letters, the low two are the major and minor numbers: 0x52430A0B gives
// "RC", 10 and 11. Bytes must be taken as unsigned, or the all-ones word would not give 255.255.
// The old margin word applies to MR up to 1.0, so 0.255 is old and 1.1 is not.
TEST(FlowRevisionWord, SplitIntoLettersMajorAndMinor) {
    struct Case {
        qint32 word;
        const char* text;
        bool oldMargin;
    };
    const Case cases[] = {
        {0x4D520100, "MR1.0", true},
        {0x4D520101, "MR1.1", false},
        {0x4D520000, "MR0.0", true},
        {0x4D5200FF, "MR0.255", true},
        {0x4D520200, "MR2.0", false},
        {0x42540205, "BT2.5", false},
        {0x4C500100, "LP1.0", false}, // only MR flow sets use the older margin word
        {0x52430A0B, "RC10.11", false},
        {0x12340304, "UNKNOWN3.4", false},
        {qint32(0xFFFFFFFF), "UNKNOWN255.255", false},
        {0, "UNKNOWN0.0", false},
    };
    for (const Case& c : cases) {
        const auto revision = splitFlowRevision(c.word);
        EXPECT_EQ(revision.text(), QString::fromLatin1(c.text)) << std::hex << c.word;
        EXPECT_EQ(revision.oldMargin, c.oldMargin) << std::hex << c.word;
    }
}

// Missing parts vanish together with their spacing; -1 means no source revision, and an SKU other
// than 0 or 1 adds nothing. A single "?" replaces the line when firmware and both revisions are
// missing, even if the SKU is known.
TEST(FirmwareLine, JoinsTheRevisionsWithTheirExactSpacing) {
    const QString fw = QStringLiteral("RZ4_02.10");
    const QString flow = QStringLiteral("MR1.2");
    struct Case {
        const char* name;
        QString firmware;
        std::optional<QString> flow;
        int svn;
        int sku;
        const char* line;
    };
    const Case cases[] = {
        {"Complete", fw, flow, 4711, 1, "RZ4_02.10 (MR1.2) [ svn: 4711 ]  SF-SKU"},
        {"LetterSku", fw, flow, 4711, 0, "RZ4_02.10 (MR1.2) [ svn: 4711 ]  L-SKU"},
        {"NoSvn", fw, flow, -1, 1, "RZ4_02.10 (MR1.2) SF-SKU"},
        {"NoFlow", fw, std::nullopt, 12, 0, "RZ4_02.10 [ svn: 12 ]  L-SKU"},
        {"FirmwareOnly", fw, std::nullopt, -1, 0, "RZ4_02.10 L-SKU"},
        {"UnknownSku", fw, std::nullopt, -1, 2, "RZ4_02.10"},
        {"EmptyFirmwareNothingElse", QString(), std::nullopt, -1, 1, "?"},
        {"EmptyFirmwareWithFlow", QString(), flow, -1, 1, " (MR1.2) SF-SKU"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firmwareLine(c.firmware, c.flow, c.svn, c.sku), QString::fromLatin1(c.line)) << c.name;
}

} // namespace
