// libFuzzer target: the printer driver's device-ID reply (a 2-byte big-endian length that counts
// itself, then the text), the printer list's entry made of it, and that entry saved as the port
// setting.

#include "link/CommandFrame.h"
#include "link/PortSettings.h"
#include "link/UsbPrinterList.h"
#include "platform/linux/UsbLinuxLp.h"
#include "state/DeviceId.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray id = UsbLinuxLp::deviceIdFromReply(reply);
    // The text follows the prefix, holds no zero byte and never more than the prefix counts.
    if (id.contains('\0') || (!id.isEmpty() && !reply.mid(2).startsWith(id)))
        __builtin_trap();
    if (reply.size() >= 2) {
        const int length = (quint8(reply[0]) << 8) | quint8(reply[1]);
        if (length >= 2 && length <= reply.size() && id.size() > length - 2)
            __builtin_trap();
    }

    // As the USB list reads it; the same bytes stand for a device ID without the driver's prefix.
    for (const QByteArray& text : {id, reply}) {
        const QString deviceId = QString::fromLatin1(CommandFrame::commandText(text));
        const QString entry = UsbPrinterList::entryText(deviceId);
        if (!entry.contains(u'_'))
            __builtin_trap();
        for (const QChar c : entry)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                __builtin_trap();
        if (UsbPrinterList::isListed(entry) != entry.contains(devid::FamilyName))
            __builtin_trap();
        // The chosen printer is found again by its saved entry at the next start.
        const PortSetting saved{PortSetting::Port::Usb, entry};
        const std::optional<PortSetting> read =
            parsePortSettingLine(portSettingFirstLine(portSettingFileBytes(saved)));
        if (!read || read->port != PortSetting::Port::Usb || read->value != entry)
            __builtin_trap();
    }
    return 0;
}
