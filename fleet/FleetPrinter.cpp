/*
 * Decodes the device-ID string a printer answers with into a Reading, and ranks printers by how
 * they stand. decodeReading() fills the reading piece by piece, so a part that cannot be decoded
 * leaves its defaults and the rest still counts. FleetPrinter::condition() then weighs that
 * reading against the answer times kept beside it, and worseFirst() sorts on the condition before
 * name, address and serial. Nothing here keeps state: results follow from the arguments and the
 * machine-state table.
 */
#include "fleet/FleetPrinter.h"

#include "net/IpAddress.h"
#include "state/DeviceId.h"
#include "state/MachineStateTable.h"

#include <algorithm>

namespace fleet {

QString colourText(Colour colour) {
    switch (colour) {
    case Colour::K:
        return QStringLiteral("K");
    case Colour::C:
        return QStringLiteral("C");
    case Colour::M:
        return QStringLiteral("M");
    case Colour::Y:
        return QStringLiteral("Y");
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new colour has no case.
    return {};
}

namespace {

// An absent cartridge keeps no level and HealthOk whatever the record says, so two absent ones
// compare equal in sameValues(). A level of 104 becomes 100, and -3 becomes 0.
CartridgeReading cartridge(Colour colour, const supplies::InkRecord& ink) {
    CartridgeReading reading;
    reading.colour = colour;
    reading.present = ink.present();
    if (reading.present) {
        reading.level = std::clamp(ink.inkLevel, 0, 100);
        reading.health = ink.inkHealth;
    }
    return reading;
}

PrintheadReading printhead(const QString& name, const supplies::PrintheadRecord& head) {
    PrintheadReading reading;
    reading.name = name;
    reading.present = head.present();
    reading.health = head.present() ? head.penHealth : HealthOk;
    return reading;
}

} // namespace

Reading decodeReading(QStringView deviceId) {
    Reading reading;
    reading.deviceId = deviceId.toString();
    reading.serial = devid::value(deviceId, u"SN:");
    reading.family = devid::familySerialNumber(deviceId).has_value();
    reading.state = devid::machineStateCode(deviceId);
    if (reading.state) {
        const machinestate::Entry entry = machinestate::entry(*reading.state);
        if (entry.displayText)
            reading.stateText = QString::fromLatin1(entry.displayText);
    }
    // The slots are labelled before the status field is tried, so a reading without supplies still
    // names its colours and printheads, all marked absent.
    for (std::size_t i = 0; i < Colours.size(); ++i)
        reading.cartridges[i].colour = Colours[i];
    reading.printheads[0].name = QStringLiteral("KY");
    reading.printheads[1].name = QStringLiteral("MC");
    if (const auto status = supplies::readSupplyStatus(deviceId)) {
        reading.suppliesRead = true;
        reading.printheads = {printhead(QStringLiteral("KY"), status->ky),
                              printhead(QStringLiteral("MC"), status->mc)};
        reading.cartridges = {cartridge(Colour::K, status->k), cartridge(Colour::C, status->c),
                              cartridge(Colour::M, status->m), cartridge(Colour::Y, status->y)};
    }
    if (const auto oem = supplies::readOemDeviceStatus(deviceId)) {
        reading.oemRead = true;
        reading.oem = *oem;
    }
    return reading;
}

// Leaves out the raw string and the OEM part. stateText needs no test because it follows from
// state.
bool Reading::sameValues(const Reading& other) const {
    return serial == other.serial && family == other.family && state == other.state &&
           suppliesRead == other.suppliesRead && cartridges == other.cartridges &&
           printheads == other.printheads;
}

// A code is an error exactly when its table entry has an explanation key, so giving a row one also
// moves printers in that state to Condition::Error.
bool isErrorState(int code) {
    return machinestate::entry(code).explanationKey != nullptr;
}

QString conditionKey(Condition condition) {
    switch (condition) {
    case Condition::Error:
        return QStringLiteral("error");
    case Condition::Warning:
        return QStringLiteral("warning");
    case Condition::NotAnswering:
        return QStringLiteral("not_answering");
    case Condition::Ok:
        return QStringLiteral("ok");
    case Condition::NeverRead:
        return QStringLiteral("never_read");
    }
    return {};
}

Condition FleetPrinter::condition(const Thresholds& thresholds) const {
    if (!last)
        return notAnsweringSince.isValid() ? Condition::NotAnswering : Condition::NeverRead;
    // A silent printer's last values are old news: what matters is that it does not answer.
    if (!reachable && notAnsweringSince.isValid())
        return Condition::NotAnswering;
    if (last->state && isErrorState(*last->state))
        return Condition::Error;
    // Without this test an undecoded status would warn, since its slots are all absent and ok()
    // requires presence. The level test is strict: at a threshold of 10, 10 passes and 9 warns.
    if (last->suppliesRead) {
        for (const CartridgeReading& c : last->cartridges)
            if (!c.ok() || (c.level && *c.level < thresholds.lowLevelPercent))
                return Condition::Warning;
        for (const PrintheadReading& p : last->printheads)
            if (!p.ok())
                return Condition::Warning;
    }
    return Condition::Ok;
}

bool worseFirst(const FleetPrinter& a, const FleetPrinter& b, const Thresholds& thresholds) {
    const Condition ca = a.condition(thresholds);
    const Condition cb = b.condition(thresholds);
    if (ca != cb)
        return ca < cb;
    if (a.name.isEmpty() != b.name.isEmpty())
        return !a.name.isEmpty();
    if (const int byName = QString::localeAwareCompare(a.name, b.name))
        return byName < 0;
    const std::optional<IPADDR> aa = IPADDR::parse(a.address);
    const std::optional<IPADDR> ba = IPADDR::parse(b.address);
    if (aa && ba && aa->value != ba->value) // 10.0.0.9 before 10.0.0.10
        return quint32(aa->value) < quint32(ba->value);
    if (a.address != b.address)
        return a.address < b.address;
    // Two serials can hold the same address, so the serial settles the last tie.
    return a.serial < b.serial;
}

} // namespace fleet
