#pragma once

// The window on fakes and the in-process virtual printer, for Form1 behaviour tests. Each
// harness runs in a fresh temporary working folder (the process changes into it for the
// harness's lifetime), so settings files of one test never reach another.

#include "app/Form1.h"
#include "platform/fakes/FakeClock.h"
#include "platform/fakes/FakeDesktop.h"
#include "sim/VirtualUsbBus.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

struct FormHarness {
    // With `plugFamilyPrinter` a family printer is plugged in at /dev/usb/lp0.
    explicit FormHarness(bool plugFamilyPrinter = true);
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
    Form1& form(); // created on first use (constructor only)
    Form1& load(); // form(), then Form1_Load()
    // The device-ID poll, `runs` times; before each run 1000 ms of virtual time pass, as between
    // two ticks of the poll timer.
    void poll(int runs = 1);
    QString workDir() const;

private:
    QTemporaryDir dir_;
    QString previousDir_;
    std::unique_ptr<Form1> form_; // last: destroyed before the fakes it refers to
};
