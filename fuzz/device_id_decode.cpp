// libFuzzer target: a device-ID string as any printer (or anything answering on its port) may
// send it, through every decoder of the status bar and the status page; and the same bytes as
// the first line of "PortSetting.txt".

#include "link/PortSettings.h"
#include "resources/TextLines.h"
#include "state/DeviceId.h"
#include "state/MachineStateTable.h"
#include "state/SupplyRecords.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString deviceId = QString::fromLatin1(bytes);

    const devid::Identity identity = devid::readIdentity(deviceId);
    // Each value is text of the string, never more (controls shown visibly).
    for (const QString& value :
         {identity.manufacturer, identity.model, identity.description, identity.serialNumber})
        // Shown forms: text of the string with its controls made visible, one for one.
        if (value.size() > deviceId.size() || !textLines::visibleControls(deviceId).contains(value))
            __builtin_trap();
    devid::familySerialNumber(deviceId);
    if (const std::optional<int> code = devid::machineStateCode(deviceId)) {
        if (*code < 0 || *code > 255)
            __builtin_trap();
        machinestate::entry(*code);
    }
    if (const auto status = supplies::readSupplyStatus(deviceId)) {
        for (const supplies::InkRecord& ink : {status->k, status->c, status->m, status->y})
            if (ink.inkLevel < 0 || ink.inkLevel > 255 || ink.inkHealth > 3 || ink.inkOEMField > 3)
                __builtin_trap();
        if (status->ky.penHealth > 3 || status->mc.penHealth > 3)
            __builtin_trap();
    }
    if (const auto oem = supplies::readOemDeviceStatus(deviceId))
        if (oem->ErrorCodeVal < 0 || oem->ErrorCodeVal > 0xFFFF)
            __builtin_trap();
    supplies::partNumbers(identity.name());

    if (const auto setting = parsePortSettingLine(portSettingFirstLine(bytes)))
        if (setting->value.contains(u'\r') || setting->value.contains(u'\n'))
            __builtin_trap();
    return 0;
}
