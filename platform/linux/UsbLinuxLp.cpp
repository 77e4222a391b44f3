#include "platform/linux/UsbLinuxLp.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int deviceIdReplySize = 1024;
constexpr int maxPathLength = 255;
// A read returns within this bound when the printer sends nothing, well inside the reply
// read's 500 ms silence rule.
constexpr int readWaitMs = 50;
// A printer that takes no byte of a write for this long is taken as failed.
constexpr int writeWaitMs = 10000;

// The printer class's device-ID request of the kernel's printer driver: ioctl number 1 of
// type 'P', reading up to the given length.
unsigned long deviceIdRequest(unsigned size) {
    return _IOC(_IOC_READ, 'P', 1, size);
}

class LpDevice final : public UsbDevice {
public:
    explicit LpDevice(int fd) : fd_(fd) {}
    ~LpDevice() override { ::close(fd_); }

    bool write(const QByteArray& bytes) override {
        qsizetype written = 0;
        while (written < bytes.size()) {
            pollfd ready{fd_, POLLOUT, 0};
            const int waiting = ::poll(&ready, 1, writeWaitMs);
            if (waiting < 0 && errno == EINTR)
                continue;
            if (waiting <= 0 || (ready.revents & (POLLERR | POLLHUP | POLLNVAL)))
                return false;
            const ssize_t n = ::write(fd_, bytes.constData() + written, size_t(bytes.size() - written));
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return false;
            }
            written += n;
        }
        return true;
    }

    int read(char* buffer, int maxBytes) override {
        if (maxBytes <= 0)
            return 0;
        pollfd ready{fd_, POLLIN, 0};
        const int waiting = ::poll(&ready, 1, readWaitMs);
        if (waiting < 0)
            return errno == EINTR ? 0 : -1;
        if (waiting == 0)
            return 0;
        if (!(ready.revents & POLLIN))
            return -1;
        const ssize_t n = ::read(fd_, buffer, size_t(qMin(maxBytes, 1024)));
        if (n < 0)
            return (errno == EINTR || errno == EAGAIN) ? 0 : -1;
        return int(n);
    }

    std::optional<QByteArray> deviceId() override {
        QByteArray reply(deviceIdReplySize, '\0');
        if (::ioctl(fd_, deviceIdRequest(deviceIdReplySize), reply.data()) < 0)
            return std::nullopt;
        return UsbLinuxLp::deviceIdFromReply(reply);
    }

private:
    int fd_;
};

UsbOpenError openError(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return UsbOpenError::PermissionDenied;
    case EBUSY:
        return UsbOpenError::Busy;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return UsbOpenError::Absent;
    default:
        return UsbOpenError::Other;
    }
}

} // namespace

UsbLinuxLp::UsbLinuxLp() : udev_(udev_new()) {}

UsbLinuxLp::~UsbLinuxLp() {
    notifier_.reset();
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

QByteArray UsbLinuxLp::deviceIdFromReply(const QByteArray& reply) {
    if (reply.size() < 2)
        return {};
    const int length = (quint8(reply[0]) << 8) | quint8(reply[1]);
    if (length >= 2 && length <= reply.size()) {
        const QByteArray text = reply.mid(2, length - 2);
        const qsizetype zero = text.indexOf('\0');
        return zero < 0 ? text : text.left(zero);
    }
    const QByteArray rest = reply.mid(2);
    const qsizetype zero = rest.indexOf('\0');
    return zero < 0 ? rest : rest.left(zero);
}

std::optional<QStringList> UsbLinuxLp::presentPrinterPaths() {
    if (!udev_)
        return std::nullopt;
    udev_enumerate* enumeration = udev_enumerate_new(udev_);
    if (!enumeration)
        return std::nullopt;
    udev_enumerate_add_match_subsystem(enumeration, "usbmisc");
    udev_enumerate_add_match_sysname(enumeration, "lp*");
    if (udev_enumerate_scan_devices(enumeration) < 0) {
        udev_enumerate_unref(enumeration);
        return std::nullopt;
    }
    QStringList paths;
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration)) {
        udev_device* device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
        if (!device)
            continue; // gone meanwhile, or unreadable: the enumeration moves on
        if (const char* node = udev_device_get_devnode(device))
            paths.append(QString::fromLocal8Bit(node));
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumeration);
    return paths;
}

std::unique_ptr<UsbDevice> UsbLinuxLp::open(const QString& path, UsbOpenError* error) {
    auto fail = [error](UsbOpenError reason) {
        if (error)
            *error = reason;
        return nullptr;
    };
    if (path.isEmpty())
        return fail(UsbOpenError::Absent);
    if (path.size() > maxPathLength)
        return fail(UsbOpenError::PathTooLong);
    int fd;
    do
        fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail(openError(errno));
    if (error)
        *error = UsbOpenError::None;
    return std::make_unique<LpDevice>(fd);
}

void UsbLinuxLp::setDeviceChangeHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
    if (monitor_ || !udev_ || !handler_)
        return;
    // Without a udev daemon (a minimal system, the USB lab's VM) only the kernel's own events come.
    const bool udevDaemonRuns = ::access("/run/udev/control", F_OK) == 0;
    monitor_ = udev_monitor_new_from_netlink(udev_, udevDaemonRuns ? "udev" : "kernel");
    if (!monitor_)
        return; // no device events here (a container without udev): the list button still works
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usbmisc", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { deviceChanged(); });
}

void UsbLinuxLp::deviceChanged() {
    bool changed = false;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        udev_device_unref(device);
        changed = true;
    }
    if (changed && handler_)
        handler_();
}
