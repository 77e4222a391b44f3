// The window on the real desktop with one virtual printer of the family on a virtual USB bus,
// and the printer's front panel beside it: the way to see every page work without hardware.

#include "app/WindowApp.h"
#include "demo/FrontPanel.h"
#include "link/PortSettings.h"
#include "link/UsbPrinterList.h"
#include "platform/linux/NetInterfacesLinux.h"
#include "platform/linux/PingLinux.h"
#include "platform/linux/QtDesktop.h"
#include "sim/VirtualUsbBus.h"

#include <QApplication>
#include <QDir>
#include <QSaveFile>

namespace {
const QString printerPath = QStringLiteral("/dev/usb/lp0");

// On the demo's first run the virtual printer is the chosen one, as if the operator had picked
// it from the USB list; a choice made in an earlier run is kept.
void chooseVirtualPrinterOnFirstRun(sim::VirtualPrinter& printer) {
    const QString folder = QStringLiteral("wRT84Ref");
    const QString file = folder + QStringLiteral("/PortSetting.txt");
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
    QApplication application(argc, argv);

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
    chooseVirtualPrinterOnFirstRun(printer);

    WindowApp app(Platform{clock, events, dialogs, sounds, cursor, browser, usb, pinger, net});
    Form1& window = app.window;
    window.show();
    // Only the main window counts: closing it ends the demo, closing the panel does not.
    FrontPanel panel(usb, printerPath);
    panel.setAttribute(Qt::WA_QuitOnClose, false);
    panel.move(window.frameGeometry().topRight() + QPoint(12, 0));
    panel.show();
    application.exec();
    return 0;
}
