/*
 * Decodes the fixed-position hexadecimal fields of the device-ID string into supply and OEM status
 * values, and looks up part numbers and health words. Supply records are cut from the status value
 * after ";S:", while the OEM flags come from an item behind ";Z:". Decoding is all or nothing: one
 * unreadable digit among those used gives nullopt, so callers do not get a half-filled status. The
 * health numbers stored here are later turned into string-table keys by the two key functions.
 */
#include "state/SupplyRecords.h"

#include "state/DeviceId.h"

namespace supplies {

namespace {

constexpr qsizetype RecordsPosition = 19; // first of the six 8-digit records in the status value
constexpr qsizetype RecordWidth = 8;

// mid() shortens a range that runs past the end, and hexNumber would accept the shorter group as a
// smaller number. The callers therefore check the length before calling.
std::optional<int> hexAt(QStringView text, qsizetype position, qsizetype width) {
    const auto number = devid::hexNumber(text.mid(position, width));
    if (!number)
        return std::nullopt;
    return int(*number);
}

// The lowest bit goes to the first field: digit 5 (binary 0101) sets the first and the third.
InkFlags inkFlags(int digit) {
    return InkFlags{digit & 1, digit >> 1 & 1, digit >> 2 & 1, digit >> 3 & 1};
}

struct PartNumberRow {
    const char16_t* printerName;
    PartNumbers numbers;
};

} // namespace

std::optional<PrintheadRecord> decodePrintheadRecord(QStringView record) {
    if (record.size() < RecordWidth)
        return std::nullopt;
    const auto type = hexAt(record, 0, 2);
    const auto health = hexAt(record, 4, 1);
    if (!type || !health)
        return std::nullopt;
    // Health is the upper two bits of the digit at position 4: "4" gives 1, "C" gives 3. The lower
    // two bits are dropped.
    return PrintheadRecord{*type, *health >> 2 & 3};
}

std::optional<InkRecord> decodeInkRecord(QStringView record) {
    if (record.size() < RecordWidth)
        return std::nullopt;
    const auto type = hexAt(record, 0, 2);
    const auto trigger = hexAt(record, 3, 1);
    const auto health = hexAt(record, 4, 1);
    const auto oem = hexAt(record, 5, 1);
    const auto level = hexAt(record, 6, 2);
    if (!type || !trigger || !health || !oem || !level)
        return std::nullopt;
    // Masks keep just the bits used. "01038450" gives type 1, trigger 3, health 8 >> 2 = 2, the
    // next field 4 >> 1 = 2, and level 0x50 = 80.
    return InkRecord{*type, *trigger & 7, *health >> 2 & 3, *oem >> 1 & 3, *level};
}

std::optional<SupplyStatus> readSupplyStatus(QStringView deviceId) {
    // Six records of 8 digits from position 19 need a status value of at least 67 characters.
    const auto records = devid::statusDigits(deviceId, RecordsPosition, 6 * RecordWidth);
    if (!records)
        return std::nullopt;
    // Record order is fixed: KY and MC printheads, then the K, C, M and Y inks. Record 2 starts at
    // status position 19 + 16 = 35.
    auto record = [&](int index) { return records->mid(index * RecordWidth, RecordWidth); };
    const auto ky = decodePrintheadRecord(record(0));
    const auto mc = decodePrintheadRecord(record(1));
    const auto k = decodeInkRecord(record(2));
    const auto c = decodeInkRecord(record(3));
    const auto m = decodeInkRecord(record(4));
    const auto y = decodeInkRecord(record(5));
    if (!ky || !mc || !k || !c || !m || !y)
        return std::nullopt;
    return SupplyStatus{*ky, *mc, *k, *c, *m, *y};
}

std::optional<OemDeviceStatus> readOemDeviceStatus(QStringView deviceId) {
    const qsizetype zField = deviceId.indexOf(u";Z:");
    if (zField < 0)
        return std::nullopt;
    // Searched from the Z field on, so a ",17" earlier in the string is not taken for the tag.
    const qsizetype tag = deviceId.indexOf(u",17", zField + 1);
    if (tag < 0)
        return std::nullopt;
    const QStringView item = deviceId.mid(tag + 3);
    if (item.size() < 8)
        return std::nullopt;
    // Indexes count from the character after ",17". The first two characters are required but not
    // decoded, so entries 0 and 1 stay 0.
    std::array<int, 8> digit{};
    for (qsizetype i = 2; i < 8; ++i) {
        const auto number = hexAt(item, i, 1);
        if (!number)
            return std::nullopt;
        digit[std::size_t(i)] = *number;
    }
    OemDeviceStatus status;
    status.WaitingForMediaRemoval = digit[2] & 1;
    status.RearSheetFeederSKU = digit[2] >> 1 & 1;
    status.MediaInFrontTray = digit[3] & 1;
    status.WaitingForMediaInsert = digit[3] >> 1 & 1;
    status.NoGripOnMedia = digit[3] >> 2 & 1;
    status.MediaPreLoaded = digit[3] >> 3 & 1;
    status.refilledInk = inkFlags(digit[4]);
    status.expiredInk = inkFlags(digit[5]);
    status.wrongInkCode = inkFlags(digit[6]);
    status.ErrorNoMedia = digit[7] & 1;
    status.ErrorSkewTolerance = digit[7] >> 1 & 1;
    // Joins the ink and error digits into one number, so it is nonzero as soon as one of the four
    // is. Digits 0, 2, 0, 1 give 0x0201 = 513: one expired ink and no media.
    status.ErrorCodeVal = digit[4] << 12 | digit[5] << 8 | digit[6] << 4 | digit[7];
    return status;
}

PartNumbers partNumbers(const QString& printerName) {
    // Columns: KY and MC printheads, then the K, Y, M and C inks. The HLV510's magenta and cyan
    // follow its yellow and the neighbouring models' naming.
    static const PartNumberRow rows[] = {
        {u"VELDMARKRZN4001",
         {"V-VM-RZN4000-DKY", "V-VM-RZN4000-DMC", "V-VM-RZN4000-DB", "V-VM-RZN4000-DY", "V-VM-RZN4000-DM",
          "V-VM-RZN4000-DC"}},
        {u"VELDMARKRZN4002",
         {"V-VM-RZN4000-KY", "V-VM-RZN4000-DMC", "V-VM-RZN4000-PB", "V-VM-RZN4000-DY", "V-VM-RZN4000-DM",
          "V-VM-RZN4000-DC"}},
        {u"VELDMARKRZN4003",
         {"V-VM-RZN4000-PKY", "V-VM-RZN4000-PMC", "V-VM-RZN4000-PB", "V-VM-RZN4000-PY", "V-VM-RZN4000-PM",
          "V-VM-RZN4000-PC"}},
        {u"VELDMARKRZN4004",
         {"V-VM-RZN4000-GKY", "V-VM-RZN4000-PMC", "V-VM-RZN4000-GPB", "V-VM-RZN4000-PY", "V-VM-RZN4000-PM",
          "V-VM-RZN4000-PC"}},
        {u"TarvelinwRT84",
         {"TV-WRT84-KY", "TV-WRT84-MC", "TV-WRT84-PB", "TV-WRT84-DY", "TV-WRT84-DM", "TV-WRT84-DC"}},
        {u"CORVANEHLV500", {"QH4500-KY-CV", "QH4500-MC-CV", "HC-500BK", "HC-500Y", "HC-500M", "HC-500C"}},
        {u"CORVANEHLV510", {"QH4500-PKY-CV", "QH4500-PMC-CV", "HC-500BK", "HC-510Y", "HC-510M", "HC-510C"}},
        {u"CORVANEHLV520", {"HC-520KY", "HC-520MC", "HC-520BK", "HC-520Y", "HC-520M", "HC-520C"}},
    };
    // The whole name must match, case included; a null or unlisted name falls through to the
    // question marks.
    for (const auto& row : rows) {
        if (printerName == QStringView(row.printerName))
            return row.numbers;
    }
    const QString unknown = QStringLiteral("?");
    return PartNumbers{unknown, unknown, unknown, unknown, unknown, unknown};
}

const char* printheadHealthKey(int health) {
    static const char* const keys[] = {"OKText", "FairText", "IncorrectText", "BadText"};
    // The mask keeps the index inside the four entries for whatever number is passed in. The keys
    // are string literals, so the caller must not free them.
    return keys[health & 3];
}

const char* inkHealthKey(int health) {
    // A cartridge's value 1 means "do not use", where a printhead's means "fair".
    static const char* const keys[] = {"OKText", "DontUseText", "IncorrectText", "FailedText"};
    // Same mask as for printheads. Value 0 has to stay the OK word, because inkTexts takes health
    // 0 as the one reading an error word may replace.
    return keys[health & 3];
}

} // namespace supplies
