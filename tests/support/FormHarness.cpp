/*
 * Builds the window and its session over fakes, or over the machine's own network when asked.
 * Nothing of the application exists until a test first calls an accessor, so a test can prepare
 * files and fakes beforehand; load() then runs the window's start-up step.
 */
#include "tests/support/FormHarness.h"

#include <QDir>
#include <QFile>

FormHarness::FormHarness(bool plugFamilyPrinter, LanSide lan) {
    if (lan == LanSide::Real)
        machineLan_ = std::make_unique<MachineLan>();
    if (plugFamilyPrinter)
        printer = &usb.plug(QStringLiteral("/dev/usb/lp0"));
}

FormHarness::~FormHarness() {
    app_.reset();
}

bool FormHarness::saveUsbPortSetting() {
    return ScratchFolder::saveUsbPortSetting();
}

Platform FormHarness::platform() {
    // The choice is made when the platform is assembled, and the application keeps it from then
    // on.
    Pinger& chosenPinger = machineLan_ ? machineLan_->pinger : static_cast<Pinger&>(pinger);
    NetInterfaces& chosenNet = machineLan_ ? machineLan_->net : static_cast<NetInterfaces&>(net);
    return Platform{clock, events, dialogs, sounds, cursor, browser, usb, chosenPinger, chosenNet};
}

WindowApp& FormHarness::app() {
    if (!app_)
        app_ = std::make_unique<WindowApp>(platform());
    return *app_;
}

Form1& FormHarness::form() {
    return app().window;
}

PrinterSession& FormHarness::session() {
    return app().session;
}

WindowOperator& FormHarness::op() {
    return app().op;
}

Form1& FormHarness::load() {
    Form1& window = form();
    window.Form1_Load();
    return window;
}

void FormHarness::poll(int runs) {
    Form1& window = form();
    for (int i = 0; i < runs; ++i) {
        // Time moves before the tick, so the handler already sees the second as elapsed.
        clock.advance(1000);
        window.DevIDPollTimer_Tick();
    }
}

QString FormHarness::workDir() const {
    return folder_.path();
}
