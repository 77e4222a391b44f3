#pragma once

// Time and the event loop as Qt Core gives them: no widgets, so the command-line tool has them too.

#include "platform/Clock.h"
#include "platform/EventPump.h"

#include <QElapsedTimer>

class QtClock final : public Clock {
public:
    QtClock();
    quint32 tickCount() override;
    void sleep(quint32 milliseconds) override;

private:
    QElapsedTimer started_;
};

class QtEventPump final : public EventPump {
public:
    void processEvents() override;
};
