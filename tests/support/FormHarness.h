#pragma once

// The window and its printer session on fakes and the in-process virtual printer, for the
// window's tests: what each page shows. Each harness runs in a fresh temporary working folder
// (the process changes into it for the harness's lifetime), so settings files of one test never
// reach another.

#include "app/WindowApp.h"
#include "platform/fakes/FakeClock.h"
#include "platform/fakes/FakeDesktop.h"
#include "sim/VirtualUsbBus.h"
#include "tests/support/MachineLan.h"
#include "tests/support/ScratchFolder.h"

#include <QString>

#include <memory>

struct FormHarness {
    // With `plugFamilyPrinter` a family printer is plugged in at /dev/usb/lp0.
    // With LanSide::Real the window's session pings and lists adapters for real (the lab's LAN).
    explicit FormHarness(bool plugFamilyPrinter = true, LanSide lan = LanSide::Fake);
    ~FormHarness();
    FormHarness(const FormHarness&) = delete;
    FormHarness& operator=(const FormHarness&) = delete;

    FakeClock clock;
    FakeEventPump events;
    ScriptedDialogs dialogs;
    FakeSounds sounds;
    FakeCursor cursor;
    FakeBrowser browser;
    sim::VirtualUsbBus usb{clock};
    FakePinger pinger;
    FakeNetInterfaces net;
    sim::VirtualPrinter* printer = nullptr; // the family printer at /dev/usb/lp0, if plugged

    // The port setting an earlier run left with the family printer on USB, which start-up reads
    // (wRT84Ref/PortSetting.txt). False when it cannot be written.
    bool saveUsbPortSetting();
    Platform platform();
    Form1& form(); // the window and its session, created on first use (constructors only)
    Form1& load(); // form(), then Form1_Load()
    PrinterSession& session();
    WindowOperator& op();
    // The device-ID poll, `runs` times; before each run 1000 ms of virtual time pass, as between
    // two ticks of the poll timer.
    void poll(int runs = 1);
    QString workDir() const;

private:
    WindowApp& app();

    std::unique_ptr<MachineLan> machineLan_; // with LanSide::Real
    ScratchFolder folder_;                   // before the session or window, which work in it
    std::unique_ptr<WindowApp> app_;         // last: destroyed before the fakes it refers to
};
