#include "link/UsbPrinterList.h"

#include "resources/TextLines.h"
#include "state/DeviceId.h"

namespace UsbPrinterList {

QString entryText(const QString& deviceId) {
    // Listed, shown and saved as the port setting's line: controls are made visible, so that a
    // line break in a serial cannot split the saved line.
    return textLines::visibleControls(devid::value(deviceId, u"MFG:") + devid::value(deviceId, u"MDL:") +
                                      QLatin1Char('_') + devid::value(deviceId, u"SN:"));
}

bool isListed(const QString& entryText) {
    return entryText.contains(devid::FamilyName);
}

} // namespace UsbPrinterList
