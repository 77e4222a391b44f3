#include "link/UsbPrinterList.h"

#include "resources/TextLines.h"
#include "state/DeviceId.h"

namespace UsbPrinterList {

QString entryText(const QString& deviceId) {
    // Listed, shown and saved as the port setting's line: controls are made visible, so that a
    // line break in a serial cannot split the saved line; blanks at its ends are dropped, as the
    // saved line is read back trimmed and must select the entry again.
    return textLines::visibleControls(devid::value(deviceId, u"MFG:") + devid::value(deviceId, u"MDL:") +
                                      QLatin1Char('_') + devid::value(deviceId, u"SN:"))
        .trimmed();
}

bool isListed(const QString& entryText) {
    return entryText.contains(devid::FamilyName);
}

} // namespace UsbPrinterList
