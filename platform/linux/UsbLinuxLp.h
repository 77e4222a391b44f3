#pragma once

#include "platform/UsbBus.h"

#include <QByteArray>

#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// USB printers through the kernel's printer driver (/dev/usb/lp*), found with libudev
// (subsystem "usbmisc"). Every open is a fresh read-write open of the node; the driver lets one
// program at a time hold it.
class UsbLinuxLp final : public UsbBus {
public:
    UsbLinuxLp();
    ~UsbLinuxLp() override;

    std::optional<QStringList> presentPrinterPaths() override;
    std::unique_ptr<UsbDevice> open(const QString& path, UsbOpenError* error = nullptr) override;
    // The udev monitor is started on the first call (the application must exist by then).
    void setDeviceChangeHandler(std::function<void()> handler) override;

    // The device-ID text in the driver's reply: the reply starts with a 2-byte big-endian length
    // that counts itself. Where that length does not fit the reply, the text runs to its first
    // zero byte instead.
    static QByteArray deviceIdFromReply(const QByteArray& reply);

    // A write to a device opened afterwards fails when the printer has not taken it within this
    // bound (a printer that stopped reading).
    int writeLimitMs = 10000;
    // The thread that watches the writes (started at the first write): it holds every signal
    // blocked, so that a terminal's Ctrl+C or a SIGTERM reaches the program's own threads.
    static constexpr char WatchdogThreadName[] = "usb-watchdog";

private:
    void deviceChanged();

    udev* udev_ = nullptr; // the monitor's, on the thread that sets the handler
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> handler_;
};
