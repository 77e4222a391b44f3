/*
 * Assembles a PrinterSession from fakes, swapping in the machine's own parts where asked. The
 * constructor creates just the real parts requested, platform() prefers a real part wherever one
 * exists, and session() builds the session from that choice on first use. start() and poll() both
 * go through session().
 */
#include "tests/support/SessionHarness.h"

#include "platform/linux/QtClock.h"
#include "platform/linux/UsbLinuxLp.h"

#include <QDir>
#include <QFile>

SessionHarness::SessionHarness(bool plugFamilyPrinter, LanSide lan, TimeSide time, UsbSide usbSide) {
    // Real USB overrides the other arguments: it forces the real clock, so this must precede the
    // TimeSide test below, and plugs in no virtual printer.
    if (usbSide == UsbSide::Real) {
        machineUsb_ = std::make_unique<UsbLinuxLp>();
        realEvents_ = std::make_unique<QtEventPump>();
        time = TimeSide::Real;
        plugFamilyPrinter = false;
    }
    if (time == TimeSide::Real)
        realClock_ = std::make_unique<QtClock>();
    if (lan == LanSide::Real)
        machineLan_ = std::make_unique<MachineLan>();
    if (plugFamilyPrinter)
        printer = &usb.plug(QStringLiteral("/dev/usb/lp0"));
}

SessionHarness SessionHarness::onMachineUsb() {
    return SessionHarness(false, LanSide::Fake, TimeSide::Real, UsbSide::Real);
}

SessionHarness::~SessionHarness() {
    // The session goes first, while the clock, bus and other parts handed to it still exist.
    session_.reset();
}

DevicePlatform SessionHarness::platform() {
    // The casts give both branches the common interface type, which the conditional needs to yield
    // a reference.
    Pinger& chosenPinger = machineLan_ ? machineLan_->pinger : static_cast<Pinger&>(pinger);
    NetInterfaces& chosenNet = machineLan_ ? machineLan_->net : static_cast<NetInterfaces&>(net);
    Clock& chosenClock = realClock_ ? *realClock_ : static_cast<Clock&>(clock);
    EventPump& chosenEvents = realEvents_ ? *realEvents_ : static_cast<EventPump&>(events);
    UsbBus& chosenUsb = machineUsb_ ? *machineUsb_ : static_cast<UsbBus&>(usb);
    return DevicePlatform{chosenClock, chosenEvents, sounds, chosenUsb, chosenPinger, chosenNet};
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

// poll(3) moves the fake clock by 3000 ms in three steps, with one handler call after each. It
// creates a missing session but does not start it.
void SessionHarness::poll(int runs) {
    PrinterSession& printerSession = session();
    for (int i = 0; i < runs; ++i) {
        clock.advance(1000);
        printerSession.connection.App_DevIDPollEventHandler();
    }
}

QString SessionHarness::workDir() const {
    return folder_.path();
}

UsbLinuxLp& SessionHarness::machineUsb() {
    // Holds only for a harness built with UsbSide::Real.
    Q_ASSERT(machineUsb_);
    return *machineUsb_;
}
