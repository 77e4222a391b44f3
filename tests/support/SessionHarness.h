#pragma once

// The printer session on fakes and the in-process virtual printer, without a window: the
// device-layer tests drive it on a QCoreApplication. Each harness runs in a fresh temporary
// working folder (the process changes into it for the harness's lifetime), so settings files of
// one test never reach another.

#include "platform/fakes/FakeClock.h"
#include "platform/fakes/FakeDevice.h"
#include "platform/fakes/FakeOperator.h"
#include "session/PrinterSession.h"
#include "sim/VirtualUsbBus.h"
#include "tests/support/MachineLan.h"
#include "tests/support/ScratchFolder.h"

#include <QString>

#include <memory>

class UsbLinuxLp;

// The session's clock: virtual time (tests), or the machine's (benchmarks, which time real waits).
enum class TimeSide { Virtual, Real };

// The session's USB bus: the virtual bus (tests), or the machine's kernel printer driver (the USB
// lab's virtual machine). The driver's waits are real ones and its device-change monitor needs
// Qt's events, so a session on it runs on the machine's clock and Qt's event loop.
enum class UsbSide { Virtual, Real };

struct SessionHarness {
    // With `plugFamilyPrinter` a family printer is plugged in at /dev/usb/lp0 of the virtual bus.
    explicit SessionHarness(bool plugFamilyPrinter = true, LanSide lan = LanSide::Fake,
                            TimeSide time = TimeSide::Virtual, UsbSide usbSide = UsbSide::Virtual);
    // The session on the machine's USB printers (UsbSide::Real): nothing on the virtual bus.
    static SessionHarness onMachineUsb();
    ~SessionHarness();
    SessionHarness(const SessionHarness&) = delete;
    SessionHarness& operator=(const SessionHarness&) = delete;

    FakeClock clock;      // the session's clock with TimeSide::Virtual; the virtual printers' always
    FakeEventPump events; // the session's unless on the machine's USB
    FakeSounds sounds;
    sim::VirtualUsbBus usb{clock};
    FakePinger pinger; // used with LanSide::Fake
    FakeNetInterfaces net;
    ScriptedOperator op;
    Texts texts;                            // English unless a test chooses German
    sim::VirtualPrinter* printer = nullptr; // the family printer at /dev/usb/lp0, if plugged

    DevicePlatform platform();
    // Created on first use; the parts are its members (session().channel, session().status ...).
    PrinterSession& session();
    // The port setting an earlier run left with the family printer on USB, read by start().
    bool saveUsbPortSetting();
    // What the window's load step does with the session: port setting, application list, first
    // contact with the printer of the chosen port (session().start()).
    PrinterSession& start();
    // The device-ID poll, `runs` times; before each run 1000 ms of virtual time pass.
    void poll(int runs = 1);
    QString workDir() const;
    // The kernel printer driver's bus, with UsbSide::Real.
    UsbLinuxLp& machineUsb();

private:
    std::unique_ptr<Clock> realClock_;        // with TimeSide::Real
    std::unique_ptr<MachineLan> machineLan_;  // with LanSide::Real
    std::unique_ptr<EventPump> realEvents_;   // with UsbSide::Real
    std::unique_ptr<UsbLinuxLp> machineUsb_;  // with UsbSide::Real
    ScratchFolder folder_;                    // before the session or window, which work in it
    std::unique_ptr<PrinterSession> session_; // last: destroyed before the fakes it refers to
};
