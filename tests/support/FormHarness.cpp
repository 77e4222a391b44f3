#include "tests/support/FormHarness.h"

#include <QDir>
#include <QFile>

FormHarness::FormHarness(bool plugFamilyPrinter) : previousDir_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
    if (plugFamilyPrinter)
        printer = &usb.plug(QStringLiteral("/dev/usb/lp0"));
}

FormHarness::~FormHarness() {
    form_.reset();
    QDir::setCurrent(previousDir_);
}

bool FormHarness::saveUsbPortSetting() {
    QDir().mkpath(QStringLiteral("wRT84Ref"));
    QFile port(QStringLiteral("wRT84Ref/PortSetting.txt"));
    if (!port.open(QIODevice::WriteOnly))
        return false;
    port.write("USB:TarvelinwRT84_TV84A0012345\r\n");
    return port.flush();
}

Platform FormHarness::platform() {
    return Platform{clock, events, dialogs, sounds, cursor, browser, usb, pinger, net};
}

Form1& FormHarness::form() {
    if (!form_)
        form_ = std::make_unique<Form1>(platform());
    return *form_;
}

Form1& FormHarness::load() {
    Form1& window = form();
    window.Form1_Load();
    return window;
}

void FormHarness::poll(int runs) {
    Form1& window = form();
    for (int i = 0; i < runs; ++i) {
        clock.advance(1000);
        window.DevIDPollTimer_Tick();
    }
}

QString FormHarness::workDir() const {
    return dir_.path();
}
