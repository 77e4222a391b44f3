#pragma once

// The in-process USB bus for the UsbBus seam: virtual printers plugged in by path, on the
// clock the tests use. A read that finds nothing lets virtual time pass by one small step, so
// the program's read time limits work in virtual time.

#include "platform/Clock.h"
#include "platform/UsbBus.h"
#include "sim/VirtualPrinter.h"

#include <QList>

#include <memory>
#include <vector>

namespace sim {

// Faults of one device for the transport tests.
struct UsbFaults {
    UsbOpenError openError = UsbOpenError::None; // open refused with this reason
    bool writeFails = false;
    // The printer takes this many more bytes, then no more: the write that reaches the limit is
    // cut there and fails (-1: no limit).
    qsizetype bytesUntilStall = -1;
    bool readFails = false;
    bool deviceIdFails = false;
};

class VirtualUsbBus final : public UsbBus {
public:
    explicit VirtualUsbBus(Clock& clock);
    ~VirtualUsbBus() override;

    // A family printer at `path`, owned by the bus. Plugging a known path brings it back.
    VirtualPrinter& plug(const QString& path = QStringLiteral("/dev/usb/lp0"));
    // A device of another make that reports `deviceId` and answers nothing else.
    void plugForeign(const QString& path, const QByteArray& deviceId);
    void unplug(const QString& path); // the device disappears; the device-change handler runs
    void replug(const QString& path); // the same printer comes back; the handler runs
    VirtualPrinter* printer(const QString& path);
    UsbFaults& faults(const QString& path);

    bool enumerationFails = false; // presentPrinterPaths() cannot obtain the set
    int readStepMilliseconds = 10; // virtual time one empty read takes

    // What the program did with a device, for assertions.
    QList<QByteArray> writes(const QString& path) const; // every write, as far as it was taken
    void clearWrites(const QString& path);
    int opens(const QString& path) const;
    int deviceIdRequests(const QString& path) const;
    int openDevices() const { return openHandles_; } // handles not yet closed

    std::optional<QStringList> presentPrinterPaths() override;
    std::unique_ptr<UsbDevice> open(const QString& path, UsbOpenError* error = nullptr) override;
    void setDeviceChangeHandler(std::function<void()> handler) override;

    struct Slot;

private:
    friend class VirtualUsbDevice;
    Slot* find(const QString& path) const;
    void notifyChange();

    Clock& clock_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::function<void()> changeHandler_;
    int openHandles_ = 0;
};

} // namespace sim
