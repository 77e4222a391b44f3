/*
 * Cuts values out of a device-ID string by plain text search, without splitting it into fields
 * first. Identity reading takes the text between a key and the next semicolon; status reading goes
 * through statusValue, statusDigits and hexNumber, and a nullopt from one step is passed on by the
 * next. No state is kept. The string views handed back point into the caller's string, so that
 * string must outlive them.
 */
#include "state/DeviceId.h"

#include "resources/TextLines.h"

namespace devid {

namespace {
// Counted from 0 at the character after ";S:".
constexpr qsizetype MachineStatePosition = 16;
} // namespace

std::optional<QString> findValue(QStringView deviceId, QStringView key) {
    const qsizetype at = deviceId.indexOf(key);
    if (at < 0)
        return std::nullopt;
    const qsizetype begin = at + key.size();
    const qsizetype end = deviceId.indexOf(u';', begin);
    return (end < 0 ? deviceId.mid(begin) : deviceId.mid(begin, end - begin)).toString();
}

QString value(QStringView deviceId, QStringView key) {
    return findValue(deviceId, key).value_or(QString());
}

Identity readIdentity(QStringView deviceId) {
    // Shown on labels and in lists: what the printer sends may hold control characters.
    const auto shown = [&](QStringView key) { return textLines::visibleControls(value(deviceId, key)); };
    return Identity{shown(u"MFG:"), shown(u"MDL:"), shown(u"DES:"), shown(u"SN:")};
}

std::optional<QString> familySerialNumber(QStringView deviceId) {
    const auto manufacturer = findValue(deviceId, u"MFG:");
    if (!manufacturer)
        return std::nullopt;
    const auto model = findValue(deviceId, u"MDL:");
    if (!model)
        return std::nullopt;
    // The raw values are compared, case included: "MFG:Tarvelin;" with "MDL:wRT84;" joins to the
    // family name.
    if (*manufacturer + *model != FamilyName)
        return std::nullopt;
    // Listed and shown: a line break or other control must not reach the list entry.
    return textLines::visibleControls(value(deviceId, u"SN:"));
}

std::optional<quint32> hexNumber(QStringView digits) {
    // Eight digits fill the 32 bits exactly; a ninth would shift the first one out.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    quint32 number = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return std::nullopt;
        // Moves the earlier digits up by four bits: "1A" gives 1, then 1 * 16 + 10 = 26.
        number = number << 4 | quint32(digit);
    }
    return number;
}

std::optional<QStringView> statusValue(QStringView deviceId) {
    const qsizetype at = deviceId.indexOf(u";S:");
    if (at < 0)
        return std::nullopt;
    return deviceId.mid(at + 3);
}

std::optional<QStringView> statusDigits(QStringView deviceId, qsizetype position, qsizetype width) {
    const auto status = statusValue(deviceId);
    if (!status || status->size() < position + width)
        return std::nullopt;
    return status->mid(position, width);
}

std::optional<int> machineStateCode(QStringView deviceId) {
    const auto digits = statusDigits(deviceId, MachineStatePosition, 2);
    if (!digits)
        return std::nullopt;
    // Trimmed after the cut, so a blank still takes up its position; two blanks leave an empty
    // group and therefore no code.
    const auto number = hexNumber(digits->trimmed());
    if (!number)
        return std::nullopt;
    return int(*number);
}

} // namespace devid
