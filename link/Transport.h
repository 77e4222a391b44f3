#pragma once

#include <QByteArray>
#include <QString>

// One way to the chosen printer: USB (link/UsbTransport) or the LAN (link/TcpTransport). The
// connection picks the one of the chosen port at the moment of each operation. Every call opens
// what it needs, does one job and closes it again; failures the operator must know of are told
// by the transport itself, in its own words.
class Transport {
public:
    virtual ~Transport() = default;
    // The chosen printer is there: its USB path opens, or its address answers a ping.
    virtual bool present() = 0;
    // The device-ID string (USB device-ID request, or SNMP over the LAN); empty when none came.
    virtual QString deviceId() = 0;
    // One command text, framed and written; false when it did not go out.
    virtual bool write(const QByteArray& command) = 0;
    // Sends the query and reads its reply into `reply`, whose size is its room: bytes beyond it
    // are dropped, never written past it. Returns the count stored, or -1 when nothing could be
    // read. `expectedSize` ends the read once that many bytes came.
    virtual int exchange(const QByteArray& query, QByteArray& reply, int expectedSize) = 0;
    // The print job, written whole and in order; false when any of it did not go out.
    virtual bool printJob(const QByteArray& job) = 0;
    // Whether a query must find the printer idle, as a command does. Over USB the query goes out
    // as a command on the same path the reply comes back on; over the LAN it has a connection of
    // its own, so presence and the family are enough.
    virtual bool queryNeedsIdlePrinter() const { return false; }
};
