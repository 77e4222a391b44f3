#pragma once

#include "link/Outcome.h"

#include <QByteArray>
#include <QString>

// One way to the chosen printer: USB (link/UsbTransport) or the LAN (link/TcpTransport). The
// connection picks the one of the chosen port at the moment of each operation. Every call opens
// what it needs, does one job and closes it again, and returns its reason (link/Outcome.h); a
// transport tells the operator nothing: link/Connection tells what a reason means.
class Transport {
public:
    virtual ~Transport() = default;
    // The chosen printer is there (None): its USB path opens, or its address answers a ping.
    // Otherwise Absent, NoAccess, Busy or NoAddress.
    virtual LinkError present() = 0;
    // The device-ID string (USB device-ID request, or SNMP over the LAN) into `id`, empty when
    // none came.
    virtual LinkResult deviceId(QString& id) = 0;
    // One command text, framed and written.
    virtual LinkResult write(const QByteArray& command) = 0;
    // Sends the query and reads its reply into `reply`, whose size is its room: bytes beyond it
    // are dropped, never written past it. `count` is the count stored (0 when the printer said
    // nothing); an error means nothing could be read (`written` tells whether the query went
    // out). `expectedSize` ends the read once that many bytes came.
    virtual LinkResult exchange(const QByteArray& query, QByteArray& reply, int expectedSize) = 0;
    // The print job, written whole and in order; `count` is what the printer took.
    virtual LinkResult printJob(const QByteArray& job) = 0;
    // Whether a query must find the printer idle, as a command does. Over USB the query goes out
    // as a command on the same path the reply comes back on; over the LAN it has a connection of
    // its own, so presence and the family are enough.
    virtual bool queryNeedsIdlePrinter() const { return false; }
};
