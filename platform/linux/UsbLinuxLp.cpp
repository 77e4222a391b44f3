#include "platform/linux/UsbLinuxLp.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int deviceIdReplySize = 1024;
constexpr int maxPathLength = 255;
// A read returns within this bound when the printer sends nothing, well inside the reply
// read's 500 ms silence rule.
constexpr int readWaitMs = 50;
// The watchdog's pace: how often it looks at the writes under way, and how often it signals a
// write over its bound again (a signal that came just before the write began interrupted nothing).
constexpr auto watchdogTick = std::chrono::milliseconds(100);

// The printer driver's blocking write has no time-out of its own: it waits for as long as the
// printer does not take the bytes, and only a signal ends that wait. One watchdog thread looks
// at every write under way and signals the writing thread of one that has run past its bound.
// A write costs no system call for this: it only counts itself under a lock.
int watchdogSignal() {
    static const int signal = [] {
        const int number = SIGRTMIN + 7;
        struct sigaction current {};
        ::sigaction(number, nullptr, &current);
        // A handler someone else set interrupts the write as well; ignoring the signal would not.
        if (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN) {
            struct sigaction action {};
            action.sa_handler = [](int) {};
            sigemptyset(&action.sa_mask);
            action.sa_flags = 0; // no SA_RESTART: the write must return
            ::sigaction(number, &action, nullptr);
        }
        return number;
    }();
    return signal;
}

// One device's writes, as the watchdog sees them.
struct WriteWatch {
    pthread_t thread{};
    int limitMs = 0;
    bool writing = false;
    quint64 write = 0;     // counts the writes begun
    quint64 seenWrite = 0; // the watchdog's: the write it last saw under way
    std::chrono::steady_clock::time_point seenSince;
};

class WriteWatchdog {
public:
    // Lives as long as the process: the thread may still wait when static objects go.
    static WriteWatchdog& instance() {
        static WriteWatchdog* watchdog = new WriteWatchdog;
        return *watchdog;
    }

    void add(WriteWatch* watch) {
        std::lock_guard lock(mutex_);
        // A child of fork() has no watchdog thread: it starts its own.
        if (startedIn_ != ::getpid()) {
            watchdogSignal();
            // The process's signals (a terminal's SIGINT, SIGTERM) are for the program's own
            // threads: the watchdog starts with every signal blocked and keeps them so.
            sigset_t all;
            sigset_t before;
            sigfillset(&all);
            ::pthread_sigmask(SIG_SETMASK, &all, &before);
            std::thread([this] { run(); }).detach();
            ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
            startedIn_ = ::getpid();
        }
        watches_.push_back(watch);
        wake_.notify_one();
    }
    void remove(WriteWatch* watch) {
        std::lock_guard lock(mutex_);
        watches_.erase(std::remove(watches_.begin(), watches_.end(), watch), watches_.end());
    }
    void begin(WriteWatch* watch) {
        std::lock_guard lock(mutex_);
        watch->thread = ::pthread_self();
        watch->writing = true;
        ++watch->write;
    }
    void end(WriteWatch* watch) {
        std::lock_guard lock(mutex_);
        watch->writing = false;
    }

private:
    void run() {
        ::pthread_setname_np(::pthread_self(), UsbLinuxLp::WatchdogThreadName);
        std::unique_lock lock(mutex_);
        for (;;) {
            if (watches_.empty())
                wake_.wait(lock);
            else
                wake_.wait_for(lock, watchdogTick);
            const auto now = std::chrono::steady_clock::now();
            for (WriteWatch* watch : watches_) {
                if (!watch->writing)
                    continue;
                if (watch->seenWrite != watch->write) {
                    watch->seenWrite = watch->write;
                    watch->seenSince = now;
                } else if (now - watch->seenSince >= std::chrono::milliseconds(watch->limitMs)) {
                    // The writer is in its write or just leaving it; a signal that meets it
                    // outside the write does nothing.
                    ::pthread_kill(watch->thread, watchdogSignal());
                }
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<WriteWatch*> watches_;
    pid_t startedIn_ = 0;
};

// The printer class's device-ID request of the kernel's printer driver: ioctl number 1 of
// type 'P', reading up to the given length.
unsigned long deviceIdRequest(unsigned size) {
    return _IOC(_IOC_READ, 'P', 1, size);
}

class LpDevice final : public UsbDevice {
public:
    LpDevice(int fd, int writeLimitMs) : fd_(fd) { watch_.limitMs = writeLimitMs; }
    ~LpDevice() override {
        if (watched_)
            WriteWatchdog::instance().remove(&watch_);
        ::close(fd_);
    }

    // One system call: the driver splits it into its own transfers and returns when the last is
    // done. When it returns early (the watchdog, another signal, a failed transfer), a transfer
    // it had started may still reach the printer uncounted, so writing on could send bytes
    // twice: a short write ends here, with the count the driver confirmed.
    bool write(QByteArrayView bytes, qsizetype* written) override {
        if (written)
            *written = 0;
        if (bytes.isEmpty())
            return true;
        WriteWatchdog& watchdog = WriteWatchdog::instance();
        if (!watched_) {
            watchdog.add(&watch_);
            watched_ = true;
        }
        watchdog.begin(&watch_);
        const ssize_t n = ::write(fd_, bytes.data(), size_t(bytes.size()));
        watchdog.end(&watch_);
        if (n > 0 && written)
            *written = n;
        return n == bytes.size();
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
    WriteWatch watch_;
    bool watched_ = false;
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
    // libudev lets one thread use an object for its whole life: the listing (the session's
    // thread) has a context of its own for each call, the monitor (the window's) keeps udev_.
    udev* context = udev_new();
    if (!context)
        return std::nullopt;
    const std::unique_ptr<udev, udev* (*)(udev*)> owned(context, udev_unref);
    udev_enumerate* enumeration = udev_enumerate_new(context);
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
        udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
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
    return std::make_unique<LpDevice>(fd, writeLimitMs);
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
