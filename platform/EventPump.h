#pragma once

// Lets the window process pending events in the middle of a long operation, as the printer
// waits do. A test's pump may also run scripted actions there (a click during a wait).
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void processEvents() = 0;
};
