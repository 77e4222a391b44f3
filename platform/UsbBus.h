#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Why a present device path could not be opened. Absent is the normal case of an unplugged
// printer; the others are worth telling the user once.
enum class UsbOpenError { None, Absent, PermissionDenied, Busy, PathTooLong, Other };

// One opened USB printer-class interface. Closed when destroyed.
class UsbDevice {
public:
    virtual ~UsbDevice() = default;
    // Writes all bytes in one call, straight from the caller's memory; false on failure (nothing is
    // retried). `written`, when given, gets the count the device took, on failure too. A write
    // the device has not finished within the platform's bound fails: keep each call to tens of
    // KiB so that the bound is not a rate.
    virtual bool write(QByteArrayView bytes, qsizetype* written = nullptr) = 0;
    // Reads what the printer has sent, at most `maxBytes` (up to 1024). Returns 0 when nothing
    // came within a short bound (well under the 500 ms silence rule), -1 on failure. Never blocks
    // without bound.
    virtual int read(char* buffer, int maxBytes) = 0;
    // The IEEE 1284 device-ID text, without the length prefix; nullopt when the request fails.
    virtual std::optional<QByteArray> deviceId() = 0;
};

// The USB printer-class interfaces of the machine.
class UsbBus {
public:
    virtual ~UsbBus() = default;
    // Device paths of the present printer-class interfaces, in the platform's order; nullopt when
    // the set cannot be obtained at all. Paths that cannot be read are left out.
    virtual std::optional<QStringList> presentPrinterPaths() = 0;
    // Opens a path for reading and writing; nullptr (and the reason in `error`) when it fails.
    virtual std::unique_ptr<UsbDevice> open(const QString& path, UsbOpenError* error = nullptr) = 0;
    // Called on the user-interface thread whenever the set of attached devices has changed.
    virtual void setDeviceChangeHandler(std::function<void()> handler) = 0;
};
