#pragma once

#include "platform/TrafficRecord.h"

// One traffic event as the recording and trace tests write them in their tables.
inline traffic::Event trafficEvent(qint64 ms, traffic::Port port, traffic::Kind kind,
                                   const QByteArray& text = {}, const QByteArray& address = {}) {
    traffic::Event e;
    e.ms = ms;
    e.port = port;
    e.kind = kind;
    e.text = text;
    e.address = address;
    return e;
}
