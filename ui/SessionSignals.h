#pragma once

#include <QObject>

// The window follows a session report. On one thread it follows at once, inside the emitting
// call: labels change in the order the operation reports them, and a handler the report
// triggers runs where a direct call would run it. From the session's own thread the report is
// queued to the window's thread, in the order of emission, with its values copied.
template <class Sender, class Signal, class Receiver, class Slot>
QMetaObject::Connection follow(Sender* sender, Signal signal, Receiver* receiver, Slot slot) {
    return QObject::connect(sender, signal, receiver, slot, Qt::AutoConnection);
}
