#pragma once

// Reading the printer's IEEE 1284 device-ID string: keyed values, identity, and the hexadecimal
// digit groups of the status field. Pure functions; nothing here fails on a cut-off or malformed
// string, they answer "no value" instead.

#include <QString>
#include <QStringView>

#include <optional>

namespace devid {

// The only printer name (manufacturer followed by model) the tool serves.
inline constexpr QStringView FamilyName = u"TarvelinwRT84";

// The value of `key` (e.g. u"MFG:") at the key's first occurrence anywhere in the string, up to
// the next ";" or, when none follows, to the end. nullopt when the key does not occur.
std::optional<QString> findValue(QStringView deviceId, QStringView key);
// As findValue, with an empty value for a missing key.
QString value(QStringView deviceId, QStringView key);

struct Identity {
    QString manufacturer;
    QString model;
    QString description;
    QString serialNumber;
    QString name() const { return manufacturer + model; }
};
Identity readIdentity(QStringView deviceId);

// The LAN check of a printer that is not the active one: the serial number (empty when "SN:" is
// missing) when both "MFG:" and "MDL:" are present and join to the family name; nullopt otherwise.
std::optional<QString> familySerialNumber(QStringView deviceId);

// A group of hexadecimal digits (either case, nothing else allowed) as a number; nullopt when the
// group is empty, longer than 8 digits or holds any other character.
std::optional<quint32> hexNumber(QStringView digits);

// The status value: the text after the first ";S:". The "S:" in "DES:" never counts.
std::optional<QStringView> statusValue(QStringView deviceId);

// `width` characters of the status value from `position`; nullopt when the value is too short.
std::optional<QStringView> statusDigits(QStringView deviceId, qsizetype position, qsizetype width);

// The machine-state code of status positions 16 and 17. Blanks around the digits are allowed
// (" 9" is 9); nullopt without ";S:", with a value too short or with characters that are not
// hexadecimal digits.
std::optional<int> machineStateCode(QStringView deviceId);

} // namespace devid
