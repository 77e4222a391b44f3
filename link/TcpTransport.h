#pragma once

// The chosen LAN printer: commands, queries and print jobs over TCP port 9100. Presence (ping)
// and the device ID (SNMP) come from the LAN access below it, through LanPresence. Settings
// files: link/SettingsFile.h.

#include "link/Transport.h"
#include "platform/SessionContext.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// Implemented by net/LanAccess; declared here so that the link does not include net/.
class LanPresence {
public:
    virtual ~LanPresence() = default;
    // The chosen printer (TcpTransport::address()) answers a ping.
    virtual bool Socket_PingPrinter() = 0;
    // An active IPv4 adapter is there for the LAN's exchanges.
    virtual bool adapterPresent() = 0;
    // The device-ID string of the printer at an address (empty when none came); its length.
    virtual int SNMP_GetDeviceID(QString& DevIDBufferStr, const QString& str_DeviceIPAddr) = 0;
};

// The time bounds of the socket steps. Settable, so that tests need not wait real seconds.
struct TcpBounds {
    // Every connection follows a presence test the printer passed, so a printer that is there
    // takes it at once; the system's own limit (minutes of retries) would hold the session when
    // a printer answers ping but not its port.
    int connectMs = 2000;
    int sendStepMs = 200; // each send step
    int receiveMs = 200;  // silence that ends a reply
    // A whole command or query (connect, send, reply): a printer that trickles its reply would
    // otherwise restart the silence rule with every byte. A reply cut by it is no reply.
    int exchangeTotalMs = 3000;
    // A print job fails when the printer takes no byte for this long.
    int printJobStallMs = 10000;
};

class Connection;

class TcpTransport : public QObject, public Transport {
    Q_OBJECT

public:
    // `owner` holds the chosen printer's address; it is read at each call, never kept.
    TcpTransport(SessionContext& context, LanPresence& lan, const Connection& owner,
                 QObject* parent = nullptr);

    // The chosen LAN printer's dotted address (Connection::chosen()); empty: none chosen.
    QString address() const;
    TcpBounds bounds;

    // Transport
    // LanPresence::Socket_PingPrinter: NoAddress without an address, Absent without an answer
    // (NoAdapter when no active IPv4 adapter was there for it).
    LinkError present() override;
    // SNMP at address(); TimeOut when no reply came.
    LinkResult deviceId(QString& id) override;
    // Reasons: NoAddress (none chosen: systemError 0; no IPv4 address: EDESTADDRREQ), TooLong,
    // TimeOut, Reset, SocketError with the errno in systemError; closeFailed beside any of them.
    LinkResult write(const QByteArray& command) override;
    LinkResult exchange(const QByteArray& query, QByteArray& reply, int expectedSize) override;
    // TimeOut: the printer stopped taking bytes (count: what went through).
    LinkResult printJob(const QByteArray& job) override;

private:
    LinkResult Socket_TCPSendData(const QByteArray& pTCPMessage);
    // ReadBuffer's size is its room; the reply and one zero byte are copied within it.
    LinkResult Socket_TCPGetPrinterResponse(QByteArray& ReadBuffer, int ReadSize,
                                            const QByteArray& RespCmdStr);
    LinkResult Socket_SendPCLFile(const QByteArray& DataBuff, qsizetype DataByteSize);

    SessionContext& context_;
    LanPresence& lan_;
    const Connection& owner_;
};
