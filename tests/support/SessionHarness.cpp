/*
 * Runs a printer session without a window, on fakes or on the machine's own clock and network. The
 * session is built on first use from platform(), and start() or poll() then drive it directly.
 */
#include "tests/support/SessionHarness.h"

#include "platform/linux/QtClock.h"

#include <QDir>
#include <QFile>

SessionHarness::SessionHarness(bool plugFamilyPrinter, LanSide lan, TimeSide time) {
    if (time == TimeSide::Real)
        realClock_ = std::make_unique<QtClock>();
    if (lan == LanSide::Real)
        machineLan_ = std::make_unique<MachineLan>();
    if (plugFamilyPrinter)
        printer = &usb.plug(QStringLiteral("/dev/usb/lp0"));
}

SessionHarness::~SessionHarness() {
    session_.reset();
}

DevicePlatform SessionHarness::platform() {
    Pinger& chosenPinger = machineLan_ ? machineLan_->pinger : static_cast<Pinger&>(pinger);
    NetInterfaces& chosenNet = machineLan_ ? machineLan_->net : static_cast<NetInterfaces&>(net);
    // The two choices are independent: a session can run on real time with the fake network.
    Clock& chosenClock = realClock_ ? *realClock_ : static_cast<Clock&>(clock);
    return DevicePlatform{chosenClock, events, sounds, usb, chosenPinger, chosenNet};
}

PrinterSession& SessionHarness::session() {
    if (!session_)
        session_ = std::make_unique<PrinterSession>(platform(), op, texts);
    return *session_;
}

bool SessionHarness::saveUsbPortSetting() {
    return ScratchFolder::saveUsbPortSetting();
}

PrinterSession& SessionHarness::start() {
    PrinterSession& printerSession = session();
    printerSession.start();
    return printerSession;
}

void SessionHarness::poll(int runs) {
    PrinterSession& printerSession = session();
    for (int i = 0; i < runs; ++i) {
        // This moves the virtual clock even with TimeSide::Real. The virtual printers then see the
        // second pass, but the session's own clock does not jump.
        clock.advance(1000);
        printerSession.connection.App_DevIDPollEventHandler();
    }
}

QString SessionHarness::workDir() const {
    return folder_.path();
}
