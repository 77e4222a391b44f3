#pragma once

// The LAN side the TCP transport and discovery stand on: the local adapter, the SNMP device-ID
// query and ping. No widgets: what the window's "System IP" label showed leaves as a signal.

#include "link/TcpTransport.h" // LanPresence

#include <QObject>
#include <QString>

struct SessionContext;
class Connection;
class TcpTransport;

class LanAccess : public QObject, public LanPresence {
    Q_OBJECT

public:
    // `tcp` gives the chosen LAN printer's address (TcpTransport::address()).
    LanAccess(SessionContext& context, TcpTransport& tcp);

    // The first adapter that is up, no loopback or tunnel and has an IPv4 address, as
    // "address>mask" of its first address; empty when there is none.
    void Eth_GetLocalIPAddressAndSubnetMask(QString& LocalIPAddrAndSubnetStr);
    // Asks the agent at that address for the device-ID string. 1 when its reply came (the string
    // may still be empty), 0 otherwise.
    int SNMP_GetDeviceID(QString& DevIDBufferStr, const QString& str_DeviceIPAddr) override;
    // One echo request; only a reply counts. A system that allows no ICMP socket is told once.
    // Without a time-out the build's presence bound applies (BuildSettings::presencePingMs).
    bool Socket_PingDeviceIP(const QString& Str_DeviceIPAddress, int timeoutMilliseconds = -1);
    // Socket_PingDeviceIP of the chosen LAN printer (TcpTransport::address()).
    bool Socket_PingPrinter() override;
    // Eth_GetLocalIPAddressAndSubnetMask found an adapter.
    bool adapterPresent() override;
    // The family check of a LAN printer that need not be the active one: its own SNMP device ID,
    // so the active printer's string stays as it is. The serial number when it is of the family.
    // The family check's answer (snmp-id or snmp-no-reply) is noted in the recording of
    // `recordingOf`, when one is set.
    bool Printer_EthReadPrinterNameAndCheckForRZN4000(const QString& str_PrinterIPAddrStr,
                                                      QString& str_PrinterSerialNumParam);
    // The connection whose recorder notes the family checks (its transport notes the rest).
    const Connection* recordingOf = nullptr;

    // The "System IP" caption followed by the adapter an exchange goes out on, or by the "no
    // active adapter" text. Set, and emitted, by every device-ID query and discovery probe.
    QString SystemIPText;
    // Sets SystemIPText from the adapter lookup and emits it; the adapter text ("address>mask"),
    // empty when there is none.
    QString takeLocalAdapterForExchange();

    bool pingNotPermittedTold = false;
    // How long a device-ID query listens for its reply. The poll's pauses run in real time as
    // well as on the session's clock, so tests shorten it instead of waiting two seconds.
    quint32 deviceIdDeadlineMs = 2000;

signals:
    // The window's SystemIPLabel shows this text (plain text).
    void systemIpTextChanged(const QString& text);

private:
    SessionContext& context_;
    TcpTransport& tcp_;
};
