#include "platform/linux/UsbLinuxLp.h"

// Placeholder until the link lands: no printers.
std::optional<QStringList> UsbLinuxLp::presentPrinterPaths() { return QStringList{}; }
std::unique_ptr<UsbDevice> UsbLinuxLp::open(const QString&, UsbOpenError* error) {
    if (error) *error = UsbOpenError::Absent;
    return nullptr;
}
void UsbLinuxLp::setDeviceChangeHandler(std::function<void()>) {}
