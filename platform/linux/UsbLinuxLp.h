#pragma once

#include "platform/UsbBus.h"

// USB printers through the kernel's printer driver (/dev/usb/lp*), found with libudev.
class UsbLinuxLp final : public UsbBus {
public:
    std::optional<QStringList> presentPrinterPaths() override;
    std::unique_ptr<UsbDevice> open(const QString& path, UsbOpenError* error = nullptr) override;
    void setDeviceChangeHandler(std::function<void()> handler) override;
};
