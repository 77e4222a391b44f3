#include "link/UsbPrinterList.h"

#include "state/DeviceId.h"

namespace UsbPrinterList {

QString entryText(const QString& deviceId) {
    return devid::value(deviceId, u"MFG:") + devid::value(deviceId, u"MDL:") + QLatin1Char('_') +
           devid::value(deviceId, u"SN:");
}

bool isListed(const QString& entryText) {
    return entryText.contains(devid::FamilyName);
}

} // namespace UsbPrinterList
