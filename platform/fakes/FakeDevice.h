#pragma once

// Fakes of the seams the printer session calls on: they record what the session did and answer
// from a script. No widgets: device-layer tests link these alone.

#include "platform/EventPump.h"
#include "platform/NetInterfaces.h"
#include "platform/Pinger.h"
#include "platform/Sounds.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

// Runs a hook at every pump, so that a test can click or change the printer during a wait.
class FakeEventPump final : public EventPump {
public:
    void processEvents() override {
        ++pumps;
        if (hook)
            hook();
    }
    std::function<void()> hook;
    int pumps = 0;
};

class FakeSounds final : public Sounds {
public:
    void beep() override { ++beeps; }
    void informationSound() override { ++informationSounds; }
    int beeps = 0;
    int informationSounds = 0;
};

// Addresses answer when listed in `answering` (with PingResult::Reply) or as scripted.
class FakePinger final : public Pinger {
public:
    PingResult ping(const QString& ipv4Address, int timeoutMilliseconds) override {
        pinged.append(ipv4Address);
        lastTimeout = timeoutMilliseconds;
        return results.value(ipv4Address, PingResult::NoReply);
    }
    QHash<QString, PingResult> results;
    QStringList pinged;
    int lastTimeout = 0;
};

class FakeNetInterfaces final : public NetInterfaces {
public:
    QList<NetAdapter> adapters() override { return list; }
    QList<NetAdapter> list;
};
