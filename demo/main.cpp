// The window on the real desktop with one virtual printer of the family on a virtual USB bus,
// and the printer's front panel beside it: the way to see every page work without hardware.

#include "app/WindowApp.h"
#include "app/WindowProgram.h"
#include "demo/FrontPanel.h"
#include "link/PortSettings.h"
#include "link/UsbPrinterList.h"
#include "platform/ProgramOptions.h"
#include "platform/linux/NetInterfacesLinux.h"
#include "platform/linux/PingLinux.h"
#include "platform/linux/QtDesktop.h"
#include "resources/SettingsFolder.h"
#include "sim/VirtualUsbBus.h"

#include <QDir>
#include <QSaveFile>

#include <mutex>

namespace {
const QString printerPath = QStringLiteral("/dev/usb/lp0");

// The virtual printer is not thread-safe: the session's thread reaches it through this bus and
// the front panel on the window's thread, both under one lock.
class LockedDevice final : public UsbDevice {
public:
    LockedDevice(std::unique_ptr<UsbDevice> device, std::mutex& lock)
        : device_(std::move(device)), lock_(lock) {}
    ~LockedDevice() override {
        const std::lock_guard held(lock_);
        device_.reset();
    }
    bool write(QByteArrayView bytes, qsizetype* written) override {
        const std::lock_guard held(lock_);
        return device_->write(bytes, written);
    }
    int read(char* buffer, int maxBytes) override {
        const std::lock_guard held(lock_);
        return device_->read(buffer, maxBytes);
    }
    std::optional<QByteArray> deviceId() override {
        const std::lock_guard held(lock_);
        return device_->deviceId();
    }

private:
    std::unique_ptr<UsbDevice> device_;
    std::mutex& lock_;
};

class LockedUsbBus final : public UsbBus {
public:
    LockedUsbBus(UsbBus& bus, std::mutex& lock) : bus_(bus), lock_(lock) {}
    std::optional<QStringList> presentPrinterPaths() override {
        const std::lock_guard held(lock_);
        return bus_.presentPrinterPaths();
    }
    std::unique_ptr<UsbDevice> open(const QString& path, UsbOpenError* error) override {
        const std::lock_guard held(lock_);
        std::unique_ptr<UsbDevice> device = bus_.open(path, error);
        return device ? std::make_unique<LockedDevice>(std::move(device), lock_) : nullptr;
    }
    void setDeviceChangeHandler(std::function<void()> handler) override {
        bus_.setDeviceChangeHandler(std::move(handler));
    }

private:
    UsbBus& bus_;
    std::mutex& lock_;
};
const QString programName = QStringLiteral("wrt84-servokit-demo");

// The demo keeps its settings in the working folder by default, apart from the installed
// program's, so that trying it changes nothing a real installation stored.
const QList<ProgramOption> options = {
    {QStringLiteral("--settings-dir"), QStringLiteral("DIR"),
     QStringLiteral("keep the settings in DIR/wRT84Ref and DIR/RZN4000Ref instead of the "
                    "working folder")},
};

QString helpText() {
    return programHelpText(
        programName + QStringLiteral(" [--settings-dir DIR] [Qt options]"),
        QStringLiteral("The window with a virtual printer of the family on a virtual USB bus,\n"
                       "and the printer's front panel beside it."),
        options);
}

// On the demo's first run the virtual printer is the chosen one, as if the operator had picked
// it from the USB list; a choice made in an earlier run is kept.
void chooseVirtualPrinterOnFirstRun(sim::VirtualPrinter& printer, const QString& settingsPath) {
    const QString folder = settingsPath;
    const QString file = folder + QStringLiteral("PortSetting.txt");
    if (QFile::exists(file) || !QDir().mkpath(folder))
        return;
    const QString entry = UsbPrinterList::entryText(QString::fromLatin1(printer.model().deviceIdString()));
    QSaveFile setting(file);
    if (setting.open(QIODevice::WriteOnly)) {
        setting.write(portSettingFileBytes({PortSetting::Port::Usb, entry}));
        setting.commit();
    }
}
} // namespace

int main(int argc, char** argv) {
    return runWindowProgram(
        argc, argv, {programName, options, helpText()}, [](const ParsedCommandLine& command) {
            const QString named = command.value(QStringLiteral("--settings-dir"));
            const QString settingsPath =
                settingsPathIn(named.isEmpty() ? QDir::currentPath() : QDir().absoluteFilePath(named));

            QtClock clock;
            QtEventPump events;
            QtDialogs dialogs;
            QtSounds sounds;
            QtCursor cursor;
            QtBrowser browser;
            sim::VirtualUsbBus usb(clock);
            PingLinux pinger;
            NetInterfacesLinux net;
            sim::VirtualPrinter& printer = usb.plug(printerPath);
            chooseVirtualPrinterOnFirstRun(printer, settingsPath);

            std::mutex printerLock;
            LockedUsbBus lockedUsb(usb, printerLock);
            WindowApp app(Platform{clock, events, dialogs, sounds, cursor, browser, lockedUsb, pinger, net},
                          settingsPath);
            // Only the main window counts: closing it ends the demo, closing the panel does not.
            FrontPanel panel(usb, printerPath, printerLock);
            panel.setAttribute(Qt::WA_QuitOnClose, false);
            showUntilClosed(app, [&] {
                panel.move(app.window.frameGeometry().topRight() + QPoint(12, 0));
                panel.show();
            });
            return 0;
        });
}
