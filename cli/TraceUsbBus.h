#pragma once

// --trace over USB: a UsbBus in front of the real one that logs every frame written, every reply
// read and every device-ID request, with the milliseconds since the start of the run.

#include "platform/Clock.h"
#include "platform/UsbBus.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace cli {

// Bytes as a technician reads them: printable ASCII as it is, every other byte (and "<" itself)
// as <HH> in hexadecimal.
QString traceBytes(const QByteArray& bytes);

class TraceUsbBus final : public UsbBus {
public:
    using Sink = std::function<void(const QString& line)>;
    TraceUsbBus(UsbBus& inner, Clock& clock, Sink sink);

    std::optional<QStringList> presentPrinterPaths() override;
    std::unique_ptr<UsbDevice> open(const QString& path, UsbOpenError* error = nullptr) override;
    void setDeviceChangeHandler(std::function<void()> handler) override;

    // "[    12 ms] usb /dev/usb/lp0 > text"
    void note(const QString& path, const char* direction, const QString& what);

private:
    UsbBus& inner_;
    Clock& clock_;
    Sink sink_;
    quint32 start_;
};

} // namespace cli
