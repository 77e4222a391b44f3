#include "link/UsbPrinterList.h"

namespace UsbPrinterList {

QString deviceIdValue(const QString& deviceId, const QString& key) {
    const qsizetype at = deviceId.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    const qsizetype end = deviceId.indexOf(QLatin1Char(';'), start);
    return deviceId.mid(start, end < 0 ? -1 : end - start);
}

QString entryText(const QString& deviceId) {
    return deviceIdValue(deviceId, QStringLiteral("MFG:")) + deviceIdValue(deviceId, QStringLiteral("MDL:")) +
           QLatin1Char('_') + deviceIdValue(deviceId, QStringLiteral("SN:"));
}

bool isListed(const QString& entryText) {
    return entryText.contains(QStringLiteral("TarvelinwRT84"));
}

} // namespace UsbPrinterList
