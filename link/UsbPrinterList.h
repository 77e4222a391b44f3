#pragma once

// How a USB printer appears in the printer list, from its device-ID string. Pure.

#include <QByteArray>
#include <QString>

namespace UsbPrinterList {

inline constexpr int MaxPathLength = 255; // a path slot holds 255 characters and a zero

// The MFG and MDL values joined, "_", the SN value (devid::value): for example TarvelinwRT84_X1;
// controls made visible, blanks at both ends dropped.
QString entryText(const QString& deviceId);

// Whether an entry belongs in the list: it contains the family text anywhere.
bool isListed(const QString& entryText);

} // namespace UsbPrinterList
