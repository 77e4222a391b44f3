/*
 * Puts a logging layer between a caller and a USB bus. open() wraps the inner device in a
 * TraceUsbDevice, which hands each call to that device first and then reports the outcome through
 * note() of the bus that made it. The bus must therefore outlive its devices, and the inner bus
 * and clock must outlive the bus.
 */
#include "cli/TraceUsbBus.h"

namespace cli {

namespace {

class TraceUsbDevice final : public UsbDevice {
public:
    TraceUsbDevice(std::unique_ptr<UsbDevice> inner, TraceUsbBus& bus, QString path)
        : inner_(std::move(inner)), bus_(bus), path_(std::move(path)) {}

    bool write(QByteArrayView bytes, qsizetype* written) override {
        const bool ok = inner_->write(bytes, written);
        // Logs the bytes as they were offered; the count returned in `written` is not shown.
        bus_.note(path_, ">",
                  traceBytes(bytes.toByteArray()) + (ok ? QString() : QStringLiteral("  (write failed)")));
        return ok;
    }
    int read(char* buffer, int maxBytes) override {
        const int n = inner_->read(buffer, maxBytes);
        // Empty reads are the silence a reply ends with; logging each would drown the frames.
        if (n > 0)
            bus_.note(path_, "<", traceBytes(QByteArray(buffer, n)));
        else if (n < 0)
            bus_.note(path_, "<", QStringLiteral("(read failed)"));
        return n;
    }
    std::optional<QByteArray> deviceId() override {
        std::optional<QByteArray> id = inner_->deviceId();
        bus_.note(path_, "<",
                  QStringLiteral("device ID: ") + (id ? traceBytes(*id) : QStringLiteral("(failed)")));
        return id;
    }

private:
    std::unique_ptr<UsbDevice> inner_;
    TraceUsbBus& bus_;
    QString path_;
};

} // namespace

QString traceBytes(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xff would be negative and print as ffffffff
        // instead of two digits.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '<')
            text += QLatin1Char(char(byte));
        else
            text += QStringLiteral("<%1>").arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

TraceUsbBus::TraceUsbBus(UsbBus& inner, Clock& clock, Sink sink)
    : inner_(inner), clock_(clock), sink_(std::move(sink)), start_(clock.tickCount()) {}

void TraceUsbBus::note(const QString& path, const char* direction, const QString& what) {
    // Unsigned subtraction stays right when the counter wraps: from 0xfffffff0 to 0x10 gives 32
    // ms.
    const quint32 elapsed = clock_.tickCount() - start_;
    // The last three texts go in with one arg() call, so a "%1" among the traced bytes is not
    // taken for a placeholder.
    sink_(QStringLiteral("[%1 ms] usb %2 %3 %4\n").arg(elapsed, 6).arg(path, QLatin1String(direction), what));
}

std::optional<QStringList> TraceUsbBus::presentPrinterPaths() {
    return inner_.presentPrinterPaths();
}

std::unique_ptr<UsbDevice> TraceUsbBus::open(const QString& path, UsbOpenError* error) {
    std::unique_ptr<UsbDevice> device = inner_.open(path, error);
    if (!device)
        return nullptr;
    return std::make_unique<TraceUsbDevice>(std::move(device), *this, path);
}

void TraceUsbBus::setDeviceChangeHandler(std::function<void()> handler) {
    inner_.setDeviceChangeHandler(std::move(handler));
}

} // namespace cli
