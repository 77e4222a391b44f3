#pragma once

#include <QObject>

// The window follows a session report at once, inside the emitting call: labels change in the
// order the operation reports them, and a handler that the report triggers runs where the old
// code ran it.
template <class Sender, class Signal, class Receiver, class Slot>
QMetaObject::Connection follow(Sender* sender, Signal signal, Receiver* receiver, Slot slot) {
    return QObject::connect(sender, signal, receiver, slot, Qt::DirectConnection);
}
